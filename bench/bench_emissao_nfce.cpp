// What the cashier waits for between the last payment and the note going out, for a 10-item
// receipt, without the transmission:
// - EmissaoNFCeDezItens: the whole emission as the sale runs it: the note's number taken and
//   committed to the local file (a disk sync), the receipt's rows read, the note built field by
//   field, closed, signed with its QR code and checked against the official schema.
// - NotaDezItensMontadaAssinada: the note alone: the receipt's rows read, built, signed with its
//   QR code and checked against the schema, with no write (the number is the one in hand).
#include "nfce/ComponenteNFCe.h"
#include "nfce/ConversorNFCe.h"
#include "nfce/EmissaoNFCe.h"
#include "nfce/MontaNFCe.h"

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
    estado.counters["alvo_tempo"] = 10; // ms a note
}
BENCHMARK(EmissaoNFCeDezItens)->Unit(benchmark::kMillisecond)->UseRealTime();

void NotaDezItensMontadaAssinada(benchmark::State& estado) {
    bench::TerminalNFCe t;
    t.g.NumeroNFCe = 1;
    spdNFe& componente = *t.g.ComponenteNFCe;
    componente.DefineIdCsc(t.g.IdTokenNFCe);
    componente.DefineCsc(t.g.TokenNFCe);
    for (auto _ : estado) {
        t.g.PagamentosCupom = {QStringLiteral("01|100,00|Dinheiro"), QStringLiteral("05|50,00|Cartao")};
        ConversorNFCe conversor;
        conversor.DefineVersaoEsquema(QStringLiteral("PL_009k"));
        conversor.NovaNota();
        Funcoes_NFCe::CamposNFCe campos;
        if (const ResultadoOperacao r = Funcoes_NFCe::MontaNFCe(t.ctx, campos); !r.ok()) {
            estado.SkipWithError(qPrintable(r.mensagem));
            break;
        }
        campos.aplica(conversor);
        conversor.FechaNota();
        try {
            t.g.XMLNFCe = componente.AssinaXml(conversor.XmlGerado());
        } catch (const ErroComponenteNFCe& e) {
            estado.SkipWithError(qPrintable(e.descricao()));
            break;
        }
        benchmark::DoNotOptimize(t.g.XMLNFCe.size());
    }
    estado.counters["alvo_tempo"] = 4; // ms a note
}
BENCHMARK(NotaDezItensMontadaAssinada)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
