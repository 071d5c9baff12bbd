// The stock extract and the invoice summary over invoices entered through the purchase windows'
// logic and sales recorded by the sale writers (Sintegra::Grava_Item and Cancela_Item, NFC-e
// mode): the extract's four figures with a cancelled receipt item already out of the day sums,
// another supplier's invoice of the same number kept apart, the summary's totals and balance
// colour, and the period and code checks.

#include "base/Exato.h"
#include "products/RepositorioProdutos.h"
#include "purchases/ConfereNF.h"
#include "purchases/ExtratoProduto.h"
#include "purchases/ItemEntrada.h"
#include "purchases/NotaEntrada.h"
#include "purchases/ResumoNotas.h"
#include "salerecord/Cancela_Cupom.h"
#include "salerecord/Grava_Cupom.h"
#include "salerecord/Grava_Item.h"
#include "LojaCompras.h"
#include "support/Fixtures.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace lumivo::teste {
namespace {

const QString& FornecedorConsultaA = FornecedorComprasA;
const QString& FornecedorConsultaB = FornecedorComprasB;
// The extract writes this code back padded to 14 digits, so 7001 shows as 00000000007001 after a
// search.
constexpr qint64 ProdutoConsulta = 7001;

// GoogleTest builds a new fixture for each test, so every test starts from its own environment and
// the invoices and receipts of one do not reach the figures of another.
class ConsultasEntradaTeste : public ::testing::Test {
protected:
    // The shop is set up first, then the product is written into the same database. It starts with
    // QD 0, so the quantities expected below can be added up from the test's own invoices and
    // sales.
    void SetUp() override {
        lojaCompras(a);
        ErroBanco erro;
        ASSERT_TRUE(Produtos::InsereProduto(a.pasta.banco(),
                                            {{QStringLiteral("CODIGO"), ProdutoConsulta},
                                             {QStringLiteral("DESCRICAO"), QStringLiteral("CAFE TORRADO 500G")},
                                             {QStringLiteral("PRECO"), QStringLiteral("20.00")},
                                             {QStringLiteral("QD"), QStringLiteral("0")},
                                             {QStringLiteral("ST"), QStringLiteral("14")}},
                                            &erro))
            << erro.descricao.toStdString();
    }

    // Arguments are the text an operator would enter: the date as eight bare digits (01122026),
    // numbers with a decimal comma. The invoice value defaults to 0,00 because the extract works
    // from item quantities; the summary tests pass it, since their totals add up the invoice
    // values.
    void nota(const QString& cnpj, const QString& numero, const QString& tipo, const QString& data, const QString& qd,
              const QString& unit, const QString& valorNF = QStringLiteral("0,00")) {
        notaCompras(a, cnpj, numero, tipo, data, ProdutoConsulta, qd, unit, valorNF);
    }
    void cancelaNota(const QString& cnpj, const QString& numero) { cancelaNotaCompras(a, cnpj, numero); }
    void vende(const QDate& dia, const QString& quantidade, const QString& preco, int receita, int item) {
        vendeCompras(a, ProdutoConsulta, dia, quantidade, preco, receita, item);
    }

    // A whole receipt of one item, recorded and then cancelled as the sale screen does: its items
    // stay with status 1 and the day's sum loses them.
    void vendeECancelaCupom(const QDate& dia, const QString& quantidade) {
        // The sale writers take their input from this shared state, so the day and the counter
        // have to be in place before Grava_Cupom runs.
        EstadoGlobal& g = a.g;
        g.DataECF = dia.toString(QStringLiteral("dd/MM/yyyy"));
        g.ContadorCCF = 77;
        a.vendaItem.Ado_Cupom.apontar(a.pasta.local());
        ASSERT_TRUE(Sintegra::Grava_Cupom(a.ctx)) << a.msg.textos().join(u'|').toStdString();
        // The new receipt's code is copied out of the shared state at once, because the sale, the
        // cancellation and the status query below must all refer to this same receipt.
        const int cupom = g.CodigoCupom.toInt();
        vende(dia, quantidade, QStringLiteral("20"), cupom, 1);
        // The code is set again after the sale, so that the cancellation acts on this receipt
        // whatever the sale writer left there.
        g.CodigoCupom = cupom;
        ASSERT_TRUE(Sintegra::Cancela_Cupom_Atual(a.ctx)) << a.msg.textos().join(u'|').toStdString();
        // Checks the starting point the extract test depends on: the cancelled item is still a row
        // of its receipt, with status 1. If the row were deleted instead, the extract could not be
        // caught taking it off a second time.
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Status FROM Tb_ItemXCupom WHERE Cod_Cupom = %1").arg(cupom)));
        ASSERT_TRUE(q.next());
        ASSERT_EQ(q.value(0).toInt(), 1);
    }

    // Cancela_Item gets the receipt and the item through the shared state. Both its return value
    // and ItemCancelado are checked, so a cancellation that did not happen stops here and not
    // later as a wrong quantity.
    void cancelaItem(int receita, int item) {
        a.g.CodigoCupom = receita;
        a.g.ItemCancelamento = static_cast<qint16>(item);
        ASSERT_TRUE(Sintegra::Cancela_Item(a.ctx));
        ASSERT_TRUE(a.g.ItemCancelado);
    }

    AmbienteTeste a;
};

// The searched period is 10 to 16 December. Movements before it make up the opening quantity,
// those inside it the purchases and exits, and the closing quantity is opening plus purchases
// minus exits.
TEST_F(ConsultasEntradaTeste, ExtratoComCancelamentoJaForaDasSomasDoDia) {
    // Before the period: 10 units in here and 3 sold on the 5th give the opening quantity of 7.
    nota(FornecedorConsultaA, QStringLiteral("5"), TipoNotaEntrada::Entrada, QStringLiteral("01122026"),
         QStringLiteral("10,0000"), QStringLiteral("4,000000"));
    vende(QDate(2026, 12, 5), QStringLiteral("3"), QStringLiteral("20"), 101, 1);
    // The one purchase that counts inside the period, 5 units.
    nota(FornecedorConsultaA, QStringLiteral("6"), TipoNotaEntrada::Entrada, QStringLiteral("12122026"),
         QStringLiteral("5,0000"), QStringLiteral("4,500000"));
    vende(QDate(2026, 12, 12), QStringLiteral("4"), QStringLiteral("20"), 102, 1);
    // Sold and then cancelled, so the exits of the 12th stay at 4 and not 5.
    vende(QDate(2026, 12, 12), QStringLiteral("1"), QStringLiteral("20"), 102, 2);
    cancelaItem(102, 2);
    // Two more units sold and cancelled as a whole receipt. With the item above, 3 cancelled units
    // are already out of the day sums; taking them off once more would give exits of 1 and a
    // closing quantity of 11.
    vendeECancelaCupom(QDate(2026, 12, 13), QStringLiteral("2"));
    // Another supplier's invoice of number 5, cancelled, and an exit already sold on a receipt:
    // neither counts, though the last one's item is the period's last purchase value.
    nota(FornecedorConsultaB, QStringLiteral("5"), TipoNotaEntrada::Entrada, QStringLiteral("03122026"),
         QStringLiteral("50,0000"), QStringLiteral("1,000000"));
    // Cancelling must touch supplier B's invoice 5 alone. Counting its 50 units would open the
    // period at 57, and cancelling A's invoice 5 by number would lose the 10 units behind the
    // opening 7.
    cancelaNota(FornecedorConsultaB, QStringLiteral("5"));
    // These 2 units went out on a receipt, so counting the invoice as well would make the exits 6
    // and the closing quantity 6.
    nota(FornecedorConsultaB, QStringLiteral("9"), TipoNotaEntrada::SaidaCupom, QStringLiteral("14122026"),
         QStringLiteral("2,0000"), QStringLiteral("21,000000"));
    // Drops the boxes raised while the data was entered, so the check after the search sees the
    // search's own messages.
    a.msg.caixas.clear();

    ExtratoProduto e(a.ctx);
    e.dataInicial = QStringLiteral("10122026");
    e.dataFinal = QStringLiteral("16122026");
    e.codigo = QStringLiteral("7001");
    e.Txt_Cod_Prod_Enter();
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(e.descricao, QStringLiteral("CAFE TORRADO 500G"));
    // 10 - 3 = 7 to open, 5 bought, 4 sold, 7 + 5 - 4 = 8 to close. The last purchase value is
    // 21,00, from the exit invoice of the 14th, and not 4,50 from the purchase of the 12th.
    EXPECT_EQ((QStringList{e.qdInicial, e.qdCompra, e.qdSaida, e.qdAtual, e.valUltimaCompra, e.precoVenda}),
              (QStringList{"7,00", "5,00", "4,00", "8,00", "21,00", "20,00"}));
    EXPECT_EQ(e.codigo, QStringLiteral("00000000007001"));
    EXPECT_EQ(e.foco, ExtratoProduto::Controle::Codigo);

    // A second search starts from zero: a period with nothing but sales before it.
    e.dataInicial = QStringLiteral("15122026");
    e.dataFinal = QStringLiteral("15122026");
    e.Cmd_Ok_Click();
    // All movements now lie before the period, so the opening quantity is 10 - 3 + 5 - 4 = 8 and
    // nothing moves on the day itself. The last purchase value falls back to 0,00, so it belongs
    // to the period and is not carried over from the previous search.
    EXPECT_EQ((QStringList{e.qdInicial, e.qdCompra, e.qdSaida, e.qdAtual, e.valUltimaCompra}),
              (QStringList{"8,00", "0,00", "0,00", "8,00", "0,00"}));
}

TEST_F(ConsultasEntradaTeste, ExtratoRecusaDatasECodigo) {
    ExtratoProduto e(a.ctx);
    e.codigo = QStringLiteral("0123");
    // Seven digits, so the date is incomplete. Both dates are emptied, even the good one, and the
    // search stops before it pads the code: it is still 0123 afterwards.
    e.dataInicial = QStringLiteral("1012202");
    e.dataFinal = QStringLiteral("16122026");
    e.Cmd_Ok_Click();
    EXPECT_TRUE(e.dataInicial.isEmpty() && e.dataFinal.isEmpty());
    EXPECT_EQ(e.codigo, QStringLiteral("0123"));
    EXPECT_EQ(e.foco, ExtratoProduto::Controle::DataInicial);
    // Two complete dates in the wrong order. This refusal comes after the code has been padded,
    // which is why 0123 has become 14 digits long.
    e.dataInicial = QStringLiteral("17122026");
    e.dataFinal = QStringLiteral("16122026");
    e.Cmd_Ok_Click();
    EXPECT_EQ(e.codigo, QStringLiteral("00000000000123"));
    // Equal dates are a valid one-day period, so the search goes on to the product, and 123 was
    // not registered.
    e.dataInicial = QStringLiteral("16122026");
    e.dataFinal = QStringLiteral("16122026");
    e.Cmd_Ok_Click();
    EXPECT_EQ(e.qdAtual, QStringLiteral("0,00"));
    e.codigo.clear();
    e.Txt_Cod_Prod_Enter();
    // Four attempts, four messages in this order: each attempt stops at its first refusal and
    // raises one box.
    EXPECT_EQ(a.msg.textos(), (QStringList{QStringLiteral("Datas Incorretas"), QStringLiteral("Data Inicial maior que Data Final"),
                                           QStringLiteral("Produto não Cadastrado"), QStringLiteral("Código Invalido!")}));
    EXPECT_EQ(a.msg.caixas[0].titulo, QString());
    EXPECT_EQ(a.msg.caixas[2].titulo, QStringLiteral("Lumivo"));
}

TEST_F(ConsultasEntradaTeste, ResumoComSaldoAzulEVermelho) {
    // No type is chosen yet, so valid dates alone are not enough: the search is refused and the
    // focus goes to the type list.
    ResumoNotas r(a.ctx);
    r.dataInicial = QStringLiteral("01122026");
    r.dataFinal = QStringLiteral("31122026");
    r.Cmd_Ok_Click();
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Favor Selecionar tipo de entrada !")});
    EXPECT_EQ(r.foco, ResumoNotas::Controle::Tipo);
    a.msg.caixas.clear();

    nota(FornecedorConsultaA, QStringLiteral("10"), TipoNotaEntrada::Entrada, QStringLiteral("02122026"),
         QStringLiteral("100,0000"), QStringLiteral("9,000000"), QStringLiteral("900,00"));
    // 15 units at 20,00 are 300,00 of receipt sales, which the summary adds to the exit invoices.
    vende(QDate(2026, 12, 3), QStringLiteral("15"), QStringLiteral("20"), 101, 1);
    nota(FornecedorConsultaA, QStringLiteral("11"), TipoNotaEntrada::Saida, QStringLiteral("04122026"),
         QStringLiteral("10,0000"), QStringLiteral("20,000000"), QStringLiteral("200,00"));
    // Another supplier's outgoing invoice of number 11, cancelled: its items are not exits.
    nota(FornecedorConsultaB, QStringLiteral("11"), TipoNotaEntrada::Saida, QStringLiteral("04122026"),
         QStringLiteral("3,0000"), QStringLiteral("20,000000"), QStringLiteral("60,00"));
    // If exits were matched by invoice number alone, this cancelled 60,00 could slip in and make
    // them 560,00.
    cancelaNota(FornecedorConsultaB, QStringLiteral("11"));
    a.msg.caixas.clear();

    r.tipo = TipoNotaEntrada::Entrada;
    r.Cmd_Ok_Click();
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    // Entries are the 900,00 of invoice 10; exits are 300,00 from receipts plus 200,00 from A's
    // invoice 11; the balance is 900 - 500 = 400.
    EXPECT_EQ((QStringList{r.totalEntrada, r.totalSaidas, r.saldo}), (QStringList{"900,00", "500,00", "400,00"}));
    EXPECT_EQ(r.corSaldo, ResumoNotas::AzulEscuro);
    ASSERT_EQ(r.notas.size(), 1);
    EXPECT_EQ(r.notas[0], (QStringList{"10", FornecedorConsultaA, "02/12/2026", "0,00", "0,00", "900,00", "NORMAL"}));

    // "SAÍDA": the invoices of the type, listed with every status and the NORMAL ones summed.
    r.tipo = TipoNotaEntrada::Saida;
    r.Cmd_Ok_Click();
    // For this type totalEntrada carries the sum of the listed exit invoices, 200,00 without the
    // cancelled 60,00, while the exits and the balance stay at zero.
    EXPECT_EQ((QStringList{r.totalEntrada, r.totalSaidas, r.saldo}), (QStringList{"200,00", "0,00", "0,00"}));
    // Both invoices numbered 11 are listed, A's and B's cancelled one, though one of them is
    // summed.
    EXPECT_EQ(r.notas.size(), 2);

    // With purchases of 100,00 the balance is negative, in dark red.
    QSqlQuery q(a.pasta.banco());
    // Changing the stored value directly keeps the same sales and exits, so the balance becomes
    // 100 - 500 = -400 and the colour has to follow the sign.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Tb_Entrada SET Valor_NF = 100 WHERE NF = 10 AND Tipo = 'ENTRADA'")));
    r.tipo = TipoNotaEntrada::Entrada;
    r.Cmd_Ok_Click();
    EXPECT_EQ((QStringList{r.totalEntrada, r.totalSaidas, r.saldo}), (QStringList{"100,00", "500,00", "-400,00"}));
    EXPECT_EQ(r.corSaldo, ResumoNotas::VermelhoEscuro);

    // A period with no invoice of the type.
    r.dataInicial = QStringLiteral("01112026");
    r.dataFinal = QStringLiteral("30112026");
    r.Cmd_Ok_Click();
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("Não existe NF Cadastrada no Período!"));
    EXPECT_EQ(a.msg.caixas.last().icone, Icone::Informacao);
    // The figures of the previous search must not stay on screen beside the message, so all three
    // return to zero.
    EXPECT_EQ((QStringList{r.totalEntrada, r.totalSaidas, r.saldo}), (QStringList{"0,00", "0,00", "0,00"}));
    r.dataInicial = QStringLiteral("02022011");
    r.dataFinal = QStringLiteral("01022011");
    r.Cmd_Ok_Click();
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("Data Inicial maior que Data Final"));
    EXPECT_TRUE(r.dataInicial.isEmpty());
}

TEST_F(ConsultasEntradaTeste, ConfereNFListaSomaENaoGrava) {
    // Invoice 21 is entered before 20 but dated later, so the list can show 20 first by date
    // alone. Supplier B's invoice 20 has the same number and day, and must stay out of A's list
    // and of its items.
    nota(FornecedorConsultaA, QStringLiteral("21"), TipoNotaEntrada::Entrada, QStringLiteral("05122026"),
         QStringLiteral("3,0000"), QStringLiteral("10,000000"), QStringLiteral("30,00"));
    nota(FornecedorConsultaA, QStringLiteral("20"), TipoNotaEntrada::Entrada, QStringLiteral("02122026"),
         QStringLiteral("2,0000"), QStringLiteral("12,500000"), QStringLiteral("25,00"));
    nota(FornecedorConsultaB, QStringLiteral("20"), TipoNotaEntrada::Entrada, QStringLiteral("02122026"),
         QStringLiteral("7,0000"), QStringLiteral("1,000000"), QStringLiteral("7,00"));
    {
        // A header without items.
        NotaEntrada n(a.ctx);
        ASSERT_TRUE(n.Form_Activate());
        n.cnpj = FornecedorConsultaA;
        n.Msk_CNPJ_LostFocus();
        n.numero = QStringLiteral("22");
        n.dataEmissao = n.dataEntrada = QStringLiteral("06122026");
        n.cfop = QStringLiteral("1102");
        ASSERT_TRUE(n.Cmd_Grava_NF_Click());
    }
    // Flattens every column of every item row into one list of texts. Ordering by ID_Item keeps
    // two readings comparable, so any changed, added or removed row shows up as a difference.
    const auto itensGravados = [this] {
        QSqlQuery q(a.pasta.banco());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM Tb_EntradaXItem ORDER BY ID_Item")));
        QStringList r;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
        return r;
    };
    // Taken before the check window's logic is created, so the comparison at the end covers
    // everything it does.
    const QStringList antes = itensGravados();
    a.msg.caixas.clear();

    ConfereNF c(a.ctx);
    c.Command3_Click(); // no invoice chosen: nothing
    c.cnpj = FornecedorConsultaA;
    c.Command1_Click();
    // A's invoices 20, 21 and 22; the one without items is listed too.
    ASSERT_EQ(c.notas.size(), 3);
    EXPECT_EQ(c.notas[0].mid(0, 4), (QStringList{"20", FornecedorConsultaA, "02/12/2026", "25,00"}));
    EXPECT_EQ(c.notas[1][0], QStringLiteral("21"));
    c.DataGrid1_Click(0);
    ASSERT_EQ(c.itens.size(), 1);
    // The single item is A's, 2 units at 12,50 making 25,00; B's invoice 20 would have shown 7
    // units.
    EXPECT_EQ(c.itens[0].mid(0, 9), (QStringList{"20", "001", "7001", "CAFE TORRADO 500G", "000", "1102", "2,000",
                                                 "12,500000", "25,00"}));
    EXPECT_EQ(c.legendaItens, QStringLiteral("1  Cadastrados na NF"));
    c.Command3_Click();
    // One box in all: the request made before an invoice was chosen raised none.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{QString(),
                                      QStringLiteral("Valor Total dos Produtos = 25,00\r\nValor Total da Base de Calculo = "
                                                     "0,00\r\nValor Total do ICMS = 0,00"),
                                      Icone::Nenhum, Botoes::Ok, 1}));
    // Row 2 is invoice 22, without items. The item and the 25,00 of the invoice chosen before must
    // both give way to an empty list and zero totals.
    c.DataGrid1_Click(2);
    EXPECT_TRUE(c.itens.isEmpty());
    EXPECT_EQ(c.legendaItens, QStringLiteral("0  Cadastrados na NF"));
    c.Command3_Click();
    EXPECT_EQ(a.msg.caixas.last().texto, QStringLiteral("Valor Total dos Produtos = 0,00\r\nValor Total da Base de Calculo = "
                                                        "0,00\r\nValor Total do ICMS = 0,00"));
    EXPECT_EQ(itensGravados(), antes);
    // Cutting to two places goes down towards minus infinity, not towards zero: -1.234 becomes
    // -1.24.
    EXPECT_EQ(ItemEntrada::Truncar(*Decimal::deTexto(QStringLiteral("-1.234")), 2), *Decimal::deTexto(QStringLiteral("-1.24")));
}

// Both invoice lists past one page: a page is read at the search, the next ones on request, and
// every invoice shows once, by day and then as entered, a day's invoices split across pages.
TEST_F(ConsultasEntradaTeste, ListasDeNotasLidasPorPagina) {
    // Number and day of each invoice, in the order of entry. By day they become 30, 32, 34 on the
    // 2nd, 31, 36 on the 3rd and 33, 35, 37 on the 5th.
    const QList<QPair<const char*, const char*>> entradas{{"31", "03"}, {"30", "02"}, {"32", "02"}, {"33", "05"},
                                                          {"34", "02"}, {"35", "05"}, {"36", "03"}, {"37", "05"}};
    for (const auto& [numero, dia] : entradas)
        nota(FornecedorConsultaA, QString::fromLatin1(numero), TipoNotaEntrada::Entrada,
             QString::fromLatin1(dia) + QStringLiteral("122026"), QStringLiteral("1,0000"), QStringLiteral("1,000000"),
             QStringLiteral("1,00"));
    // Another supplier's invoice: in the summary, not in A's check.
    nota(FornecedorConsultaB, QStringLiteral("38"), TipoNotaEntrada::Entrada, QStringLiteral("04122026"),
         QStringLiteral("1,0000"), QStringLiteral("1,000000"), QStringLiteral("1,00"));
    a.msg.caixas.clear();
    const auto numeros = [](const QList<QStringList>& linhas) {
        QStringList r;
        for (const QStringList& l : linhas)
            r << l.value(0);
        return r;
    };

    // Pages of 3 over 9 invoices: the last page is exactly full, so the logic must still find out
    // that nothing follows it.
    ResumoNotas r(a.ctx, 3);
    r.dataInicial = QStringLiteral("01122026");
    r.dataFinal = QStringLiteral("31122026");
    r.tipo = TipoNotaEntrada::Entrada;
    r.Cmd_Ok_Click();
    EXPECT_EQ(numeros(r.notas), (QStringList{"30", "32", "34"}));
    EXPECT_EQ(r.totalEntrada, QStringLiteral("9,00")); // the totals count every invoice, read or not
    // The limit of 10 requests lets the test fail on the next check, and not hang, if the list
    // kept reporting more pages.
    for (int pedidos = 0; r.haMaisNotas() && pedidos < 10; ++pedidos)
        r.maisNotas();
    EXPECT_FALSE(r.haMaisNotas());
    EXPECT_EQ(numeros(r.notas), (QStringList{"30", "32", "34", "31", "36", "38", "33", "35", "37"}));
    EXPECT_EQ(r.notas[5], (QStringList{"38", FornecedorConsultaB, "04/12/2026", "0,00", "0,00", "1,00", "NORMAL"}));

    // Without B's invoice there are 8, read as 3, 3 and 2. The invoices of the 5th are split, 33
    // closing the second page and 35 opening the third, so none may be repeated or skipped at the
    // break.
    ConfereNF c(a.ctx, 3);
    c.cnpj = FornecedorConsultaA;
    c.Command1_Click();
    EXPECT_EQ(numeros(c.notas), (QStringList{"30", "32", "34"}));
    for (int pedidos = 0; c.haMaisNotas() && pedidos < 10; ++pedidos)
        c.maisNotas();
    EXPECT_EQ(numeros(c.notas), (QStringList{"30", "32", "34", "31", "36", "33", "35", "37"}));
    // A row of a later page chooses its own invoice.
    c.DataGrid1_Click(6);
    ASSERT_EQ(c.itens.size(), 1);
    EXPECT_EQ(c.itens[0].value(0), QStringLiteral("35"));
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
}

} // namespace
} // namespace lumivo::teste
