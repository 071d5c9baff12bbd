// A killed program loses no accepted item and leaves no half-written one: a helper process
// sells (Bematech stand-in, NFC-e) and prints each item the driver accepted; it is killed at
// random instants and started again on the same files. After each kill the local file is
// sound, every printed item has its row, and the day's sums and the stock movement equal the
// sums of the items recorded.
#include "support/VendaTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

class VendaInterrompida : public ::testing::TestWithParam<const char*> {};

TEST_P(VendaInterrompida, CadaItemAceitoTemSuasLinhasDepoisDoKill) {
    const QString tecnologia = QString::fromLatin1(GetParam());
    PastaDados pasta;
    QTemporaryDir impressora;
    ASSERT_TRUE(impressora.isValid());
    ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(LUMIVO_PLATFORM_DIR)).filePath(QStringLiteral("libBemaFI32.so")),
                            impressora.filePath(QStringLiteral("libBemaFI32.so"))));
    {
        const QSqlDatabase db = pasta.banco();
        for (int p = 1; p <= 3; ++p)
            produtoVenda(db, p, QStringLiteral("PRODUTO %1").arg(p), QStringLiteral("01"));
        executaSql(db, QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
    }
    Banco::fechar(pasta.local());

    const QString programa = QStringLiteral(LUMIVO_PEERS_DIR "/venda_interrompida");
    QSet<QPair<qint64, int>> impressos;
    int rodadas = 0, mortos = 0;
    QRandomGenerator aleatorio(20261216);
    while (rodadas < 12) {
        ++rodadas;
        QProcess p;
        p.start(programa, {tecnologia, pasta.caminho(), impressora.path()});
        ASSERT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
        // The first item of a run needs the start-up; let most runs sell a few items.
        QThread::msleep(100 + aleatorio.bounded(400));
        if (p.state() == QProcess::Running) {
            p.kill();
            ++mortos;
        }
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString erros = QString::fromUtf8(p.readAllStandardError());
        EXPECT_FALSE(erros.contains(QStringLiteral("RECUSADO"))) << erros.toStdString();
        for (const QByteArray& linha : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> c = linha.trimmed().split(' ');
            if (c.size() == 3 && c[0] == "ITEM")
                impressos.insert({c[1].toLongLong(), c[2].toInt()});
        }

        const QSqlDatabase db = pasta.banco();
        EXPECT_EQ(linhasVenda(db, QStringLiteral("PRAGMA integrity_check")).first().first().toString(), "ok");
        QSet<QPair<qint64, int>> gravados;
        for (const QVariantMap& i : linhasVenda(db, QStringLiteral("SELECT Cod_Cupom, Id_Item FROM Tb_ItemXCupom")))
            gravados.insert({i["COD_CUPOM"].toLongLong(), i["ID_ITEM"].toInt()});
        for (const auto& item : std::as_const(impressos))
            EXPECT_TRUE(gravados.contains(item)) << "item " << item.second << " do cupom " << item.first;
        EXPECT_EQ(linhasVenda(db, QStringLiteral("SELECT COUNT(*) FROM Tb_ItemXCupom GROUP BY Cod_Cupom, Id_Item "
                                                 "HAVING COUNT(*) > 1"))
                      .size(),
                  0);

        // Sums of the live items, in thousandths and millionths.
        QMap<qint64, qint64> qd, valor;
        for (const QVariantMap& i :
             linhasVenda(db, QStringLiteral("SELECT Cod_Produto, QD, Valor_Venda FROM Tb_ItemXCupom WHERE Status = 0"))) {
            const qint64 q = qRound64(i["QD"].toDouble() * 1000), pr = qRound64(i["VALOR_VENDA"].toDouble() * 1000);
            qd[i["COD_PRODUTO"].toLongLong()] += q;
            valor[i["COD_PRODUTO"].toLongLong()] += q * pr;
        }
        QMap<qint64, qint64> qd60, valor60, mov;
        for (const QVariantMap& d : linhasVenda(db, QStringLiteral("SELECT Cod_Prod, QD, Val_Liq FROM Tb_60D"))) {
            qd60[d["COD_PROD"].toLongLong()] += qRound64(d["QD"].toDouble() * 1000);
            valor60[d["COD_PROD"].toLongLong()] += qRound64(d["VAL_LIQ"].toDouble() * 1000000);
        }
        for (const QVariantMap& m : linhasVenda(db, QStringLiteral("SELECT CODIGO, QD FROM Movimento")))
            mov[m["CODIGO"].toLongLong()] += qRound64(m["QD"].toDouble() * 1000);
        EXPECT_EQ(qd60, qd);
        EXPECT_EQ(valor60, valor);
        EXPECT_EQ(mov, qd);
        Banco::fechar(pasta.local());
    }
    EXPECT_GT(mortos, 0);
    EXPECT_GT(impressos.size(), rodadas) << "most runs sold before the kill";
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, VendaInterrompida, ::testing::Values("BEMATECH", "NFC-e"),
                         [](const auto& p) {
                             return std::string(p.param) == "NFC-e" ? std::string("NFCe") : std::string(p.param);
                         });

} // namespace
