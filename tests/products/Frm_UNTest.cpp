// The unit registration window, keys sent to the top-level window as a keyboard does: FARDO6
// registered and handed back, a description equal to the sigla refused with the focus back on the
// sigla; and, when LUMIVO_TELAS_PRODUTOS names a folder, its picture.

#include "products/ui/Frm_UN.h"
#include "base/ConectaBancos.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace lumivo::teste {
namespace {

QStringList unidadesJanelaUN(const AmbienteTeste& a) {
    QSqlQuery q(Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)));
    QStringList r;
    if (q.exec(QStringLiteral("SELECT Sigla_UN, Nome_UN FROM Tb_UN ORDER BY Sigla_UN")))
        while (q.next())
            r << q.value(0).toString() + u'|' + q.value(1).toString();
    return r;
}

void digitaJanelaUN(QWidget& janela, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(janela.windowHandle(), c.toLatin1());
}

TEST(Frm_UNJanela, TeclasGravamADevolvemASiglaERecusamDescricaoIgual) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    a.g.DesenvolvedorResponsavel = QStringLiteral("Suporte Lumivo");
    const QStringList antes = unidadesJanelaUN(a);
    CadastroUnidades logica(a.ctx);
    logica.Form_Activate(QStringLiteral(" FARDO6 "));
    Frm_UN janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Cadastro Unidade de Médida"));
    EXPECT_EQ(janela.Txt_Sigla->text(), QStringLiteral("FARDO6"));
    EXPECT_EQ(QApplication::focusWidget(), janela.Txt_Descricao);

    // The description equal to the sigla: refused under the developer's name, focus on the sigla.
    digitaJanelaUN(janela, QStringLiteral("FARDO6"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Command1);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, QStringLiteral("Descrição da UN não pode ser igual a Sigla!"));
    EXPECT_EQ(a.msg.caixas[0].titulo, QStringLiteral("Suporte Lumivo"));
    EXPECT_EQ(QApplication::focusWidget(), janela.Txt_Sigla);
    EXPECT_EQ(unidadesJanelaUN(a), antes);

    // Tab to the description, a new one typed, "&Gravar" stores it and empties both boxes.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Txt_Descricao);
    janela.Txt_Descricao->selectAll();
    digitaJanelaUN(janela, QStringLiteral("FARDO COM SEIS"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    ASSERT_EQ(a.msg.caixas.size(), 2);
    EXPECT_EQ(a.msg.caixas[1].texto, QStringLiteral("Dados gravados com sucesso!"));
    EXPECT_TRUE(janela.Txt_Sigla->text().isEmpty());
    EXPECT_TRUE(janela.Txt_Descricao->text().isEmpty());
    EXPECT_TRUE(unidadesJanelaUN(a).contains(QStringLiteral("FARDO6|FARDO COM SEIS")));

    // Esc is no key of this window; "&Sair" leaves and hands FARDO6 back whole.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    ASSERT_EQ(QApplication::focusWidget(), janela.Command1);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Command2);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.devolvida(), QStringLiteral("FARDO6"));
}

TEST(Frm_UNJanela, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_PRODUTOS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_PRODUTOS não definido";
    AmbienteTeste a;
    CadastroUnidades logica(a.ctx);
    logica.Form_Activate(QStringLiteral("FARDO6"));
    Frm_UN janela(logica);
    janela.show();
    (void)QTest::qWaitForWindowExposed(&janela);
    QTest::keyClicks(janela.Txt_Descricao, QStringLiteral("FARDO COM SEIS"));
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_UN.png")));
}

} // namespace
} // namespace lumivo::teste
