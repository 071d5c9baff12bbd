// The console window on offscreen widgets: its controls by objectName, the model reflected on
// them, and clicks and keys reaching the console's routines.

#include "ConsoleTeste.h"
#include "console/ui/Form2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QWindow>

namespace lumivo::teste {
namespace {

// Here the window owns its console, so the recorder and the drawer hook are installed through
// `form->console()`. The title is set before Form2 is constructed, so it is already in the context
// when the window is built.
class Form2Janela : public ::testing::Test {
protected:
    Form2Janela() : janelas(a.g) {
        a.g.TituloSistema = QStringLiteral("Lumivo PDV 2026");
        form = std::make_unique<Form2>(a.ctx);
        form->console().definirJanelas(&janelas);
        form->console().ecf.AbreGaveta = [](Contexto&) { return QStringLiteral("OK"); };
    }
    // Destroys the window while the recorder and the context it refers to are still alive.
    ~Form2Janela() override { form.reset(); }

    QAction* acao(const char* nome) { return form->findChild<QAction*>(QString::fromLatin1(nome)); }
    // The lookup matches both type and objectName and yields null when either differs. The tests
    // use the result directly, so the object names are part of what the window must keep.
    template <typename W> W* controle(const char* nome) { return form->findChild<W*>(QString::fromLatin1(nome)); }

    AmbienteTeste a;
    JanelasRoteiro janelas;
    std::unique_ptr<Form2> form;
};

TEST_F(Form2Janela, MenusNaOrdemEComAsLegendasDoSistema) {
    QStringList legendas;
    // The texts keep their `&` marks, so the comparison covers the keyboard mnemonics as well as
    // the words and their order.
    for (QAction* m : form->menuBar()->actions())
        legendas << m->text();
    EXPECT_EQ(legendas, (QStringList{"&Operações", "Co&nsultas", "&Cadastro", "&Leitura", "&Tef", "S&integra", "&Sair"}));
    QStringList operacoes;
    // Separators become "-", which makes the grouping of the entries part of the comparison.
    for (QAction* e : controle<QMenu>("menu1")->actions())
        operacoes << (e->isSeparator() ? QStringLiteral("-") : e->text());
    EXPECT_EQ(operacoes, (QStringList{"Início do Turno", "Fim do Turno", "&VENDA", "-", "Cancela Cupom Atual",
                                      "Cancela Último Cupom", "Inutilizar NFC-e", "-", "Abrir &Gaveta",
                                      "&Inicializar Impressora", "-", "F&undo de Caixa - Suprimento", "&Sangria"}));
    EXPECT_EQ(acao("mnu_NF_Consumidor")->text(), "&Registro Manual de Documento");
    EXPECT_EQ(form->windowTitle(), "Lumivo PDV 2026");

    QStringList quadros;
    for (QGroupBox* g : form->findChildren<QGroupBox*>())
        quadros << g->title();
    // Only presence is checked, so further group boxes do not break the test. The names are
    // decoded as UTF-8 because of their accents.
    for (const char* q : {"Operações", "Cadastro", "Ferramentas", "Status do PDV", "Status da Impressora"})
        EXPECT_TRUE(quadros.contains(QString::fromUtf8(q))) << q;
}

TEST_F(Form2Janela, AJanelaSegueOModelo) {
    // State of a new window before anyone has logged in. `isHidden` is used because the window is
    // not shown in this test: `isVisible` would be false for every control, hidden on purpose or
    // not.
    EXPECT_FALSE(acao("menu1")->isEnabled());
    EXPECT_FALSE(controle<QToolButton>("Cmd_Vendas")->isEnabled());
    EXPECT_TRUE(controle<QToolButton>("Cmd_CadProdutos")->isHidden());

    form->console().HabilitaMenus(true);
    EXPECT_TRUE(acao("menu1")->isEnabled());
    EXPECT_TRUE(controle<QToolButton>("Cmd_Vendas")->isEnabled());
    // This entry moves opposite to the others: it is off while the menus are enabled and on once
    // they are locked.
    EXPECT_FALSE(acao("mnu_NF_Consumidor")->isEnabled());

    Funcoes_Genericas::BloqueiaMenus(a.ctx);
    EXPECT_FALSE(acao("menu1")->isEnabled());
    EXPECT_TRUE(acao("mnu_NF_Consumidor")->isEnabled());
    Funcoes_Genericas::OcultaMenusRetaguarda(a.ctx);
    EXPECT_FALSE(acao("mnClientes")->isVisible());
    EXPECT_FALSE(acao("mnu_Sintegra")->isVisible());
}

// Every picture button has a picture of its own, and its disabled form is visibly different.
TEST_F(Form2Janela, BotoesComFigurasDistintasEFormaDesabilitada) {
    // Holds one hash per distinct picture. Two buttons sharing a picture would collapse into one
    // entry and bring the final count below 11.
    QSet<qint64> figuras;
    for (QToolButton* b : form->findChildren<QToolButton*>()) {
        // Qt creates tool buttons of its own, such as the one for menu bar overflow, so only the
        // console's named buttons are examined.
        if (!b->objectName().startsWith(QLatin1String("Cmd_")))
            continue;
        SCOPED_TRACE(b->objectName().toStdString());
        const QIcon icone = b->icon();
        ASSERT_FALSE(icone.isNull());
        // Both states are rendered at the size the button really uses, so the comparison is
        // between what a user would see.
        const QImage normal = icone.pixmap(b->iconSize(), QIcon::Normal).toImage();
        const QImage desabilitada = icone.pixmap(b->iconSize(), QIcon::Disabled).toImage();
        EXPECT_NE(normal, desabilitada);
        figuras.insert(static_cast<qint64>(qHashBits(normal.constBits(), static_cast<size_t>(normal.sizeInBytes()))));
        EXPECT_FALSE(b->toolTip().isEmpty());
    }
    EXPECT_EQ(figuras.size(), 11);
}

TEST_F(Form2Janela, PainelEStatusNasCaixas) {
    EXPECT_EQ(controle<QLineEdit>("txtStatus")->text(), QStringLiteral(">>> NÃO INICIALIZADA <<<"));
    a.g.TecnologiaECF = QStringLiteral("NFC-e");
    a.g.NumeroSerieECF = QStringLiteral("FA1");
    a.g.NumeroLoja = QStringLiteral("0001");
    // Stands in for the device read: it fills the status fields in the context and reports
    // success. The texts expected below are the console's reading of these codes.
    form->console().ecf.LeStatusNFCe = [](Contexto& ctx) {
        ctx.g->StatusMemoriaFiscal = ctx.g->StatusImpressora = ctx.g->StatusPapel = QStringLiteral("0");
        ctx.g->StatusGaveta = ctx.g->StatusCupomECF = QStringLiteral("1");
        return true;
    };
    // A message is put up first so that the empty `txtMsg` checked later shows that the status
    // routine cleared it, not that it was never filled.
    form->mostrar(QStringLiteral("Aguarde..."));
    ASSERT_TRUE(form->console().MostraStatusImpressora());
    EXPECT_EQ(controle<QLineEdit>("txtImpressora")->text(), "NFC-e");
    EXPECT_EQ(controle<QLineEdit>("txtStatus")->text(), "Inicializada");
    EXPECT_EQ(controle<QLineEdit>("TxtNSerial")->text(), "FA1");
    EXPECT_EQ(controle<QLineEdit>("txtLoja")->text(), "0001");
    EXPECT_EQ(controle<QLineEdit>("txtStatusCupom")->text(), "Fechado");
    EXPECT_TRUE(controle<QLineEdit>("txtReservado")->isHidden());
    EXPECT_EQ(controle<QLabel>("txtMsg")->text(), "");
    EXPECT_TRUE(controle<QLineEdit>("txtSensorPapel")->isReadOnly());
}

TEST_F(Form2Janela, CliquesETeclasChegamAoConsole) {
    form->console().HabilitaMenus(true);
    // Covers the whole path from the menu entry through the console to the drawer hook, whose "OK"
    // answer comes back as the message text.
    acao("mnAbreGaveta")->trigger();
    EXPECT_EQ(controle<QLabel>("txtMsg")->text(), "OK");

    // The button and the menu entry are exercised without showing the window. Only the key presses
    // further down need it exposed.
    QTest::mouseClick(controle<QToolButton>("Cmd_ChamadoON"), Qt::LeftButton);
    acao("menu5")->trigger();
    EXPECT_EQ(janelas.chamadas, (QStringList{"Frm_ChamadoON", "Form_Unload"}));

    janelas.chamadas.clear();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // F5 is pressed inside a line edit, not on the window, so the key must still reach the console
    // when a control has been given it.
    QTest::keyClick(controle<QLineEdit>("txtLoja"), Qt::Key_F5);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(janelas.chamadas, (QStringList{"btAtualizaSistema_Click", "Form_Unload"}));

    // A disabled entry or button runs nothing.
    janelas.chamadas.clear();
    // `trigger` on a disabled action and a click on a disabled button are both dropped by Qt, so
    // the log must stay empty.
    Funcoes_Genericas::BloqueiaMenus(a.ctx);
    EXPECT_FALSE(acao("menu1")->isEnabled());
    acao("mnProdutos")->trigger();
    QTest::mouseClick(controle<QToolButton>("Cmd_Vendas"), Qt::LeftButton);
    EXPECT_TRUE(janelas.chamadas.isEmpty());
}

TEST_F(Form2Janela, CaixaRedeNaoMudaPorCliqueNemTecla) {
    // The box mirrors `ModoRede` instead of toggling. An ordinary checkbox would be ticked by the
    // first click, while the flag is false, and unticked by Space at the end, while it is true.
    a.g.ModoRede = false;
    auto* rede = controle<QCheckBox>("chkRede");
    QTest::mouseClick(rede, Qt::LeftButton);
    EXPECT_FALSE(rede->isChecked());
    a.g.ModoRede = true;
    QTest::mouseClick(rede, Qt::LeftButton);
    EXPECT_TRUE(rede->isChecked());
    QTest::keyClick(rede, Qt::Key_Space);
    EXPECT_TRUE(rede->isChecked());
}

// A keyboard user on the "Rede" box leaves it with Tab or Shift+Tab; Space still ticks nothing.
TEST_F(Form2Janela, TabEShiftTabSaemDaCaixaRede) {
    a.g.ModoRede = true;
    auto* rede = controle<QCheckBox>("chkRede");
    rede->setChecked(true);
    form->show();
    // Focus can only be assigned and observed reliably in an active window, so being exposed is
    // not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Keys are sent to the native window instead of the box, so they take Qt's normal route
    // through the focus widget and its Tab handling.
    QWindow* w = form->windowHandle();
    // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier.
    for (const auto& [tecla, modificador] : {std::pair{Qt::Key_Tab, Qt::NoModifier},
                                             std::pair{Qt::Key_Backtab, Qt::ShiftModifier}}) {
        SCOPED_TRACE(tecla);
        // The previous pass moved the focus away, so each pass puts it back on the box before
        // pressing anything.
        rede->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), rede);
        QTest::keyClick(w, Qt::Key_Space);
        EXPECT_TRUE(rede->isChecked());
        QTest::keyClick(w, tecla, modificador);
        EXPECT_NE(QApplication::focusWidget(), rede);
        // Focus must land on another control of this same window. Losing it altogether would
        // satisfy the check above but fail here.
        EXPECT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->window() == form.get());
    }
}

// Pictures of the console with its buttons enabled and locked (scripts/screenshot-console-botoes.sh).
TEST_F(Form2Janela, Telas) {
    // The pictures are made only on request: with the variable unset or empty the test is skipped
    // and no file is written.
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_CONSOLE");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_CONSOLE não definido";
    form->show();
    form->console().HabilitaMenus(true);
    // Lets pending layout and repaint events run, so the grab shows the new menu state.
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(pasta + QStringLiteral("/console-liberado.png")));
    Funcoes_Genericas::BloqueiaMenus(a.ctx);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(pasta + QStringLiteral("/console-bloqueado.png")));
}

} // namespace
} // namespace lumivo::teste
