// The item road behind Enter, driven through its logic over a fresh if.db in NFC-e mode: each
// entry gives the screen line, the item on the (pseudo-)device and its rows, or the message the
// cashier sees with nothing recorded. Salespeople come from the test server; stock from the
// product master, the test server's in network mode, purchased through the purchase windows' logic.

#include "VendaTeste.h"
#include "base/NumeroBrasil.h"
#include "base/Utilidades.h"
#include "purchases/LojaCompras.h"
#include "sale/ItemVenda.h"
#include "sale/ValorPosto.h"
#include "sale/Vendedor.h"
#include "support/VendaTeste.h"

#include <QFile>

namespace lumivo::teste {
namespace {

class EntradaItem : public ::testing::Test {
protected:
    void SetUp() override {
        EstadoGlobal& g = t.a.g;
        apontaCursoresVenda(t.a);
        identidadeVenda(g, QStringLiteral("NFC-e"));
        g.TituloSistema = QStringLiteral("Lumivo PDV");
        g.VendaLiberada = 1;
        const QSqlDatabase db = t.a.pasta.banco();
        executaSql(db, QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
        produto(1, "ARROZ", 12.50, 11.00, "UN");
        produto(1234, "QUEIJO", 45.90, 0, "KG");
        produto(5, "BRINDE", 0, 0, "UN");
        produto(77, "GASOLINA", 5.89, 0, "LT", 1);
        ASSERT_TRUE(t.a.form2.BD.abrir(QStringLiteral("select * from PRODUTOS order by CODIGO")));
        t.v.IniciaCupomTela();
        item.pausaEstoqueMs = 0;
    }
    void produto(qint64 codigo, const char* nome, double preco, double atacado, const char* un, int tipo = 0) {
        produtoVenda(t.a.pasta.banco(), codigo, QString::fromLatin1(nome), QStringLiteral("01"),
                     {{QStringLiteral("ABREVIACAO"), QString::fromLatin1(nome)},
                      {QStringLiteral("Preco_Atacado"), atacado},
                      {QStringLiteral("Tipo"), tipo}});
        executaSql(t.a.pasta.banco(), QStringLiteral("UPDATE PRODUTOS SET UN = ?, PRECO = ? WHERE CODIGO = ?"),
                   {QString::fromLatin1(un), preco, codigo});
    }
    // Types the code (and a multiplier before it when given) and presses Enter.
    void enter(const QString& codigo, const QString& multiplicador = {}) {
        if (!multiplicador.isEmpty()) {
            t.v.definirTexto(QStringLiteral("txtCodigo"), multiplicador);
            QChar x = u'x';
            EXPECT_FALSE(t.v.txtCodigo_KeyPress(x));
        }
        t.v.definirTexto(QStringLiteral("txtCodigo"), codigo);
        EXPECT_TRUE(item.TeclaEnter());
    }
    QStringList linhas() const {
        QStringList r;
        for (qsizetype i = 5; i < t.v.lstCupom().size(); ++i)
            r << t.v.lstCupom()[i].texto;
        return r;
    }
    QList<QVariantMap> itens() {
        return linhasVenda(t.a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_ItemXCupom ORDER BY Id_Item"));
    }

    TelaVenda t;
    ItemVenda item{t.a.ctx, t.v};
};

// Item lines, one per entry; quantities and totals as the rows hold them.
TEST_F(EntradaItem, EntriesTable) {
    struct Caso {
        QString codigo, multiplicador, configBalanca;
        int tipoEtiqueta;
        QStringList linhas; // the screen lines the entry adds
        QString caixa;      // or the message shown, nothing recorded
        double qd, total;   // the item row
    };
    const QList<Caso> casos = {
        {QStringLiteral("1"), {}, {}, 0, {QStringLiteral("001-00000000000001 ARROZ           UN     12,50  T18,00")}, {}, 1, 12.50},
        {QStringLiteral("1"), QStringLiteral("3"), {}, 0,
         {QStringLiteral("002-00000000000001 ARROZ           UN    "),
          QStringLiteral("            3 x      12,50 =     37,50  T18,00")}, {}, 3, 37.50},
        {QStringLiteral("1"), QStringLiteral("1.5"), {}, 0,
         {QStringLiteral("003-00000000000001 ARROZ           UN    "),
          QStringLiteral("        1,500 x      12,50 =     18,75  T18,00")}, {}, 1.5, 18.75},
        // Weight label: 2, code 1234, 0001250 grams, check digit.
        {QStringLiteral("2123400012505"), {}, {}, 0,
         {QStringLiteral("004-00000000001234 QUEIJO          KG    "),
          QStringLiteral("        1,250 x      45,90 =     57,38  T18,00")}, {}, 1.25, 57.38},
        // Price label: 22,95 at 45,90 a kilo is half a kilo.
        {QStringLiteral("2123400022950"), {}, {}, 1,
         {QStringLiteral("005-00000000001234 QUEIJO          KG    "),
          QStringLiteral("        0,500 x      45,90 =     22,95  T18,00")}, {}, 0.5, 22.95},
        // Code of 5 digits and value of 6 in the settings.
        {QStringLiteral("2012340012503"), {}, QStringLiteral("56"), 0,
         {QStringLiteral("006-00000000001234 QUEIJO          KG    "),
          QStringLiteral("        1,250 x      45,90 =     57,38  T18,00")}, {}, 1.25, 57.38},
        {QStringLiteral("2000500010000"), {}, {}, 1, {}, QStringLiteral("Favor informar Preço Unitário de Produto!"), 0, 0},
        {QStringLiteral("2123400012505"), {}, QStringLiteral("4"), 0, {},
         QStringLiteral("Configuração da Balança Invalida!, Favor Corrigir..."), 0, 0},
        {QStringLiteral("212340001250"), {}, {}, 0, {}, QStringLiteral("Produto Não Encontrado."), 0, 0},
        {QStringLiteral("999"), {}, {}, 0, {}, QStringLiteral("Produto Não Encontrado."), 0, 0},
        {QStringLiteral("1"), QStringLiteral("0,00"), {}, 0, {}, QStringLiteral("Quantidade não pode ser igual a Zero..."), 0, 0},
        {QStringLiteral("1"), QStringLiteral("1,2,3"), {}, 0, {}, QStringLiteral("Quantidade deve ser um número"), 0, 0},
        {QStringLiteral("1,5"), {}, {}, 0, {}, QStringLiteral("Código do produto inválido"), 0, 0},
    };
    int linhasAntes = 0, itensAntes = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString(c.multiplicador + QStringLiteral(" x ") + c.codigo).toStdString());
        t.a.msg.caixas.clear();
        t.a.g.ConfigBalanca = c.configBalanca;
        t.a.g.TipoEtiquetaBalanca = c.tipoEtiqueta;
        const Dinheiro subtotal = t.a.g.SubTotalCupom;
        t.v.definirTexto(QStringLiteral("txtQuantidade"), QStringLiteral("1,000"));
        enter(c.codigo, c.multiplicador);
        EXPECT_EQ(linhas().mid(linhasAntes), c.linhas);
        linhasAntes = int(linhas().size());
        const auto rows = itens();
        if (c.caixa.isEmpty()) {
            EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(u'|').toStdString();
            ASSERT_EQ(rows.size(), itensAntes + 1);
            EXPECT_DOUBLE_EQ(rows.last()[QStringLiteral("QD")].toDouble(), c.qd);
            EXPECT_EQ(t.a.g.SubTotalCupom - subtotal, Dinheiro::arredondado(*Decimal::deDouble(c.total)));
            EXPECT_EQ(t.a.g.ValorUltimoItem, Dinheiro::arredondado(*Decimal::deDouble(c.total)));
            EXPECT_EQ(t.t("txtCodigo"), QString());
            EXPECT_EQ(t.t("txtSubTotal"), textoBrasil(t.a.g.SubTotalCupom));
        } else {
            EXPECT_EQ(t.a.msg.textos(), QStringList{c.caixa});
            EXPECT_EQ(rows.size(), itensAntes);
            EXPECT_EQ(t.a.g.SubTotalCupom, subtotal);
        }
        itensAntes = int(rows.size());
        // A quantity is typed for one item: refused or sold, the next item starts from one unit.
        EXPECT_EQ(t.t("txtQuantidade"), QStringLiteral("1,000"));
        EXPECT_FALSE(t.v.aguardeVisivel());
        EXPECT_TRUE(t.v.controle(QStringLiteral("txtCodigo")).habilitado);
    }
    // The scale label's value, and not its code, went to the device; the code is the label's own.
    EXPECT_EQ(itens()[3][QStringLiteral("COD_PRODUTO")].toLongLong(), 1234);
}

TEST_F(EntradaItem, MessagesCarryTheirBoxes) {
    enter(QStringLiteral("999"));
    EXPECT_EQ(t.a.msg.caixas.value(0), (Caixa{QStringLiteral("Lumivo PDV"), QStringLiteral("Produto Não Encontrado."),
                                              Icone::Nenhum, Botoes::Ok, 1}));
    // The code stays for the cashier to correct.
    EXPECT_EQ(t.t("txtCodigo"), QStringLiteral("999"));
    t.a.msg.caixas.clear();
    enter(QStringLiteral("1"), QStringLiteral("0,00"));
    EXPECT_EQ(t.a.msg.caixas.value(0).icone, Icone::Critico);
    // The product stays on screen after a refused quantity.
    EXPECT_EQ(t.t("txtDescricao"), QStringLiteral("ARROZ"));
}

// The first NFC-e item opens the receipt in the same commit as its own rows. Rows that cannot
// be written take nothing else with them: the receipt row stays, the receipt open, no line on
// screen, and the next item is sold into the same receipt.
TEST_F(EntradaItem, FirstItemFailingKeepsTheOpenedReceipt) {
    const QSqlDatabase db = t.a.pasta.banco();
    executaSql(db, QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON Tb_ItemXCupom "
                                  "BEGIN SELECT RAISE(ABORT, 'item recusado'); END"));
    enter(QStringLiteral("1"));
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_TRUE(t.a.msg.caixas[0].texto.startsWith(QStringLiteral("Erro ao Gravar Item do Cupom Fiscal!")));
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_TRUE(itens().isEmpty());
    EXPECT_TRUE(linhasVenda(db, QStringLiteral("SELECT * FROM Tb_60D")).isEmpty());
    const QList<QVariantMap> cupons = linhasVenda(db, QStringLiteral("SELECT Cod_Cupom, CCF FROM Tb_Cupom"));
    ASSERT_EQ(cupons.size(), 1);
    EXPECT_TRUE(t.a.g.CupomAberto);
    EXPECT_EQ(t.a.g.CodigoCupom.toLongLong(), cupons[0]["COD_CUPOM"].toLongLong());

    executaSql(db, QStringLiteral("DROP TRIGGER recusa"));
    t.a.msg.caixas.clear();
    enter(QStringLiteral("1"));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
    EXPECT_EQ(linhas().size(), 1);
    const QList<QVariantMap> r = itens();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0]["COD_CUPOM"].toLongLong(), cupons[0]["COD_CUPOM"].toLongLong());
    EXPECT_EQ(r[0]["ID_ITEM"].toInt(), 1);
    EXPECT_EQ(linhasVenda(db, QStringLiteral("SELECT * FROM Tb_Cupom")).size(), 1);
}

// A row the sale cannot sell (no description, tax code or unit) is refused at once, naming what
// the registration lacks; nothing reaches the device and the boxes go back for the next code.
TEST_F(EntradaItem, IncompleteProductSaysWhatIsMissing) {
    const QSqlDatabase db = t.a.pasta.banco();
    struct Caso {
        qint64 codigo;
        const char* atribuicoes;
        QString falta;
    };
    const QList<Caso> casos = {
        {31, "ABREVIACAO = NULL", QStringLiteral("Descrição")},
        {32, "ST = '  '", QStringLiteral("Situação Tributária")},
        {33, "UN = ''", QStringLiteral("Unidade")},
        {34, "ABREVIACAO = '', ST = NULL, UN = NULL", QStringLiteral("Descrição, Situação Tributária, Unidade")},
    };
    for (const Caso& c : casos) {
        produto(c.codigo, "INCOMPLETO", 3.00, 0, "UN");
        executaSql(db, QStringLiteral("UPDATE PRODUTOS SET %1 WHERE CODIGO = ?").arg(QLatin1String(c.atribuicoes)), {c.codigo});
    }
    ASSERT_TRUE(t.a.form2.BD.abrir(QStringLiteral("select * from PRODUTOS order by CODIGO")));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        t.a.msg.caixas.clear();
        enter(QString::number(c.codigo));
        ASSERT_EQ(t.a.msg.caixas.size(), 1);
        EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QStringLiteral("Lumivo PDV"),
                                            QStringLiteral("Cadastro do Produto Incompleto!\r\nFalta: ") + c.falta,
                                            Icone::Critico, Botoes::Ok, 1}));
        EXPECT_TRUE(itens().isEmpty());
        EXPECT_TRUE(linhas().isEmpty());
        EXPECT_EQ(t.t("txtQuantidade"), QStringLiteral("1,000"));
        EXPECT_TRUE(t.v.controle(QStringLiteral("txtCodigo")).habilitado);
        EXPECT_FALSE(t.v.aguardeVisivel());
    }
    // A complete row still sells.
    t.a.msg.caixas.clear();
    enter(QStringLiteral("1"));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(itens().size(), 1);
}

TEST_F(EntradaItem, WholesaleChoiceAppliesToOneItem) {
    item.TipoPreco = QStringLiteral("atacado");
    enter(QStringLiteral("1"));
    enter(QStringLiteral("1"));
    const auto rows = itens();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0][QStringLiteral("VALOR_VENDA")].toDouble(), 11.00);
    EXPECT_DOUBLE_EQ(rows[1][QStringLiteral("VALOR_VENDA")].toDouble(), 12.50);
}

TEST_F(EntradaItem, EmptyCodeAndBannerUpDoNothing) {
    enter(QStringLiteral("  "));
    t.v.definirTexto(QStringLiteral("txtCodigo"), QStringLiteral("1"));
    t.v.AguardeOn();
    EXPECT_TRUE(item.TeclaEnter());
    EXPECT_TRUE(itens().isEmpty());
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
}

// Fuel: the dialog scripted as the cashier uses it.
TEST_F(EntradaItem, FuelByValueByQuantityAndClosed) {
    struct Caso {
        const char* caixa;
        const char* digitado;
        bool vender;
        QString quantidade, valor;
        double qd;
    };
    const QList<Caso> casos = {
        {"txtValor", "5000", true, QStringLiteral("8,489"), QStringLiteral("50,00"), 8.489},
        {"Txt_Quantidade", "10000", true, QStringLiteral("10,000"), QStringLiteral("58,90"), 10.0},
        {"txtValor", "5000", false, QStringLiteral("8,489"), QStringLiteral("50,00"), 0},
    };
    int vendidos = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caixa);
        QString quantidade, valor;
        item.janelas.frmValorPosto = [&](ValorPosto& l) {
            EXPECT_EQ(l.lbProduto, QStringLiteral("GASOLINA"));
            EXPECT_EQ(l.Txt_Unitario, QStringLiteral("5,89"));
            EXPECT_EQ(l.Txt_Quantidade, QStringLiteral("1,000"));
            EXPECT_EQ(l.txtValor, QStringLiteral("5,89"));
            l.KeyUp(QLatin1String(c.caixa), QLatin1String(c.digitado));
            quantidade = l.Txt_Quantidade;
            valor = l.txtValor;
            c.vender ? l.Cmd_Ok_Click() : l.Cmd_Sair_Click();
        };
        enter(QStringLiteral("77"));
        EXPECT_EQ(quantidade, c.quantidade);
        EXPECT_EQ(valor, c.valor);
        const auto rows = itens();
        if (c.vender) {
            ++vendidos;
            ASSERT_EQ(rows.size(), vendidos);
            EXPECT_DOUBLE_EQ(rows.last()[QStringLiteral("QD")].toDouble(), c.qd);
            EXPECT_DOUBLE_EQ(rows.last()[QStringLiteral("VALOR_VENDA")].toDouble(), 5.89);
        } else {
            EXPECT_EQ(rows.size(), vendidos);
            EXPECT_EQ(t.t("txtCodigo"), QString());
            EXPECT_EQ(t.t("Txt_UN"), QStringLiteral("UN"));
            EXPECT_EQ(t.t("txtPrUnitario"), QStringLiteral("0,00"));
        }
        EXPECT_EQ(t.t("txtQuantidade"), QStringLiteral("1,000"));
        EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(u'|').toStdString();
    }
}

TEST(ValorPosto, CalculatorEntry) {
    TelaVenda t;
    t.v.definirTexto(QStringLiteral("txtDescricao"), QStringLiteral("DIESEL"));
    t.v.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("5,89"));
    ValorPosto l(t.a.ctx, t.v);
    l.Form_Load();
    const QStringList passos = {QStringLiteral("0,05"), QStringLiteral("0,50"), QStringLiteral("5,00"),
                                QStringLiteral("50,00"), QStringLiteral("500,00"), QStringLiteral("5.000,00")};
    QString digitado;
    for (const QString& esperado : passos) {
        digitado = l.txtValor == QLatin1String("5,89") ? QStringLiteral("5") : l.txtValor + u'0';
        l.KeyUp(QStringLiteral("txtValor"), digitado);
        EXPECT_EQ(l.txtValor, esperado);
    }
    // The quantity computed from a value of thousands shows no grouping.
    EXPECT_EQ(l.Txt_Quantidade, QStringLiteral("848,896"));
    l.KeyUp(QStringLiteral("Txt_Quantidade"), QString());
    EXPECT_EQ(l.Txt_Quantidade, QStringLiteral("1,000"));
    EXPECT_EQ(l.txtValor, QStringLiteral("5,89"));
    l.KeyUp(QStringLiteral("Txt_Quantidade"), QStringLiteral("1.000.0000"));
    EXPECT_EQ(l.Txt_Quantidade, QStringLiteral("10.000,000"));
    EXPECT_EQ(l.txtValor, QStringLiteral("58900,00"));
    EXPECT_TRUE(ValorPosto::KeyPress(u'7'));
    EXPECT_TRUE(ValorPosto::KeyPress(u'\b'));
    EXPECT_FALSE(ValorPosto::KeyPress(u','));
    EXPECT_FALSE(ValorPosto::KeyPress(u'a'));

    // A blank price and then a value: the message, the quantity stays.
    l.KeyUp(QStringLiteral("Txt_Unitario"), QString());
    EXPECT_EQ(l.Txt_Unitario, QStringLiteral("0,00"));
    const QString antes = l.Txt_Quantidade;
    l.KeyUp(QStringLiteral("txtValor"), QStringLiteral("100"));
    EXPECT_EQ(t.a.msg.textos(), QStringList{QStringLiteral("Favor informar Preço Unitário de Produto!")});
    EXPECT_EQ(l.Txt_Quantidade, antes);
    // A zero price at "&Vender" hands the screen zeros, which the item road then refuses.
    l.Cmd_Ok_Click();
    EXPECT_TRUE(l.fechado());
    EXPECT_EQ(t.t("txtQuantidade"), QStringLiteral("0"));
    EXPECT_EQ(t.t("txtPrUnitario"), QStringLiteral("0"));
}

TEST_F(EntradaItem, BlockedTerminalClosesTheScreen) {
    t.v.definirVisivel(true);
    item.VendeItem = [](Contexto&, const QString&, const QString&, const QString&, const QString&, const QString&,
                        const QString&, const QString&) { return QStringLiteral("ERRO"); };
    // Sales allowed: the refusal leaves the item on screen and the screen up.
    enter(QStringLiteral("1"));
    EXPECT_TRUE(t.v.visivel());
    EXPECT_EQ(t.t("txtCodigo"), QStringLiteral("1"));
    EXPECT_EQ(t.t("txtDescricao"), QStringLiteral("ARROZ"));
    t.a.g.VendaLiberada = 0;
    enter(QStringLiteral("1"));
    EXPECT_FALSE(t.v.visivel());
    EXPECT_FALSE(t.v.carregado());
    EXPECT_EQ(t.a.status.texto(), QStringLiteral("SISTEMA BLOQUEADO"));
    EXPECT_EQ(t.a.status.historico.mid(t.a.status.historico.size() - 3),
              (QStringList{QStringLiteral("SISTEMA BLOQUEADO"), QStringLiteral("OK"), QStringLiteral("SISTEMA BLOQUEADO")}));
    EXPECT_TRUE(itens().isEmpty());
}

// ---- salesperson ----

TEST_F(EntradaItem, LoggedSalespersonSellsWithoutTheDialog) {
    t.a.g.VendedorObrigatorio = 1;
    t.a.g.ControleAcesso = 1;
    t.a.g.FuncaoUsuario = QStringLiteral("VENDEDOR");
    t.a.g.NomeUsuario = QStringLiteral("MARIA ");
    int dialogos = 0;
    item.janelas.Frm_Vendedor = [&](Vendedor&) { ++dialogos; };
    enter(QStringLiteral("1"));
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(t.a.g.VendedorSelecionado, 1);
    const auto cupom = linhasVenda(t.a.pasta.banco(), QStringLiteral("SELECT Vendedor FROM Tb_Cupom"));
    ASSERT_EQ(cupom.size(), 1);
    EXPECT_EQ(cupom[0][QStringLiteral("VENDEDOR")].toString(), QStringLiteral("MARIA"));
}

TEST_F(EntradaItem, ClosedDialogRefusesTheItemAndAsksAgain) {
    t.a.g.VendedorObrigatorio = 1;
    int dialogos = 0;
    item.janelas.Frm_Vendedor = [&](Vendedor& l) {
        ++dialogos;
        l.Cmd_Sair_Click();
    };
    enter(QStringLiteral("1"));
    EXPECT_EQ(t.a.msg.textos(), QStringList{QStringLiteral("Favor Selecionar Vendedor!")});
    EXPECT_EQ(t.a.msg.caixas.value(0).icone, Icone::Critico);
    // The code box stays disabled until the next key's common ending.
    EXPECT_FALSE(t.v.controle(QStringLiteral("txtCodigo")).habilitado);
    EXPECT_FALSE(t.v.aguardeVisivel());
    enter(QStringLiteral("1"));
    EXPECT_EQ(dialogos, 2);
    EXPECT_TRUE(itens().isEmpty());
}

TEST_F(EntradaItem, PrinterReceiptAlreadyOpenAsksNoSalesperson) {
    // Only the NFC-e opening marks CupomIniciado; a receipt open on a printer counts as started.
    t.a.g.VendedorObrigatorio = 1;
    t.a.g.CupomAberto = true;
    t.a.g.CupomIniciado = 0;
    int dialogos = 0;
    item.janelas.Frm_Vendedor = [&](Vendedor& l) {
        ++dialogos;
        l.Cmd_Sair_Click();
    };
    QString codigo = QStringLiteral("1");
    EXPECT_TRUE(item.MostraProduto(codigo));
    EXPECT_EQ(dialogos, 0);
}

class VendedorServidor : public EntradaItem {
protected:
    void SetUp() override {
        EntradaItem::SetUp();
        LUMIVO_EXIGE_SERVIDOR();
        ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
        t.a.g.ServidorBD = servidor.config();
        const QSqlDatabase s = servidor.banco();
        int id = 0;
        for (const auto& [nome, funcao] : {std::pair{"ZECA  ", "VENDEDOR"}, std::pair{"ANA", "VENDEDOR"},
                                           std::pair{"BRUNO", "CAIXA"}})
            executaSql(s, QStringLiteral("INSERT INTO Tb_Colaborador (ID_Colaborador, Nome, Funcao) VALUES (?, ?, ?)"),
                       {++id, QString::fromLatin1(nome), QString::fromLatin1(funcao)});
    }
    // Network mode on the test server, the purchases' file a fresh data folder; the stock check
    // reads through the server cursor.
    void modoRede() {
        t.a.g.ModoRede = true;
        t.a.g.IPServidor = QStringLiteral("127.0.0.1");
        t.a.g.PathDados = dados.caminho();
        t.a.form2.Ado_Atualiza.apontar(servidor.fonte());
    }
    // The server product master's row of `codigo`, the test server's copy of the terminal's.
    void produtoServidor(qint64 codigo, const char* nome, const QString& qd) {
        produtoVenda(servidor.banco(), codigo, QString::fromLatin1(nome), QStringLiteral("01"), {{QStringLiteral("QD"), qd}});
    }
    BancoServidor servidor;
    PastaDados dados;
};

TEST_F(VendedorServidor, FirstSalespersonPreselectedOncePerReceipt) {
    t.a.g.VendedorObrigatorio = 1;
    QStringList vistos;
    int dialogos = 0;
    item.janelas.Frm_Vendedor = [&](Vendedor& l) {
        ++dialogos;
        l.VerificaServidor = [](Contexto& c) { c.g->StatusServidor = 0; };
        ASSERT_TRUE(l.Form_Load());
        vistos = l.Combo_Vendedor;
        EXPECT_FALSE(Vendedor::Combo_Vendedor_KeyPress(u'X'));
        l.Cmd_Confirma_Click(l.texto); // Enter accepts the preselected name
    };
    enter(QStringLiteral("1"));
    enter(QStringLiteral("1"));
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("ANA"), QStringLiteral("ZECA")}));
    EXPECT_EQ(t.a.g.VendedorCupom, QStringLiteral("ANA"));
    EXPECT_EQ(itens().size(), 2);
}

TEST_F(VendedorServidor, SilentServerOrEmptyChoiceGivesNoSalesperson) {
    t.a.g.VendedorObrigatorio = 1;
    item.janelas.Frm_Vendedor = [&](Vendedor& l) {
        l.VerificaServidor = [](Contexto& c) { c.g->StatusServidor = 11010; };
        EXPECT_FALSE(l.Form_Load());
    };
    enter(QStringLiteral("1"));
    EXPECT_EQ(t.a.msg.textos(), (QStringList{QStringLiteral("Erro de comunicação com Servidor de Banco de Dados!"),
                                             QStringLiteral("Favor Selecionar Vendedor!")}));
    Vendedor l(t.a.ctx);
    t.a.msg.caixas.clear();
    l.Cmd_Confirma_Click(QStringLiteral("   "));
    EXPECT_FALSE(l.fechado());
    EXPECT_EQ(t.a.msg.textos(), QStringList{QStringLiteral("Favor Selecionar Vendedor!")});
}

// The product's own stock is checked, not the sale-time stock beside it, which says the opposite.
TEST_F(VendedorServidor, StockAboveZeroSoldElseRefused) {
    t.a.g.VerificaEstoqueVenda = 1;
    modoRede();
    produtoServidor(1, "ARROZ", QStringLiteral("0.5"));
    produtoServidor(1234, "QUEIJO", QStringLiteral("0"));
    executaSql(servidor.banco(), QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) VALUES (1, 0), (1234, 5), (5, 5)"));
    QStringList banners;
    t.v.aoMudar = [&](const QString& nome) {
        if (nome == QLatin1String("txtAguarde") && t.v.aguardeVisivel())
            banners << t.t("txtAguarde");
    };
    enter(QStringLiteral("1")); // 0,5 in stock for one unit: the check only asks for more than zero
    enter(QStringLiteral("1234"));
    enter(QStringLiteral("5")); // not in the server's products
    EXPECT_EQ(itens().size(), 1);
    EXPECT_EQ(banners.count(QStringLiteral("Produto indisponível para venda")), 2);
    EXPECT_EQ(t.t("txtAguarde"), QStringLiteral("Aguarde..."));
    EXPECT_EQ(t.t("txtDescricao"), QString());
    EXPECT_EQ(t.t("txtPrUnitario"), QStringLiteral("0,00"));
    EXPECT_EQ(t.t("txtQuantidade"), QStringLiteral("1,000"));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
}

// A purchase makes the product sellable in both modes: stand-alone through the terminal's file,
// whose stock the sales then take down to nothing; in network mode through the server's product,
// which the purchase moves and the sale-time stock does not follow.
TEST_F(EntradaItem, PurchasedStockIsSoldUntilSoldOut) {
    t.a.g.VerificaEstoqueVenda = 1;
    lojaCompras(t.a);
    identidadeVenda(t.a.g, QStringLiteral("NFC-e"));
    enter(QStringLiteral("1"));
    EXPECT_TRUE(itens().isEmpty());
    notaCompras(t.a, FornecedorComprasA, QStringLiteral("901"), TipoNotaEntrada::Entrada, QStringLiteral("15122026"), 1,
                QStringLiteral("2"), QStringLiteral("9,00"));
    for (int i = 0; i < 3; ++i)
        enter(QStringLiteral("1"));
    EXPECT_EQ(itens().size(), 2);
    EXPECT_EQ(t.t("txtAguarde"), QStringLiteral("Aguarde..."));
}

TEST_F(VendedorServidor, PurchaseInNetworkModeMakesTheProductSellable) {
    t.a.g.VerificaEstoqueVenda = 1;
    lojaCompras(t.a);
    identidadeVenda(t.a.g, QStringLiteral("NFC-e"));
    modoRede();
    produtoServidor(1, "ARROZ", QStringLiteral("0"));
    produtoVenda(dados.banco(), 1, QStringLiteral("ARROZ"), QStringLiteral("01"));
    executaSql(servidor.banco(), QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) VALUES (1, 0)"));
    enter(QStringLiteral("1"));
    EXPECT_TRUE(itens().isEmpty());
    notaCompras(t.a, FornecedorComprasA, QStringLiteral("902"), TipoNotaEntrada::Entrada, QStringLiteral("15122026"), 1,
                QStringLiteral("2"), QStringLiteral("9,00"));
    enter(QStringLiteral("1"));
    EXPECT_EQ(itens().size(), 1);
    EXPECT_EQ(linhasVenda(servidor.banco(), QStringLiteral("SELECT QD FROM PRODUTOS WHERE CODIGO = 1"))
                  .value(0)[QStringLiteral("QD")].toDouble(), 2.0);
}

// Network mode with no server cursor (the server did not answer at start-up): sold, and the log says
// the stock was not checked.
TEST_F(EntradaItem, StockWithNoServerIsSoldAndLogged) {
    t.a.g.VerificaEstoqueVenda = 1;
    t.a.g.ModoRede = true;
    enter(QStringLiteral("1"));
    EXPECT_EQ(itens().size(), 1);
    QFile log(Funcoes_Genericas::arquivoLog(t.a.amb.pastaPrograma, t.a.relogio.agora().date()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(log.readAll()).contains(QStringLiteral("produto 1")));
}

} // namespace
} // namespace lumivo::teste
