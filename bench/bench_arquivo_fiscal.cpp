// The fiscal text-file writer producing 1,000,000 fixed-width lines (a month of items of a busy
// shop in one file), unsigned: the figure in lines per second.
#include "fiscalmenu/ArquivoFiscal.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "SuporteBench.h"

using namespace lumivo;
using namespace lumivo::ArquivoFiscal;

namespace {

// The shape of a stock-file item record: code, description, unit, quantity, dates.
const LayoutRegistro kItem{"E2",
                           83,
                           {{"TIPO", 1, 2, TipoCampo::Texto, Preenchimento::BrancosDireita},
                            {"CNPJ", 3, 14, TipoCampo::Contador, Preenchimento::ZerosEsquerda},
                            {"CODIGO", 17, 14, TipoCampo::Texto, Preenchimento::BrancosDireita},
                            {"DESCRICAO", 31, 30, TipoCampo::Texto, Preenchimento::BrancosDireita},
                            {"UNIDADE", 61, 2, TipoCampo::Texto, Preenchimento::BrancosDireita},
                            {"QUANTIDADE", 63, 9, TipoCampo::Quantidade, Preenchimento::ZerosEsquerda},
                            {"VALOR", 72, 12, TipoCampo::Dinheiro, Preenchimento::ZerosEsquerda}}};

constexpr int kLinhas = 1'000'000;

void EscreveUmMilhaoDeLinhas(benchmark::State& state) {
    QTemporaryDir dir;
    const QString final = dir.filePath(QStringLiteral("ESTOQUE.TXT"));
    // The second text has accented letters while the file is opened as Codificacao::Ascii, so one
    // line in three brings the writer characters outside ASCII. Each text is shorter than the 30
    // columns of DESCRICAO.
    const QString descricoes[] = {QStringLiteral("ARROZ TIPO 1 5KG"), QString::fromUtf8("AÇÚCAR CRISTAL SÃO JOÃO 1KG"),
                                  QStringLiteral("FEIJAO CARIOCA")};
    for (auto _ : state) {
        EscritorArquivoFiscal arq(final, Codificacao::Ascii);
        if (!arq.abrir()) {
            state.SkipWithError("arquivo não aberto");
            break;
        }
        for (int i = 0; i < kLinhas; ++i) {
            // Values go in the order of kItem's seven fields. Codes run from 7890000000000 to
            // 7890000999999, 13 digits in a 14-column field, and prices cycle from 1.37 to 91.36.
            if (!arq.escrever(kItem, {QStringLiteral("E2"), qint64(12345678000195LL), QString::number(7890000000000LL + i),
                                      descricoes[i % 3], QStringLiteral("KG"), Decimal::escalado(i % 100000, 3),
                                      Dinheiro::centavos(137 + i % 9000)})) {
                state.SkipWithError(qPrintable(arq.erro()));
                break;
            }
        }
        // Finishing the file is inside the timed loop, so its cost counts in the lines per second.
        if (!arq.concluir(nullptr, Assinatura::Nenhuma))
            state.SkipWithError(qPrintable(arq.erro()));
    }
    // The rate multiplies kLinhas by the iterations and divides by the elapsed time: two passes of
    // 2 s each give 2,000,000 / 4 = 500,000 lines per second.
    state.counters["linhas_por_s"] = benchmark::Counter(kLinhas, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["alvo_tempo"] = 3000; // ms for a million lines
}
// Two passes are fixed, so the library doesn't search for an iteration count, and real time
// includes waits on the disk that CPU time leaves out.
BENCHMARK(EscreveUmMilhaoDeLinhas)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return bench::rodaBenchmarks(argc, argv); }
