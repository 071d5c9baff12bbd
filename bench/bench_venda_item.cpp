// What a cashier waits for on every scan: the item sale with its rows (item, day's sum, stock
// movement) in NFC-e mode, over a 200-item receipt. The second run leaves out the disk sync at
// each commit, to show how much of the time is the disk's and how much the program's.
#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

constexpr int ItensPorCupom = 200;

struct Terminal : bench::TerminalLocal {
    Terminal() {
        bench::produtosNFCe(dir.path(), ItensPorCupom);
        bench::vendaNFCe(ctx, dir.path());
    }
    void novoCupom() {
        bench::novoCupomNFCe(g, dir.path());
        item = 0;
    }
    bool vender() {
        ++item;
        return Comandos_Impressora::VendeItem(ctx, QString::number(bench::PrimeiroCodigo + item), QStringLiteral("PRODUTO"),
                                              QStringLiteral("2,700"), QStringLiteral("1,37"), QStringLiteral("3,70"),
                                              QStringLiteral("01"), QStringLiteral("0")) == QLatin1String("OK");
    }

    int item = 0;
};

void BM_VendeItem_NFCe(benchmark::State& state) {
    Terminal c;
    if (state.range(0) == 0) {
        QSqlQuery q(Banco::conexao(FonteDados::local(c.dir.path())));
        q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    c.novoCupom();
    for (auto _ : state) {
        if (c.item == ItensPorCupom) {
            state.PauseTiming();
            c.novoCupom();
            state.ResumeTiming();
        }
        if (!c.vender()) {
            state.SkipWithError("item recusado");
            break;
        }
    }
    state.counters["sincroniza"] = static_cast<double>(state.range(0));
    if (c.msg.caixas)
        state.SkipWithError("a caixa de erro apareceu");
}
BENCHMARK(BM_VendeItem_NFCe)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(ItensPorCupom * 2);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
