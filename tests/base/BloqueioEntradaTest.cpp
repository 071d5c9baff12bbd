// The input block while a receipt prints: this program's windows drop keys and clicks while it is
// on, take them again once it is off or gone.
#include "base/BloqueioEntrada.h"
#include "support/Fixtures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace lumivo;

namespace {

TEST(BloqueioEntrada, JanelasDoProgramaIgnoramTeclasECliquesEnquantoLigado) {
    QLineEdit texto;
    QPushButton botao(QStringLiteral("OK"));
    int cliques = 0;
    QObject::connect(&botao, &QPushButton::clicked, [&] { ++cliques; });

    auto bloqueio = std::make_unique<BloqueioEntrada>();
    bloqueio->ativar(true);
    bloqueio->ativar(true); // twice is once
    QTest::keyClicks(&texto, QStringLiteral("abc"));
    QTest::mouseClick(&botao, Qt::LeftButton);
    EXPECT_EQ(texto.text(), QString());
    EXPECT_EQ(cliques, 0);

    bloqueio->ativar(false);
    QTest::keyClicks(&texto, QStringLiteral("ab"));
    QTest::mouseClick(&botao, Qt::LeftButton);
    EXPECT_EQ(texto.text(), QStringLiteral("ab"));
    EXPECT_EQ(cliques, 1);

    // A box shown meanwhile is answerable: the block pauses for it and comes back after.
    bloqueio->ativar(true);
    {
        const BloqueioEntrada::Pausa caixa;
        QTest::keyClicks(&texto, QStringLiteral("x"));
    }
    QTest::keyClicks(&texto, QStringLiteral("y"));
    EXPECT_EQ(texto.text(), QStringLiteral("abx"));
    EXPECT_TRUE(bloqueio->ativo());
    texto.clear();
    texto.setText(QStringLiteral("ab"));

    // Gone while on: nothing stays blocked.
    bloqueio->ativar(true);
    bloqueio.reset();
    QTest::keyClicks(&texto, QStringLiteral("c"));
    EXPECT_EQ(texto.text(), QStringLiteral("abc"));
}

} // namespace
