// The one stored form of the fiscal-day counters and rates, and the upgrade that brings the rows
// an earlier version stored (local if.db and the server) into it: afterwards a join on Z between
// the day row and its totals matches, the server's day money is exact, its payment-means
// document type takes "CUPOM FISCAL" and it keeps one tax-totalizer row per device, reduction
// and slot.
#include "base/AtualizaBD.h"
#include "base/FormaFiscal.h"
#include "support/Fixtures.h"
#include "support/LinhasBanco.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace lumivo;
using namespace lumivo::teste;
namespace FG = lumivo::Funcoes_Genericas;

namespace {

TEST(FormaFiscal, CountersAndRatesHaveOneForm) {
    EXPECT_EQ(FormaFiscal::contador(42), "000042");
    EXPECT_EQ(FormaFiscal::contador(1234567), "1234567") << "a long NFC-e number keeps its digits";
    const std::pair<const char*, const char*> contadores[] = {
        {"42", "000042"}, {" 0042 ", "000042"}, {"000000042", "000042"}, {"0", "000000"}};
    for (const auto& [texto, forma] : contadores)
        EXPECT_EQ(FormaFiscal::contador(QLatin1String(texto)).value_or(QStringLiteral("?")), QLatin1String(forma))
            << texto;
    for (const char* texto : {"", "4a", "Erro", "-1"})
        EXPECT_FALSE(FormaFiscal::contador(QLatin1String(texto)).has_value()) << texto;
    const std::pair<const char*, const char*> situacoes[] = {
        {"18,00", "1800"}, {"5,00", "0500"}, {"7.00", "0700"}, {"1800", "1800"}, {"T1800", "1800"},
        {"F   ", "F"},     {"CANC", "CANC"}, {"IS", "IS"},     {"ISS ", "ISS"}};
    for (const auto& [texto, forma] : situacoes)
        EXPECT_EQ(FormaFiscal::situacao(QLatin1String(texto)), QLatin1String(forma)) << texto;
}

void sql(const QSqlDatabase& db, const QString& texto) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(texto)) << texto.toStdString() << ": " << q.lastError().text().toStdString();
}

// Two uploaded days as an earlier version stored them: Tb_Z.Z without zeros, a Bematech
// capture's rate with its comma, a return-file capture's codes with blanks and no type, and the
// NFC-e turn's counters without zeros; the second day's totals were sent twice.
void diasAntigos(const QSqlDatabase& db, bool servidor) {
    sql(db, QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, COO_INI, COO_Fin, CRO, CCF_INI, CCF_Fim, GT_Inicial, VB, "
                           "GT, Movimento) VALUES ('42', 'S1', '000100', '000150', '002', NULL, NULL, 10.1, 0.3, "
                           "10.4, 1), ('7', 'NFCE1', '12', '30', '1', '5', '23', 0, 99.99, 99.99, 1)"));
    sql(db, QStringLiteral("INSERT INTO Tb_60A (Serie_IF, ST_IF, VT_A, Tp_ST, Z) VALUES "
                           "('S1', '18,00', 20.00, 'T01', '000042'), ('S1', '5,00', 8.00, 'S02', '000042'), "
                           "('S1', 'F   ', 6.00, NULL, '000042'), ('S1', 'CANC', 1.50, NULL, '000042')"));
    sql(db, QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Totalizador, Valor, Z) VALUES "
                           "('S1', 'OPNF', 25.00, '000042')"));
    sql(db, QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, NFiscal, Z) VALUES "
                           "('Dinheiro', 'NFC-e', 99.99, 'NFCE1', '0007')"));
    if (servidor)
        sql(db, QStringLiteral("INSERT INTO Tb_60A (Serie_IF, ST_IF, VT_A, Tp_ST, Z) VALUES "
                               "('S1', '18,00', 20.00, 'T01', '000042'), ('S1', 'F   ', 6.00, NULL, '000042')"));
    sql(db, QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = '1'"));
}

void confereFormas(const QSqlDatabase& db) {
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT Z, COO_INI, COO_Fin, CRO, CCF_INI, CCF_Fim FROM Tb_Z ORDER BY Z")),
              (QStringList{QStringLiteral("000007|000012|000030|000001|000005|000023"),
                           QStringLiteral("000042|000100|000150|000002|NULL|NULL")}));
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT ST_IF, Tp_ST FROM Tb_60A ORDER BY ID")),
              (QStringList{QStringLiteral("1800|T01"), QStringLiteral("0500|S02"), QStringLiteral("F|FT"),
                           QStringLiteral("CANC|CT")}));
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT Z FROM Tb_Finalizadoras")), QStringList{QStringLiteral("000007")});
    // The day's totals meet their day by Z.
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT COUNT(*) FROM Tb_Z z JOIN Tb_60A a ON a.Z = z.Z AND "
                                           "a.Serie_IF = z.Serie_IF")),
              QStringList{QStringLiteral("4")});
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT t.Totalizador FROM Tb_Z z JOIN Tb_Totalizadores t ON t.Z = z.Z "
                                           "AND t.NFiscal = z.Serie_IF")),
              QStringList{QStringLiteral("OPNF")});
}

TEST(FormaFiscalAtualizacao, LocalRowsTakeTheOneFormOnce) {
    AmbienteTeste a;
    const QSqlDatabase db = a.pasta.banco();
    diasAntigos(db, false);
    FG::AtualizaBDLocal(a.ctx);
    EXPECT_EQ(FG::VersaoDados(db), FG::VersaoAtualDados);
    confereFormas(db);
    // A later run finds nothing to do.
    sql(db, QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = '1'"));
    const QStringList antes = linhasSql(db, QStringLiteral("SELECT Z, ST_IF FROM Tb_60A ORDER BY ID"));
    FG::AtualizaBDLocal(a.ctx);
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT Z, ST_IF FROM Tb_60A ORDER BY ID")), antes);
}

TEST(FormaFiscalAtualizacao, ServerRowsColumnsAndOneTotalizerPerSlot) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    const QSqlDatabase db = srv.banco();
    // The columns and index as an earlier version made them.
    sql(db, QStringLiteral("DROP INDEX UX_60A_Slot"));
    for (const char* c : {"GT_Inicial", "VB", "GT"})
        sql(db, QStringLiteral("ALTER TABLE Tb_Z ALTER COLUMN %1 TYPE DOUBLE PRECISION").arg(QLatin1String(c)));
    sql(db, QStringLiteral("ALTER TABLE Tb_Finalizadoras ALTER COLUMN Tp_Doc TYPE VARCHAR(10)"));
    sql(db, QStringLiteral("INSERT INTO Tb_Usuario (Versao_Dados_Lumivo) VALUES ('1')"));
    diasAntigos(db, true);

    AmbienteTeste a;
    a.g.ServidorBD = srv.config();
    FG::AtualizaBDServidor(a.ctx);
    EXPECT_EQ(FG::VersaoDados(db), FG::VersaoAtualDados);
    confereFormas(db);
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT GT_Inicial::text, VB::text, GT::text FROM Tb_Z WHERE Z = '000042'")),
              QStringList{QStringLiteral("10.10|0.30|10.40")});
    sql(db, QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor) VALUES ('Dinheiro', "
                           "'CUPOM FISCAL', 1)"));
    QSqlQuery q(db);
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO Tb_60A (Serie_IF, ST_IF, VT_A, Tp_ST, Z) VALUES "
                                       "('S1', '1800', 20.00, 'T01', '000042')")))
        << "a second row of the same device, reduction and slot";
}

// The day row's turn money as an earlier version declared it (binary fractions) becomes exact
// NUMERIC(15,2) on both databases, its rows kept and rounded to the cent; a fresh database
// already has it.
void turnosInexatos(const QSqlDatabase& db) {
    sql(db, QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, VB, Venda_Liquida, Cancelamento, Movimento) VALUES "
                           "('000057', 'NFCE1', 0.1, 0.1, 0.05, 1)"));
    sql(db, QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, VB, Venda_Liquida, Cancelamento, Movimento) VALUES "
                           "('000058', 'NFCE1', 0.2, 0.2, 0.25, 1)"));
}

TEST(FormaFiscalAtualizacao, TurnoExatoNoArquivoLocal) {
    AmbienteTeste a;
    const QSqlDatabase db = a.pasta.banco();
    const QString tipos = QStringLiteral("SELECT name, type FROM pragma_table_info('Tb_Z') WHERE name IN "
                                         "('Venda_Liquida', 'Cancelamento') ORDER BY name");
    const QStringList exatos{QStringLiteral("Cancelamento|NUMERIC(15,2)"), QStringLiteral("Venda_Liquida|NUMERIC(15,2)")};
    EXPECT_EQ(linhasSql(db, tipos), exatos) << "a fresh file";
    // The table as an earlier version made it, with an index of its own.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Tb_Z'")) && q.next());
    const QString antiga = q.value(0).toString().replace(QStringLiteral("NUMERIC(15,2),\n    Cancelamento NUMERIC(15,2)"),
                                                         QStringLiteral("DOUBLE PRECISION,\n    Cancelamento DOUBLE PRECISION"));
    q.finish();
    ASSERT_TRUE(antiga.contains(QStringLiteral("Cancelamento DOUBLE PRECISION")));
    sql(db, QStringLiteral("DROP TABLE Tb_Z"));
    sql(db, antiga);
    sql(db, QStringLiteral("CREATE INDEX IX_Z_Teste ON Tb_Z (Serie_IF, Z)"));
    turnosInexatos(db);
    sql(db, QStringLiteral("UPDATE Tb_Z SET Venda_Liquida = Venda_Liquida + 0.2 WHERE Z = '000057'"));

    FG::AtualizaBDLocal(a.ctx);
    EXPECT_EQ(linhasSql(db, tipos), exatos);
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT Z, Venda_Liquida, Cancelamento, Movimento FROM Tb_Z ORDER BY Z")),
              (QStringList{QStringLiteral("000057|0.3|0.05|1"), QStringLiteral("000058|0.2|0.25|1")}));
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Tb_Z'")),
              QStringList{QStringLiteral("IX_Z_Teste")});
    // A later run finds nothing to do.
    FG::AtualizaBDLocal(a.ctx);
    EXPECT_EQ(linhasSql(db, tipos), exatos);
}

TEST(FormaFiscalAtualizacao, TurnoExatoNoServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    const QSqlDatabase db = srv.banco();
    const QString soma = QStringLiteral("SELECT SUM(Venda_Liquida)::text, SUM(Cancelamento)::text FROM Tb_Z");
    turnosInexatos(db);
    EXPECT_EQ(linhasSql(db, soma), QStringList{QStringLiteral("0.30|0.30")}) << "a fresh server";
    sql(db, QStringLiteral("DELETE FROM Tb_Z"));
    for (const char* c : {"Venda_Liquida", "Cancelamento"})
        sql(db, QStringLiteral("ALTER TABLE Tb_Z ALTER COLUMN %1 TYPE DOUBLE PRECISION").arg(QLatin1String(c)));
    turnosInexatos(db);

    AmbienteTeste a;
    a.g.ServidorBD = srv.config();
    FG::AtualizaBDServidor(a.ctx);
    EXPECT_EQ(linhasSql(db, soma), QStringList{QStringLiteral("0.30|0.30")});
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT DISTINCT data_type FROM information_schema.columns WHERE "
                                           "table_name = 'tb_z' AND column_name IN ('venda_liquida', 'cancelamento')")),
              QStringList{QStringLiteral("numeric")});
}

} // namespace
