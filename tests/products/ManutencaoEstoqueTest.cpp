// The stock maintenance over the product editor on a real if.db: a movement applied on leaving
// the box and undone on re-entry, the option of that moment, exits below zero, the exact stock,
// "Sai&r" storing nothing and leaving the editor as typed.

#include "products/ManutencaoEstoque.h"
#include "base/ConectaBancos.h"
#include "products/EdicaoProduto.h"
#include "products/RepositorioProdutos.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

namespace lumivo::teste {
namespace {

// Construction order matters: `editor` needs `a.ctx`, and `m` works on `editor`, so the members
// are declared in that order.
struct ManutencaoTeste {
    // A registered product with `estoque`, opened in the editor as the list opens it.
    explicit ManutencaoTeste(const QString& estoque) {
        a.g.TituloSistema = QStringLiteral("Lumivo");
        const QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx));
        // EXPECT is used because the fatal ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(Produtos::InsereProduto(
            db, {{QStringLiteral("CODIGO"), 789}, {QStringLiteral("DESCRICAO"), QStringLiteral("ARROZ TIPO 1")},
                 {QStringLiteral("ABREVIACAO"), QStringLiteral("ARROZ")}, {QStringLiteral("ST"), QStringLiteral("01")},
                 {QStringLiteral("DEP"), 1}, {QStringLiteral("PRECO"), QStringLiteral("12.50")},
                 {QStringLiteral("UN"), QStringLiteral("UN")}, {QStringLiteral("IAT"), QStringLiteral("T")},
                 {QStringLiteral("IPPT"), QStringLiteral("T")}, {QStringLiteral("Tp_ST"), QStringLiteral("ICMS")},
                 {QStringLiteral("Tipo_Prod"), QStringLiteral("MERCADORIA PARA REVENDA")},
                 {QStringLiteral("CST"), QStringLiteral("000")}, {QStringLiteral("CFOP_ENTRADA"), QStringLiteral("1102")},
                 {QStringLiteral("UN_ENTRADA"), QStringLiteral("CX")}, {QStringLiteral("QD_EMBALAGEM"), QStringLiteral("1")},
                 {QStringLiteral("CODIGO_FORN"), QStringLiteral("F1")}, {QStringLiteral("QD"), estoque}}));
        std::optional<QVariantMap> p;
        EXPECT_TRUE(Produtos::LeProduto(db, 789, p));
        // The order follows the real path: fill the editor, activate it for altering, let its
        // stock button agree to open, and only then show the product in the maintenance window.
        editor.preencheDe(*p);
        editor.Form_Activate(QStringLiteral("Altera"));
        EXPECT_TRUE(editor.cmdEstoque_Click());
        m.MostraProduto();
    }
    // Reads the row from the database again, so a test can tell what was stored from what the
    // window or the editor shows.
    std::optional<Decimal> estoqueGravado() const {
        std::optional<QVariantMap> p;
        EXPECT_TRUE(Produtos::LeProduto(Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)), 789, p));
        return Decimal::deVariant(p->value(QStringLiteral("QD")));
    }
    // One visit to the box: the movement takes effect in LostFocus, and GotFocus first takes back
    // one applied earlier, so calls replace each other and do not add up.
    void movimento(const QString& texto) {
        m.Text1_GotFocus();
        m.Text1 = texto;
        m.Text1_LostFocus();
    }
    AmbienteTeste a;
    EdicaoProduto editor{a.ctx};
    ManutencaoEstoque m{a.ctx, editor};
};

TEST(ManutencaoEstoque, MovimentosAplicadosAoSairDaCaixa) {
    struct Caso {
        const char* estoque;
        bool entrada;
        const char* movimento;
        const char* mostrado;
        qint64 gravado; // thousandths
    };
    // An exit may exceed the stock: 10 - 12 gives -2. In the third case 2.125 + 1000 is 1002.125,
    // shown rounded as 1.002,13 but stored in full, so the sum must not start from the displayed
    // text.
    const Caso casos[] = {
        {"10", true, "5,00", "15,00", 15000},
        {"10", false, "12,00", "-2,00", -2000},
        {"2.125", true, "1.000,00", "1.002,13", 1002125},
        {"0", true, "0,00", "0,00", 0},
    };
    for (const Caso& c : casos) {
        ManutencaoTeste t(QString::fromLatin1(c.estoque));
        // The window shows the code with 14 digits and, in Ret_Desc, the abbreviation rather than
        // the description.
        EXPECT_EQ(t.m.Ret_Cod, QStringLiteral("00000000000789"));
        EXPECT_EQ(t.m.Ret_Desc, QStringLiteral("ARROZ"));
        EXPECT_EQ(t.m.Text1, QStringLiteral("0,00"));
        EXPECT_EQ(t.m.foco, QStringLiteral("Opt_Entrada"));
        // The two options are separate flags, so the test sets both to keep exactly one on.
        t.m.Opt_Entrada = c.entrada;
        t.m.Opt_Saida = !c.entrada;
        t.movimento(QString::fromLatin1(c.movimento));
        EXPECT_EQ(t.m.Ret_Estoque, QString::fromLatin1(c.mostrado)) << c.movimento;
        // Entered and left unchanged: the movement is not applied twice.
        t.m.Text1_GotFocus();
        // For the first case the stock goes 15, back to 10 on entry, and to 15 again on leaving.
        // Without the undo it would reach 20.
        t.m.Text1_LostFocus();
        EXPECT_EQ(t.m.Ret_Estoque, QString::fromLatin1(c.mostrado)) << c.movimento;
        t.m.Cmd_Confirma_Click();
        EXPECT_TRUE(t.m.gravou);
        EXPECT_TRUE(t.m.fechada);
        EXPECT_EQ(t.estoqueGravado(), Decimal::escalado(c.gravado, 3)) << c.movimento;
        // A successful save also clears the editor behind the window.
        EXPECT_TRUE(t.editor.txtCodigo.isEmpty());
    }
}

// The 5 was added while Entrada was on, giving 15. Switching to Saída afterwards recalculates
// nothing on confirming; 10 - 5 = 5 would mean the option was read too late.
TEST(ManutencaoEstoque, AOpcaoQueContaEADoMomentoDeSair) {
    ManutencaoTeste t(QStringLiteral("10"));
    t.movimento(QStringLiteral("5,00"));
    t.m.Opt_Entrada = false;
    t.m.Opt_Saida = true;
    t.m.Cmd_Confirma_Click();
    EXPECT_EQ(t.estoqueGravado(), Decimal::inteiro(15));
}

TEST(ManutencaoEstoque, SairNaoGravaEDeixaOEditorComoEstava) {
    ManutencaoTeste t(QStringLiteral("2.125"));
    // An edit not yet saved, made to check that leaving the maintenance neither stores nor
    // discards it.
    t.editor.txtDescricao = QStringLiteral("ARROZ TIPO 2");
    t.movimento(QStringLiteral("5,00"));
    t.m.Cmd_Sair_Click();
    EXPECT_TRUE(t.m.fechada);
    EXPECT_FALSE(t.m.gravou);
    EXPECT_EQ(t.estoqueGravado(), Decimal::escalado(2125, 3));
    EXPECT_EQ(t.editor.txtDescricao, QStringLiteral("ARROZ TIPO 2"));
    // The pending 5 is dropped from the editor too: it keeps 2.125, neither 7.125 nor the rounded
    // 2,13.
    EXPECT_EQ(t.editor.estoque(), Decimal::escalado(2125, 3));
    EXPECT_EQ(t.editor.LbAcao, QStringLiteral("Altera"));
}

TEST(ManutencaoEstoque, GravacaoRecusadaMantemAJanelaAberta) {
    ManutencaoTeste t(QStringLiteral("10"));
    // The product vanished from the file under the editor: the change finds no row.
    QSqlQuery(Banco::conexao(Funcoes_Genericas::FonteLocal(t.a.ctx))).exec(QStringLiteral("DELETE FROM PRODUTOS"));
    t.movimento(QStringLiteral("5,00"));
    t.m.Cmd_Confirma_Click();
    // An update that touches no row counts as a failure, even though the SQL itself runs without
    // error.
    EXPECT_EQ(t.a.msg.textos(), QStringList{QStringLiteral("Erro ao Gravar Dados")});
    EXPECT_FALSE(t.m.fechada);
    // The movement stays applied on screen, 10 + 5, so the user loses nothing typed when saving
    // fails.
    EXPECT_EQ(t.m.Ret_Estoque, QStringLiteral("15,00"));
}

} // namespace
} // namespace lumivo::teste
