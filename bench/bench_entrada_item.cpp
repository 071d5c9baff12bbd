// What the cashier feels on every scan: Enter on a scanned code, through the product lookup in
// the sale's product list, the NFC-e item sale with its rows committed (item, day's sum, stock
// movement) and the line on the on-screen receipt. Run over lists of 10,000, 100,000 and
// 1,000,000 products: the lookup must not grow with the list. Reports the median and the 99th
// percentile per scan, and those of the lookup alone; the second argument 0 leaves out the disk
// sync at each commit, to show the disk's share. The codes are barcodes drawn at random among the
// list's. The list is loaded as the sale screen loads it, and its table read into memory by the
// worker before the first scan: that load is set-up, not timed, and every timed lookup is one of
// the table's.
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

#include <algorithm>
#include <memory>
#include <vector>

using namespace lumivo;

namespace {

using bench::codigoBarras;
using bench::percentil;

constexpr int ItensPorCupom = 200;

struct Terminal : bench::TerminalLocal {
    explicit Terminal(int produtos) : total(produtos) {
        bench::produtosNFCe(dir.path(), produtos, true);
        ctx.status = &status;
        bench::vendaNFCe(ctx, dir.path());
        g.VendaLiberada = 1;
        g.ModoRede = false;
        tela = std::make_unique<VendaItem>(ctx);
        item = std::make_unique<ItemVenda>(ctx, *tela);
        tela->btAtualiza_Click();
        if (!form2.produtosVenda.aguardarTabela(std::chrono::minutes(5)))
            qFatal("tabela de produtos não carregada");
        novoCupom();
    }
    void novoCupom() {
        bench::novoCupomNFCe(g, dir.path());
        tela->IniciaCupomTela();
        itens = 0;
    }
    bool escanear() {
        ++itens;
        const qint64 codigo = codigoBarras(1 + sorteio.bounded(total));
        tela->definirTexto(QStringLiteral("txtCodigo"), QString::number(codigo));
        const int antes = g.QuantidadeItens;
        (void)item->TeclaEnter();
        return g.QuantidadeItens == antes + 1;
    }

    LinhaStatusMemoria status;
    std::unique_ptr<VendaItem> tela;
    std::unique_ptr<ItemVenda> item;
    int total;
    int itens = 0;
    QRandomGenerator sorteio{21};
};

void BM_EscaneiaItem(benchmark::State& state) {
    Terminal c(static_cast<int>(state.range(0)));
    if (state.range(1) == 0) {
        QSqlQuery q(Banco::conexao(FonteDados::local(c.dir.path())));
        q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        if (c.itens == ItensPorCupom) {
            state.PauseTiming();
            c.novoCupom();
            state.ResumeTiming();
        }
        QElapsedTimer t;
        t.start();
        const bool ok = c.escanear();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (!ok) {
            state.SkipWithError("item não registrado");
            break;
        }
    }
    state.counters["p50_ms"] = percentil(ms, 50);
    state.counters["p99_ms"] = percentil(ms, 99);
    // The lookup alone, outside the timed loop: what must stay flat as the list grows.
    std::vector<double> busca;
    for (int i = 0; i < 1000; ++i) {
        QString codigo = QString::number(codigoBarras(1 + c.sorteio.bounded(c.total)));
        QElapsedTimer t;
        t.start();
        (void)c.item->MostraProduto(codigo);
        busca.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
    }
    state.counters["busca_p50_us"] = percentil(busca, 50);
    state.counters["busca_p99_us"] = percentil(busca, 99);
    if (!c.form2.produtosVenda.tabelaPronta())
        state.SkipWithError("a busca não leu a tabela em memória");
    state.counters["produtos"] = static_cast<double>(state.range(0));
    state.counters["sincroniza"] = static_cast<double>(state.range(1));
    if (c.msg.caixas)
        state.SkipWithError("uma caixa de mensagem apareceu");
}
BENCHMARK(BM_EscaneiaItem)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ItensPorCupom * 5);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
