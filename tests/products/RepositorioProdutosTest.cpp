// One product read, inserted, changed and its stock moved, on a real if.db and on the test
// server: every value goes bound, amounts stay exact, a change writes only the columns it names
// (the stock among the others keeps its three decimals), and refusals leave the table as it was.

#include "products/RepositorioProdutos.h"
#include "base/Dinheiro.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

namespace lumivo::teste {
namespace {

// The columns the product editor writes for a new product, amounts as exact text.
QVariantMap produtoEditorRepositorio(qint64 codigo) {
    return {{QStringLiteral("CODIGO"), codigo},
            {QStringLiteral("DESCRICAO"), QStringLiteral("ARROZ TIPO 1 5KG")},
            {QStringLiteral("ABREVIACAO"), QStringLiteral("ARROZ T1 5KG")},
            {QStringLiteral("ST"), QStringLiteral("07")},
            {QStringLiteral("DEP"), 3},
            {QStringLiteral("PRECO"), QStringLiteral("1234.56")},
            {QStringLiteral("UN"), QStringLiteral("UN")},
            {QStringLiteral("Tp_ST"), QStringLiteral("ICMS")},
            {QStringLiteral("Tipo_Prod"), QStringLiteral("MERCADORIA PARA REVENDA")},
            {QStringLiteral("Cod_Genero"), QStringLiteral("00")},
            {QStringLiteral("QD"), QStringLiteral("2.125")},
            {QStringLiteral("IAT"), QStringLiteral("T")},
            {QStringLiteral("IPPT"), QStringLiteral("P")},
            {QStringLiteral("CODIGO_FORN"), QStringLiteral("F-77")},
            {QStringLiteral("CST"), QStringLiteral("000")},
            {QStringLiteral("CFOP_ENTRADA"), QStringLiteral("1102")},
            {QStringLiteral("UN_ENTRADA"), QStringLiteral("FARDO6")},
            {QStringLiteral("QD_EMBALAGEM"), QStringLiteral("6.00000")}};
}

std::optional<Decimal> decimalRepositorio(const std::optional<QVariantMap>& p, const char* coluna) {
    return Decimal::deVariant(p->value(QString::fromLatin1(coluna)));
}

qint64 contaProdutosRepositorio(const QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")) && q.next() ? q.value(0).toLongLong() : -1;
}

// The same road on either engine.
void percorreRepositorio(const QSqlDatabase& db) {
    ErroBanco erro;
    ASSERT_TRUE(Produtos::InsereProduto(db, produtoEditorRepositorio(7891000100103), &erro)) << erro.descricao.toStdString();

    std::optional<QVariantMap> p;
    ASSERT_TRUE(Produtos::LeProduto(db, 7891000100103, p, &erro));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->value(QStringLiteral("CODIGO")).toLongLong(), 7891000100103);
    EXPECT_EQ(p->value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("ARROZ TIPO 1 5KG"));
    EXPECT_EQ(p->value(QStringLiteral("ST")).toString(), QStringLiteral("07"));
    EXPECT_EQ(p->value(QStringLiteral("UN_ENTRADA")).toString(), QStringLiteral("FARDO6"));
    EXPECT_EQ(decimalRepositorio(p, "PRECO"), Decimal::escalado(123456, 2));
    EXPECT_EQ(decimalRepositorio(p, "QD"), Decimal::escalado(2125, 3));
    EXPECT_EQ(decimalRepositorio(p, "QD_EMBALAGEM"), Decimal::inteiro(6));
    // Columns not given stay Null ("07" has no tax-situation text).
    EXPECT_TRUE(p->contains(QStringLiteral("SITUACAO_TRIBUTARIA")));
    EXPECT_TRUE(p->value(QStringLiteral("SITUACAO_TRIBUTARIA")).isNull());
    EXPECT_TRUE(p->value(QStringLiteral("VALOR_COMPRA")).isNull());

    // A change writes the columns it names; the stock it leaves out keeps 2,125 exactly.
    ASSERT_TRUE(Produtos::AtualizaProduto(db, 7891000100103,
                                          {{QStringLiteral("descricao"), QStringLiteral("ARROZ TIPO 2")},
                                           {QStringLiteral("PRECO"), QStringLiteral("9.90")},
                                           {QStringLiteral("Situacao_Tributaria"), QStringLiteral("T03,00")}},
                                          &erro))
        << erro.descricao.toStdString();
    ASSERT_TRUE(Produtos::LeProduto(db, 7891000100103, p, &erro));
    EXPECT_EQ(p->value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("ARROZ TIPO 2"));
    EXPECT_EQ(decimalRepositorio(p, "PRECO"), Decimal::escalado(990, 2));
    EXPECT_EQ(p->value(QStringLiteral("SITUACAO_TRIBUTARIA")).toString(), QStringLiteral("T03,00"));
    EXPECT_EQ(decimalRepositorio(p, "QD"), Decimal::escalado(2125, 3));
    EXPECT_EQ(p->value(QStringLiteral("ABREVIACAO")).toString(), QStringLiteral("ARROZ T1 5KG"));

    // Stock movements, summed on the row at three decimals and allowed below zero.
    struct Caso {
        qint64 movimento;
        qint64 esperado; // thousandths
    };
    const Caso casos[] = {{7875, 10000}, {5000, 15000}, {-17000, -2000}, {1, -1999}};
    for (const Caso& c : casos) {
        ASSERT_TRUE(Produtos::MovimentaEstoque(db, 7891000100103, c.movimento, &erro)) << erro.descricao.toStdString();
        ASSERT_TRUE(Produtos::LeProduto(db, 7891000100103, p, &erro));
        EXPECT_EQ(decimalRepositorio(p, "QD"), Decimal::escalado(c.esperado, 3)) << c.movimento;
    }

    // A code nobody registered: read finds nothing, change and movement refuse.
    ASSERT_TRUE(Produtos::LeProduto(db, 42, p, &erro));
    EXPECT_FALSE(p);
    EXPECT_FALSE(Produtos::AtualizaProduto(db, 42, {{QStringLiteral("PRECO"), QStringLiteral("1.00")}}, &erro));
    EXPECT_FALSE(erro.ok());
    EXPECT_FALSE(Produtos::MovimentaEstoque(db, 42, 1000, &erro));
    EXPECT_EQ(contaProdutosRepositorio(db), 1);
}

TEST(RepositorioProdutos, LeGravaEMovimentaNoArquivoLocal) {
    PastaDados pasta;
    percorreRepositorio(pasta.banco());
}

TEST(RepositorioProdutos, LeGravaEMovimentaNoServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    percorreRepositorio(servidor.banco());
}

TEST(RepositorioProdutos, RecusasDeixamATabelaComoEstava) {
    PastaDados pasta;
    const QSqlDatabase db = pasta.banco();
    ErroBanco erro;
    ASSERT_TRUE(Produtos::InsereProduto(db, produtoEditorRepositorio(789), &erro));

    // A code already registered: the database refuses, the stored row unchanged.
    QVariantMap outro = produtoEditorRepositorio(789);
    outro.insert(QStringLiteral("DESCRICAO"), QStringLiteral("OUTRO"));
    EXPECT_FALSE(Produtos::InsereProduto(db, outro, &erro));
    EXPECT_FALSE(erro.ok());

    // Names that are not columns never reach the statement, on insert or change.
    const QString nomesRuins[] = {QStringLiteral("NAO_EXISTE"), QStringLiteral("PRECO = 0 --"),
                                  QStringLiteral("DESCRICAO) VALUES (1); DROP TABLE PRODUTOS; --")};
    for (const QString& nome : nomesRuins) {
        QVariantMap novo = produtoEditorRepositorio(790);
        novo.insert(nome, 1);
        erro = {};
        EXPECT_FALSE(Produtos::InsereProduto(db, novo, &erro)) << nome.toStdString();
        EXPECT_FALSE(erro.ok());
        EXPECT_FALSE(Produtos::AtualizaProduto(db, 789, {{nome, 1}}, &erro)) << nome.toStdString();
    }
    EXPECT_FALSE(Produtos::InsereProduto(db, {}, &erro));

    // Quotes and "%" are stored as typed.
    ASSERT_TRUE(Produtos::AtualizaProduto(db, 789, {{QStringLiteral("ABREVIACAO"), QStringLiteral("D'AGUA 100%")}}, &erro));

    EXPECT_EQ(contaProdutosRepositorio(db), 1);
    std::optional<QVariantMap> p;
    ASSERT_TRUE(Produtos::LeProduto(db, 789, p, &erro));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("ARROZ TIPO 1 5KG"));
    EXPECT_EQ(p->value(QStringLiteral("ABREVIACAO")).toString(), QStringLiteral("D'AGUA 100%"));
    EXPECT_EQ(decimalRepositorio(p, "PRECO"), Decimal::escalado(123456, 2));
}

} // namespace
} // namespace lumivo::teste
