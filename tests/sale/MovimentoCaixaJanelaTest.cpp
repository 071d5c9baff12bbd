// The float and withdrawal dialogs' wiring, by objectName; and their pictures for
// scripts/screenshot-movimento.sh.

#include "sale/ui/frmMovimentoCaixa.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace lumivo::teste {
namespace {

TEST(MovimentoCaixaJanela, AmountTypedLikeACalculatorPurposeInUpperCaseAndSairClosesQuietly) {
    AmbienteTeste a{false};
    frmSangria janela(a.ctx);
    EXPECT_EQ(janela.windowTitle(), " Sangria");
    auto* valor = janela.findChild<QLineEdit*>(QStringLiteral("txtValor"));
    auto* finalidade = janela.findChild<QPlainTextEdit*>(QStringLiteral("Txt_Finalidade"));
    auto* ok = janela.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* sair = janela.findChild<QPushButton*>(QStringLiteral("Command1"));
    // findChild returns null when the objectName or the type does not match, so all four are
    // checked before use.
    ASSERT_TRUE(valor && finalidade && ok && sair);
    EXPECT_EQ(valor->text(), "0,00");
    EXPECT_EQ(valor->maxLength(), 9);
    EXPECT_EQ(ok->toolTip(), "Confirmar sangria");
    janela.show();
    valor->setFocus();
    // Digits enter from the right, so the cursor has to stand after the last one.
    valor->setCursorPosition(int(valor->text().size()));
    // The box goes from 0,00 to 0,05, ignores the x, then shows 0,51 and 5,12.
    QTest::keyClicks(valor, QStringLiteral("5x12"));
    EXPECT_EQ(valor->text(), "5,12");
    finalidade->setFocus();
    QTest::keyClicks(finalidade, QStringLiteral("troco"));
    EXPECT_EQ(finalidade->toPlainText(), "TROCO");
    // Leaving asks nothing and starts no operation: no box is recorded and the operation type
    // stays empty.
    sair->click();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    EXPECT_TRUE(a.g.TipoOperacaoNaoFiscal.isEmpty());

    frmSuprimento fundo(a.ctx);
    EXPECT_EQ(fundo.windowTitle(), " Fundo de caixa");
    // 32767 is QLineEdit's own default. The logic gives 0 as the maximum length for this dialog,
    // and a QLineEdit really limited to 0 would accept no text.
    EXPECT_EQ(fundo.findChild<QLineEdit*>(QStringLiteral("txtValor"))->maxLength(), 32767) << "no limit";
}

TEST(MovimentoCaixaJanela, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    // Pictures are made only when the variable names a folder; otherwise the test counts as
    // skipped.
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    AmbienteTeste a{false};
    frmSuprimento fundo(a.ctx);
    fundo.findChild<QLineEdit*>(QStringLiteral("txtValor"))->setText(QStringLiteral("1.250,00"));
    fundo.findChild<QPlainTextEdit*>(QStringLiteral("Txt_Finalidade"))->setPlainText(QStringLiteral("TROCO DO DIA"));
    fundo.show();
    // Pending events are handled first so that the grab shows the finished layout.
    QApplication::processEvents();
    EXPECT_TRUE(fundo.grab().save(pasta + QStringLiteral("/frmSuprimento.png")));
    frmSangria sangria(a.ctx);
    sangria.show();
    QApplication::processEvents();
    EXPECT_TRUE(sangria.grab().save(pasta + QStringLiteral("/frmSangria.png")));
}

} // namespace
} // namespace lumivo::teste
