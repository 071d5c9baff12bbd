// The issued-receipts query as the manager waits on "&Pesquisar": a month's receipts among
// 1,000,000 on the server (about 1,000 a day over 1,000 days, one in twenty cancelled), the first
// page of the listing and both totals of the month. Target: under 200 ms a search. Needs the
// PostgreSQL server of scripts/test.sh; each run uses a throw-away database.
#include "TerminalServidorBench.h"
#include "purchases/ConsultaVendasECF.h"

#include <benchmark/benchmark.h>
#include <chrono>

using namespace lumivo;

namespace {

struct Terminal : bench::TerminalServidor {
    Terminal() : TerminalServidor(QStringLiteral("lumivo_bench_vendas_ecf_")) {
        const bool ok = bench::roda(servidor(), QStringLiteral(
            "INSERT INTO Tb_Cupom (S_Fiscal, CX, COO, CCF, Data, Status, SubTotal, Valor_Liquido) "
            "SELECT 'SERIE' || (n % 4), LPAD((n % 4 + 1)::text, 3, '0'), LPAD(n::text, 6, '0'), n, "
            "DATE '2024-03-22' + n / 1000, CASE WHEN n % 20 = 0 THEN 1 ELSE 0 END, (n % 300) + 0.50, (n % 300) + 0.25 "
            "FROM generate_series(1, 1000000) n")) &&
                        bench::roda(servidor(), QStringLiteral("ANALYZE Tb_Cupom"));
        if (!ok)
            qFatal("cupons não gravados");
    }
};

void BM_VendasECFDoMes(benchmark::State& state) {
    Terminal t;
    ConsultaVendasECF consulta(t.ctx);
    consulta.dataInicial = QStringLiteral("01112026");
    consulta.dataFinal = QStringLiteral("30112026");
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        consulta.Cmd_Ok_Click();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    if (t.msg.caixas != 0 || consulta.cupons().linhas() == 0 || consulta.Lbl_VB == QStringLiteral("0,00"))
        state.SkipWithError("the search found nothing or showed a message");
    state.counters["linhas_pagina"] = consulta.cupons().linhas();
    state.counters["p50_ms"] = bench::percentil(ms, 50);
    state.counters["p99_ms"] = bench::percentil(ms, 99);
    state.counters["alvo_tempo"] = 200;
}
BENCHMARK(BM_VendasECFDoMes)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaComServidorDeTeste(argc, argv); }
