// What the cashier waits for between the last payment and the note going out: a 10-item
// receipt's rows read, the note built field by field, closed, signed with its QR code and checked
// against the official schema (the emission without its transmission). Target: under 10 ms a note.
#include "nfce/EmissaoNFCe.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "TerminalNFCeBench.h"

using namespace lumivo;

namespace {

void EmissaoNFCeDezItens(benchmark::State& estado) {
    bench::TerminalNFCe t;
    for (auto _ : estado) {
        t.g.PagamentosCupom = {QStringLiteral("01|100,00|Dinheiro"), QStringLiteral("05|50,00|Cartao")};
        const ResultadoOperacao r = Funcoes_NFCe::Gera_NFCe(t.ctx);
        if (!r.ok()) {
            estado.SkipWithError(qPrintable(r.mensagem));
            break;
        }
        benchmark::DoNotOptimize(t.g.XMLNFCe.size());
    }
    estado.counters["notas/s"] = benchmark::Counter(static_cast<double>(estado.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EmissaoNFCeDezItens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
