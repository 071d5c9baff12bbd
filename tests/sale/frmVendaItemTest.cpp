// The sale screen's window on offscreen widgets: its controls by objectName at the places the
// logic computes, keys reaching the code box's filter, and the seams the console, the activation
// and the driver reach it through. With LUMIVO_TELAS_VENDA set it also photographs the screen.

#include "VendaTeste.h"
#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "device/DriverECF.h"
#include "sale/ui/frmVendaItem.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace lumivo::teste {
namespace {

// Builds the fixed-width fields of one receipt item. Quantity and price both come in thousandths,
// so 12000 is 12 units and 9990 is 9,99. The widths are minimums: a longer code or description is
// not cut.
CupomTela::ItemCodificado item(const char* codigo, const char* descricao, const char* unidade, qint64 quantidade,
                               qint64 preco, const char* tributo) {
    // The product is in millionths; adding 500 before the division rounds it half up to
    // thousandths. For 1355 at 6990 it is 9471450, plus 500 is 9471950, which gives 9471.
    const qint64 total = (quantidade * preco + 500) / 1000;
    return {QString::fromLatin1(codigo).rightJustified(14, QLatin1Char('0')), QString::fromUtf8(descricao).leftJustified(30),
            QString::fromLatin1(unidade), QStringLiteral("%1").arg(quantidade, 7, 10, QLatin1Char('0')),
            QStringLiteral("%1").arg(preco, 9, 10, QLatin1Char('0')), QStringLiteral("%1").arg(total, 12, 10, QLatin1Char('0')),
            QString::fromLatin1(tributo), QStringLiteral("0")};
}

class JanelaVenda : public ::testing::Test {
protected:
    JanelaVenda() {
        a.g.TituloSistema = QStringLiteral("Lumivo PDV");
        // The driver goes into the context before the window is built, so the window can install
        // the driver's callbacks, which a test below calls.
        a.ctx.driverECF = &driver;
        tela = std::make_unique<frmVendaItem>(a.ctx);
        tela->logica().op.ConectaBancos = [](Contexto&) { return true; };
        // Fixed metrics, set before Form_Load places the controls, keep the expected rectangles
        // independent of the display the tests run on.
        tela->logica().metrica() = MetricaTela::pixels(1024, 768);
        tela->logica().Form_Load();
    }
    template <typename W> W* w(const char* nome) { return tela->findChild<W*>(QString::fromLatin1(nome)); }

    AmbienteTeste a;
    // Declared before tela so that it outlives the window, which is destroyed first and works with
    // a context pointing at this driver.
    DriverECF driver;
    std::unique_ptr<frmVendaItem> tela;
};

TEST_F(JanelaVenda, ControlesNosLugaresDoDesenho) {
    auto* lista = w<QListWidget>("lstCupom");
    ASSERT_TRUE(lista);
    // The receipt's columns are lined up with spaces, so a proportional font would break them.
    EXPECT_TRUE(QFontInfo(lista->font()).fixedPitch()) << QFontInfo(lista->font()).family().toStdString();
    EXPECT_EQ(lista->geometry(), QRect(498, 113, 517, 531));
    EXPECT_EQ(w<QLineEdit>("txtCodigo")->geometry(), QRect(11, 141, 265, 39));
    EXPECT_EQ(w<QPushButton>("Command1")->text(), "[ESC] - Sair");
    EXPECT_EQ(w<QPushButton>("btAtualiza")->text(), "[CTRL-P] - Atualiza");
    // The window is not shown in this test, so isVisible would be false for every control;
    // isHidden tells whether the control itself was hidden.
    EXPECT_TRUE(w<QLineEdit>("txtAguarde")->isHidden());
    EXPECT_TRUE(w<QWidget>("lbEmpresa")->isHidden());
    EXPECT_EQ(tela->size(), QSize(1024, 728));
    EXPECT_EQ(tela->windowTitle(), "Lumivo PDV");
    EXPECT_TRUE(tela->tmrTempo.isActive());
    EXPECT_EQ(tela->tmrTempo.interval(), 20000);
    EXPECT_FALSE(tela->Tmp_Tef.isActive());

    // Text is set before the layout changes, so the cursor check below covers a description
    // already in the box when it is narrowed to the code box's width.
    tela->logica().definirTexto(QStringLiteral("txtDescricao"), QStringLiteral("REFRIGERANTE COLA 2L"));
    tela->logica().TelaInvertida();
    EXPECT_FALSE(w<QWidget>("lbEmpresa")->isHidden());
    EXPECT_EQ(w<QLineEdit>("txtDescricao")->geometry().width(), w<QLineEdit>("txtCodigo")->geometry().width());
    EXPECT_EQ(w<QLineEdit>("txtDescricao")->cursorPosition(), 0) << "the description shows from its start";
}

TEST_F(JanelaVenda, TeclasNaCaixaDoCodigo) {
    tela->show();
    auto* codigo = w<QLineEdit>("txtCodigo");
    // Letters are dropped and the digits kept, in the widget and in the logic's copy of the text
    // alike.
    QTest::keyClicks(codigo, QStringLiteral("7a8b9"));
    EXPECT_EQ(codigo->text(), "789");
    EXPECT_EQ(tela->logica().texto(QStringLiteral("txtCodigo")), "789");
    // The x key takes the number typed so far as the quantity, shows it with three decimals and
    // empties the code box for the product code. The asterisk below does the same, and a typed
    // point counts as the decimal separator: 1.5 becomes 1,500.
    QTest::keyClicks(codigo, QStringLiteral("x"));
    EXPECT_EQ(w<QLineEdit>("txtQuantidade")->text(), "789,000");
    EXPECT_EQ(codigo->text(), "");
    QTest::keyClicks(codigo, QStringLiteral("1.5*"));
    EXPECT_EQ(w<QLineEdit>("txtQuantidade")->text(), "1,500");
    // F11 reaches the screen whatever has the focus.
    QTest::keyClick(codigo, Qt::Key_F11);
    EXPECT_TRUE(tela->logica().controle(QStringLiteral("lbEmpresa")).visivel);
    QTest::keyClick(codigo, Qt::Key_F10);
    EXPECT_FALSE(tela->logica().controle(QStringLiteral("lbEmpresa")).visivel);
}

TEST_F(JanelaVenda, DriverAtivacaoEConsoleAlcancamATela) {
    ASSERT_TRUE(driver.vendaVisivel);
    // The callback is installed but answers false, since this test never shows the window.
    EXPECT_FALSE(driver.vendaVisivel());
    // The driver reads the subtotal from the screen when asked and gives it two decimals, so 45,9
    // comes back as 45,90.
    tela->logica().definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("45,9"));
    EXPECT_EQ(driver.subTotalVenda(), "45,90");

    Form2 console(a.ctx);
    // Connects the console's window calls and its activation's screen fields to this window; the
    // calls below depend on it having run first.
    tela->ligarConsole(console);
    console.janelas().IniciaCupomTela();
    EXPECT_EQ(w<QListWidget>("lstCupom")->count(), 5);
    EXPECT_EQ(driver.subTotalVenda(), "0,00");
    tela->logica().definirTexto(QStringLiteral("txtCodigo"), QStringLiteral("123"));
    console.janelas().frmVendaItem_LimpaTela();
    EXPECT_EQ(w<QLineEdit>("txtCodigo")->text(), "");
    console.janelas().frmVendaItem_Txt_Rede(QStringLiteral("OFF-LINE"));
    EXPECT_EQ(w<QLineEdit>("Txt_Rede")->text(), "OFF-LINE");

    console.ativacao().tela.txtSubTotal(QStringLiteral("12,34"));
    console.ativacao().tela.txtLoja(QStringLiteral("002"));
    console.ativacao().tela.txtCaixa(QStringLiteral("009"));
    EXPECT_EQ(w<QLineEdit>("txtSubTotal")->text(), "12,34");
    EXPECT_EQ(w<QLineEdit>("txtLoja")->text(), "002");
    EXPECT_EQ(w<QLineEdit>("txtCaixa")->text(), "009");

    // The menu entry and the console are disabled first, so the last two checks can pass only if
    // leaving the sale screen enables them again.
    console.console().menus().desabilitar(QStringLiteral("btAtualizaSistema"));
    console.setEnabled(false);
    // The answer is queued before the click because the exit asks for confirmation through the
    // scripted message box.
    a.msg.responder(Resposta::Sim);
    tela->logica().Command1_Click();
    EXPECT_TRUE(console.console().menus().habilitado(QStringLiteral("btAtualizaSistema")));
    EXPECT_TRUE(console.isEnabled());
}

// Photographs of the screen on the display it runs on (scripts/screenshot-venda.sh runs it under
// Xvfb at 1024x768 and 1280x1024): the design in use, F11, and the fixed layouts 11 and 12.
TEST(TelasVenda, Fotografias) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_VENDA");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_VENDA não definido";
    TelaVenda base;
    base.a.form2.Ado_Parametros.apontar(base.a.pasta.local(TipoConexao::LocalCurta));
    EstadoGlobal& g = base.a.g;
    frmVendaItem tela(base.a.ctx);
    // The copied routines still capture base, so base must outlive this window; being declared
    // earlier, it does.
    tela.logica().op = base.v.op;
    // Here the real screen's metrics are wanted, again before Form_Load; the same screen's size
    // goes into the file names so that runs at different resolutions do not overwrite each other.
    tela.logica().metrica() = frmVendaItem::metricaDaTela(QGuiApplication::primaryScreen());
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    const QString sufixo = QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    g.NumeroLoja = QStringLiteral("001");
    g.NumeroCaixa = QStringLiteral("003");
    g.NomeOperador = QStringLiteral("MARIA");
    g.TipoAliquota[0] = QStringLiteral("T");
    g.ValorAliquota[0] = QStringLiteral("17");
    tela.logica().Form_Load();
    tela.logica().CabecalhoEmpresa(QStringLiteral("MERCADO BOM PRECO"), QStringLiteral("RUA DAS FLORES, 120 - CENTRO"),
                                   QStringLiteral("BRASILIA - DF"), QStringLiteral("(61) 3333-4444"),
                                   QStringLiteral("001"), QStringLiteral("003"));
    tela.logica().Form_Activate();
    VendaItem& v = tela.logica();
    // Starts the receipt list before items are added to it.
    v.IniciaCupomTela();
    v.AdicionaItemCupomTela(item("7891000100103", "ARROZ TIPO 1 5KG", "UN", 1000, 21900, "14"));
    v.AdicionaItemCupomTela(item("7891000200200", "FEIJAO CARIOCA 1KG", "UN", 2000, 8490, "01"));
    v.AdicionaItemCupomTela(item("2000123", "BANANA PRATA", "KG", 1355, 6990, "16"));
    v.AdicionaItemCupomTela(item("7894900011517", "REFRIGERANTE COLA 2L", "UN", 12000, 9990, "01"));
    // The customer's fields are filled before MostraCli is called to show them.
    g.ClienteCupom = {QStringLiteral("123.456.789-09"), QStringLiteral("JOSE DA SILVA"), QStringLiteral("RUA X 25"),
                      QStringLiteral("QD 27 LT 35"), QStringLiteral("CENTRO"), QStringLiteral("(61) 9999-0000"),
                      QStringLiteral("70000-000")};
    v.MostraCli(1);
    v.definirTexto(QStringLiteral("txtCodigo"), QStringLiteral("7894900011517"));
    v.definirTexto(QStringLiteral("txtDescricao"), QStringLiteral("REFRIGERANTE COLA 2L"));
    v.definirTexto(QStringLiteral("Txt_UN"), QStringLiteral("UN"));
    v.definirTexto(QStringLiteral("txtQuantidade"), QStringLiteral("12,000"));
    v.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("9,99"));
    // Written straight into the box, not summed: the four items above come to 168231 thousandths,
    // or 168,23. This larger amount also shows the thousands separator.
    v.definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("1.274,16"));
    tela.show();
    // Handles pending events and waits 50 ms so that a layout change is painted before the grab. A
    // failed save fails the test but lets the remaining pictures be taken. On a 1024x768 screen,
    // "f11" gives venda-f11-1024x768.png.
    auto foto = [&](const char* nome) {
        QApplication::processEvents();
        QTest::qWait(50);
        EXPECT_TRUE(tela.grab().save(QStringLiteral("%1/venda-%2-%3.png").arg(pasta, QLatin1String(nome), sufixo)));
    };
    foto("desenho");
    v.TelaInvertida();
    foto("f11");
    // Goes back to the standard layout before each fixed one, so that no picture starts from what
    // the previous layout moved or hid.
    v.TelaPadrao();
    v.TelaModelo11();
    foto("modelo11");
    v.TelaPadrao();
    v.TelaModelo12();
    foto("modelo12");
    // The waiting notice is photographed over layout 12, which is still in place.
    v.AguardeOn();
    foto("aguarde");
    v.AguardeOff();
}

} // namespace
} // namespace lumivo::teste
