// The fast row reader against QSqlQuery on the same rows: every value of the same type and the
// same value on both engines, binds, batches past one FETCH, the fallback and failures.
#include "base/BancoLeitura.h"
#include "support/Fixtures.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlField>
#include <QTime>

#include <cmath>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

void executa(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
}

// Rows of the kinds the fiscal tables hold, stored as the program stores them (bound values).
void linhasDeTipos(QSqlDatabase db) {
    executa(db, QStringLiteral("CREATE TABLE Tipos (ID INTEGER, T VARCHAR(20), N NUMERIC(15,3), M NUMERIC(18,6), "
                               "G BIGINT, P SMALLINT, D DATE, H TIME, B BOOLEAN, F DOUBLE PRECISION, C CHAR(3))"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Tipos VALUES (:id, :t, :n, :m, :g, :p, :d, :h, :b, :f, :c)")));
    struct Linha {
        QVariant t, n, m, g, p, d, h, b, f, c;
    };
    const QVariant nulo;
    const std::vector<Linha> linhas{
        {QStringLiteral("000042"), QStringLiteral("1.250"), QStringLiteral("1.237500"), 7890000000001LL, 1,
         QDate(2026, 12, 1), QStringLiteral("23:00:00"), true, 0.1, QStringLiteral("ab")},
        {QStringLiteral(" SÃO JOÃO "), QStringLiteral("-3.699"), QStringLiteral("0.000001"), -5LL, 0,
         QDate(1999, 1, 31), QStringLiteral("00:00:01"), false, -2.5, QStringLiteral("xyz")},
        {nulo, nulo, nulo, nulo, nulo, nulo, nulo, nulo, nulo, nulo},
        {QString(), QStringLiteral("0"), QStringLiteral("123456789012.123456"), 0LL, -1, QDate(2026, 2, 28),
         QStringLiteral("12:30:00"), true, 1e20, QStringLiteral("")},
        // The texts of the row before, and empty ones after texts (a column's last text is reused).
        {QStringLiteral(" SÃO JOÃO "), QStringLiteral("-3.699"), nulo, -5LL, 0, QDate(1999, 1, 31), nulo, false, -2.5,
         QStringLiteral("xyz")},
        {QStringLiteral(""), nulo, nulo, nulo, nulo, QDate(2026, 12, 1), nulo, nulo, nulo, QStringLiteral("")},
    };
    int id = 0;
    for (const Linha& l : linhas) {
        q.bindValue(QStringLiteral(":id"), ++id);
        q.bindValue(QStringLiteral(":t"), l.t);
        q.bindValue(QStringLiteral(":n"), l.n);
        q.bindValue(QStringLiteral(":m"), l.m);
        q.bindValue(QStringLiteral(":g"), l.g);
        q.bindValue(QStringLiteral(":p"), l.p);
        q.bindValue(QStringLiteral(":d"), l.d);
        q.bindValue(QStringLiteral(":h"), l.h);
        q.bindValue(QStringLiteral(":b"), l.b);
        q.bindValue(QStringLiteral(":f"), l.f);
        q.bindValue(QStringLiteral(":c"), l.c);
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
    }
}

bool iguais(const QVariant& a, const QVariant& b) {
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    return a == b;
}

// Reads `sql` through QSqlQuery, then through the fast reader (a PostgreSQL connection streams
// one query at a time), and compares names and every value; the fast reader must take `via`.
// Gives the rows read.
int comparaComQt(QSqlDatabase db, const QString& sql, const Parametros& binds, LeitorLinhas::Via via,
                 bool propria = true) {
    std::vector<QSqlRecord> esperadas;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        EXPECT_TRUE(q.prepare(sql)) << qPrintable(q.lastError().text());
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
        EXPECT_TRUE(q.exec()) << qPrintable(q.lastError().text());
        while (q.next())
            esperadas.push_back(q.record());
    }
    LeitorLinhas r(db, propria);
    EXPECT_TRUE(r.executar(sql, binds)) << qPrintable(r.erro());
    EXPECT_EQ(r.via(), via);
    int linhas = 0;
    for (const QSqlRecord& rec : esperadas) {
        EXPECT_TRUE(r.proxima()) << "linha " << linhas << ": " << qPrintable(r.erro());
        EXPECT_EQ(int(r.nomes().size()), rec.count());
        for (int i = 0; i < rec.count() && i < int(r.nomes().size()); ++i) {
            EXPECT_EQ(r.nomes()[size_t(i)], rec.fieldName(i).toUtf8());
            const QVariant esperado = rec.value(i);
            // Twice: the second reading comes from the row's cache. The typed readings agree.
            for (int vez = 0; vez < 2; ++vez)
                EXPECT_TRUE(iguais(r.valor(i), esperado))
                    << qPrintable(sql) << " linha " << linhas << " coluna " << rec.fieldName(i).toStdString() << ": "
                    << r.valor(i).typeName() << " \"" << qPrintable(r.valor(i).toString()) << "\" em vez de "
                    << esperado.typeName() << " \"" << qPrintable(esperado.toString()) << "\"";
            EXPECT_EQ(r.texto(i), esperado.toString());
            EXPECT_EQ(r.texto(i).isNull(), esperado.toString().isNull());
            // A value's bytes in place: exactly its text when given, and given for every text value
            // the engine's own library reads.
            const auto bytes = r.textoUtf8(i);
            if (r.via() != LeitorLinhas::Via::Qt && esperado.typeId() == QMetaType::QString && !esperado.isNull()) {
                EXPECT_TRUE(bytes.has_value())
                    << qPrintable(sql) << " linha " << linhas << " coluna " << rec.fieldName(i).toStdString();
            }
            if (bytes) {
                EXPECT_FALSE(esperado.isNull());
                EXPECT_EQ(QString::fromUtf8(bytes->data(), qsizetype(bytes->size())), esperado.toString())
                    << qPrintable(sql) << " linha " << linhas << " coluna " << rec.fieldName(i).toStdString();
            }
            const bool inteiro = !esperado.isNull() && (esperado.typeId() == QMetaType::Int ||
                                                        esperado.typeId() == QMetaType::LongLong);
            EXPECT_EQ(r.inteiro(i), inteiro ? std::optional(esperado.toLongLong()) : std::nullopt);
            const bool real = !esperado.isNull() && esperado.typeId() == QMetaType::Double;
            EXPECT_EQ(r.real(i).has_value(), real);
            if (real && r.real(i)) {
                EXPECT_TRUE(iguais(*r.real(i), esperado.toDouble()));
            }
        }
        ++linhas;
    }
    EXPECT_FALSE(r.proxima());
    EXPECT_TRUE(r.erro().isEmpty()) << qPrintable(r.erro());
    return linhas;
}

const QString kSelecao =
    QStringLiteral("SELECT ID, T, N, M, G, P, D, H, B, F, C, CAST(T AS VARCHAR(3)) AS Curto, N * 2 AS Dobro, "
                   "M - COALESCE(N, 0) + 1 AS Conta, CASE WHEN P = 1 THEN 1 ELSE 0 END AS Caso, "
                   "'a:b' AS \"Dois:Pontos\" FROM Tipos WHERE D BETWEEN :ini AND :fim OR T = :t OR D IS NULL "
                   "ORDER BY ID");

Parametros bindsSelecao() {
    return {{QStringLiteral(":ini"), QDate(2026, 1, 1)},
            {QStringLiteral(":fim"), QDate(2026, 12, 31)},
            {QStringLiteral(":t"), QStringLiteral(" SÃO JOÃO ")}};
}

TEST(LeitorLinhas, DaOsValoresDoQtNoSqlite) {
    PastaDados pasta;
    const QSqlDatabase db = pasta.banco();
    linhasDeTipos(db);
    EXPECT_EQ(comparaComQt(db, kSelecao, bindsSelecao(), LeitorLinhas::Via::Sqlite), 6);
    // A bind of a kind not read here: the query goes through Qt, with the same rows.
    EXPECT_EQ(comparaComQt(db, QStringLiteral("SELECT ID, F FROM Tipos WHERE F < :f ORDER BY ID"),
                           {{QStringLiteral(":f"), 0.5}}, LeitorLinhas::Via::Qt),
              3);
}

TEST(LeitorLinhas, DaOsValoresDoQtNoPostgres) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s(false);
    ASSERT_TRUE(s.ok()) << qPrintable(s.erro());
    const QSqlDatabase db = s.banco();
    linhasDeTipos(db);
    EXPECT_EQ(comparaComQt(db, kSelecao, bindsSelecao(), LeitorLinhas::Via::Postgres), 6);
    // A connection others use too holds no cursor: Qt reads it.
    EXPECT_EQ(comparaComQt(db, kSelecao, bindsSelecao(), LeitorLinhas::Via::Qt, false), 6);
    // "::" is a cast, not a bind.
    EXPECT_EQ(comparaComQt(db, QStringLiteral("SELECT ID, G::text AS Texto FROM Tipos WHERE ID >= :id ORDER BY ID"),
                           {{QStringLiteral(":id"), 2}}, LeitorLinhas::Via::Postgres),
              5);
    // A timestamp is not read here: Qt reads the query.
    EXPECT_EQ(comparaComQt(db, QStringLiteral("SELECT ID, CAST(D AS TIMESTAMP) AS Momento FROM Tipos ORDER BY ID"), {},
                           LeitorLinhas::Via::Qt),
              6);
}

TEST(LeitorLinhas, PostgresLeEmLotesSemPerderLinha) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s(false);
    ASSERT_TRUE(s.ok()) << qPrintable(s.erro());
    const QSqlDatabase db = s.banco();
    // Around the batch size: one short of it, exactly it, one past it, and several batches.
    for (const int n : {0, 1, 3999, 4000, 4001, 12345}) {
        LeitorLinhas r(db, true);
        ASSERT_TRUE(r.executar(QStringLiteral("SELECT i, lpad(i::text, 6, '0') AS t FROM generate_series(1, :n) AS s(i)"),
                               {{QStringLiteral(":n"), n}}))
            << qPrintable(r.erro());
        EXPECT_EQ(r.via(), LeitorLinhas::Via::Postgres);
        int lidas = 0;
        while (r.proxima()) {
            ++lidas;
            ASSERT_EQ(r.valor(0).toInt(), lidas);
            ASSERT_EQ(r.valor(1).toString(), QStringLiteral("%1").arg(lidas, 6, 10, QLatin1Char('0')));
        }
        EXPECT_TRUE(r.erro().isEmpty()) << qPrintable(r.erro());
        EXPECT_EQ(lidas, n);
    }
    // A reader dropped halfway leaves the connection free for the next query.
    {
        LeitorLinhas r(db, true);
        ASSERT_TRUE(r.executar(QStringLiteral("SELECT i FROM generate_series(1, 10000) AS s(i)"), {}));
        ASSERT_TRUE(r.proxima());
    }
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 7"))) << qPrintable(q.lastError().text());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 7);
}

TEST(LeitorLinhas, FalhaDizPorQueEDeixaAConexaoUsavel) {
    PastaDados pasta;
    std::vector<QSqlDatabase> bancos{pasta.banco()};
    std::optional<BancoServidor> s;
    if (servidorDeTeste()) {
        s.emplace(false);
        ASSERT_TRUE(s->ok()) << qPrintable(s->erro());
        bancos.push_back(s->banco());
    }
    for (const QSqlDatabase& db : bancos) {
        {
            LeitorLinhas r(db, true);
            EXPECT_FALSE(r.executar(QStringLiteral("SELECT Nada FROM Tabela_Que_Nao_Existe"), {}));
            EXPECT_TRUE(r.erro().contains(QStringLiteral("tabela_que_nao_existe"), Qt::CaseInsensitive))
                << qPrintable(r.erro());
            EXPECT_FALSE(r.proxima());
        }
        // A failure while rows come (a division by zero at the third row).
        {
            LeitorLinhas r(db, true);
            const QString sql = Banco::ehPostgres(db)
                                    ? QStringLiteral("SELECT 10 / (3 - i) AS x FROM generate_series(1, 5) AS s(i)")
                                    : QStringLiteral("SELECT abs(-9223372036854775807 - i) AS x FROM (SELECT 0 AS i "
                                                     "UNION ALL SELECT 1 UNION ALL SELECT 2)");
            if (r.executar(sql, {}))
                while (r.proxima()) {
                }
            EXPECT_FALSE(r.erro().isEmpty());
        }
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT 7"))) << qPrintable(q.lastError().text());
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 7);
    }
}

} // namespace

namespace {

// Every value read in place agrees with the one valor() gives: a Null as Null, an integer as the
// number, a real as the double, a text as its UTF-8 (on the server any non-integer value as its
// text, which reads back as the same value). Asked to, the reader takes Qt's road, which reads
// nothing in place.
void brutoComoValor(QSqlDatabase db, LeitorLinhas::Via via) {
    LeitorLinhas r(db, true);
    ASSERT_TRUE(r.executar(kSelecao, bindsSelecao())) << qPrintable(r.erro());
    ASSERT_EQ(r.via(), via);
    int linhas = 0;
    while (r.proxima()) {
        ++linhas;
        for (int i = 0; i < int(r.nomes().size()); ++i) {
            const LeitorLinhas::Bruto b = r.bruto(i);
            const QVariant v = r.valor(i);
            const std::string onde = "linha " + std::to_string(linhas) + " coluna " + r.nomes()[size_t(i)].toStdString();
            switch (b.tipo) {
            case LeitorLinhas::Bruto::Tipo::Nulo:
                EXPECT_TRUE(v.isNull()) << onde;
                break;
            case LeitorLinhas::Bruto::Tipo::Inteiro:
                EXPECT_EQ(b.inteiro, v.toLongLong()) << onde;
                break;
            case LeitorLinhas::Bruto::Tipo::Real:
                EXPECT_EQ(b.real, v.toDouble()) << onde;
                break;
            case LeitorLinhas::Bruto::Tipo::Texto: {
                const QString t = QString::fromUtf8(b.texto.data(), qsizetype(b.texto.size()));
                if (v.typeId() == QMetaType::Double)
                    EXPECT_EQ(t.toDouble(), v.toDouble()) << onde;
                else if (v.typeId() == QMetaType::Bool)
                    EXPECT_EQ(t == QLatin1String("t"), v.toBool()) << onde;
                else if (v.typeId() == QMetaType::QTime)
                    EXPECT_EQ(QTime::fromString(t, Qt::ISODate), v.toTime()) << onde;
                else
                    EXPECT_EQ(t, v.toString()) << onde;
                break;
            }
            case LeitorLinhas::Bruto::Tipo::Outro:
                ADD_FAILURE() << onde << ": não lido em lugar";
                break;
            }
        }
    }
    EXPECT_EQ(linhas, 6);
    LeitorLinhas qt(db, true);
    qt.soPeloQt();
    ASSERT_TRUE(qt.executar(kSelecao, bindsSelecao())) << qPrintable(qt.erro());
    EXPECT_EQ(qt.via(), LeitorLinhas::Via::Qt);
    ASSERT_TRUE(qt.proxima());
    EXPECT_EQ(qt.bruto(0).tipo, LeitorLinhas::Bruto::Tipo::Outro);
    EXPECT_EQ(qt.valor(0).toInt(), 1);
}

TEST(LeitorLinhas, BrutoDaOMesmoValorEmLugar) {
    {
        SCOPED_TRACE("sqlite");
        PastaDados pasta;
        linhasDeTipos(pasta.banco());
        brutoComoValor(pasta.banco(), LeitorLinhas::Via::Sqlite);
    }
    LUMIVO_EXIGE_SERVIDOR();
    SCOPED_TRACE("servidor");
    BancoServidor s(false);
    ASSERT_TRUE(s.ok()) << qPrintable(s.erro());
    linhasDeTipos(s.banco());
    brutoComoValor(s.banco(), LeitorLinhas::Via::Postgres);
}

} // namespace

namespace {

// With the next batch asked ahead: every row once and in order around the batch size, and a
// reader dropped with a batch still on its way leaves the connection usable.
TEST(LeitorLinhas, BuscaAdianteNaoPerdeLinhaNemPrendeAConexao) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s(false);
    ASSERT_TRUE(s.ok()) << qPrintable(s.erro());
    const QSqlDatabase db = s.banco();
    const QString sql = QStringLiteral("SELECT i FROM generate_series(1, :n) AS s(i)");
    for (const int n : {0, 3999, 4000, 8000, 12345}) {
        LeitorLinhas r(db, true);
        r.buscaAdiante();
        ASSERT_TRUE(r.executar(sql, {{QStringLiteral(":n"), n}})) << qPrintable(r.erro());
        EXPECT_EQ(r.via(), LeitorLinhas::Via::Postgres);
        int lidas = 0;
        while (r.proxima())
            ASSERT_EQ(r.inteiro(0), ++lidas);
        EXPECT_TRUE(r.erro().isEmpty()) << qPrintable(r.erro());
        EXPECT_EQ(lidas, n);
    }
    {
        LeitorLinhas r(db, true);
        r.buscaAdiante();
        ASSERT_TRUE(r.executar(sql, {{QStringLiteral(":n"), 10000}}));
        ASSERT_TRUE(r.proxima());
    }
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 7"))) << qPrintable(q.lastError().text());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 7);
}

} // namespace
