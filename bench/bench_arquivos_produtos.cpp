// The PAF-ECF stock and product-table files over a large product table, read, written and
// signed: on SQLite (stand-alone, the local PRODUTOS) and on PostgreSQL (network mode, PRODUTOS
// joined with Tb_Estoque). Arguments: products, and 1 for the server. The figures: products per
// second over both files, and the growth of the peak memory during the run (kB), which stays flat
// as the table grows.
#include "base/CofreSegredos.h"
#include "fiscalmenu/ArquivosProdutos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "TerminalServidorBench.h"

using namespace lumivo;

namespace {

// `n` products of every tax situation, each with a stock row on the server.
void tabela(QSqlDatabase db, int n) {
    const bool pg = Banco::ehPostgres(db);
    const QString seq = pg ? QStringLiteral("generate_series(1, %1) AS s(i)").arg(n) : QStringLiteral("s");
    const QString com =
        pg ? QString()
           : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ").arg(n);
    Transacao t(db);
    bench::executaSql(db, com + QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, UN, IAT, IPPT, ST, Tp_ST, PRECO, QD) "
                                             "SELECT 7890000000000 + i, 'PRODUTO DE TESTE NUMERO ' || i, 'UN', 'A', 'T', "
                                             "CASE i % 5 WHEN 0 THEN '14' WHEN 1 THEN '15' WHEN 2 THEN '16' WHEN 3 "
                                             "THEN '01' ELSE '04' END, 'ICMS', 12.34, 10.500 FROM %1")
                                  .arg(seq));
    if (pg)
        bench::executaSql(db, QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) SELECT CODIGO, 3.250 FROM PRODUTOS"));
    if (!t.commit())
        qFatal("produtos não gravados");
    // A product master has its statistics (the server's autovacuum gathers them after a load):
    // without them the planner guesses the table's size and order.
    bench::executaSql(db, pg ? QStringLiteral("ANALYZE PRODUTOS, Tb_Estoque") : QStringLiteral("ANALYZE PRODUTOS"));
}

void ArquivosProdutos(benchmark::State& state) {
    const int produtos = static_cast<int>(state.range(0));
    const bool servidor = state.range(1) != 0;
    bench::TerminalDoCaso caso(servidor, QStringLiteral("bench_produtos_"));
    bench::TerminalLocal* t = caso.t;
    CofreSegredos cofre(t->dir.path());
    t->ctx.cofre = &cofre;
    bench::chavesEAD(t->g, cofre);
    // NFC-e mode answers the rates from its fixed list: no printer is needed for the table.
    t->g.TecnologiaECF = QStringLiteral("NFC-e");
    t->g.EmitenteCNPJ = QStringLiteral("11222333000181");
    t->g.EmitenteIE = QStringLiteral("123456789110");
    t->g.EmitenteRazaoSocial = QStringLiteral("SUPERMERCADO DE TESTE LTDA");
    const PAF::FonteProdutos fonte{servidor ? FonteDados::doServidor(t->g.ServidorBD) : FonteDados::local(t->dir.path()),
                                   servidor};
    tabela(caso.dados(), produtos);

    const long antes = bench::picoKb();
    for (auto _ : state) {
        for (const auto& r : {PAF::gravaArquivoEstoque(t->ctx, fonte), PAF::gravaTabelaProdutos(t->ctx, fonte)})
            if (r.fim != PAF::FimArquivoProdutos::Gerado || r.registros != produtos) {
                state.SkipWithError(qPrintable(r.erro));
                return;
            }
    }
    state.counters["produtos_por_s"] = benchmark::Counter(produtos * 2.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pico_kB_a_mais"] = static_cast<double>(bench::picoKb() - antes);
    state.counters["alvo_tempo"] = 5000; // ms for both files over 999,999 products, the most E9 and P9 count
}
BENCHMARK(ArquivosProdutos)
    ->Args({100'000, 0})
    ->Args({999'999, 0})
    ->Args({100'000, 1})
    ->Args({999'999, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) { return bench::rodaComServidorDeTeste(argc, argv); }
