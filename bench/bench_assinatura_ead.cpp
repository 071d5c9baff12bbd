// Signing a large fiscal file through the real libsign_bema.so: what a period file of a busy
// shop costs at its end. 250 MB, the figure in MB per second; the key is a fresh RSA-1024 pair.
#include "base/CofreSegredos.h"
#include "fiscalmenu/AssinaturaEAD.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

constexpr qint64 kTamanho = 250LL * 1000 * 1000;

void AssinaArquivoGrande(benchmark::State& state) {
    QTemporaryDir dir;
    Ambiente amb = Ambiente::padrao(dir.path());
    EstadoGlobal g;
    CofreSegredos cofre(dir.path());
    bench::MensagensMudas msg;
    Contexto ctx;
    ctx.g = &g;
    ctx.amb = &amb;
    ctx.msg = &msg;
    ctx.cofre = &cofre;
    bench::chavesEAD(g, cofre);

    const QString arquivo = dir.filePath(QStringLiteral("periodo.txt"));
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("arquivo não criado");
        QByteArray linha(124, 'X');
        linha += "\r\n";
        QByteArray bloco;
        while (bloco.size() < 1 << 20)
            bloco += linha;
        for (qint64 escritos = 0; escritos < kTamanho; escritos += bloco.size())
            f.write(bloco.left(int(std::min<qint64>(bloco.size(), kTamanho - escritos))));
    }
    for (auto _ : state) {
        const EAD::Resultado r = EAD::assinar(ctx, arquivo);
        if (!r.assinadoUm()) {
            state.SkipWithError("assinatura recusada");
            break;
        }
        state.PauseTiming();
        // Back to the unsigned file for the next round.
        if (!QFile::resize(arquivo, kTamanho))
            qFatal("arquivo não truncado");
        state.ResumeTiming();
    }
    state.counters["MB_por_s"] = benchmark::Counter(double(kTamanho) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["alvo_tempo"] = 2500; // ms for 250 MB: at least 100 MB/s
}
BENCHMARK(AssinaArquivoGrande)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return bench::rodaBenchmarks(argc, argv); }
