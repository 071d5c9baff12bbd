// The last receipt cancelled while the server answers: its server copy and items are cancelled
// and their stock given back on the real PostgreSQL server, on the connection the ping points;
// the local day's sums lose what the items added on their own day. A receipt the server does
// not hold yet is queued for the copy instead.
#include "salerecord/Cancela_Cupom.h"
#include "support/VendaTeste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <thread>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// A terminal whose last receipt (COO `coo`, CCF `ccf`) the server holds, open, with no items
// yet; answers the copy's key.
qint64 cupomServidorACancelar(AmbienteTeste& a, const BancoServidor& srv, const QString& coo, int ccf,
                              double valor, const QDate& dia) {
    apontaCursoresVenda(a);
    identidadeVenda(a.g, QStringLiteral("BEMATECH"));
    a.g.ServidorBD = srv.config();
    a.g.IPServidor = QStringLiteral("127.0.0.1");
    a.g.NumeroCOO = coo;
    a.g.ContadorCCF = ccf;

    const QSqlDatabase s = srv.banco();
    executaSql(s,
               QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Status, Valor_Liquido, Data) "
                              "VALUES ('SERIE0000000000001', ?, ?, 0, ?, ?)"),
               {coo, ccf, valor, dia});
    return linhasVenda(s, QStringLiteral("SELECT Cod_Cupom FROM Tb_Cupom")).first()["COD_CUPOM"].toLongLong();
}

TEST(CancelaUltimoCupomServidor, CancelaACopiaEDevolveOEstoque) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    AmbienteTeste a;
    const QDate dia(2026, 12, 16);
    const qint64 chave = cupomServidorACancelar(a, srv, QStringLiteral("000123"), 45, 24.5, dia);
    const QSqlDatabase s = srv.banco();
    const char* item = "INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, Status, "
                       "Valor_Liquido, Data, Tp_ST, CCF) VALUES (?, 'SERIE0000000000001', ?, ?, ?, ?, ?, ?, ?, ?, 45)";
    executaSql(s, QString::fromLatin1(item), {chave, 1, 10, 2, 1, 0, 20, dia, QStringLiteral("T01")});
    executaSql(s, QString::fromLatin1(item), {chave, 2, 3, 1.5, 2, 0, 4.5, dia, QStringLiteral("T02")});
    executaSql(s, QString::fromLatin1(item), {chave, 3, 7, 1, 3, 1, 7, dia, QStringLiteral("F")});
    executaSql(s, QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) VALUES (1, 100), (3, 50)"));

    const QSqlDatabase l = a.pasta.banco();
    const char* dia60 = "INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) "
                        "VALUES (?, ?, ?, ?, ?, 'SERIE0000000000001')";
    executaSql(l, QString::fromLatin1(dia60), {dia, 1, 12, 24, QStringLiteral("01")});
    executaSql(l, QString::fromLatin1(dia60), {dia.addDays(-1), 1, 5, 10, QStringLiteral("01")});
    executaSql(l, QString::fromLatin1(dia60), {dia, 2, 3, 4.5, QStringLiteral("02")});
    executaSql(l, QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor) "
                                 "VALUES ('SERIE0000000000001', 123, 45, 'Dinheiro', 24.5)"));

    ASSERT_TRUE(Sintegra::Cancela_Ultimo_Cupom(a.ctx)) << a.msg.textos().join(u'|').toStdString();
    ASSERT_EQ(a.g.StatusServidor, 0) << "the loopback ping answers";
    EXPECT_EQ(a.g.CancelamentoEmFila, 1);
    EXPECT_EQ(a.g.CodigoCupom.toLongLong(), chave);
    EXPECT_EQ(linhasVenda(s, QStringLiteral("SELECT Status FROM Tb_Cupom")).first()["STATUS"].toInt(), 1);
    for (const QVariantMap& i : linhasVenda(s, QStringLiteral("SELECT Status FROM Tb_ItemXCupom")))
        EXPECT_EQ(i["STATUS"].toInt(), 1);
    QMap<qint64, double> estoque;
    for (const QVariantMap& e : linhasVenda(s, QStringLiteral("SELECT Codigo, QD FROM Tb_Estoque")))
        estoque[e["CODIGO"].toLongLong()] = e["QD"].toDouble();
    EXPECT_EQ(estoque, (QMap<qint64, double>{{1, 110}, {2, 3}, {3, 50}})) << "a missing row is made; a cancelled item moves nothing";

    QMap<QString, double> somas;
    for (const QVariantMap& d : linhasVenda(l, QStringLiteral("SELECT Data_Mov, Cod_Prod, QD, Val_Liq FROM Tb_60D")))
        somas[d["DATA_MOV"].toString() + u'/' + d["COD_PROD"].toString()] = d["QD"].toDouble() * 1000 + d["VAL_LIQ"].toDouble();
    EXPECT_EQ(somas, (QMap<QString, double>{{QStringLiteral("2026-12-16/1"), 2004},
                                            {QStringLiteral("2026-12-15/1"), 5010},
                                            {QStringLiteral("2026-12-16/2"), 0}}));
    const QVariantMap p = linhasVenda(l, QStringLiteral("SELECT * FROM Tb_FinalizadoraXCupom")).first();
    EXPECT_EQ(p["ID_ESTORNO"].toInt(), 1);
    EXPECT_DOUBLE_EQ(p["VALOR_ESTORNO"].toDouble(), 24.5);
    EXPECT_EQ(contaLinhas(l, QStringLiteral("Tb_Cancela_CF")), 0);

    // Twice: nothing given back again.
    ASSERT_TRUE(Sintegra::Cancela_Ultimo_Cupom(a.ctx));
    EXPECT_DOUBLE_EQ(linhasVenda(s, QStringLiteral("SELECT QD FROM Tb_Estoque WHERE Codigo = 1")).first()["QD"].toDouble(), 110);

    // A receipt the server does not hold yet waits in the queue for the copy.
    a.g.NumeroCOO = QStringLiteral("000124");
    a.g.ContadorCCF = 46;
    ASSERT_TRUE(Sintegra::Cancela_Ultimo_Cupom(a.ctx));
    EXPECT_EQ(contaLinhas(l, QStringLiteral("Tb_Cancela_CF")), 1);
}

// Another terminal's copy holds the product's stock row, moved but not committed, while this
// terminal gives the cancelled receipt's stock back: once it commits, both movements stand.
TEST(CancelaUltimoCupomServidor, DevolucaoDeEstoqueNaoApagaOMovimentoDeOutroTerminal) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    AmbienteTeste a;
    const QDate dia(2026, 12, 16);
    const qint64 chave = cupomServidorACancelar(a, srv, QStringLiteral("000200"), 70, 20, dia);
    const QSqlDatabase s = srv.banco();
    executaSql(s, QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                 "Status, Valor_Liquido, Data, Tp_ST, CCF) "
                                 "VALUES (?, 'SERIE0000000000001', 1, 10, 2, 1, 0, 20, ?, 'T01', 70)"),
               {chave, dia});
    executaSql(s, QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) VALUES (1, 100)"));

    std::atomic<int> fase{0}; // 1: the other terminal holds the row; 2: it committed
    std::thread outro([&fase, cfg = srv.config()] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cancela-outro-terminal"));
            db.setHostName(cfg.host);
            db.setPort(cfg.porta);
            db.setDatabaseName(cfg.banco);
            db.setUserName(cfg.usuario);
            db.setPassword(cfg.senha);
            QSqlQuery q(db);
            const bool ok = db.open() && db.transaction() &&
                            q.exec(QStringLiteral("UPDATE Tb_Estoque SET QD = QD - 5 WHERE Codigo = 1"));
            fase = ok ? 1 : -1;
            // Commits once this terminal waits on the row (or after a bounded number of looks).
            for (int i = 0; ok && i < 2000; ++i) {
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND wait_event_type = 'Lock'")) &&
                    q.next() && q.value(0).toInt() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (ok)
                db.commit();
            db.close();
            fase = 2;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cancela-outro-terminal"));
    });
    while (fase == 0)
        std::this_thread::yield();
    const bool cancelado = fase == 1 && Sintegra::Cancela_Ultimo_Cupom(a.ctx);
    outro.join();
    ASSERT_TRUE(cancelado) << a.msg.textos().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(linhasVenda(s, QStringLiteral("SELECT QD FROM Tb_Estoque WHERE Codigo = 1")).first()["QD"].toDouble(),
                     105)
        << "100, less the other terminal's 5, plus the 10 given back";
}

} // namespace
