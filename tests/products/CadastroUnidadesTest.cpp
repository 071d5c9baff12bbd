// The unit registration on a real if.db: FARDO6 registered and handed back, the description equal
// to the sigla refused under the developer's name, an empty or repeated sigla refused with a
// message, and the editor's check finding what was stored.

#include "products/CadastroUnidades.h"
#include "base/ConectaBancos.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

namespace lumivo::teste {
namespace {

// Drives the unit registration as its window would: Form_Activate takes the sigla, the description
// is typed, Command1_Click stores and Command2_Click closes, handing back the last sigla stored.
// Each fixture brings its own environment and database, so a row stored in one case is not there
// in the next. The outcome is read from the recorded message boxes, the focus and the rows of
// Tb_UN.
struct UnidadesTeste {
    UnidadesTeste() {
        // The two names differ on purpose: a box's title then tells which of them the form used.
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.g.DesenvolvedorResponsavel = QStringLiteral("Suporte Lumivo");
    }
    QSqlDatabase db() const { return Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)); }
    qint64 conta() const {
        // A failed query gives -1, which can never pass for an expected row count.
        QSqlQuery q(db());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_UN")) && q.next() ? q.value(0).toLongLong() : -1;
    }
    // Must stay above un: members are built in declaration order, and un takes a.ctx.
    AmbienteTeste a;
    CadastroUnidades un{a.ctx};
};

TEST(CadastroUnidades, GravaEDevolveAUltimaSigla) {
    UnidadesTeste t;
    // Starts true, so the false expected below has to be written by Cadastrada.
    bool existe = true;
    ASSERT_TRUE(Unidades::Cadastrada(t.db(), QStringLiteral("FARDO6"), existe));
    EXPECT_FALSE(existe);

    t.un.Form_Activate(QStringLiteral(" FARDO6 "));
    EXPECT_EQ(t.un.Txt_Sigla, QStringLiteral("FARDO6"));
    EXPECT_EQ(t.un.foco, QStringLiteral("Txt_Descricao"));
    t.un.Txt_Descricao = QStringLiteral("FARDO COM SEIS");
    t.un.Command1_Click();
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_EQ(t.a.msg.caixas[0].texto, QStringLiteral("Dados gravados com sucesso!"));
    EXPECT_EQ(t.a.msg.caixas[0].icone, Icone::Informacao);
    EXPECT_TRUE(t.un.Txt_Sigla.isEmpty());
    EXPECT_TRUE(t.un.Txt_Descricao.isEmpty());
    // The sigla box is already empty here, so the answer comes from what the form kept when it
    // stored.
    EXPECT_EQ(t.un.Command2_Click(), QStringLiteral("FARDO6"));
    ASSERT_TRUE(Unidades::Cadastrada(t.db(), QStringLiteral("FARDO6"), existe));
    EXPECT_TRUE(existe);

    // Closed without storing: nothing handed back.
    UnidadesTeste vazio;
    vazio.un.Form_Activate(QStringLiteral("CX"));
    EXPECT_FALSE(vazio.un.Command2_Click());
}

TEST(CadastroUnidades, RecusasComMensagem) {
    struct Caso {
        const char* sigla;
        const char* descricao;
        const char* mensagem; // nullptr: stored
        const char* titulo;
    };
    // The order of the checks shows here: two empty boxes count as equal, so the equality message
    // wins over the missing sigla. Blanks alone count as no sigla, and "kg" differs from "KG"
    // because the comparison minds the case.
    const Caso casos[] = {
        {"KG", "KG", "Descrição da UN não pode ser igual a Sigla!", "Suporte Lumivo"},
        {"", "", "Descrição da UN não pode ser igual a Sigla!", "Suporte Lumivo"},
        {"", "QUILO", "Entre com a Sigla da UN!", "Lumivo"},
        {"  ", "QUILO", "Entre com a Sigla da UN!", "Lumivo"},
        {"UN", "OUTRA UNIDADE", "Unidade de médida já cadastrada!", "Lumivo"},
        {"KG", "kg", nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        UnidadesTeste t;
        // The row already there makes "UN" a repeat and sets the counts: 2 after a store, 1 after
        // a refusal.
        ASSERT_TRUE(QSqlQuery(t.db()).exec(QStringLiteral("INSERT INTO Tb_UN (Sigla_UN, Nome_UN) VALUES ('UN', 'UNIDADE')")));
        t.un.Form_Activate(QString::fromUtf8(c.sigla));
        t.un.Txt_Descricao = QString::fromUtf8(c.descricao);
        t.un.Command1_Click();
        ASSERT_EQ(t.a.msg.caixas.size(), 1) << c.sigla << "/" << c.descricao;
        if (!c.mensagem) {
            EXPECT_EQ(t.conta(), 2);
            continue;
        }
        EXPECT_EQ(t.a.msg.caixas[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(t.a.msg.caixas[0].titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(t.a.msg.caixas[0].icone, Icone::Critico);
        // The focus goes back to the sigla even when the description was the matter.
        EXPECT_EQ(t.un.foco, QStringLiteral("Txt_Sigla"));
        EXPECT_EQ(t.conta(), 1);
        EXPECT_FALSE(t.un.Command2_Click());
    }
}

} // namespace
} // namespace lumivo::teste
