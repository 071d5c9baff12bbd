// The fuel and salesperson dialogs as windows: a few offscreen checks that keys and buttons
// reach their logic, and the pictures for scripts/screenshot-item.sh.

#include "VendaTeste.h"
#include "device/DriverECF.h"
#include "sale/ui/Frm_Vendedor.h"
#include "sale/ui/frmValorPosto.h"
#include "sale/ui/frmVendaItem.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lumivo::teste {
namespace {

struct Posto {
    Posto() {
        t.v.definirTexto(QStringLiteral("txtDescricao"), QStringLiteral("GASOLINA COMUM"));
        t.v.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("5,89"));
        t.v.definirTexto(QStringLiteral("txtCodigo"), QStringLiteral("77"));
        logica.Form_Load();
    }
    TelaVenda t;
    ValorPosto logica{t.a.ctx, t.v};
};

TEST(frmValorPosto, TypedValueGivesTheQuantityAndVenderHandsItBack) {
    Posto p;
    frmValorPosto janela(p.logica);
    janela.show();
    QApplication::processEvents();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Valor"));
    EXPECT_EQ(janela.lbProduto->text(), QStringLiteral("GASOLINA COMUM"));
    EXPECT_TRUE(janela.txtValor->hasFocus());
    QTest::keyClicks(janela.txtValor, QStringLiteral("5a0,00"));
    EXPECT_EQ(janela.txtValor->text(), QStringLiteral("50,00"));
    EXPECT_EQ(janela.Txt_Quantidade->text(), QStringLiteral("8,489"));
    QTest::mouseClick(janela.Cmd_OK, Qt::LeftButton);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(p.t.t("txtQuantidade"), QStringLiteral("8,489"));
    EXPECT_EQ(p.t.t("txtPrUnitario"), QStringLiteral("5,89"));
}

TEST(frmValorPosto, EscapeIsFechar) {
    Posto p;
    frmValorPosto janela(p.logica);
    janela.show();
    QTest::keyClick(janela.txtValor, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(p.t.t("txtCodigo"), QString());
}

TEST(Frm_Vendedor, TypingRefusedOkTakesTheChoice) {
    TelaVenda t;
    Vendedor logica(t.a.ctx);
    logica.Combo_Vendedor = {QStringLiteral("ANA"), QStringLiteral("ZECA")};
    logica.texto = QStringLiteral("ANA");
    Frm_Vendedor janela(logica);
    janela.show();
    QApplication::processEvents();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Seleciona Vendedor"));
    QTest::keyClicks(janela.Combo_Vendedor->lineEdit(), QStringLiteral("XY"));
    EXPECT_EQ(janela.Combo_Vendedor->currentText(), QStringLiteral("ANA"));
    janela.Combo_Vendedor->setCurrentIndex(1);
    QTest::mouseClick(janela.Cmd_Confirma, Qt::LeftButton);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(t.a.g.VendedorCupom, QStringLiteral("ZECA"));
    EXPECT_EQ(t.a.g.VendedorSelecionado, 1);
}

// The sale screen's window: Enter on the code box sells through the item road; B reads the scale,
// whose weight comes back through the driver's box.
TEST(ItemVendaJanelas, EnterAndScaleKeysReachTheirRoads) {
    AmbienteTeste a;
    DriverECF driver;
    a.ctx.driverECF = &driver;
    apontaCursoresVenda(a);
    identidadeVenda(a.g, QStringLiteral("NFC-e"));
    a.g.VendaLiberada = 1;
    executaSql(a.pasta.banco(), QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
    produtoVenda(a.pasta.banco(), 1, QStringLiteral("ARROZ"), QStringLiteral("01"),
                 {{QStringLiteral("ABREVIACAO"), QStringLiteral("ARROZ")}});
    ASSERT_TRUE(a.form2.BD.abrir(QStringLiteral("select * from PRODUTOS order by CODIGO")));
    frmVendaItem tela(a.ctx);
    // The window owns the receipt cursors; the connect step would point them.
    tela.cursores().Ado_Cupom.apontar(a.pasta.local());
    tela.cursores().Ado_Item.apontar(a.pasta.local());
    tela.logica().op.ConectaBancos = [](Contexto&) { return true; };
    // Without the connect step there is no configuration file to hand the component.
    tela.logica().op.Carrega_Config_Componente = [](Contexto&) {};
    tela.logica().Form_Load();
    tela.logica().IniciaCupomTela();
    tela.logica().definirVisivel(true);
    tela.show();
    QApplication::processEvents();
    auto* codigo = tela.findChild<QLineEdit*>(QStringLiteral("txtCodigo"));
    ASSERT_TRUE(codigo);
    // Keys as the keyboard sends them: to the window, which gives them to its focused box.
    QTest::keyClick(tela.windowHandle(), '1');
    QTest::keyClick(tela.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    ASSERT_EQ(tela.logica().lstCupom().size(), 6);
    EXPECT_TRUE(tela.logica().lstCupom()[5].texto.startsWith(QStringLiteral("001-00000000000001 ARROZ")));
    EXPECT_EQ(codigo->text(), QString());

    EXPECT_EQ(tela.focusWidget(), codigo);
    QTest::keyClick(tela.windowHandle(), Qt::Key_B);
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Balança Pesadora Não Habilitada neste Terminal!")});
    EXPECT_EQ(codigo->text(), QString()); // the letter never reaches the box
    ASSERT_TRUE(driver.txtQuantidade);
    driver.txtQuantidade(QStringLiteral("1,250"));
    EXPECT_EQ(tela.findChild<QLineEdit*>(QStringLiteral("txtQuantidade"))->text(), QStringLiteral("1,250"));
}

TEST(ItemVendaJanelas, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    Posto p;
    frmValorPosto posto(p.logica);
    posto.show();
    posto.activateWindow();
    // The value box takes the focus and selects its text before the cashier types.
    (void)QTest::qWaitForWindowActive(&posto);
    QTest::qWait(50);
    QTest::keyClicks(posto.txtValor, QStringLiteral("5000"));
    QApplication::processEvents();
    EXPECT_TRUE(posto.grab().save(pasta + QStringLiteral("/frmValorPosto.png")));

    Vendedor logica(p.t.a.ctx);
    logica.Combo_Vendedor = {QStringLiteral("ANA PAULA"), QStringLiteral("JOSE CARLOS"), QStringLiteral("ZECA")};
    logica.texto = logica.Combo_Vendedor.first();
    Frm_Vendedor vendedor(logica);
    vendedor.show();
    QApplication::processEvents();
    EXPECT_TRUE(vendedor.grab().save(pasta + QStringLiteral("/Frm_Vendedor.png")));
}

} // namespace
} // namespace lumivo::teste
