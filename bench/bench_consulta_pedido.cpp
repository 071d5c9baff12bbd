// The open pre-sale order search as the cashier waits on it after "Pesquisar": the count and
// total of the period's open orders and the first page of the list, over 100,000 orders of which
// 2,000 are open in the month searched; by the period alone and with part of an identification.
// Target: under 20 ms a search, the slow ones (the 99th percentile) included. Needs the PostgreSQL server of scripts/test.sh; each run uses a
// throw-away database.
#include "TerminalServidorBench.h"
#include "dav/ConsultaPedido.h"
#include "dav/TelaVendaDAV.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace lumivo;

namespace {

// The search touches no sale screen.
class TelaSemVenda : public TelaVendaDAV {
public:
    bool visivel() const override { return false; }
    QString txtSubTotal() const override { return {}; }
    void definirSubTotal(const QString&) override {}
    void NovaVenda() override {}
    bool Venda_Pedido() override { return false; }
    void LinhasDescontoSubTotal(Dinheiro) override {}
    void MostraCli(int) override {}
    void LimpaCaixasItem() override {}
};

struct Terminal : bench::TerminalServidor {
    Terminal() : TerminalServidor(QStringLiteral("lumivo_bench_pedido_")) {
        // One order in fifty is open, in December 2026; the rest billed across two years.
        const bool ok = bench::roda(servidor(), QStringLiteral(
            "INSERT INTO Tb_Prevenda (ID_Prevenda, Data, Status, Identificacao, Total_NF, Forma_Pgto, Condicao_Pgto, "
            "Parcelas_Pgto, Vendedor) SELECT n, CASE WHEN n % 50 = 0 THEN DATE '2026-12-01' + (n / 50) % 28 "
            "ELSE DATE '2025-01-01' + n % 720 END, CASE WHEN n % 50 = 0 THEN 0 ELSE 1 END, 'CLIENTE ' || (n % 997), "
            "(n % 500) + 0.99, 'DINHEIRO', 'A VISTA', '01', 'PDV' FROM generate_series(1, 100000) n")) &&
                        bench::roda(servidor(), QStringLiteral("ANALYZE Tb_Prevenda"));
        if (!ok)
            qFatal("pedidos não gravados");
    }
    TelaSemVenda tela;
};

void pesquisa(benchmark::State& state, const QString& identificacao) {
    Terminal t;
    ConsultaPedido consulta(t.ctx, t.tela);
    consulta.Form_Load();
    consulta.Msk_Dt_Inicial = QStringLiteral("01/12/2026");
    consulta.Msk_Dt_Final = QStringLiteral("31/12/2026");
    consulta.Txt_Pesquisar = identificacao;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        consulta.Cmd_Pesquisar_Click();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    if (t.msg.caixas != 0 || consulta.pedidos().isEmpty())
        state.SkipWithError("the search found nothing or showed a message");
    state.counters["linhas"] = consulta.quantidade();
    state.counters["p50_ms"] = bench::percentil(ms, 50);
    state.counters["p99_ms"] = bench::percentil(ms, 99);
    state.counters["alvo_p99_ms"] = 20;
}

void BM_PesquisaPedidosDoMes(benchmark::State& state) { pesquisa(state, {}); }
BENCHMARK(BM_PesquisaPedidosDoMes)->Unit(benchmark::kMillisecond)->Iterations(50);
void BM_PesquisaPedidosPorIdentificacao(benchmark::State& state) { pesquisa(state, QStringLiteral("CLIENTE 1")); }
BENCHMARK(BM_PesquisaPedidosPorIdentificacao)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaComServidorDeTeste(argc, argv); }
