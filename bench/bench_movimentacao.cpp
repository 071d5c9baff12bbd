// The month's movement query as the manager waits on the console's "&Movimentação": 5,000
// products sold on each of 30 days of the month (150,000 Tb_60D day sums) and 200 outgoing
// invoice items, the whole load (work table emptied and filled, movimento.txt written and read
// back, the listing and its total), then "&Gravar". Target: under one second a load.
#include "SuporteBench.h"
#include "purchases/MovimentacaoMes.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace lumivo;

namespace {

// Builds a month of sales in a local database and times the two actions of MovimentacaoMes on it.
// Terminal does the whole preparation in its constructor, so a benchmark holds a filled database
// once the object exists. One benchmark repeats Form_Load on the same object; the other loads once
// off the clock and repeats Cmd_Gravar_Click. Both keep their own steady_clock samples, from which
// the percentiles are taken.
constexpr int Produtos = 5000;
constexpr int Dias = 30;

// Takes just the year and month of mes; the days come from the loop. The products are created
// before the transaction opens, and a failed day-sum insert, item insert or commit ends the
// process through qFatal, since figures over a partly filled month would mean nothing.
struct Terminal : bench::TerminalLocal {
    explicit Terminal(const QDate& mes) {
        bench::produtosNFCe(dir.path(), Produtos);
        g.TecnologiaECF = QStringLiteral("NFC-e");
        QSqlDatabase db = Banco::conexao(FonteDados::local(dir.path()));
        // One transaction covers the 150,000 day sums and the invoice, which spares SQLite a
        // commit for each row.
        Transacao t(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) "
                                 "VALUES (:d, :c, :q, :v, '01', 'SERIE0000000000001')"));
        for (int dia = 1; dia <= Dias; ++dia)
            for (int i = 1; i <= Produtos; ++i) {
                q.bindValue(QStringLiteral(":d"), QDate(mes.year(), mes.month(), dia));
                q.bindValue(QStringLiteral(":c"), bench::PrimeiroCodigo + i);
                // Quantity and value are bound as decimal text and agree with each other: 1.250 at
                // 1.37 is 1.7125. The invoice items below keep the same price, 2 for 2.74.
                q.bindValue(QStringLiteral(":q"), QStringLiteral("1.250"));
                q.bindValue(QStringLiteral(":v"), QStringLiteral("1.712500"));
                if (!q.exec())
                    qFatal("Tb_60D não gravada");
            }
        q.exec(QStringLiteral("INSERT INTO Tb_Entrada (NF, CNPJ, Data, Tipo, Status) VALUES (900, '11222333000181', '%1', "
                              "'SAÍDA', 'NORMAL')")
                   .arg(QDate(mes.year(), mes.month(), 5).toString(Qt::ISODate)));
        q.prepare(QStringLiteral("INSERT INTO Tb_EntradaXItem (NF, CNPJ, Data, Codigo, QD, Valor_Total) VALUES (900, "
                                 "'11222333000181', :d, :c, 2, 2.74)"));
        for (int i = 1; i <= 200; ++i) {
            q.bindValue(QStringLiteral(":d"), QDate(mes.year(), mes.month(), 5));
            // Steps of 25 spread the 200 items over the product range, from the 25th product to
            // the 5,000th, with no product repeated.
            q.bindValue(QStringLiteral(":c"), bench::PrimeiroCodigo + i * 25);
            if (!q.exec())
                qFatal("itens não gravados");
        }
        if (!t.commit())
            qFatal("movimento não gravado");
    }
};

void BM_MovimentacaoMes(benchmark::State& state) {
    Terminal t(QDate::currentDate());
    MovimentacaoMes m(t.ctx);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        if (!m.Form_Load())
            state.SkipWithError("the load stopped");
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    // Looks at the list after the last load. The same object is loaded ten times, so a load that
    // added to the old lines instead of replacing them would end with more than 5,000 and fail
    // here.
    if (t.msg.caixas != 0 || m.linhas.size() != Produtos)
        state.SkipWithError("the load showed a message or missed products");
    state.counters["produtos"] = static_cast<double>(m.linhas.size());
    state.counters["p50_ms"] = bench::percentil(ms, 50);
    state.counters["p99_ms"] = bench::percentil(ms, 99);
    // In milliseconds, like the percentiles it is read against; it is published and not compared
    // here.
    state.counters["alvo_tempo"] = 1000;
}
BENCHMARK(BM_MovimentacaoMes)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MovimentacaoGrava(benchmark::State& state) {
    Terminal t(QDate::currentDate());
    MovimentacaoMes m(t.ctx);
    // An error reported before the loop makes the library skip the loop, so no save is timed after
    // a failed load.
    if (!m.Form_Load())
        state.SkipWithError("the load stopped");
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        if (!m.Cmd_Gravar_Click())
            state.SkipWithError("the report was not written");
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    state.counters["p50_ms"] = bench::percentil(ms, 50);
    state.counters["p99_ms"] = bench::percentil(ms, 99);
    state.counters["alvo_tempo"] = 1000;
}
// The fixed count gives ten samples for the percentiles, all of them saves of the one loaded
// month.
BENCHMARK(BM_MovimentacaoGrava)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
