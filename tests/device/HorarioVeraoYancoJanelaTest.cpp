// The Yanco daylight-saving window's wiring, by objectName; and its picture for
// scripts/screenshot-movimento.sh.

#include "device/ui/Frm_Horario_Ver_Yanco.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

namespace lumivo::teste {
namespace {

// Swaps the sending step for a recorder, so the test sees which choice reached the globals without
// any printer.
TEST(HorarioVeraoYancoJanela, EnviarSendsTheChoiceAndStaysOpen) {
    AmbienteTeste a{false};
    Frm_Horario_Ver_Yanco janela(a.ctx);
    QStringList enviados;
    janela.logica().ProgramaHorarioVerao = [&enviados](Contexto& c) {
        enviados << QString::number(c.g->HorarioVeraoYanco);
        return QString();
    };
    EXPECT_EQ(janela.windowTitle(), "Horário de Verão - Impressora YANCO");
    auto* enviar = janela.findChild<QPushButton*>(QStringLiteral("Cmd_Enviar"));
    auto* entrar = janela.findChild<QRadioButton*>(QStringLiteral("Opt_Entra"));
    auto* sair = janela.findChild<QRadioButton*>(QStringLiteral("Opt_Sair"));
    // Stops here if a widget was renamed, before a null pointer is used below.
    ASSERT_TRUE(enviar && entrar && sair && janela.findChild<QPushButton*>(QStringLiteral("cmd_Sair")));
    EXPECT_EQ(enviar->text(), "En&viar");
    janela.show();
    entrar->setChecked(true);
    enviar->click();
    sair->setChecked(true);
    enviar->click();
    // Entering daylight saving sends 1 and leaving sends 0, in click order; the window closes only
    // through cmd_Sair.
    EXPECT_EQ(enviados, QStringList({"1", "0"}));
    EXPECT_TRUE(janela.isVisible());
    janela.findChild<QPushButton*>(QStringLiteral("cmd_Sair"))->click();
    EXPECT_FALSE(janela.isVisible());
}

// Skipped unless LUMIVO_TELAS names a folder, so ordinary runs write no picture.
TEST(HorarioVeraoYancoJanela, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    AmbienteTeste a{false};
    Frm_Horario_Ver_Yanco janela(a.ctx);
    janela.findChild<QRadioButton*>(QStringLiteral("Opt_Entra"))->setChecked(true);
    janela.show();
    // Lets the pending show and paint events run before the window is grabbed.
    QApplication::processEvents();
    // save does not create the folder; if it is missing, the save returns false and the test
    // fails.
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Horario_Ver_Yanco.png")));
}

} // namespace
} // namespace lumivo::teste
