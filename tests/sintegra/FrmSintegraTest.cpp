// The Sintegra dialog under keys as a keyboard sends them to the window: the month and year
// defaults on leaving their boxes, the boxes a user can tick, a run of an empty month and a
// refused period.
#include "sintegra/ui/Frm_Sintegra.h"

#include "support/Fixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

TEST(FrmSintegra, TeclasNaJanela) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo PDV");
    a.g.EmitenteCNPJ = QStringLiteral("11222333000181");
    Frm_Sintegra janela(a.ctx);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    const auto teclar = [w](const QString& texto) {
        for (const QChar c : texto)
            QTest::keyClick(w, c.toLatin1());
    };
    const auto tabs = [w](int n, Qt::KeyboardModifiers m = Qt::NoModifier) {
        for (int i = 0; i < n; ++i)
            QTest::keyClick(w, Qt::Key_Tab, m);
    };
    auto* Text1 = janela.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* Text2 = janela.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* Check6 = janela.findChild<QCheckBox*>(QStringLiteral("Check6"));
    auto* Check7 = janela.findChild<QCheckBox*>(QStringLiteral("Check7"));
    auto* gerar = janela.findChild<QPushButton*>(QStringLiteral("cmdGerarRelSintegra"));
    auto* msg = janela.findChild<QLabel*>(QStringLiteral("Lbl_Msg_Sintegra"));
    ASSERT_TRUE(Text1 && Text2 && Check6 && Check7 && gerar && msg);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("ILVO TEF - Módulo Sintegra"));
    EXPECT_TRUE(Check7->isChecked());
    EXPECT_FALSE(Check7->isEnabled());
    EXPECT_TRUE(Text1->hasFocus());

    teclar(QStringLiteral("3"));
    tabs(1);
    EXPECT_EQ(Text1->text(), QStringLiteral("03"));
    tabs(1); // the year left empty
    EXPECT_EQ(Text2->text(), QStringLiteral("2026"));
    tabs(3); // Check10, Check11, Check1 to Check6
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_TRUE(Check6->isChecked());
    tabs(1);
    EXPECT_TRUE(gerar->hasFocus());
    QTest::keyClick(w, Qt::Key_Space);
    const QString caminho = a.pasta.arquivo(QStringLiteral("032026.TXT"));
    EXPECT_EQ(a.msg.textos(), (QStringList{QStringLiteral("Não Existe Movimento no Período Informado!"),
                                           QStringLiteral("Arquivo Gerado com Sucesso !\r\n") + caminho}));
    EXPECT_TRUE(QFile::exists(caminho));
    EXPECT_EQ(msg->text(), QStringLiteral("OK"));
    EXPECT_TRUE(janela.logica().ultimasOpcoes.registro60I);

    // Back to the month: a month of 13 is refused, both boxes emptied, the month box focused.
    tabs(6, Qt::ShiftModifier);
    EXPECT_TRUE(Text1->hasFocus());
    teclar(QStringLiteral("13"));
    tabs(6);
    EXPECT_TRUE(gerar->hasFocus());
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(a.msg.textos().value(2), QStringLiteral("Período Invalido"));
    EXPECT_EQ(a.msg.caixas.value(2).titulo, QStringLiteral("ILVO PAF-ECF"));
    EXPECT_TRUE(Text1->text().isEmpty());
    EXPECT_TRUE(Text2->text().isEmpty());
    EXPECT_TRUE(Text1->hasFocus());

    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

// The pictures of scripts/screenshot-sintegra.sh: the dialog as it opens, and after a run.
TEST(FrmSintegra, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo PDV");
    Frm_Sintegra janela(a.ctx);
    janela.show();
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Sintegra.png")));
    janela.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("11"));
    janela.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("2026"));
    janela.findChild<QCheckBox*>(QStringLiteral("Check6"))->setChecked(true);
    janela.findChild<QPushButton*>(QStringLiteral("cmdGerarRelSintegra"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Sintegra-gerado.png")));
}

} // namespace
