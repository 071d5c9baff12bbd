// The scan as the local file grows: a terminal off-line for days keeps its issued notes (and
// their items) in the local file until the server copy takes them, and the next sale's items must
// cost the same over an empty file and over 100,000 receipts. Each scan is Enter on a scanned
// code through the sale's product list, the NFC-e item sale with its rows committed and the line
// on the on-screen receipt, with the journal settings the program opens the local file with
// (WAL, synchronous FULL: every commit synced). A bare fsync of a 4 KB write in the same folder
// is measured in the same run, as the floor a synced commit cannot go below.
// The second argument 0 leaves out the disk sync at each commit (synchronous NORMAL in WAL).
#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "sale/ItemVenda.h"
#include "sale/VendaItem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "SuporteBench.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace lumivo;

namespace {

using bench::PrimeiroCodigo;
using bench::percentil;

constexpr int ProdutosNoCadastro = 10'000;
constexpr int ItensPorCupom = 100;
constexpr int EscaneiosPorArquivo = ItensPorCupom * 4;

// `n` issued notes waiting for the server copy (authorised, with their protocol), three items
// each, as a terminal off-line for days holds them.
void notasEmitidas(const QString& pasta, int n) {
    QSqlDatabase db = Banco::conexao(FonteDados::local(pasta));
    Transacao t(db);
    QSqlQuery c(db);
    QSqlQuery i(db);
    c.prepare(QStringLiteral("INSERT INTO Tb_Cupom (Cod_Cupom, S_Fiscal, CCF, COO, Status, SubTotal, Valor_Liquido, "
                             "Chave_NFCe, Protocolo) VALUES (:k, 'SERIE0000000000001', :k, :k, 0, 4.11, 4.11, :chave, "
                             "'135260000000001')"));
    i.prepare(QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, CCF, Cod_Produto, QD, Valor_Venda, "
                             "Id_Item, Status, Descricao) VALUES (:k, 'SERIE0000000000001', :k, :p, 1, 1.37, :n, 0, "
                             "'PRODUTO')"));
    for (int k = 1; k <= n; ++k) {
        c.bindValue(QStringLiteral(":k"), k);
        c.bindValue(QStringLiteral(":chave"), QStringLiteral("3526121122233300018165001%1").arg(k, 19, 10, QLatin1Char('0')));
        if (!c.exec())
            qFatal("nota não gravada");
        for (int n2 = 1; n2 <= 3; ++n2) {
            i.bindValue(QStringLiteral(":k"), k);
            i.bindValue(QStringLiteral(":p"), PrimeiroCodigo + n2);
            i.bindValue(QStringLiteral(":n"), n2);
            if (!i.exec())
                qFatal("item não gravado");
        }
    }
    if (!t.commit())
        qFatal("notas não gravadas");
}

struct Terminal : bench::TerminalLocal {
    Terminal(int notas, bool sincroniza) {
        bench::produtosNFCe(dir.path(), ProdutosNoCadastro);
        notasEmitidas(dir.path(), notas);
        ctx.status = &status;
        bench::vendaNFCe(ctx, dir.path());
        if (!sincroniza) {
            QSqlQuery q(Banco::conexao(FonteDados::local(dir.path())));
            q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        }
        g.VendaLiberada = 1;
        g.ContadorCCF = notas + 1;
        if (!form2.BD.abrir(QStringLiteral("select * from PRODUTOS order by CODIGO")))
            qFatal("lista de produtos");
        tela = std::make_unique<VendaItem>(ctx);
        item = std::make_unique<ItemVenda>(ctx, *tela);
        novoCupom();
        QString primeiro = QString::number(PrimeiroCodigo + 1);
        (void)item->MostraProduto(primeiro); // the first search indexes the list
    }
    // A new receipt after the issued notes: only the rows of the one in progress go, found by
    // its key. A walk of every note here would fill the connection's page cache with them and
    // charge the next scan for reading its own pages back, which the sale never does.
    void novoCupom() {
        QSqlQuery q(Banco::conexao(FonteDados::local(dir.path())));
        if (g.CodigoCupom.isValid()) {
            for (const char* tabela : {"Tb_ItemXCupom", "Tb_Cupom"}) {
                q.prepare(QStringLiteral("DELETE FROM %1 WHERE Cod_Cupom = :k").arg(QLatin1String(tabela)));
                q.bindValue(QStringLiteral(":k"), g.CodigoCupom);
                if (!q.exec())
                    qFatal("cupom anterior não apagado");
            }
        }
        q.exec(QStringLiteral("DELETE FROM Tb_60D"));
        q.exec(QStringLiteral("DELETE FROM Movimento"));
        g.CupomAberto = false;
        g.CupomIniciado = 0;
        g.NumeroItem.clear();
        tela->IniciaCupomTela();
        itens = 0;
    }
    // Milliseconds of one scan; negative when the item was not recorded.
    double escanear() {
        if (itens == ItensPorCupom)
            novoCupom();
        ++itens;
        tela->definirTexto(QStringLiteral("txtCodigo"),
                           QString::number(PrimeiroCodigo + 1 + sorteio.bounded(ProdutosNoCadastro)));
        const int antes = g.QuantidadeItens;
        QElapsedTimer t;
        t.start();
        (void)item->TeclaEnter();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        return g.QuantidadeItens == antes + 1 ? ms : -1;
    }

    LinhaStatusMemoria status;
    std::unique_ptr<VendaItem> tela;
    std::unique_ptr<ItemVenda> item;
    int itens = 0;
    QRandomGenerator sorteio{31};
};

// Milliseconds of each of `n` 4 KB writes with fsync to one file of `pasta`.
std::vector<double> fsyncs(const QString& pasta, int n) {
    const QByteArray nome = (pasta + QStringLiteral("/fsync.bin")).toLocal8Bit();
    std::vector<double> ms;
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return ms;
    const std::vector<char> bloco(4096, 'x');
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        if (::pwrite(fd, bloco.data(), bloco.size(), 0) != static_cast<ssize_t>(bloco.size()) || ::fsync(fd) != 0)
            break;
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    ::close(fd);
    return ms;
}

void BM_ItemComNotasNoArquivo(benchmark::State& state) {
    const bool sincroniza = state.range(0) != 0;
    Terminal vazio(0, sincroniza);
    Terminal cheio(100'000, sincroniza);
    std::vector<double> msVazio, msCheio, msSync;
    for (auto _ : state) {
        // Interleaved, so a busy moment of the machine weighs on both files alike.
        for (int i = 0; i < EscaneiosPorArquivo; ++i) {
            const double a = vazio.escanear();
            const double b = cheio.escanear();
            if (a < 0 || b < 0) {
                state.SkipWithError("item não registrado");
                return;
            }
            msVazio.push_back(a);
            msCheio.push_back(b);
        }
        if (sincroniza) {
            const std::vector<double> s = fsyncs(cheio.dir.path(), EscaneiosPorArquivo);
            msSync.insert(msSync.end(), s.begin(), s.end());
        }
    }
    if (vazio.msg.caixas || cheio.msg.caixas)
        state.SkipWithError("uma caixa de mensagem apareceu");
    state.counters["p50_ms_0_notas"] = percentil(msVazio, 50);
    state.counters["p50_ms"] = percentil(msCheio, 50);
    state.counters["p99_ms"] = percentil(msCheio, 99);
    state.counters["p99_ms_0_notas"] = percentil(msVazio, 99);
    state.counters["razao_100k_0"] = percentil(msCheio, 50) / std::max(1e-9, percentil(msVazio, 50));
    state.counters["alvo_razao_100k_0"] = 1.5;
    if (sincroniza) {
        state.counters["fsync_p99_ms"] = percentil(msSync, 99);
        state.counters["alvo_p99_ms"] = percentil(msSync, 99) + 1.0;
    } else {
        state.counters["alvo_p50_ms"] = 1.0;
    }
}
BENCHMARK(BM_ItemComNotasNoArquivo)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
