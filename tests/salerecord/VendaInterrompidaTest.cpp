// A killed program loses no accepted item and leaves no half-written one: a helper process
// sells (Bematech stand-in, NFC-e) and prints each item the driver accepted; it is killed at
// random instants and started again on the same files. After each kill the local file is
// sound, every printed item has its row, and the day's sums and the stock movement equal the
// sums of the items recorded.
#include "support/VendaTeste.h"
#include "support/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// The printer library in its own folder, three products and the NFC-e device row.
void preparaVenda(const PastaDados& pasta, const QTemporaryDir& impressora) {
    ASSERT_TRUE(impressora.isValid());
    ASSERT_TRUE(QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QStringLiteral("libBemaFI32.so")),
                            impressora.filePath(QStringLiteral("libBemaFI32.so"))));
    {
        const QSqlDatabase db = pasta.banco();
        for (int p = 1; p <= 3; ++p)
            produtoVenda(db, p, QStringLiteral("PRODUTO %1").arg(p), QStringLiteral("01"));
        executaSql(db, QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
    }
    Banco::fechar(pasta.local());
}

// Runs the helper for `esperaMs`, kills it if it is still running, and gives back the words of
// each line it printed; no run may have been refused by the device.
QList<QList<QByteArray>> rodaEMata(const QStringList& argumentos, int esperaMs, int& mortos) {
    QProcess p;
    p.start(::lumivo::teste::pastaPares() + QStringLiteral("/venda_interrompida"), argumentos);
    EXPECT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
    QThread::msleep(static_cast<unsigned long>(esperaMs));
    if (p.state() == QProcess::Running) {
        p.kill();
        ++mortos;
    }
    EXPECT_TRUE(p.waitForFinished(10000));
    const QString erros = QString::fromUtf8(p.readAllStandardError());
    EXPECT_FALSE(erros.contains(QStringLiteral("RECUSADO"))) << erros.toStdString();
    QList<QList<QByteArray>> linhas;
    for (const QByteArray& linha : p.readAllStandardOutput().split('\n'))
        linhas << linha.trimmed().split(' ');
    return linhas;
}

class VendaInterrompida : public ::testing::TestWithParam<const char*> {};

TEST_P(VendaInterrompida, CadaItemAceitoTemSuasLinhasDepoisDoKill) {
    const QString tecnologia = QString::fromLatin1(GetParam());
    PastaDados pasta;
    QTemporaryDir impressora;
    ASSERT_NO_FATAL_FAILURE(preparaVenda(pasta, impressora));

    QSet<QPair<qint64, int>> impressos;
    constexpr int kRodadas = 12;
    int mortos = 0;
    QRandomGenerator aleatorio(20261216);
    // Twelve rounds at least. The first item of a run needs the start-up, which a loaded machine
    // slows: later rounds run longer until more items were sold than twelve rounds and a kill
    // was seen.
    for (int rodada = 0;
         rodada < kRodadas || ((impressos.size() <= kRodadas || mortos == 0) && rodada < 40); ++rodada) {
        const int esperaMs = 300 + aleatorio.bounded(900) + (rodada < kRodadas ? 0 : (rodada - kRodadas + 1) * 150);
        for (const QList<QByteArray>& c : rodaEMata({tecnologia, pasta.caminho(), impressora.path()}, esperaMs, mortos)) {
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
    EXPECT_GT(impressos.size(), kRodadas) << "most runs sold before the kill";
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, VendaInterrompida, ::testing::Values("BEMATECH", "NFC-e"),
                         [](const auto& p) {
                             return std::string(p.param) == "NFC-e" ? std::string("NFCe") : std::string(p.param);
                         });

} // namespace

namespace {

// Whole receipts closed and cancelled, killed at random instants: every receipt in the file is
// as it was, wholly closed (its net total the sum of its items) or wholly cancelled (every item
// and payment with it), and the day's sums and the stock movement match the live items.
TEST(VendaInterrompidaFechamento, CupomFicaComoEstavaFechadoOuCanceladoNuncaAMetade) {
    PastaDados pasta;
    QTemporaryDir impressora;
    ASSERT_NO_FATAL_FAILURE(preparaVenda(pasta, impressora));
    {
        QFile ini(impressora.filePath(QStringLiteral("BemaFI32-ecf.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[FormasPagamento]\nForma1=Dinheiro\n");
    }

    QSet<qint64> fechados, cancelados;
    int mortos = 0;
    QRandomGenerator aleatorio(20261217);
    // Twelve rounds at least; on a loaded machine the child may need longer to reach its first
    // close and cancellation, so later rounds let it run longer until both were seen.
    for (int rodada = 0; rodada < 12 || ((fechados.isEmpty() || cancelados.isEmpty() || mortos == 0) && rodada < 40);
         ++rodada) {
        const QStringList argumentos{QStringLiteral("BEMATECH"), pasta.caminho(), impressora.path(), QStringLiteral("fecha")};
        const int esperaMs = 300 + aleatorio.bounded(1200) + (rodada < 12 ? 0 : (rodada - 11) * 150);
        for (const QList<QByteArray>& c : rodaEMata(argumentos, esperaMs, mortos)) {
            if (c.size() == 2 && c[0] == "FECHADO")
                fechados.insert(c[1].toLongLong());
            else if (c.size() == 2 && c[0] == "CANCELADO")
                cancelados.insert(c[1].toLongLong());
        }

        const QSqlDatabase db = pasta.banco();
        EXPECT_EQ(linhasVenda(db, QStringLiteral("PRAGMA integrity_check")).first().first().toString(), "ok");
        for (const QVariantMap& c : linhasVenda(db, QStringLiteral("SELECT * FROM Tb_Cupom"))) {
            const qint64 chave = c["COD_CUPOM"].toLongLong();
            SCOPED_TRACE(chave);
            const auto itens = linhasVenda(
                db, QStringLiteral("SELECT Status, Valor_Liquido FROM Tb_ItemXCupom WHERE Cod_Cupom = %1").arg(chave));
            const auto pagamentos = linhasVenda(
                db, QStringLiteral("SELECT ID_Estorno, COO FROM Tb_FinalizadoraXCupom WHERE CCF = %1").arg(c["CCF"].toLongLong()));
            // Each payment row carries its receipt's key.
            for (const QVariantMap& pg : pagamentos)
                EXPECT_EQ(pg["COO"].toLongLong(), c["COO"].toString().trimmed().toLongLong());
            if (c["STATUS"].toInt() == 1) {
                EXPECT_FALSE(fechados.contains(chave));
                for (const QVariantMap& i : itens)
                    EXPECT_EQ(i["STATUS"].toInt(), 1);
                for (const QVariantMap& pg : pagamentos)
                    EXPECT_EQ(pg["ID_ESTORNO"].toInt(), 1);
                continue;
            }
            EXPECT_FALSE(cancelados.contains(chave));
            for (const QVariantMap& pg : pagamentos)
                EXPECT_EQ(pg["ID_ESTORNO"].toInt(), 0);
            if (c["VALOR_LIQUIDO"].isNull()) {
                EXPECT_FALSE(fechados.contains(chave));
                continue;
            }
            // A cancelled item keeps its row, out of the totals.
            qint64 soma = 0;
            for (const QVariantMap& i : itens)
                if (i["STATUS"].toInt() == 0)
                    soma += qRound64(i["VALOR_LIQUIDO"].toDouble() * 100);
            EXPECT_EQ(qRound64(c["VALOR_LIQUIDO"].toDouble() * 100), soma);
            // The subtotal the printer reported at the payment stays with the closed receipt: with
            // no discount it is the net of its live items, a cancelled item out of both.
            EXPECT_EQ(qRound64(c["SUBTOTAL"].toDouble() * 100), soma);
        }
        for (qint64 k : std::as_const(fechados))
            EXPECT_FALSE(linhasVenda(db, QStringLiteral("SELECT Valor_Liquido FROM Tb_Cupom WHERE Cod_Cupom = %1").arg(k))
                             .value(0)
                             .value(QStringLiteral("VALOR_LIQUIDO"))
                             .isNull())
                << "closed receipt " << k;

        QMap<qint64, qint64> qd, qd60, mov;
        for (const QVariantMap& i :
             linhasVenda(db, QStringLiteral("SELECT Cod_Produto, QD FROM Tb_ItemXCupom WHERE Status = 0")))
            qd[i["COD_PRODUTO"].toLongLong()] += qRound64(i["QD"].toDouble() * 1000);
        for (const QVariantMap& d : linhasVenda(db, QStringLiteral("SELECT Cod_Prod, QD FROM Tb_60D")))
            if (const qint64 v = qRound64(d["QD"].toDouble() * 1000))
                qd60[d["COD_PROD"].toLongLong()] += v;
        for (const QVariantMap& m : linhasVenda(db, QStringLiteral("SELECT CODIGO, QD FROM Movimento")))
            if (const qint64 v = qRound64(m["QD"].toDouble() * 1000))
                mov[m["CODIGO"].toLongLong()] += v;
        for (auto it = qd.begin(); it != qd.end();)
            it = it.value() == 0 ? qd.erase(it) : std::next(it);
        EXPECT_EQ(qd60, qd);
        EXPECT_EQ(mov, qd);
        Banco::fechar(pasta.local());
    }
    EXPECT_GT(mortos, 0);
    EXPECT_GT(fechados.size(), 0);
    EXPECT_GT(cancelados.size(), 0);
}

} // namespace
