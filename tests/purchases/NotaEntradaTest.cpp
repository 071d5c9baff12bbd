// The purchase invoice window's logic over fresh if.db files: the CNPJ check, the supplier lookup,
// the header stored once per number and supplier, a stored header shown with its defaults, the
// invoice total, the closing against the items' sums, and the stock given back by deleting,
// cancelling and deleting items, always by the stored type and status; the database chosen per
// mode after a real ping to loopback or a silent one.

#include "base/AtualizaBD.h"
#include "base/ConectaBancos.h"
#include "base/Exato.h"
#include "LojaCompras.h"
#include "base/Mod_ICMP.h"
#include "partners/CadastroFornecedor.h"
#include "products/RepositorioProdutos.h"
#include "purchases/NotaEntrada.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QSqlQuery>

namespace lumivo::teste {
namespace {

// Both numbers carry valid CNPJ check digits, so the registration and the invoice window accept
// them. The second has the same digits as the shop's own CNPJ set in SetUp, which makes its
// invoices count as issued by the shop itself.
const QString FornecedorNota = QStringLiteral("11222333000181");
const QString OutroFornecedorNota = QStringLiteral("11444777000161");

// Binds the values to the "?" marks in list order and runs the statement. It checks with EXPECT
// because ASSERT needs a function that returns void, so a failed statement still hands back a
// query. The result stands before the first row: the caller has to call next() before reading.
QSqlQuery consultaNota(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {}) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : valores)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q;
}

// A result without rows gives -1, so a missing header cannot pass for a count of 0 or for a stored
// flag of 0.
int contaNota(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {}) {
    QSqlQuery q = consultaNota(db, sql, valores);
    return q.next() ? q.value(0).toInt() : -1;
}

// A product's stock as the Brazilian text with three decimals.
QString estoqueNota(const QSqlDatabase& db, qint64 codigo) {
    // The quantity goes through Exato with three decimals and comes back as text, so 5 in stock
    // compares as "5,000" without floating point. A missing product gives a text that no stock can
    // equal.
    QSqlQuery q = consultaNota(db, QStringLiteral("SELECT QD FROM PRODUTOS WHERE CODIGO = ?"), {codigo});
    return q.next() ? Exato::texto(Exato::doBanco(q.value(0), 3), 3) : QStringLiteral("<sem produto>");
}

// GoogleTest builds a new fixture for each TEST_F, so the tests share no boxes, global values or
// database rows. Rounds of a loop inside one test do share them and have to clean up for
// themselves.
class NotaEntradaTeste : public ::testing::Test {
protected:
    void SetUp() override {
        // Later checks read these values back: the title appears on the divergence box, the phone
        // in the message about two headers, and the shop's CNPJ decides between "PROPRIO" and
        // "TERCEIROS".
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.g.DesenvolvedorFone = QStringLiteral("(11) 4002-8922");
        a.g.CNPJLoja = QStringLiteral("11.444.777/0001-61");
        cadastraFornecedor(FornecedorNota, QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA"), QStringLiteral("110042490114"),
                           QStringLiteral("SP"));
        cadastraFornecedor(OutroFornecedorNota, QStringLiteral("A PROPRIA LOJA"), QStringLiteral("123456789"),
                           QStringLiteral("RJ"));
    }

    // Registers through the supplier window instead of a plain INSERT, so the rows are what that
    // window really stores. The search by CNPJ comes first and the other fields are filled after
    // it. A failed ASSERT here leaves only this helper; the calling test goes on.
    void cadastraFornecedor(const QString& cnpj, const QString& rs, const QString& ie, const QString& uf) {
        CadastroFornecedor f(a.ctx);
        f.cnpj = cnpj;
        ASSERT_TRUE(f.Pesquisa_Dados());
        f.rs = rs;
        f.ie = ie;
        f.uf = uf;
        ASSERT_TRUE(f.Cmd_Gravar_Click());
    }

    // The quantity given here is the opening stock that the later checks count from. The price is
    // the same for every product, as no test here reads it.
    void cadastraProduto(const QSqlDatabase& db, qint64 codigo, const QString& qd) {
        ErroBanco erro;
        ASSERT_TRUE(Produtos::InsereProduto(db,
                                            {{QStringLiteral("CODIGO"), codigo},
                                             {QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO %1").arg(codigo)},
                                             {QStringLiteral("PRECO"), QStringLiteral("9.90")},
                                             {QStringLiteral("QD"), qd}},
                                            &erro))
            << erro.descricao.toStdString();
    }

    // An item row as the item window writes it (the stock already moved by it).
    void gravaItem(const QSqlDatabase& db, qint64 nf, const QString& cnpj, int nItem, qint64 codigo, const QString& qd,
                   const QString& total, const QString& bc = QStringLiteral("0"), const QString& icms = QStringLiteral("0"),
                   const QString& bcST = QStringLiteral("0"), const QString& st = QStringLiteral("0")) {
        // Only the item row is written; PRODUTOS is left alone, so the stock passed to
        // cadastraProduto must be read as the stock after this item moved it. The total also fills
        // the unit value, whatever the quantity, and the IPI is fixed at 0, so an IPI typed in the
        // header differs from the items.
        consultaNota(db,
                     QStringLiteral("INSERT INTO Tb_EntradaXItem (NF, CNPJ, Data, N_Item, Codigo, Descricao, QD_Item_NF, "
                                    "Vlr_Item_NF, Valor_Total, QD, Valor_Unit, B_Calc_ICMS, Valor_ICMS, B_Calc_ICMS_ST, "
                                    "Valor_ICMS_ST, Valor_IPI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                     {nf, cnpj, QDate(2026, 12, 10), nItem, codigo, QStringLiteral("PRODUTO %1").arg(codigo), qd, total,
                      total, qd, total, bc, icms, bcST, st});
    }

    // Supplier, number, dates and the header stored by "&Validar ".
    void validaNota(NotaEntrada& n, const QString& numero, const QString& tipo,
                    const QString& cnpj = FornecedorNota) {
        // Activation comes first because it chooses the database that the lookups use. The
        // supplier comes before the number, since a header is found by both. Dates, CFOP and type
        // are typed after the number lookup, because a stored header found there would replace
        // them.
        ASSERT_TRUE(n.Form_Activate());
        n.cnpj = cnpj;
        n.Msk_CNPJ_LostFocus();
        n.numero = numero;
        n.Txt_NF_LostFocus();
        // Dates are typed as the mask's bare digits, day, month and year: "10122026" is 10
        // December 2026.
        n.dataEmissao = QStringLiteral("10122026");
        n.dataEntrada = QStringLiteral("11122026");
        n.cfop = QStringLiteral("1102");
        n.tipo = tipo;
        ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << a.msg.textos().join(u'|').toStdString();
    }

    // This is the stand-alone file. In network mode the window writes to the data folder's file
    // instead, and this one shows that nothing leaked into it.
    QSqlDatabase db() { return a.pasta.banco(); }

    // Windows are built on a.ctx inside the test bodies, so this member outlives them and must
    // stay in the fixture.
    AmbienteTeste a;
};

TEST(FU_ValidaCGC, RaizDeOitoDigitosEQuatorzeDigitos) {
    // For 112223330001 the modulo 11 sums are 102 and 120, with remainders 3 and 10, so the check
    // digits are 8 and 1: "...81" passes and "...82" fails. Eight digits are checked as a root:
    // 1234567 has the modulo 10 sum 26, so the last digit is 4. Zeros alone would satisfy the
    // arithmetic and are refused all the same, as are other lengths such as 7 or 12.
    const struct {
        const char* texto;
        bool valido;
    } casos[] = {
        {"12345674", true},        {"12345675", false},       {"00000000000000", false}, {"11222333000181", true},
        {"11222333000182", false}, {"", false},               {"11111111111111", false}, {"1234567", false},
        {"00000000", false},       {"112223330001", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NotaEntrada::FU_ValidaCGC(QString::fromLatin1(c.texto)), c.valido) << c.texto;
}

TEST_F(NotaEntradaTeste, FornecedorPorCNPJ) {
    NotaEntrada n(a.ctx);
    ASSERT_TRUE(n.Form_Activate());
    // Empty, and a valid root that registration never stores (it keeps 14 digits).
    n.cnpj.clear();
    n.Msk_CNPJ_LostFocus();
    n.cnpj = QStringLiteral("12345674");
    n.Msk_CNPJ_LostFocus();
    // The two texts tell the two refusals apart: an empty CNPJ fails the digit check, while the
    // root passes it and fails only at the supplier search.
    EXPECT_EQ(a.msg.textos(), (QStringList{QStringLiteral("CNPJ Inválido"), QStringLiteral("Fornecedor não cadastrado!")}));
    // "&Validar " stays off until a supplier is found, so no header can be started for an unknown
    // one.
    EXPECT_FALSE(n.estados.validar);
    n.cnpj = FornecedorNota;
    n.Msk_CNPJ_LostFocus();
    EXPECT_TRUE(n.estados.validar);
    EXPECT_EQ(n.rs, QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA"));
    // The supplier's state registration and state are kept in the window's shared state, beside
    // the name shown in the box.
    EXPECT_EQ(n.estado.IEFornecedorEntrada, QStringLiteral("110042490114"));
    EXPECT_EQ(n.estado.UFFornecedorEntrada, QStringLiteral("SP"));
}

TEST_F(NotaEntradaTeste, ValidarDuasVezesGuardaUmCabecalhoENumeroVazioERecusado) {
    NotaEntrada n(a.ctx);
    validaNota(n, QStringLiteral("1234"), TipoNotaEntrada::Entrada);
    // The amount changes between the two clicks, so the second one must update the stored row: the
    // count stays 1 and the row holds the new base.
    n.baseICMS = QStringLiteral("1.500,00");
    ASSERT_TRUE(n.Cmd_Grava_NF_Click());
    EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_Entrada WHERE NF = ? AND CNPJ = ?"),
                        {1234, FornecedorNota}),
              1);
    QSqlQuery q = consultaNota(db(), QStringLiteral("SELECT b_Calculo, Emitente, Validada, Data, Data_Entrada, Tipo, "
                                                    "Status FROM Tb_Entrada"));
    ASSERT_TRUE(q.next());
    // Read with two decimals, the amount is a whole number of hundredths: 1.500,00 is 150000.
    EXPECT_EQ(Exato::doBanco(q.value(0), 2), 150000);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("TERCEIROS"));
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toDate(), QDate(2026, 12, 10));
    EXPECT_EQ(q.value(4).toDate(), QDate(2026, 12, 11));
    EXPECT_EQ(q.value(5).toString(), TipoNotaEntrada::Entrada);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("NORMAL"));
    // Once the header is stored, the item and closing buttons open and "&Validar " closes.
    EXPECT_TRUE(n.estados.incluir && n.estados.gravar && n.estados.excluirProduto && !n.estados.validar);

    // The shop's own CNPJ is "PROPRIO"; an empty number stores nothing.
    NotaEntrada propria(a.ctx);
    validaNota(propria, QStringLiteral("77"), TipoNotaEntrada::Saida, OutroFornecedorNota);
    EXPECT_EQ(consultaNota(db(), QStringLiteral("SELECT Emitente FROM Tb_Entrada WHERE NF = 77")).next(), true);
    // The query is run again because the one above was a temporary and went away with its row.
    QSqlQuery e = consultaNota(db(), QStringLiteral("SELECT Emitente FROM Tb_Entrada WHERE NF = 77"));
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.value(0).toString(), QStringLiteral("PROPRIO"));
    // Drops the earlier boxes, so the comparison below sees only the refusal of the empty number.
    a.msg.caixas.clear();
    propria.numero.clear();
    EXPECT_FALSE(propria.Cmd_Grava_NF_Click());
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Entre com o Número da NF")});
    EXPECT_EQ(propria.foco, NotaEntrada::Controle::NF);
    // The two headers are invoices 1234 and 77; the refused click added none.
    EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_Entrada")), 2);
}

TEST_F(NotaEntradaTeste, ChecagensDoCabecalhoNaOrdemENadaGravado) {
    NotaEntrada n(a.ctx);
    ASSERT_TRUE(n.Form_Activate());
    // From here each step repairs just one fault, so the next click gets as far as the next check
    // and adds one message. The list at the end therefore proves the order of the checks as well
    // as their texts.
    n.numero = QStringLiteral("5");
    // Check 1: no CNPJ.
    EXPECT_FALSE(n.Cmd_Grava_NF_Click());
    n.cnpj = FornecedorNota;
    // Check 2: the supplier not looked up yet: no header for a CNPJ not found.
    EXPECT_FALSE(n.Cmd_Grava_NF_Click());
    n.Msk_CNPJ_LostFocus();
    // Check 3: a date with "_" left. An invalid emission date leaves the entry date empty.
    n.dataEmissao = QStringLiteral("3112202");
    EXPECT_FALSE(n.Cmd_Grava_NF_Click());
    // All eight places are filled, but 31 February does not exist, so no entry date can be derived
    // from it.
    n.dataEmissao = QStringLiteral("31022026");
    n.Msk_Data_Entrada_LostFocus();
    EXPECT_TRUE(n.dataEntrada.isEmpty());
    n.Msk_Data_LostFocus(); // a typed date stays, even when invalid
    EXPECT_EQ(n.dataEmissao, QStringLiteral("31022026"));
    n.dataEmissao.clear();
    n.Msk_Data_LostFocus();
    // An empty emission date is filled in on leaving the box. The fixed text can match only
    // because the day comes from the test environment and not from the machine's clock.
    EXPECT_EQ(n.dataEmissao, QStringLiteral("16122026"));
    // Check 4: the entry date empty.
    EXPECT_FALSE(n.Cmd_Grava_NF_Click());
    n.Msk_Data_Entrada_LostFocus();
    // The empty entry date becomes the day after the emission date: 16 December gives 17 December.
    EXPECT_EQ(n.dataEntrada, QStringLiteral("17122026"));
    // Check 6: CFOP; check 8: type.
    EXPECT_FALSE(n.Cmd_Grava_NF_Click());
    n.cfop = QStringLiteral("1102");
    n.tipo.clear();
    EXPECT_FALSE(n.Cmd_Grava_NF_Click());
    EXPECT_EQ(n.foco, NotaEntrada::Controle::Tipo);
    const QStringList esperadas{
        QStringLiteral("Entre com o CNPJ do Fornecedor"),
        QStringLiteral("Fornecedor não cadastrado!"),
        QStringLiteral("Entre com a Data de Emissão da NF\r\nOu Data Inválida"),
        QStringLiteral("Entre com a Data de Entrada dos Produtos\r\nOu Data Inválida"),
        QStringLiteral("CFOP Inválido"),
        QStringLiteral("Tipo de Nota Fiscal Inválido"),
    };
    // Both lists are joined into one std::string, so one comparison covers number, order and
    // wording, and a mismatch prints as readable text.
    EXPECT_EQ(a.msg.textos().join(u'|').toStdString(), esperadas.join(u'|').toStdString());
    EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_Entrada")), 0);
}

TEST_F(NotaEntradaTeste, CabecalhoAntigoMostraOsPadroesENumeroSemCabecalho) {
    {
        // This window is gone before the row is changed, so what the second window shows can come
        // only from the file and not from values still held in memory.
        NotaEntrada n(a.ctx);
        validaNota(n, QStringLiteral("900"), TipoNotaEntrada::Entrada);
    }
    // A header of an older file: these four columns empty.
    consultaNota(db(), QStringLiteral("UPDATE Tb_Entrada SET Serie = NULL, Outras_Desp = NULL, Data_Entrada = NULL, "
                                      "Valor_Seguro = NULL, Ind_Pgto = 'À PRAZO', Desconto = 1234.5"));
    NotaEntrada n(a.ctx);
    ASSERT_TRUE(n.Form_Activate());
    n.cnpj = FornecedorNota;
    n.Msk_CNPJ_LostFocus();
    // A series is typed before the lookup to show that an empty column gives the default "1" and
    // does not leave the typed "7" standing.
    n.serie = QStringLiteral("7");
    n.numero = QStringLiteral("900");
    n.Txt_NF_LostFocus();
    EXPECT_EQ(n.serie, QStringLiteral("1"));
    EXPECT_EQ(n.outras, QStringLiteral("0,00"));
    // Without a stored entry date the emission date is shown, here 10 December 2026 as validaNota
    // typed it.
    EXPECT_EQ(n.dataEntrada, QStringLiteral("10122026"));
    EXPECT_EQ(n.seguro, QStringLiteral("0,00"));
    EXPECT_EQ(n.pagamento, QStringLiteral("À PRAZO"));
    EXPECT_EQ(n.desconto, QStringLiteral("1.234,50"));
    // A header without items is reported, yet it is still shown and its buttons still open.
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Não há Itens Cadastrado para a NF: 900")});
    // The header exists already, so "&Validar " is off, and the type list is locked while the
    // stored type rules the stock.
    EXPECT_TRUE(n.estados.gravar && n.estados.incluir && n.estados.cancelar && n.estados.excluirNF);
    EXPECT_FALSE(n.estados.validar || n.estados.listaTipo);

    // A number without a header keeps what was typed and offers "&Validar ".
    n.numero = QStringLiteral("901");
    n.cfop = QStringLiteral("5102");
    n.Txt_NF_LostFocus();
    EXPECT_TRUE(n.estados.validar);
    EXPECT_EQ(n.cfop, QStringLiteral("5102"));
}

TEST_F(NotaEntradaTeste, TotalDaNotaEValoresComoCalculadora) {
    NotaEntrada n(a.ctx);
    n.totalProdutos = QStringLiteral("R$ 100,00");
    n.baseICMS = QStringLiteral("60,00"); // inside the products: no part of the total
    n.ipi = QStringLiteral("10,00");
    n.valorST = QStringLiteral("5,00");
    n.valorFrete = QStringLiteral("3,00");
    n.outras = QStringLiteral("2,00");
    n.seguro = QStringLiteral("1,00");
    n.desconto = QStringLiteral("21,00");
    n.valorICMS = QStringLiteral("999,00"); // neither ICMS value nor ST base counts
    n.baseST = QStringLiteral("999,00");
    // 100,00 + 10,00 + 5,00 + 3,00 + 2,00 + 1,00 - 21,00 gives 100,00, with the "R$ " prefix
    // ignored. With a discount of 1.000,00 the same sum is 121,00 - 1.000,00 = -879,00: the total
    // is not held at zero.
    n.Totaliza_NF();
    EXPECT_EQ(n.totalNota, QStringLiteral("100,00"));
    n.desconto = QStringLiteral("1.000,00");
    n.Totaliza_NF();
    EXPECT_EQ(n.totalNota, QStringLiteral("-879,00"));

    // Digits enter from the right as on a calculator: 12.345,67 and "8" give 123.456,78. Backspace
    // drops the last digit, so 1,23 becomes 0,12. On a selected text a digit starts again from
    // zero and Delete gives 0,00. Letters and the comma change nothing.
    const struct {
        const char* antes;
        bool selecionado;
        QChar tecla;
        const char* depois;
    } teclas[] = {
        {"0,00", true, u'5', "0,05"},      {"0,05", false, u'0', "0,50"},   {"12.345,67", false, u'8', "123.456,78"},
        {"1,23", false, u'a', "1,23"},     {"1,23", false, u'\b', "0,12"},  {"0,01", false, u'\b', "0,00"},
        {"9,99", true, QChar(0x7f), "0,00"}, {"1,00", false, u',', "1,00"},
    };
    // The key is printed as its code, since backspace and Delete have no visible character.
    for (const auto& t : teclas)
        EXPECT_EQ(NotaEntrada::teclaValor(QString::fromUtf8(t.antes), t.selecionado, t.tecla), QString::fromUtf8(t.depois))
            << t.antes << " + " << static_cast<int>(t.tecla.unicode());
}

TEST_F(NotaEntradaTeste, GravarNFComparaComAsSomasDosItens) {
    cadastraProduto(db(), 10, QStringLiteral("0"));
    NotaEntrada n(a.ctx);
    validaNota(n, QStringLiteral("500"), TipoNotaEntrada::Entrada);
    // The two items add up to products 100,00, ICMS base 100,00 and ICMS 10,80 + 7,20 = 18,00, the
    // amounts typed into the header below, so the closing has nothing to report.
    gravaItem(db(), 500, FornecedorNota, 1, 10, QStringLiteral("2"), QStringLiteral("60.00"), QStringLiteral("60.00"),
              QStringLiteral("10.80"));
    gravaItem(db(), 500, FornecedorNota, 2, 10, QStringLiteral("1"), QStringLiteral("40.00"), QStringLiteral("40.00"),
              QStringLiteral("7.20"));
    n.baseICMS = QStringLiteral("100,00");
    n.valorICMS = QStringLiteral("18,00");
    n.totalProdutos = QStringLiteral("R$ 100,00");
    n.Cmd_Finalizar_Click();
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    // "&Validar " stored 1 in this column and the closing turns it to 0, so 0 here means a closed
    // invoice.
    EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT Validada FROM Tb_Entrada WHERE NF = 500")), 0);
    // The window is cleared and nothing of the closed invoice can be deleted from it.
    EXPECT_TRUE(n.cnpj.isEmpty() && n.numero.isEmpty() && n.tipo.isEmpty());
    EXPECT_EQ(n.totalProdutos, QStringLiteral("R$ 0,00"));
    EXPECT_FALSE(n.estados.excluirNF || n.estados.excluirProduto || n.estados.gravar || n.estados.cancelar);
    EXPECT_TRUE(n.estados.validar && n.estados.listaTipo);
    EXPECT_EQ(n.foco, NotaEntrada::Controle::CNPJ);

    // Shown again with other amounts: every difference listed, the header stored all the same.
    n.cnpj = FornecedorNota;
    n.Msk_CNPJ_LostFocus();
    n.numero = QStringLiteral("500");
    n.Txt_NF_LostFocus();
    EXPECT_EQ(n.totalProdutos, QStringLiteral("100,00"));
    // One hundredth more than the items' 18,00 is enough to count as a difference. The IPI differs
    // from the items' 0. The freight is changed too but does not appear in the list.
    n.valorICMS = QStringLiteral("18,01");
    n.ipi = QStringLiteral("1,00");
    n.valorFrete = QStringLiteral("50,00");
    n.Cmd_Finalizar_Click();
    // All differences go into one box; its text keeps the separator after the last name.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, QStringLiteral("NF não validada! Divergência nos Valores:\r\nValor ICMS, Valor IPI, "));
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
    EXPECT_EQ(a.msg.caixas[0].titulo, QStringLiteral("Lumivo"));
    QSqlQuery q = consultaNota(db(), QStringLiteral("SELECT Validada, V_ICMS, Frete FROM Tb_Entrada WHERE NF = 500"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0); // "&Gravar NF" does not set it back
    EXPECT_EQ(Exato::doBanco(q.value(1), 2), 1801);
    EXPECT_EQ(Exato::doBanco(q.value(2), 2), 5000);

    // No header: nothing written.
    a.msg.caixas.clear();
    // The number is put straight into the window's state, without a lookup, so the closing meets a
    // number that has no header.
    n.estado.NumeroNFEntrada = 501;
    n.Cmd_Finalizar_Click();
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Erro! Entrar com os dados da NF")});
}

TEST_F(NotaEntradaTeste, DoisCabecalhosParaAMesmaNota) {
    NotaEntrada n(a.ctx);
    validaNota(n, QStringLiteral("42"), TipoNotaEntrada::Entrada);
    // A second header of the same number and supplier, as a file written by two windows may hold.
    consultaNota(db(), QStringLiteral("INSERT INTO Tb_Entrada (NF, CNPJ, Tipo, Status, Validada) SELECT NF, CNPJ, Tipo, "
                                      "Status, Validada FROM Tb_Entrada"));
    // The table accepts the duplicate row, so it is the closing that has to notice it. It stops
    // with the message and leaves the window filled, which the invoice number checked at the end
    // shows.
    n.Cmd_Finalizar_Click();
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, QStringLiteral("Foi encontrado dois Lançamentos para a Mesma NF...\r\nLigar Kavro "
                                                    "Tecnologia Ltda (11) 4002-8922"));
    EXPECT_EQ(a.msg.caixas[0].titulo, QString());
    EXPECT_EQ(n.numero, QStringLiteral("42"));
}

// Deleting an invoice gives the items' stock back by the stored type, whatever the list shows.
TEST_F(NotaEntradaTeste, ExcluirNFDevolveOEstoquePeloTipoGravado) {
    // Opening stocks are 10 and 4, the items 5 and 3. Deleting a purchase takes them out again: 10
    // - 5 = 5 and 4 - 3 = 1. Deleting a sale puts them back: 15 and 7. The third type moved no
    // stock, so both stay as they were.
    const struct {
        QString tipo;
        const char* estoque10;
        const char* estoque20;
    } casos[] = {
        {TipoNotaEntrada::Entrada, "5,000", "1,000"},
        {TipoNotaEntrada::Saida, "15,000", "7,000"},
        {TipoNotaEntrada::SaidaCupom, "10,000", "4,000"},
    };
    // Raised before its first use, so the first invoice is 101, the number expected in the
    // question's text below.
    qint64 numero = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo.toStdString());
        // The file is shared by all rounds, so the products are registered anew to start each one
        // from the same stock.
        consultaNota(db(), QStringLiteral("DELETE FROM PRODUTOS"));
        cadastraProduto(db(), 10, QStringLiteral("10"));
        cadastraProduto(db(), 20, QStringLiteral("4"));
        NotaEntrada n(a.ctx);
        validaNota(n, QString::number(++numero), c.tipo);
        gravaItem(db(), numero, FornecedorNota, 1, 10, QStringLiteral("5"), QStringLiteral("50"));
        gravaItem(db(), numero, FornecedorNota, 2, 20, QStringLiteral("3"), QStringLiteral("30"));
        // The list shows another type: the stored one decides.
        n.tipo = c.tipo == TipoNotaEntrada::Saida ? TipoNotaEntrada::Entrada : TipoNotaEntrada::Saida;
        // The answer is set before the click, because the question is asked and answered inside
        // the call.
        a.msg.responder(Resposta::Sim);
        n.Cmd_Excluir_NF_Click();
        EXPECT_EQ(estoqueNota(db(), 10), QString::fromLatin1(c.estoque10));
        EXPECT_EQ(estoqueNota(db(), 20), QString::fromLatin1(c.estoque20));
        EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_EntradaXItem WHERE NF = ?"), {numero}), 0);
        EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_Entrada WHERE NF = ?"), {numero}), 0);
        EXPECT_FALSE(n.estados.excluirNF || n.estados.validar || n.estados.incluir || n.estados.excluirProduto);
    }
    ASSERT_GE(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, QStringLiteral("Deseja realmente Excluir a  NF Cadastrastrada?\r\nN: 101"));
    EXPECT_EQ(a.msg.caixas[0].padrao, 2);
}

TEST_F(NotaEntradaTeste, CancelarDevolveOEstoqueUmaVezEExcluirDepoisNaoDevolveDeNovo) {
    cadastraProduto(db(), 10, QStringLiteral("10"));
    cadastraProduto(db(), 20, QStringLiteral("4"));
    NotaEntrada n(a.ctx);
    validaNota(n, QStringLiteral("300"), TipoNotaEntrada::Entrada);
    gravaItem(db(), 300, FornecedorNota, 1, 10, QStringLiteral("5"), QStringLiteral("50"));
    gravaItem(db(), 300, FornecedorNota, 2, 20, QStringLiteral("3"), QStringLiteral("30"));

    // Answering no must leave both the status and the stock alone.
    a.msg.responder(Resposta::Nao);
    n.Cmd_Cancelar_Click();
    EXPECT_EQ(n.status, QStringLiteral("NORMAL"));
    EXPECT_EQ(estoqueNota(db(), 10), QStringLiteral("10,000"));

    a.msg.responder(Resposta::Sim);
    n.Cmd_Cancelar_Click();
    EXPECT_EQ(n.status, QStringLiteral("CANCELADA"));
    // Cancelling a purchase takes its quantities back out: 10 - 5 = 5 and 4 - 3 = 1.
    EXPECT_EQ(estoqueNota(db(), 10), QStringLiteral("5,000"));
    EXPECT_EQ(estoqueNota(db(), 20), QStringLiteral("1,000"));
    a.msg.responder(Resposta::Sim);
    // The question is asked again, but an invoice already cancelled does not move the stock a
    // second time.
    n.Cmd_Cancelar_Click();
    EXPECT_EQ(estoqueNota(db(), 10), QStringLiteral("5,000"));
    EXPECT_EQ(estoqueNota(db(), 20), QStringLiteral("1,000"));
    // A later "&Validar " with the label back at "NORMAL" keeps the invoice cancelled.
    n.status = QStringLiteral("NORMAL");
    ASSERT_TRUE(n.Cmd_Grava_NF_Click());
    EXPECT_EQ(n.status, QStringLiteral("CANCELADA"));
    QSqlQuery q = consultaNota(db(), QStringLiteral("SELECT Status FROM Tb_Entrada WHERE NF = 300"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("CANCELADA"));
    // One box for each of the three cancel clicks; storing the header again in between asked
    // nothing.
    ASSERT_EQ(a.msg.caixas.size(), 3);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{QString(), QStringLiteral("Deseja Cancelar NF ?"), Icone::Nenhum,
                                      Botoes::SimNaoCancelar, 3}));

    a.msg.responder(Resposta::Sim);
    // A cancelled invoice has already given its stock back, so deleting it only removes the rows.
    // A second return would leave 0 and -2.
    n.Cmd_Excluir_NF_Click();
    EXPECT_EQ(estoqueNota(db(), 10), QStringLiteral("5,000"));
    EXPECT_EQ(estoqueNota(db(), 20), QStringLiteral("1,000"));
    EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_Entrada")), 0);
}

TEST_F(NotaEntradaTeste, ProdutoAusenteNaoExcluiNada) {
    cadastraProduto(db(), 10, QStringLiteral("10"));
    NotaEntrada n(a.ctx);
    validaNota(n, QStringLiteral("400"), TipoNotaEntrada::Entrada);
    gravaItem(db(), 400, FornecedorNota, 1, 10, QStringLiteral("5"), QStringLiteral("50"));
    // Product 99 is not registered, and it comes after an item whose product exists. The refusal
    // therefore has to cover the whole invoice: product 10 must still show 10,000, with both items
    // and the header in place.
    gravaItem(db(), 400, FornecedorNota, 2, 99, QStringLiteral("3"), QStringLiteral("30"));
    a.msg.responder(Resposta::Sim);
    n.Cmd_Excluir_NF_Click();
    // The first box is the question, the second the refusal.
    ASSERT_EQ(a.msg.caixas.size(), 2);
    EXPECT_EQ(a.msg.caixas[1].texto, QStringLiteral("Produto não cadastrado na Tabela PRODUTOS: 99\r\nO estoque não pode "
                                                    "ser devolvido; nada foi alterado."));
    EXPECT_EQ(estoqueNota(db(), 10), QStringLiteral("10,000"));
    EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_EntradaXItem")), 2);
    EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_Entrada")), 1);

    // Cancelling is refused the same way.
    a.msg.responder(Resposta::Sim);
    n.Cmd_Cancelar_Click();
    EXPECT_EQ(n.status, QStringLiteral("NORMAL"));
    EXPECT_EQ(estoqueNota(db(), 10), QStringLiteral("10,000"));
}

TEST_F(NotaEntradaTeste, ExcluirProduto) {
    cadastraProduto(db(), 10, QStringLiteral("10"));
    cadastraProduto(db(), 20, QStringLiteral("4"));
    NotaEntrada n(a.ctx);
    validaNota(n, QStringLiteral("600"), TipoNotaEntrada::Saida);
    // The stored header holds no items: "&Excluir Produto" on the empty list does nothing.
    n.Cmd_Excluir_Produtos_Click(-1);
    n.Cmd_Excluir_Produtos_Click(0);
    EXPECT_TRUE(a.msg.caixas.isEmpty());

    // The header's ICMS and ICMS-ST bases and values come back from what remains of the items.
    gravaItem(db(), 600, FornecedorNota, 1, 10, QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("50"),
              QStringLiteral("9"), QStringLiteral("60"), QStringLiteral("1.50"));
    gravaItem(db(), 600, FornecedorNota, 2, 20, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("30"),
              QStringLiteral("5.40"));
    // The rows were written behind the window's back, so the list has to be read again, as when
    // the item window closes.
    n.ItemJanelaFechada();
    ASSERT_EQ(n.itens().contagem(), 2);
    // Typed by hand to show what a deletion keeps and what it resets: the IPI stays in the total,
    // while the discount goes back to 0,00.
    n.ipi = QStringLiteral("2,00");
    n.valorICMS = QStringLiteral("9,00");
    n.desconto = QStringLiteral("1,00");

    // No: nothing changes, the boxes included.
    a.msg.responder(Resposta::Nao);
    n.Cmd_Excluir_Produtos_Click(1);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{QString(), QStringLiteral("Deseja Excluir o Produto: \r\nCódigo: 20 - PRODUTO 20"),
                                      Icone::Nenhum, Botoes::SimNao, 2}));
    EXPECT_EQ(n.desconto, QStringLiteral("1,00"));
    EXPECT_EQ(n.itens().contagem(), 2);
    EXPECT_EQ(estoqueNota(db(), 20), QStringLiteral("4,000"));

    // Yes: a "SAÍDA" item puts its stock back, and the totals are recomputed.
    a.msg.responder(Resposta::Sim);
    // The argument is the position in the list, counted from 0, so 1 is the second item, product
    // 20.
    n.Cmd_Excluir_Produtos_Click(1);
    EXPECT_EQ(estoqueNota(db(), 20), QStringLiteral("7,000"));
    EXPECT_EQ(estoqueNota(db(), 10), QStringLiteral("10,000"));
    EXPECT_EQ(n.itens().contagem(), 1);
    EXPECT_EQ(n.totalProdutos, QStringLiteral("R$ 50,00"));
    EXPECT_EQ(n.baseICMS, QStringLiteral("50,00"));
    EXPECT_EQ(n.baseST + u'|' + n.valorST, QStringLiteral("60,00|1,50"));
    // Products 50,00 + IPI 2,00 + ICMS-ST 1,50 = 53,50, with the discount now at zero.
    EXPECT_EQ(n.totalNota, QStringLiteral("53,50"));
    EXPECT_EQ(n.desconto, QStringLiteral("0,00"));
    EXPECT_EQ(n.valorICMS, QStringLiteral("9,00"));

    a.msg.responder(Resposta::Sim);
    // The list has moved up, so position 0 is the one item left, product 10.
    n.Cmd_Excluir_Produtos_Click(0);
    EXPECT_EQ(estoqueNota(db(), 10), QStringLiteral("15,000"));
    EXPECT_EQ(n.totalProdutos, QStringLiteral("R$ 0,00"));
    EXPECT_EQ(n.valorICMS, QStringLiteral("0,00"));
    EXPECT_EQ(n.valorST, QStringLiteral("0,00"));
    // With no items left the sums show 0,00 instead of an empty text, and the total is just the
    // IPI still typed in the header.
    EXPECT_EQ(n.totalNota, QStringLiteral("2,00"));
}

TEST_F(NotaEntradaTeste, IncluirProdutoSemTipo) {
    NotaEntrada n(a.ctx);
    // The type is checked before anything else opens, so this needs neither an active window nor a
    // stored header.
    n.tipo.clear();
    EXPECT_FALSE(n.Cmd_Produto_Click());
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Favor Informar Tipo da Nota Fiscal")});
    EXPECT_EQ(n.foco, NotaEntrada::Controle::Tipo);
    n.tipo = TipoNotaEntrada::SaidaCupom;
    EXPECT_TRUE(n.Cmd_Produto_Click());
    EXPECT_EQ(a.g.OrigemPesquisaProduto, 64);
}

// Stands in for the sale screen and records each network text sent to it, so the tests can check
// what was announced and that a failed activation announced nothing.
class RedeEntradaTeste : public RedeVendaEntrada {
public:
    void frmVendaItem_Txt_Rede(const QString& texto) override { textos << texto; }
    QStringList textos;
};

TEST_F(NotaEntradaTeste, ModoRedeGravaNaPastaDeDadosSemTocarNaListaDaVenda) {
    a.g.ModoRede = true;
    a.g.IPServidor = QStringLiteral("127.0.0.1");
    a.g.PathDados = QStringLiteral("C:\\Dados");
    // The path comes from the same function the window's source is compared with, so the file is
    // created where the window will look, whatever PathDados becomes on this platform.
    const QString pastaDados = Funcoes_Genericas::FontePastaDados(a.ctx).caminho;
    ASSERT_TRUE(QDir().mkpath(pastaDados));
    ErroBanco erro;
    ASSERT_TRUE(Banco::criarArquivoLocal(pastaDados, scriptLocal(), &erro)) << erro.descricao.toStdString();
    const FonteDados local = Funcoes_Genericas::FonteLocal(a.ctx);
    // Pointed at the local file beforehand, so the later check can show that opening this window
    // in network mode left the sale's list where it was.
    a.form2.BD.apontar(local);

    // A silent server: the box, and nothing pointed anywhere.
    SondaMudaCompras muda;
    RedeEntradaTeste rede;
    {
        // The probe passed in replaces the ping and gets no answer. Activation must then fail
        // before any database is chosen.
        NotaEntrada n(a.ctx, &rede, &muda);
        EXPECT_FALSE(n.Form_Activate());
        EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("PDV Sem Comunicação com o Servidor de Banco de Dados!")});
        EXPECT_FALSE(n.fonte().definida());
        EXPECT_TRUE(rede.textos.isEmpty());
    }

    // A real echo from loopback: the data folder's file takes the header.
    NotaEntrada n(a.ctx, &rede);
    ASSERT_TRUE(n.Form_Activate()) << a.g.StatusServidor;
    // Checked before validaNota, which activates the window again.
    EXPECT_EQ(rede.textos, QStringList{QStringLiteral("ON-LINE")});
    EXPECT_EQ(n.fonte().caminho, pastaDados);
    validaNota(n, QStringLiteral("800"), TipoNotaEntrada::Entrada);
    EXPECT_EQ(contaNota(Banco::conexao(Funcoes_Genericas::FontePastaDados(a.ctx)),
                        QStringLiteral("SELECT COUNT(*) FROM Tb_Entrada WHERE NF = 800")),
              1);
    // The header must be in the data folder's file alone; a row here would mean the window wrote
    // to the wrong database.
    EXPECT_EQ(contaNota(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_Entrada")), 0);
    EXPECT_EQ(a.form2.BD.fonte(), local);
    EXPECT_EQ(a.entrada.Ado_Venda.fonte(), Funcoes_Genericas::FontePastaDados(a.ctx));

    // Stand-alone: the program folder's file, and the sale screen says so.
    a.g.ModoRede = false;
    RedeEntradaTeste rede2;
    NotaEntrada s(a.ctx, &rede2);
    ASSERT_TRUE(s.Form_Activate());
    EXPECT_EQ(rede2.textos, QStringList{QStringLiteral("STAND-ALONE")});
    EXPECT_EQ(s.fonte(), local);
}

// A file made before purchase entry gets both tables with the script's columns and indexes.
TEST_F(NotaEntradaTeste, ArquivoAntigoRecebeAsTabelasDeEntrada) {
    // Puts the columns and the SQL of the indexes into one list, so a single comparison covers
    // both. Sorting the indexes by name keeps the result independent of the order in which they
    // were created.
    const auto esquema = [this](const QString& tabela) {
        QStringList r = Banco::colunas(db(), tabela);
        QSqlQuery q = consultaNota(db(), QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type = "
                                                        "'index' ORDER BY name"),
                                   {tabela});
        while (q.next())
            r << q.value(0).toString();
        return r;
    };
    const QStringList cabecalho = esquema(QStringLiteral("Tb_Entrada"));
    const QStringList itens = esquema(QStringLiteral("Tb_EntradaXItem"));
    // The sizes are checked first because two empty lists would compare equal and prove nothing
    // about the upgrade.
    ASSERT_EQ(cabecalho.size(), 29); // the key, the 25 header columns, three indexes
    ASSERT_EQ(itens.size(), 32); // the key, the 28 columns the item window writes, Indice_BC, two indexes
    // SQLite drops a table's indexes along with it, so the upgrade has to bring back both.
    consultaNota(db(), QStringLiteral("DROP TABLE Tb_Entrada"));
    consultaNota(db(), QStringLiteral("DROP TABLE Tb_EntradaXItem"));
    // Open connections are closed before the upgrade, so it and the checks after it work on the
    // file as it now stands; db() opens it again when asked.
    Banco::fecharTodas();
    Funcoes_Genericas::AtualizaBDLocal(a.ctx);
    EXPECT_EQ(esquema(QStringLiteral("Tb_Entrada")), cabecalho);
    EXPECT_EQ(esquema(QStringLiteral("Tb_EntradaXItem")), itens);
}

} // namespace
} // namespace lumivo::teste
