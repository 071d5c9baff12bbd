// The upload of the closed fiscal days: a real if.db and a throw-away database on the test
// script's PostgreSQL server.

#include "base/ConectaBancos.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "salerecord/ReplicacaoTeste.h"
#include "support/LinhasBanco.h"

#include <QUuid>

namespace lumivo::teste {
namespace {

const QString kSerie = QStringLiteral("SERIE0000000000001");

QVariant nulo() { return QVariant(QMetaType(QMetaType::QString)); }

// The rows a query answers, one a line, values split by "|" (NULL for a Null).
std::string linhasServidor(const QSqlDatabase& db, const QString& sql) {
    return linhasSql(db, sql).join(u'\n').toStdString();
}
std::string linhas(const QStringList& l) { return l.join(u'\n').toStdString(); }

int conta(const QSqlDatabase& db, const QString& tabela) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + tabela) && q.next()) << tabela.toStdString();
    return q.value(0).toInt();
}

const QStringList kTabelas{"Tb_Finalizadoras", "Tb_FinalizadoraXCupom", "Tb_NFiscal", "Tb_Totalizadores",
                           "Tb_60A",           "Tb_60D",                "Tb_Z"};

struct Interrompe {};

class EnvioDia : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        srv = std::make_unique<BancoServidor>();
        ASSERT_TRUE(srv->ok()) << srv->erro().toStdString();
        apontaCursoresVenda(a);
        a.form2.BD_Est.apontar(a.pasta.local());
        a.g.ServidorBD = srv->config();
        a.g.NumeroSerieECF = kSerie;
        a.g.EstadoTurno = 1;
    }
    void TearDown() override { PAF::defineGanchoEnvioDia({}); }

    QSqlDatabase local() const { return a.pasta.banco(); }
    QSqlDatabase servidor() const { return srv->banco(); }

    // A closed day (Data_Mov set) or, with no COO_Fin, the open one.
    void dia(const QString& z, const QVariant& cooIni, const QVariant& cooFin, const QDate& data, int movimento = 0) {
        executaSql(local(),
                   QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, GT_Inicial, "
                                  "VB, GT, Hora_Emissao, MF, Modelo, Usuario, Movimento) "
                                  "VALUES (?, ?, ?, ?, '0005', ?, ?, '001', 100.5, 20.25, 120.75, '22:10:00', NULL, "
                                  "'MP-4000 TH FI', '03', ?)"),
                   {z, kSerie, data, cooFin.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(data), cooIni,
                    cooFin, movimento});
    }
    void documento(const QString& coo, const QVariant& finalidade = nulo()) {
        executaSql(local(),
                   QStringLiteral("INSERT INTO Tb_NFiscal (N_Fiscal, MF_Adicional, Modelo_IF, N_Usuario, COO, GNF, GRG, "
                                  "CDC, Denominacao, Data_Fim, Hora_Fim, Descricao, Finalidade, Valor, Z) "
                                  "VALUES (?, NULL, 'MP-4000 TH FI', '03', ?, 1, 0, 1, 'CC', ?, '10:00:00', "
                                  "'Cartao', ?, 12.5, 77)"),
                   {kSerie, coo, QDate(2026, 12, 15), finalidade});
    }
    // Every table with rows, two closed days (5: COO 1-10, 6: COO 11-20) and the open day 7.
    void doisDiasFechados() {
        dia(QStringLiteral("5"), QStringLiteral("000001"), QStringLiteral("000010"), QDate(2026, 12, 14));
        dia(QStringLiteral("6"), QStringLiteral("000011"), QStringLiteral("000020"), QDate(2026, 12, 15));
        dia(QStringLiteral("7"), QStringLiteral("000021"), QVariant(QMetaType(QMetaType::QString)), QDate(2026, 12, 16));
        executaSql(local(), QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                           "VALUES ('Dinheiro', 'CF', 10.1, ?, ?, '5'), ('Cartao', 'CF', 7, ?, ?, '6')"),
                   {QDate(2026, 12, 14), kSerie, QDate(2026, 12, 15), kSerie});
        executaSql(local(),
                   QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor, Data, "
                                  "Modelo, MF, Usuario, ID_Estorno, Valor_Estorno) VALUES "
                                  "(?, 3, 2, 'Dinheiro', 1.37, ?, 'MP-4000 TH FI', NULL, '03', 0, NULL), "
                                  "(?, 4, 3, 'Dinheiro', 2.00, ?, 'MP-4000 TH FI', '', '03', 0, NULL), "
                                  "(?, 5, 4, 'Cheque', 3.10, ?, 'MP-4000 TH FI', '  ', '03', 1, 3.10), "
                                  "(?, 12, 5, 'Dinheiro', 4.00, ?, 'MP-4000 TH FI', 'A', '03', 0, NULL)"),
                   {kSerie, QDate(2026, 12, 14), kSerie, QDate(2026, 12, 14), kSerie, QDate(2026, 12, 14), kSerie,
                    QDate(2026, 12, 15)});
        documento(QStringLiteral("000004"), QStringLiteral("Troco"));
        documento(QStringLiteral("000015"));
        documento(QStringLiteral("000030")); // after both closed days
        executaSql(local(), QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z, "
                                           "MF, Modelo, Usuario) VALUES (?, ?, ?, 'DS', 1.5, NULL, 'A', 'MP-4000 TH FI', "
                                           "'03'), (?, ?, ?, 'OPNF', 12.5, '000006', 'A', 'MP-4000 TH FI', '03')"),
                   {kSerie, QDate(2026, 12, 14), QDate(2026, 12, 14), kSerie, QDate(2026, 12, 15), QDate(2026, 12, 15)});
        executaSql(local(), QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                                           "VALUES (?, ?, '18,00', 10.10, 'T01', 'MP-4000 TH FI', NULL, '03', '000005'), "
                                           "(?, ?, 'F', 7.00, 'FT', 'MP-4000 TH FI', 'A', '03', '000006')"),
                   {QDate(2026, 12, 14), kSerie, QDate(2026, 12, 15), kSerie});
        executaSql(local(), QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES "
                                           "(?, 1, 2.5, 3.425, '1800', ?)"),
                   {QDate(2026, 12, 14), kSerie});
    }
    // Local row counts of the seven tables and the batch list.
    QList<int> contagensLocais() const {
        QList<int> r;
        for (const QString& t : kTabelas + QStringList{QStringLiteral("Tb_Envio_Dia")})
            r << conta(local(), t);
        return r;
    }
    QList<int> contagensServidor() const {
        QList<int> r;
        for (const QString& t : kTabelas)
            r << conta(servidor(), t);
        return r;
    }

    AmbienteTeste a;
    std::unique_ptr<BancoServidor> srv;
};

TEST_F(EnvioDia, CopiesEveryRowByTheColumnMapsAndKeepsTheOpenDay) {
    doisDiasFechados();
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));

    EXPECT_EQ(a.status.historico, QStringList({"Atualizando Servidor.... Redução Z", "Caixa Fechado"}));
    EXPECT_EQ(a.g.EstadoTurno, 0);
    EXPECT_EQ(linhasServidor(servidor(), "SELECT Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z FROM Tb_Finalizadoras "
                                         "ORDER BY ID_Finalizadora"),
              linhas(QStringList({"Dinheiro|CF|10.1|2026-12-14|" + kSerie + "|5", "Cartao|CF|7|2026-12-15|" + kSerie + "|6"})));
    // MF: Null and the empty text stay unwritten; blanks are copied.
    EXPECT_EQ(linhasServidor(servidor(), "SELECT COO, CCF, Finalizadora, Valor, Valor_Estorno, ID_Estorno, Data, MF, "
                                         "Modelo, Usuario FROM Tb_FinalizadoraXCupom ORDER BY ID"),
              linhas(QStringList({"3|2|Dinheiro|1.37|NULL|0|2026-12-14|NULL|MP-4000 TH FI|03",
                           "4|3|Dinheiro|2|NULL|0|2026-12-14|NULL|MP-4000 TH FI|03",
                           "5|4|Cheque|3.1|3.1|1|2026-12-14|  |MP-4000 TH FI|03",
                           "12|5|Dinheiro|4|NULL|0|2026-12-15|A|MP-4000 TH FI|03"})));
    // Each document carries the Z of the closed day whose COO range holds it; one past both
    // closed days carries none.
    EXPECT_EQ(linhasServidor(servidor(), "SELECT COO, Finalidade, MF_Adicional, Descricao, Valor, Data_Fim, RZ "
                                         "FROM Tb_NFiscal ORDER BY ID"),
              linhas(QStringList({"000004|Troco|NULL|Cartao|12.5|2026-12-15|5", "000015|NULL|NULL|Cartao|12.5|2026-12-15|6",
                           "000030|NULL|NULL|Cartao|12.5|2026-12-15|NULL"})));
    EXPECT_EQ(linhasServidor(servidor(), "SELECT Totalizador, Valor, Z, Data_Mov, Data_Z FROM Tb_Totalizadores "
                                         "ORDER BY ID_Totalizador"),
              linhas(QStringList({"DS|1.5|NULL|2026-12-14|2026-12-14", "OPNF|12.5|000006|2026-12-15|2026-12-15"})));
    EXPECT_EQ(linhasServidor(servidor(), "SELECT Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, MF, Z FROM Tb_60A ORDER BY ID"),
              linhas(QStringList({"2026-12-14|" + kSerie + "|18,00|10.1|T01|NULL|000005",
                           "2026-12-15|" + kSerie + "|F|7|FT|A|000006"})));
    EXPECT_EQ(linhasServidor(servidor(), "SELECT Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF FROM Tb_60D"),
              linhas(QStringList({"2026-12-14|1|2.5|3.425|1800|" + kSerie})));
    EXPECT_EQ(linhasServidor(servidor(), "SELECT Z, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, GT_Inicial, VB, GT, "
                                         "Hora_Emissao, MF, Modelo, Usuario, Movimento FROM Tb_Z ORDER BY Cod_Z"),
              linhas(QStringList({"5|2026-12-14|2026-12-14|0005|000001|000010|001|100.5|20.25|120.75|22:10:00|NULL|MP-4000 TH FI|03|1",
                           "6|2026-12-15|2026-12-15|0005|000011|000020|001|100.5|20.25|120.75|22:10:00|NULL|MP-4000 TH FI|03|1"})));

    EXPECT_EQ(contagensLocais(), QList<int>({0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(valorSql(local(), QStringLiteral("SELECT Z FROM Tb_Z")).toString(), "7");
}

// A day whose counter came round (9998 to 0002): its documents on both sides of the wrap carry
// its Z.
TEST_F(EnvioDia, ADayWhoseCounterCameRoundHoldsItsDocuments) {
    dia(QStringLiteral("8"), QStringLiteral("009998"), QStringLiteral("000002"), QDate(2026, 12, 15));
    documento(QStringLiteral("9999"));
    documento(QStringLiteral("0001"));
    documento(QStringLiteral("0005"));
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(linhasServidor(servidor(), "SELECT COO, RZ FROM Tb_NFiscal ORDER BY ID"),
              linhas(QStringList({"9999|8", "0001|8", "0005|NULL"})));
}

TEST_F(EnvioDia, EmptyTablesAreSkippedAndANullIsWrittenAsNull) {
    dia(QStringLiteral("3"), QStringLiteral("000001"), QStringLiteral("000009"), QDate(2026, 12, 15));
    executaSql(local(), QStringLiteral("UPDATE Tb_Z SET CX = NULL, Hora_Emissao = NULL"));
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(contagensServidor(), QList<int>({0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(linhasServidor(servidor(), "SELECT CX, Hora_Emissao FROM Tb_Z"), linhas(QStringList({"NULL|NULL"})));

    // Nothing left: the run only says so.
    a.status.historico.clear();
    a.g.EstadoTurno = 1;
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(a.status.historico, QStringList({"Atualizando Servidor.... Redução Z", "Caixa Fechado"}));
    EXPECT_EQ(a.g.EstadoTurno, 0);
    EXPECT_EQ(contagensServidor(), QList<int>({0, 0, 0, 0, 0, 0, 1}));
}

// The upload's server session ended while it inserts: nothing of the run is on the server,
// every local row stays, the day stays pending; the next run sends everything once.
TEST_F(EnvioDia, ServerSessionEndedMidRunLeavesBothDatabasesAsTheyWere) {
    doisDiasFechados();
    const QList<int> antes = contagensLocais();
    PAF::defineGanchoEnvioDia([&](const QString& etapa) {
        if (etapa == QLatin1String("tabela:Tb_60A"))
            encerraSessoesServidor(srv->config());
    });
    EXPECT_FALSE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    PAF::defineGanchoEnvioDia({});
    EXPECT_EQ(a.status.texto(), "Servidor não atualizado! Redução Z pendente.");
    EXPECT_EQ(a.g.EstadoTurno, 1);
    EXPECT_EQ(contagensLocais(), antes);
    EXPECT_EQ(contagensServidor(), QList<int>({0, 0, 0, 0, 0, 0, 0}));

    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(contagensServidor(), QList<int>({2, 4, 3, 2, 2, 1, 2}));
    EXPECT_EQ(contagensLocais(), QList<int>({0, 0, 0, 0, 0, 0, 1, 0}));
}

// A run stopped at each point (as a killed program stops), then the next run: every row once on
// the server, none left locally but the open day.
class EnvioInterrompido : public EnvioDia, public ::testing::WithParamInterface<const char*> {};

TEST_P(EnvioInterrompido, TheNextRunDuplicatesNothing) {
    doisDiasFechados();
    const QString onde = QString::fromLatin1(GetParam());
    PAF::defineGanchoEnvioDia([&](const QString& etapa) {
        if (etapa == onde)
            throw Interrompe{};
    });
    EXPECT_THROW(PAF::Atualiza_Servidor_Reducao_Z(a.ctx), Interrompe);
    PAF::defineGanchoEnvioDia({});
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(contagensServidor(), QList<int>({2, 4, 3, 2, 2, 1, 2}));
    EXPECT_EQ(contagensLocais(), QList<int>({0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(conta(servidor(), QStringLiteral("Tb_Envio_Dia")), 1);
}

INSTANTIATE_TEST_SUITE_P(Etapas, EnvioInterrompido,
                         ::testing::Values("lote-local", "tabela:Tb_NFiscal", "confirma-servidor",
                                           "servidor-confirmado"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             QString n = QString::fromLatin1(p.param);
                             n.remove(u'-').remove(u':').remove(u'_');
                             return n.toStdString();
                         });

// A closed day the server already holds (a copy of the local file put back after its upload)
// is not inserted again, and leaves the local file.
TEST_F(EnvioDia, ADayAlreadyOnTheServerIsNotInsertedTwice) {
    dia(QStringLiteral("5"), QStringLiteral("000001"), QStringLiteral("000010"), QDate(2026, 12, 14));
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    dia(QStringLiteral("5"), QStringLiteral("000001"), QStringLiteral("000010"), QDate(2026, 12, 14));
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(conta(servidor(), QStringLiteral("Tb_Z")), 1);
    EXPECT_EQ(conta(local(), QStringLiteral("Tb_Z")), 0);
}

// A local file restored from before an upload sends its tax totalizers again: the server keeps
// one row per device, reduction and slot, and takes the slot it did not have.
TEST_F(EnvioDia, RestoredTotalizersAreNotInsertedTwice) {
    auto diaComTotais = [&](bool comNovo) {
        dia(QStringLiteral("000005"), QStringLiteral("000001"), QStringLiteral("000010"), QDate(2026, 12, 14));
        executaSql(local(), QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Z) VALUES "
                                           "(?, ?, '1800', 10.10, 'T01', '000005'), (?, ?, 'F', 7.00, 'FT', '000005')"),
                   {QDate(2026, 12, 14), kSerie, QDate(2026, 12, 14), kSerie});
        if (comNovo)
            executaSql(local(), QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Z) VALUES "
                                               "(?, ?, 'CANC', 1.00, 'CT', '000005')"),
                       {QDate(2026, 12, 14), kSerie});
    };
    diaComTotais(false);
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    diaComTotais(true);
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(linhasServidor(servidor(), QStringLiteral("SELECT Tp_ST, VT_A::text FROM Tb_60A ORDER BY ID")),
              "T01|10.10\nFT|7.00\nCT|1.00");
    EXPECT_EQ(conta(local(), QStringLiteral("Tb_60A")), 0);
}

// A local file restored from before an upload sends a reduction's payment-means sums and
// totalizers again: the server keeps one row per device, reduction and form or totalizer, takes
// the one it did not have, and the local rows leave.
TEST_F(EnvioDia, RestoredPaymentMeansAndTotalizersAreNotCountedTwice) {
    auto diaComSomas = [&](bool comNovas) {
        dia(QStringLiteral("000005"), QStringLiteral("000001"), QStringLiteral("000010"), QDate(2026, 12, 14));
        executaSql(local(), QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                           "VALUES ('Dinheiro', 'CUPOM FISCAL', 10.10, ?, ?, '000005')"),
                   {QDate(2026, 12, 14), kSerie});
        executaSql(local(), QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z, "
                                           "MF, Modelo, Usuario) VALUES (?, ?, ?, 'OPNF', 12.50, '000005', 'A', "
                                           "'MP-4000 TH FI', '03')"),
                   {kSerie, QDate(2026, 12, 14), QDate(2026, 12, 14)});
        if (comNovas) {
            executaSql(local(), QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                               "VALUES ('Cartao', 'TEF', 7.00, ?, ?, '000005')"),
                       {QDate(2026, 12, 14), kSerie});
            executaSql(local(), QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, "
                                               "Z, MF, Modelo, Usuario) VALUES (?, ?, ?, 'DS', 1.50, '000005', 'A', "
                                               "'MP-4000 TH FI', '03')"),
                       {kSerie, QDate(2026, 12, 14), QDate(2026, 12, 14)});
        }
    };
    diaComSomas(false);
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    diaComSomas(true);
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(linhasServidor(servidor(), QStringLiteral("SELECT Finalizadora, Valor::text FROM Tb_Finalizadoras ORDER BY 1")),
              "Cartao|7.00\nDinheiro|10.10");
    EXPECT_EQ(linhasServidor(servidor(), QStringLiteral("SELECT Totalizador, Valor::text FROM Tb_Totalizadores ORDER BY 1")),
              "DS|1.50\nOPNF|12.50");
    EXPECT_EQ(conta(local(), QStringLiteral("Tb_Finalizadoras")), 0);
    EXPECT_EQ(conta(local(), QStringLiteral("Tb_Totalizadores")), 0);
}

// A local file put back from before an upload sends its rows again: every table is matched by
// its natural key and the server keeps each row once. Payments that were two alike stay two, and
// a payment or a day's sum the server did not have still goes.
TEST_F(EnvioDia, ARestoredFileAddsNothingTheServerHas) {
    auto segundoDinheiro = [&] {
        executaSql(local(), QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor, "
                                           "Data) VALUES (?, 3, 2, 'Dinheiro', 1.37, ?)"),
                   {kSerie, QDate(2026, 12, 14)});
    };
    doisDiasFechados();
    segundoDinheiro();
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(contagensServidor(), QList<int>({2, 5, 3, 2, 2, 1, 2})) << "two cash payments alike are two";

    doisDiasFechados();
    segundoDinheiro();
    executaSql(local(), QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor, Data) "
                                       "VALUES (?, 13, 6, 'Dinheiro', 9.90, ?)"),
               {kSerie, QDate(2026, 12, 15)});
    executaSql(local(), QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES "
                                       "(?, 2, 1, 8.49, '1800', ?)"),
               {QDate(2026, 12, 15), kSerie});
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(contagensServidor(), QList<int>({2, 6, 3, 2, 2, 2, 2}));
    EXPECT_EQ(linhasServidor(servidor(), "SELECT Cod_Prod, QD, Val_Liq FROM Tb_60D ORDER BY Cod_Prod"),
              linhas(QStringList({"1|2.5|3.425", "2|1|8.49"})));
    // Only the open day stays, its row put back beside the one already here.
    EXPECT_EQ(contagensLocais(), QList<int>({0, 0, 0, 0, 0, 0, 2, 0}));
}

// Two cash turns of one day each send their sums of the same key: the second turn's are not
// taken for a repeat of the first's.
TEST_F(EnvioDia, ASecondTurnOfTheDaySendsItsOwnSums) {
    auto turno = [&](const QString& z) {
        dia(z, QStringLiteral("000001"), QStringLiteral("000002"), QDate(2026, 12, 14));
        executaSql(local(), QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES "
                                           "(?, 1, 1, 24.9, '1800', ?)"),
                   {QDate(2026, 12, 14), kSerie});
        executaSql(local(), QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal) "
                                           "VALUES ('Dinheiro', 'NFC-e', 24.9, ?, ?)"),
                   {QDate(2026, 12, 14), kSerie});
        ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    };
    turno(QStringLiteral("1"));
    turno(QStringLiteral("2"));
    EXPECT_EQ(linhasServidor(servidor(), "SELECT SUM(QD), (SELECT SUM(Valor) FROM Tb_Finalizadoras) FROM Tb_60D"),
              "2|49.8");
}

TEST_F(EnvioDia, PendingDaysRunTheUploadOncePerDay) {
    // Two closed days not yet sent, one closed day whose Movimento is not 0, the open day.
    dia(QStringLiteral("5"), QStringLiteral("000001"), QStringLiteral("000010"), QDate(2026, 12, 14));
    dia(QStringLiteral("6"), QStringLiteral("000011"), QStringLiteral("000020"), QDate(2026, 12, 15));
    dia(QStringLiteral("4"), QStringLiteral("000001"), QStringLiteral("000001"), QDate(2026, 12, 13), 1);
    dia(QStringLiteral("7"), QStringLiteral("000021"), QVariant(QMetaType(QMetaType::QString)), QDate(2026, 12, 16));
    a.g.DataMovimentoECF = QStringLiteral("01/01/2026");
    // Each day uploaded now gets its Movimento por ECF file, written for that day.
    QStringList movimentos;
    PAF::definirGeradorMovimentoECF([&](Contexto& ctx) { movimentos << ctx.g->DataMovimentoECF; });
    struct Desfaz {
        ~Desfaz() { PAF::definirGeradorMovimentoECF({}); }
    } desfaz;
    ASSERT_TRUE(PAF::Atualiza_Servidor_Pendentes(a.ctx));
    EXPECT_EQ(a.status.historico.count(QStringLiteral("Caixa Fechado")), 1) << "one run took both days";
    EXPECT_EQ(a.g.DataMovimentoECF, "15/12/2026");
    EXPECT_EQ(movimentos, (QStringList{QStringLiteral("14/12/2026"), QStringLiteral("15/12/2026")}));
    // The first run took every closed day, the one marked 1 included.
    EXPECT_EQ(conta(servidor(), QStringLiteral("Tb_Z")), 3);
    EXPECT_EQ(conta(servidor(), QStringLiteral("Tb_Envio_Dia")), 1);
    EXPECT_EQ(conta(local(), QStringLiteral("Tb_Z")), 1);

    // None pending: nothing runs, the date stays.
    a.status.historico.clear();
    ASSERT_TRUE(PAF::Atualiza_Servidor_Pendentes(a.ctx));
    EXPECT_TRUE(a.status.historico.isEmpty());
    EXPECT_EQ(a.g.DataMovimentoECF, "15/12/2026");
    EXPECT_EQ(movimentos.size(), 2);
}

// Two pending days and a server that goes away once the first run took them: each day still
// gets its file and nothing is called pending. A server away from the start keeps both days
// pending, without files, and says so.
TEST_F(EnvioDia, PendingDaysTheServerTookGetTheirFilesThoughItGoesAway) {
    ServidorConfig ausente = srv->config();
    ausente.banco = QStringLiteral("lumivo_inexistente_") + QUuid::createUuid().toString(QUuid::Id128);
    QStringList movimentos;
    PAF::definirGeradorMovimentoECF([&](Contexto& ctx) { movimentos << ctx.g->DataMovimentoECF; });
    struct Desfaz {
        ~Desfaz() { PAF::definirGeradorMovimentoECF({}); }
    } desfaz;
    const QString pendente = QStringLiteral("Servidor não atualizado! Redução Z pendente.");

    dia(QStringLiteral("5"), QStringLiteral("000001"), QStringLiteral("000010"), QDate(2026, 12, 14));
    dia(QStringLiteral("6"), QStringLiteral("000011"), QStringLiteral("000020"), QDate(2026, 12, 15));
    a.g.ServidorBD = ausente;
    EXPECT_FALSE(PAF::Atualiza_Servidor_Pendentes(a.ctx));
    EXPECT_EQ(a.status.texto(), pendente);
    EXPECT_TRUE(movimentos.isEmpty());
    EXPECT_EQ(conta(local(), QStringLiteral("Tb_Z")), 2);

    a.g.ServidorBD = srv->config();
    PAF::defineGanchoEnvioDia([&](const QString& etapa) {
        if (etapa == QLatin1String("local-confirmado"))
            a.g.ServidorBD = ausente;
    });
    a.status.historico.clear();
    EXPECT_TRUE(PAF::Atualiza_Servidor_Pendentes(a.ctx));
    EXPECT_EQ(movimentos, (QStringList{QStringLiteral("14/12/2026"), QStringLiteral("15/12/2026")}));
    EXPECT_FALSE(a.status.historico.contains(pendente)) << a.status.historico.join(" | ").toStdString();
    EXPECT_EQ(conta(servidor(), QStringLiteral("Tb_Z")), 2);
    EXPECT_EQ(conta(local(), QStringLiteral("Tb_Z")), 0);
}

// A stand-alone terminal uploads to the configured server as well; a server that is not there
// keeps the day pending and says so.
TEST_F(EnvioDia, StandAloneUploadsAndAMissingServerKeepsTheDay) {
    dia(QStringLiteral("5"), QStringLiteral("000001"), QStringLiteral("000010"), QDate(2026, 12, 14));
    a.g.ModoRede = false;
    ServidorConfig ausente = srv->config();
    ausente.banco = QStringLiteral("lumivo_inexistente_") + QUuid::createUuid().toString(QUuid::Id128);
    a.g.ServidorBD = ausente;
    EXPECT_FALSE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(a.status.texto(), "Servidor não atualizado! Redução Z pendente.");
    EXPECT_EQ(conta(local(), QStringLiteral("Tb_Z")), 1);

    a.g.ServidorBD = srv->config();
    ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
    EXPECT_EQ(conta(servidor(), QStringLiteral("Tb_Z")), 1);
    EXPECT_EQ(conta(local(), QStringLiteral("Tb_Z")), 0);
}

} // namespace
} // namespace lumivo::teste
