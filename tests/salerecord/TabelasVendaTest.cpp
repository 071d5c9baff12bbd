// The sale tables as both schema scripts make them, on a fresh if.db and a fresh PostgreSQL
// database: the item columns the writer reaches by position, the default status, real dates,
// exact amounts, the keys each engine numbers, and the uniqueness each database keeps.
#include "support/Fixtures.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

struct Motor {
    const char* nome;
    bool servidor;
};

class TabelasVendaTest : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override {
        if (GetParam().servidor) {
            LUMIVO_EXIGE_SERVIDOR();
            servidor.emplace();
            ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        } else {
            pasta.emplace();
        }
    }
    QSqlDatabase db() const { return servidor ? servidor->banco() : pasta->banco(); }

    bool exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        const bool ok = q.exec();
        ultimoErro = q.lastError().text();
        return ok;
    }
    QVariant valor(const QString& sql) {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.value(0);
    }

    std::optional<PastaDados> pasta;
    std::optional<BancoServidor> servidor;
    QString ultimoErro;
};

TEST_P(TabelasVendaTest, PrimeirasDezColunasDoItemNaOrdemFixa) {
    const QStringList esperadas = {QStringLiteral("CÓDIGO"), "COD_CUPOM", "S_FISCAL", "COD_PRODUTO", "QD",
                                   "VALOR_VENDA", "DESCONTO_ITEM", "ID_ITEM", "STATUS", "ST"};
    EXPECT_EQ(Banco::colunas(db(), QStringLiteral("Tb_ItemXCupom")).mid(0, 10), esperadas);
}

TEST_P(TabelasVendaTest, TodasAsTabelasDaVendaExistem) {
    for (const char* t : {"Tb_Cupom", "Tb_ItemXCupom", "Tb_FinalizadoraXCupom", "Tb_60D", "Movimento",
                          "Tb_Cancela_CF", "Tb_NFiscal"})
        EXPECT_TRUE(Banco::tabelaExiste(db(), QString::fromLatin1(t))) << t;
    const QStringList produtos = Banco::colunas(db(), QStringLiteral("PRODUTOS"));
    for (const char* c : {"CFOP_ECF", "ORIGEM", "ALIQUOTA_COFINS", "CODIGO_CEST", "CBENEF", "TIPO", "PDV_ATACADO",
                          "QD_ATACADO"})
        EXPECT_TRUE(produtos.contains(QString::fromLatin1(c))) << c;
    EXPECT_EQ(Banco::colunas(db(), QStringLiteral("Tb_NFiscal")).contains(QStringLiteral("RZ")), GetParam().servidor);
}

// CLIENTES is declared once and both homes have every column; each engine numbers the key, read
// back after the insert. The state and city lists live in the local file only.
TEST_P(TabelasVendaTest, ClientesNasDuasCasas) {
    const QStringList colunas = Banco::colunas(db(), QStringLiteral("CLIENTES"));
    for (const char* c : {"ID_CODIGO", "TIPO_CLI", "CPF", "NOME", "ENDERECO", "NUMERO", "COMPLEMENTO", "BAIRRO",
                          "CIDADE", "UF", "CEP", "TELEFONE", "EMAIL", "COD_CIDADE", "COD_UF", "COD_PAIS", "PAIS",
                          "DATA_CADASTRO", "STATUS", "IE", "MAT_CARTAO", "DP", "LIMITE", "DATA_COMPRA", "VALOR_COMPRA"})
        EXPECT_TRUE(colunas.contains(QString::fromLatin1(c))) << c;
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CLIENTES (CPF, NOME) VALUES (?, ?)"),
                     {QStringLiteral("529.982.247-25"), QStringLiteral("ANA")}))
        << ultimoErro.toStdString();
    EXPECT_GT(valor(QStringLiteral("SELECT ID_CODIGO FROM CLIENTES")).toInt(), 0);
    EXPECT_EQ(Banco::tabelaExiste(db(), QStringLiteral("Tb_UF")), !GetParam().servidor);
    EXPECT_EQ(Banco::tabelaExiste(db(), QStringLiteral("Tb_Cidade")), !GetParam().servidor);
    if (!GetParam().servidor) {
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Tb_UF")).toInt(), 27);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Tb_Cidade WHERE LENGTH(Cod_Cidade) = 7 AND "
                                       "SUBSTR(Cod_Cidade, 1, 2) = CAST(Cod_UF AS TEXT)"))
                      .toInt(),
                  valor(QStringLiteral("SELECT COUNT(*) FROM Tb_Cidade")).toInt());
        EXPECT_EQ(valor(QStringLiteral("SELECT Nome_Cidade FROM Tb_Cidade WHERE Cod_Cidade = '5300108'")).toString(),
                  QStringLiteral("BRASÍLIA"));
    }
}

// No writer sets Status: a new row is valid by the column's default. Keys come from the engine.
TEST_P(TabelasVendaTest, LinhaNovaValidaComChaveDoBanco) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, CCF, COO) VALUES (?, ?, ?)"),
                     {QStringLiteral("BE0001"), 7, QStringLiteral("000123")}))
        << ultimoErro.toStdString();
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal) VALUES (?, ?)"),
                     {1, QStringLiteral("BE0001")}))
        << ultimoErro.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT Status FROM Tb_Cupom")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Status FROM Tb_ItemXCupom")).toInt(), 0);
    EXPECT_GT(valor(QStringLiteral("SELECT Cod_Cupom FROM Tb_Cupom")).toInt(), 0);
    EXPECT_GT(valor(QStringLiteral("SELECT Código FROM Tb_ItemXCupom")).toInt(), 0);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (CCF, Valor) VALUES (7, 1)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Tb_NFiscal (Denominacao) VALUES ('CN')")));
    EXPECT_GT(valor(QStringLiteral("SELECT ID FROM Tb_NFiscal")).toInt(), 0);
}

// Dates go in as dates and come back as the same day; amounts keep every decimal they have.
TEST_P(TabelasVendaTest, DatasReaisEValoresExatos) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {QDate(2026, 12, 16), 789, QStringLiteral("2.700"), QStringLiteral("3.699"),
                      QStringLiteral("01"), QStringLiteral("BE0001")}))
        << ultimoErro.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT Data_Mov FROM Tb_60D")).toDate(), QDate(2026, 12, 16));
    EXPECT_EQ(valor(QStringLiteral("SELECT Val_Liq FROM Tb_60D")).toString().toDouble(), 3.699);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Tb_60D WHERE Data_Mov = ?"));
    q.addBindValue(QDate(2026, 12, 16));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// The local file keeps one day's sum per key; the server keeps one receipt per device and
// counters, and takes the same day's sums again from a later cash turn.
TEST_P(TabelasVendaTest, UnicidadePorBanco) {
    const QString soma = QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) "
                                        "VALUES (?, 5, 1, 1, '01', 'BE0001')");
    ASSERT_TRUE(exec(soma, {QDate(2026, 12, 16)}));
    EXPECT_EQ(exec(soma, {QDate(2026, 12, 16)}), GetParam().servidor);
    EXPECT_TRUE(exec(soma, {QDate(2026, 12, 17)}));

    const QString cupom = QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, CCF, COO) VALUES ('BE0001', 7, '000123')");
    ASSERT_TRUE(exec(cupom));
    EXPECT_EQ(exec(cupom), !GetParam().servidor);

    const QString mov = QStringLiteral("INSERT INTO Movimento (CODIGO, QD) VALUES (5, 1)");
    ASSERT_TRUE(exec(mov));
    EXPECT_FALSE(exec(mov));
}

INSTANTIATE_TEST_SUITE_P(Motores, TabelasVendaTest,
                         ::testing::Values(Motor{"SQLite", false}, Motor{"PostgreSQL", true}),
                         [](const auto& p) { return std::string(p.param.nome); });

} // namespace
