// The adjustment dialogs and the customer windows by objectName with real key events; the sale
// screen's keys opening them; and their photographs (scripts/screenshot-ajustes.sh runs them
// under Xvfb).

#include "TelaLogica.h"
#include "TerminalVenda.h"
#include "base/Mod_ICMP.h"
#include "sale/ClienteVenda.h"
#include "sale/ui/AjustesClienteQt.h"
#include "sale/ui/frmAjusteVenda.h"
#include "sale/ui/frmMostraClientes.h"
#include "sale/ui/frmVendaItem.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace lumivo::teste {
namespace {

// The adjustment is split in two: AjusteLogica holds the rules and calls out through the functions
// in op, and the window passes keys and clicks to it. The test replaces those functions, drives
// the window, and then checks both what op received and what the sale screen's boxes show.
TEST(JanelasAjuste, DescontoComTeclasReais) {
    TelaLogica t;
    t.a.g.TecnologiaECF = QStringLiteral("DARUMA");
    t.a.g.SimboloMoeda = QStringLiteral("R$");
    t.v.definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("32,10"));
    // The logic works on the sale screen's own view t.v. That is why the 32,10 set there turns up
    // in the dialog's txtSubTotal, and why the new total can be read back from t.v at the end.
    AjusteLogica logica(t.a.ctx, t.v, TipoAjuste::DescontoSubTotal);
    QStringList enviados;
    logica.op.SubTotal = [](Contexto&) { return QString(); };
    logica.op.StatusCupom = [](Contexto&) { return QVariant(2); };
    // Records the figure and the kind of adjustment exactly as they are passed on, and answers OK
    // so that the dialog can finish.
    logica.op.DescontoSubTotal = [&](Contexto&, const QString& v, int k, const QString&) {
        enviados << QStringLiteral("%1 %2").arg(v).arg(k);
        return QStringLiteral("OK");
    };
    // The functions in op go in before Form_Load, so whatever it calls already finds the
    // replacements. The window is built afterwards, from state that is already loaded.
    logica.Form_Load();
    frmDescontoSubTotal janela(logica);
    EXPECT_EQ(janela.objectName(), "frmDescontoSubTotal");
    EXPECT_EQ(janela.windowTitle(), "DESCONTO SOBRE SUB-TOTAL");
    auto* figura = janela.findChild<QLineEdit*>(QStringLiteral("txtDesconto"));
    auto* total = janela.findChild<QLineEdit*>(QStringLiteral("txtTotal"));
    ASSERT_TRUE(figura && total);
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("txtSubTotal"))->text(), "32,10");
    EXPECT_TRUE(janela.findChild<QRadioButton*>(QStringLiteral("optValor"))->isChecked());
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("Label6"))->text(), "(R$)");
    janela.show();
    // Waits for the activation, and the focus events that come with it, before looking at the
    // selection. The initial 0 has to be selected so that the first digit replaces it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(figura->selectedText(), "0");
    // Digits enter from the right as cents, and the letter and the comma are dropped: 5 gives 0,05
    // and the 0 then makes 0,50, so the total is 32,10 - 0,50 = 31,60.
    QTest::keyClicks(figura, QStringLiteral("5a,0"));
    EXPECT_EQ(figura->text(), "0,50");
    EXPECT_EQ(total->text(), "31,60");
    // Backspace leaves the figure as 0,5 without reformatting it. It still counts as 0,50, so the
    // total does not move. The next two zeros shift it to 0,50 and then 5,00.
    QTest::keyClick(figura, Qt::Key_Backspace);
    EXPECT_EQ(figura->text(), "0,5");
    EXPECT_EQ(total->text(), "31,60");
    QTest::keyClicks(figura, QStringLiteral("00"));
    EXPECT_EQ(figura->text(), "5,00");
    EXPECT_EQ(total->text(), "27,10");
    // Switching to percent keeps the typed 5,00 and only reads it differently, so the total is
    // worked out again at once, with no further key.
    QTest::mouseClick(janela.optPercent, Qt::LeftButton);
    EXPECT_EQ(janela.Label6->text(), "(%)");
    EXPECT_EQ(total->text(), "30,50") << "5 % of 32,10 is 1,605, kept at 1,60";
    QTest::keyClick(figura, Qt::Key_Return);
    EXPECT_FALSE(janela.isVisible());
    // The percentage itself goes out, as 5 with kind 1, and not the 1,60 it amounts to.
    EXPECT_EQ(enviados, QStringList{"5 1"});
    EXPECT_EQ(t.t("txtSubTotal"), "30,50");
}

// Leaves by Esc with a figure already typed. The 100 reads as 1,00, so an Esc that applied it
// would turn the 10,00 subtotal into 11,00.
TEST(JanelasAjuste, EscNaoMudaNada) {
    TelaLogica t;
    t.a.g.SubTotalCupom = Dinheiro::centavos(1000);
    AjusteLogica logica(t.a.ctx, t.v, TipoAjuste::AcrescimoSubTotal);
    logica.Form_Load();
    frmAcrescimoSubTotal janela(logica);
    EXPECT_EQ(janela.objectName(), "frmAcrescimoSubTotal");
    ASSERT_TRUE(janela.findChild<QLineEdit*>(QStringLiteral("txtAcrescimo")));
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QTest::keyClicks(janela.txtFigura, QStringLiteral("100"));
    QTest::keyClick(janela.txtFigura, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    // The logic has to know it was closed too; hiding the window alone would not be enough.
    EXPECT_TRUE(logica.fechado());
    EXPECT_EQ(t.a.g.SubTotalCupom, Dinheiro::centavos(1000));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
}

// The sale keys open the dialogs over the real sale screen: minus and D the discount, plus the
// surcharge, Space the customer search (which on a stand-alone terminal only shows its box).
TEST(JanelasAjuste, TeclasDaTelaDeVendaAbremOsDialogos) {
    TerminalVenda t("NFC-e", nfce());
    frmVendaItem tela(t.a.ctx);
    // Reports the databases as connected without opening them, so Form_Load carries on.
    tela.logica().op.ConectaBancos = [](Contexto&) { return true; };
    // Without the connect step there is no configuration file to hand the component.
    tela.logica().op.Carrega_Config_Componente = [](Contexto&) {};
    // Fixed before Form_Load so that the layout does not depend on the screen the test runs on.
    tela.logica().metrica() = MetricaTela::pixels(1024, 768);
    tela.logica().Form_Load();
    t.a.g.TituloSistema = QStringLiteral("Lumivo PDV");
    // The box and the amount in g are set to the same subtotal, 3210 cents being 32,10, and only
    // after Form_Load, so that loading cannot overwrite them.
    tela.logica().definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("32,10"));
    t.a.g.SubTotalCupom = Dinheiro::centavos(3210);
    t.a.g.ValorUltimoItem = Dinheiro::centavos(100);
    QStringList abertas;
    QTimer fecha;
    // A modal dialog keeps keyClick from returning until it closes. The timer still fires inside
    // the dialog's own event loop, where it notes the window's name and closes it. It must be
    // running before the first key, or the test would hang there.
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            abertas << w->objectName();
            w->close();
        }
    });
    fecha.start(20);
    auto* codigo = tela.findChild<QLineEdit*>(QStringLiteral("txtCodigo"));
    ASSERT_TRUE(codigo);
    QTest::keyClick(codigo, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(codigo, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(codigo, Qt::Key_D);
    // R opens the subtotal discount as well, which accounts for the fourth name in the list.
    QTest::keyClick(codigo, Qt::Key_R);
    // From here on nothing closes a modal window, so Space has to return by itself, leaving just
    // the message.
    fecha.stop();
    EXPECT_EQ(abertas, (QStringList{"frmDescontoSubTotal", "frmAcrescimoSubTotal", "frmDescontoSubTotal",
                                    "frmDescontoSubTotal"}));
    QTest::keyClick(codigo, Qt::Key_Space);
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Favor configurar PDV em rede!"});
    EXPECT_EQ(tela.logica().texto(QStringLiteral("txtSubTotal")), "32,10") << "every dialog was left with Esc";
}

// The customer search against the server: the name box in upper case narrowing the list, Down
// into the list, Enter choosing the row, and the block the sale screen shows afterwards.
TEST(JanelasCliente, BuscaComTeclasReais) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    TelaLogica t;
    t.a.g.ModoRede = true;
    t.a.g.ServidorBD = servidor.config();
    // Inserted before Form_Load, which fills the list: the three rows are expected as soon as the
    // window exists.
    t.sql(servidor.banco(), QStringLiteral("INSERT INTO CLIENTES (CPF, NOME, ENDERECO, BAIRRO, CIDADE, UF, Telefone) VALUES "
                                           "('111.444.777-35', 'ANA', 'RUA A', 'CENTRO', 'SANTOS', 'SP', '1'), "
                                           "('529.982.247-25', 'BRUNO', 'RUA B', 'CENTRO', 'SANTOS', 'SP', '2'), "
                                           "('12.345.678/0001-95', 'CARLA', 'RUA C', 'CENTRO', 'SANTOS', 'SP', '3')"));
    MostraClientesLogica logica(t.a.ctx);
    // Marks the server as reachable without a real network check; the ON-LINE label is expected on
    // the strength of this status.
    logica.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = Mod_ICMP::IP_SUCCESS; };
    ASSERT_TRUE(logica.Form_Load());
    frmMostraClientes janela(logica);
    auto* nome = janela.findChild<QLineEdit*>(QStringLiteral("Txt_Cons_RSocial"));
    auto* lista = janela.findChild<QTableView*>(QStringLiteral("DtG_MostraClientes"));
    ASSERT_TRUE(nome && lista);
    EXPECT_EQ(lista->model()->rowCount(), 3);
    EXPECT_EQ(lista->model()->columnCount(), 8);
    EXPECT_EQ(lista->model()->headerData(0, Qt::Horizontal).toString(), "CFP / CNPJ");
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("Label1"))->text(), "ON-LINE");
    EXPECT_TRUE(janela.findChild<QPushButton*>(QStringLiteral("Command1"))->isDefault());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QTest::keyClicks(nome, QStringLiteral("b"));
    EXPECT_EQ(nome->text(), "B");
    // The list starts at the typed text and is not a prefix match: BR drops ANA but keeps both
    // BRUNO and CARLA, where a prefix would leave BRUNO alone.
    QTest::keyClicks(nome, QStringLiteral("r"));
    EXPECT_EQ(lista->model()->rowCount(), 2) << "from B on";
    // This Down only moves the focus into the list, at BRUNO. The second one, sent to the list
    // itself, goes on to CARLA, which Return then chooses.
    QTest::keyClick(nome, Qt::Key_Down);
    EXPECT_TRUE(lista->hasFocus());
    QTest::keyClick(lista, Qt::Key_Down);
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(t.a.g.ConsumidorNome, "CARLA");
    EXPECT_EQ(t.a.g.ClienteSelecionado, 1);
}

TEST(JanelasCliente, CliTempEmMaiusculas) {
    TelaLogica t;
    CliTempLogica logica(t.a.ctx);
    logica.Form_Load();
    frmCliTemp janela(logica);
    EXPECT_EQ(janela.windowTitle(), "Cliente Temporário");
    auto* nome = janela.findChild<QLineEdit*>(QStringLiteral("txt_Nome"));
    ASSERT_TRUE(nome);
    EXPECT_EQ(nome->maxLength(), 30);
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("txt_CPF"))->maxLength(), 19);
    janela.show();
    QTest::keyClicks(nome, QStringLiteral("jose"));
    EXPECT_EQ(nome->text(), "JOSE");
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_FALSE(janela.isVisible());
    // The name is stored padded with spaces to the box's full 30 characters, so JOSE is followed
    // by 26 of them. Code comparing this slot has to allow for the padding.
    EXPECT_EQ(t.a.g.ClienteCupom[1], QStringLiteral("JOSE").leftJustified(30));
}

// Photographs of the four adjustment dialogs and the customer search.
TEST(JanelasAjuste, Fotografias) {
    // The folder must already exist: saving does not create it, and each picture that cannot be
    // written fails its own check.
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_AJUSTES");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_AJUSTES não definido";
    TelaLogica t;
    t.a.g.SimboloMoeda = QStringLiteral("R$");
    t.a.g.SubTotalCupom = Dinheiro::centavos(3210);
    t.a.g.ValorUltimoItem = Dinheiro::centavos(1000);
    t.v.definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("32,10"));
    // Lets pending events and painting settle before the window is grabbed, so that the picture
    // does not show a half-drawn dialog.
    auto foto = [&](QWidget& w, const QString& nome) {
        QApplication::processEvents();
        QTest::qWait(100);
        EXPECT_TRUE(w.grab().save(QStringLiteral("%1/ajustes-%2.png").arg(pasta, nome)));
    };
    for (TipoAjuste tipo : {TipoAjuste::DescontoSubTotal, TipoAjuste::AcrescimoSubTotal, TipoAjuste::DescontoItem,
                            TipoAjuste::AcrescimoItem}) {
        AjusteLogica l(t.a.ctx, t.v, tipo);
        l.op.SubTotal = [](Contexto&) { return QString(); };
        l.Form_Load();
        // Two of the four dialogs are shown in percent and two in value, so both forms appear for
        // subtotals and for items.
        if (tipo == TipoAjuste::AcrescimoSubTotal || tipo == TipoAjuste::DescontoItem)
            l.optPercent_Click();
        // The keys go straight to the logic before the window exists, and the window then opens
        // showing 10,00. The returned result is of no use here.
        for (QChar c : QStringLiteral("1000"))
            (void)l.txtFigura_KeyPress(c, false);
        frmAjusteVenda janela(l);
        janela.show();
        foto(janela, l.nomeJanela());
    }

    // With no test server only the customer search picture is left out; the temporary customer's
    // is still taken below.
    std::unique_ptr<BancoServidor> servidor;
    if (servidorDeTeste()) {
        servidor = std::make_unique<BancoServidor>();
        ASSERT_TRUE(servidor->ok());
        t.a.g.ModoRede = true;
        t.a.g.ServidorBD = servidor->config();
        // One customer has no purchase date and another no telephone, so the picture also covers
        // empty cells.
        t.sql(servidor->banco(),
              QStringLiteral("INSERT INTO CLIENTES (CPF, NOME, ENDERECO, BAIRRO, CIDADE, UF, Telefone, Data_Compra) VALUES "
                             "('111.444.777-35', 'ANA PAULA SOUZA', 'RUA DAS FLORES 12', 'CENTRO', 'SANTOS', 'SP', "
                             "'(13) 3222-1000', DATE '2026-11-30'), "
                             "('529.982.247-25', 'BRUNO COSTA', 'AV BRASIL 1500', 'JARDIM AMERICA', 'CAMPINAS', 'SP', "
                             "'(19) 3232-1000', NULL), "
                             "('12.345.678/0001-95', 'MERCADO BOA VISTA LTDA', 'RUA X 10', 'VILA NOVA', 'SANTOS', 'SP', "
                             "NULL, DATE '2026-12-01')"));
        MostraClientesLogica busca(t.a.ctx);
        busca.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = Mod_ICMP::IP_SUCCESS; };
        ASSERT_TRUE(busca.Form_Load());
        frmMostraClientes janela(busca);
        janela.show();
        foto(janela, QStringLiteral("frmMostraClientes"));
    }
    // Slot 0 carries the document and slot 1 the name; it is filled before Form_Load so that the
    // form can load it.
    t.a.g.ClienteCupom[0] = QStringLiteral("111.444.777-35");
    CliTempLogica cli(t.a.ctx);
    cli.Form_Load();
    frmCliTemp temp(cli);
    temp.show();
    foto(temp, QStringLiteral("frmCliTemp"));
}

} // namespace
} // namespace lumivo::teste
