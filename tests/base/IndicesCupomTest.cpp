// The receipt in progress is found by index however many issued notes the local file holds: the
// sale's own query texts, on a fresh file and on one made before the indexes (which the connect
// step's upgrade gives them), answer from the indexes and with the same rows as a full read.

#include "base/AtualizaBD.h"
#include "base/Banco.h"
#include "nfce/CupomLocal.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

QString planoDaConsultaCupom(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) << sql.toStdString();
    QStringList passos;
    while (q.next())
        passos << q.value(3).toString();
    return passos.join(QLatin1Char('|'));
}

QList<qint64> codigosDaConsultaCupom(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QList<qint64> r;
    while (q.next())
        r << q.value(0).toLongLong();
    std::sort(r.begin(), r.end());
    return r;
}

class IndicesCupom : public ::testing::Test {
protected:
    // Issued notes (authorised, in contingency, cancelled) around one receipt in progress (5),
    // and as many authorised notes as a few days off-line leave behind.
    void SetUp() override {
        QSqlDatabase db = a.pasta.banco();
        Transacao t(db);
        QSqlQuery q(db);
        for (const char* linha :
             {"(1, 'S1', 1, 0, '135260000000001', NULL)", "(2, 'S1', 2, 0, NULL, 'CONTINGENCIA')",
              "(3, 'S1', 3, 1, NULL, NULL)", "(4, 'S1', 4, NULL, '  ', ' contingencia ')",
              "(5, 'S1', 5, NULL, '', NULL)"})
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Tb_Cupom (Cod_Cupom, S_Fiscal, CCF, Status, Protocolo, "
                                              "Ocorrencia) VALUES ") +
                               QLatin1String(linha)));
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Tb_Cupom (Cod_Cupom, S_Fiscal, CCF, Status, Protocolo) "
                                             "VALUES (?, 'S1', ?, 0, '135260000000001')")));
        for (int k = 100; k < 5100; ++k) {
            q.bindValue(0, k);
            q.bindValue(1, k);
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(t.commit());
    }

    void confereConsultasDaVenda() {
        const QSqlDatabase db = a.pasta.banco();
        const QString emAndamento = QStringLiteral("SELECT Cod_Cupom FROM Tb_CUPOM WHERE ") +
                                    Funcoes_NFCe::cupom_local::condicaoEmAndamento(true);
        EXPECT_EQ(planoDaConsultaCupom(db, emAndamento), "SCAN Tb_CUPOM USING INDEX IX_Cupom_EmAndamento");
        EXPECT_EQ(codigosDaConsultaCupom(db, emAndamento), QList<qint64>{5});
        const QString todosLidos = QStringLiteral("SELECT Cod_Cupom FROM Tb_Cupom NOT INDEXED WHERE ") +
                                   Funcoes_NFCe::cupom_local::condicaoEmAndamento(true);
        EXPECT_EQ(codigosDaConsultaCupom(db, todosLidos), QList<qint64>{5});

        const QString porNumero = QStringLiteral("SELECT Cod_Cupom FROM Tb_Cupom WHERE S_Fiscal = 'S1' AND CCF = 5");
        EXPECT_EQ(planoDaConsultaCupom(db, porNumero), "SEARCH Tb_Cupom USING INDEX IX_Cupom_CCF (CCF=?)");
        EXPECT_EQ(codigosDaConsultaCupom(db, porNumero), QList<qint64>{5});

        // A receipt's items and a day's receipts of a device are read by the longer indexes; the
        // ones that only repeat their start are not kept, as each costs every sale row a page.
        EXPECT_EQ(planoDaConsultaCupom(db, QStringLiteral("SELECT Id_Item FROM Tb_ItemXCupom WHERE Cod_Cupom = 5")),
                  "SEARCH Tb_ItemXCupom USING COVERING INDEX IX_ItemXCupom_Ordem (Cod_Cupom=?)");
        EXPECT_EQ(planoDaConsultaCupom(db, QStringLiteral("SELECT Cod_Cupom FROM Tb_Cupom WHERE S_Fiscal = 'S1' AND "
                                                          "Data = '2026-12-17' ORDER BY CCF")),
                  "SEARCH Tb_Cupom USING COVERING INDEX IX_Cupom_DiaOrdem (Data=? AND S_Fiscal=?)");
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name IN "
                                          "('IX_ItemXCupom_Cupom', 'IX_Cupom_Dia')")));
        EXPECT_FALSE(q.next()) << q.value(0).toString().toStdString();
    }

    AmbienteTeste a;
};

TEST_F(IndicesCupom, ArquivoNovoAchaOCupomEmAndamentoPeloIndice) { confereConsultasDaVenda(); }

TEST_F(IndicesCupom, ArquivoAnteriorAosIndicesOsRecebeNaAtualizacao) {
    {
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX IX_Cupom_CCF")));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX IX_Cupom_EmAndamento")));
        // ... and with the indexes files of that time were made with.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX IX_ItemXCupom_Cupom ON Tb_ItemXCupom (Cod_Cupom)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX IX_Cupom_Dia ON Tb_Cupom (Data, S_Fiscal, CCF)")));
    }
    Funcoes_Genericas::AtualizaBDLocal(a.ctx);
    confereConsultasDaVenda();
    // The upgrade runs at every connect: a second run changes nothing.
    Funcoes_Genericas::AtualizaBDLocal(a.ctx);
    confereConsultasDaVenda();
}

} // namespace
