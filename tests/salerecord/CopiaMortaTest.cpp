// A copying program killed (SIGKILL) at random instants, and right after the server committed a
// receipt and before its local rows went: started again on the same files, every receipt ends
// on the server exactly once and the stock moved once for each.
#include "salerecord/ReplicacaoTeste.h"
#include "support/Caminhos.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// Sales go into a local file, the copying program runs on it as a separate process, and both
// databases are then counted. The first test has it die at a fixed point after a server commit,
// the second kills it from outside after varying delays. Both finish with one undisturbed run,
// after which the server must hold each receipt once and the local tables must be empty. This
// process closes its own connection to the local file before each run and opens it again only to
// count.
class CopiaMorta : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        servidor.emplace();
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        estoqueInicial(servidor->banco(), 1, QStringLiteral("1000"));
        estoqueInicial(servidor->banco(), 2, QStringLiteral("1000"));
    }

    void vendas(int n) {
        for (int k = 1; k <= n; ++k) {
            CupomTeste c;
            c.ccf = k;
            c.coo = QString::number(k);
            c.itens = {ItemTeste{1, QStringLiteral("1.5")}, ItemTeste{2, QStringLiteral("0.25")},
                       ItemTeste{1, QStringLiteral("1")}};
            c.pagamentos = {QStringLiteral("3.00"), QStringLiteral("2.00")};
            gravaCupomLocal(pasta.banco(), c);
        }
        Banco::fechar(pasta.local());
    }

    // One run of the copying program; true when it ended by itself.
    bool roda(const QStringList& extra, int matarEmMs = -1) {
        const ServidorConfig& s = servidor->config();
        QProcess p;
        p.start(::lumivo::teste::pastaPares() + QStringLiteral("/copia_interrompida"),
                QStringList{pasta.caminho(), s.host, QString::number(s.porta), s.usuario, s.banco} + extra);
        EXPECT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
        // A negative delay lets the program run to its end. A run that finishes before the delay
        // is over is not killed and can still count as complete.
        if (matarEmMs >= 0) {
            QThread::msleep(static_cast<unsigned long>(matarEmMs));
            if (p.state() == QProcess::Running)
                p.kill();
        }
        EXPECT_TRUE(p.waitForFinished(60000));
        const QString erros = QString::fromUtf8(p.readAllStandardError());
        EXPECT_FALSE(erros.contains(QStringLiteral("CAIXA"))) << erros.toStdString();
        // Both signs are needed: a killed process has no normal exit, and a normal exit without
        // FIM in the output does not count as a finished copy.
        return p.exitStatus() == QProcess::NormalExit && p.readAllStandardOutput().contains("FIM");
    }

    void confereUmaVezCada(int n) {
        const QSqlDatabase srv = servidor->banco();
        EXPECT_EQ(contaLinhas(srv, QStringLiteral("Tb_Cupom")), n);
        EXPECT_EQ(contaLinhas(srv, QStringLiteral("Tb_ItemXCupom")), 3 * n);
        EXPECT_EQ(contaLinhas(srv, QStringLiteral("Tb_FinalizadoraXCupom")), 2 * n);
        // The totals alone would still match if one receipt were lost and another inserted twice.
        EXPECT_EQ(linhasVenda(srv, QStringLiteral("SELECT COO FROM Tb_Cupom GROUP BY COO HAVING COUNT(*) > 1")).size(), 0);
        // Stock is compared in thousandths. Each receipt takes 1.5 + 1 of product 1, so 2500;
        // after 4 receipts 1000000 becomes 990000. Product 2 loses 250 per receipt.
        EXPECT_EQ(estoqueServidor(srv, 1), 1000000 - 2500 * n);
        EXPECT_EQ(estoqueServidor(srv, 2), 1000000 - 250 * n);
        const QSqlDatabase db = pasta.banco();
        EXPECT_EQ(linhasVenda(db, QStringLiteral("PRAGMA integrity_check")).first().first().toString(), "ok");
        for (const char* tabela : {"Tb_Cupom", "Tb_ItemXCupom", "Tb_FinalizadoraXCupom", "Movimento"})
            EXPECT_EQ(contaLinhas(db, QString::fromLatin1(tabela)), 0) << tabela;
    }

    std::optional<BancoServidor> servidor;
    PastaDados pasta;
};

TEST_F(CopiaMorta, MortaDepoisDoCommitDoServidorNaoInsereDeNovo) {
    vendas(4);
    EXPECT_FALSE(roda({QStringLiteral("matar-apos-commit"), QStringLiteral("2")}));
    // Two receipts are on the server and, their local removal not committed, still in the file.
    EXPECT_EQ(contaLinhas(servidor->banco(), QStringLiteral("Tb_Cupom")), 2);
    EXPECT_EQ(contaLinhas(pasta.banco(), QStringLiteral("Tb_Cupom")), 4);
    Banco::fechar(pasta.local());
    EXPECT_TRUE(roda({}));
    confereUmaVezCada(4);
}

TEST_F(CopiaMorta, MortaEmInstantesAleatoriosNaoPerdeNemDobra) {
    const int n = 60;
    vendas(n);
    // The fixed seed repeats the same delays, 30 to 329 ms, but where each kill lands still
    // depends on the machine's speed.
    QRandomGenerator aleatorio(20261216);
    int mortas = 0;
    for (int rodada = 0; rodada < 12 && contaLinhas(pasta.banco(), QStringLiteral("Tb_Cupom")) > 0; ++rodada) {
        Banco::fechar(pasta.local());
        if (!roda({}, 30 + static_cast<int>(aleatorio.bounded(300))))
            ++mortas;
    }
    Banco::fechar(pasta.local());
    // Twelve rounds may leave receipts behind, so a run without a kill finishes the copy before
    // the counts.
    EXPECT_TRUE(roda({}));
    EXPECT_GT(mortas, 0) << "no run was killed in the middle";
    confereUmaVezCada(n);
}

} // namespace
