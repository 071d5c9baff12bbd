// Recording the sale on screen as a pre-sale order, as the cashier waits for it after OK: the
// order, its items and their stock write-off in one server transaction, then the local receipt
// taken back, for a sale of 20 items and one of 200. Needs the PostgreSQL server of
// scripts/test.sh; each run uses a throw-away database.
#include "TerminalServidorBench.h"
#include "dav/GravacaoDAV.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace lumivo;

namespace {

// A fixed clock keeps the order's date equal to the '2026-12-16' written in the rows of venda,
// whatever day the benchmark runs. Change the two together.
class RelogioParado : public Relogio {
public:
    QDateTime agora() const override { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); }
};

// Terminal on NFC-e with stock write-off turned on. The stock is loaded once, in one transaction,
// for codes 1 to 200, because the largest sale uses one product per item. At 1.5 per item, ten
// sales of 200 items take 15 from each product's 100,000, so it never nears zero.
struct Terminal : bench::TerminalServidor {
    Terminal() : TerminalServidor(QStringLiteral("lumivo_bench_dav_")) {
        ctx.relogio = &parado;
        g.TecnologiaECF = QStringLiteral("NFC-e");
        g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
        g.NumeroCaixaECF = QStringLiteral("0005");
        g.BaixaEstoqueAtiva = 1;
        QSqlDatabase s = servidor();
        Transacao t(s);
        QSqlQuery q(s);
        q.prepare(QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) VALUES (?, 100000)"));
        for (int p = 1; p <= 200; ++p) {
            q.addBindValue(p);
            if (!q.exec())
                qFatal("estoque: %s", qPrintable(q.lastError().text()));
        }
        if (!t.commit())
            qFatal("estoque não gravado");
    }

    // A receipt in progress as the item writers leave it: its row, `itens` items, their day's
    // sums and the quantities waiting in Movimento.
    void venda(int itens) {
        QSqlDatabase db = local();
        Transacao t(db);
        QSqlQuery c(db), i(db), d(db), m(db);
        c.prepare(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, CX, Data, Status, Hora) VALUES "
                                 "('SERIE0000000000001', '0005', '2026-12-16', 0, '10:00:00')"));
        if (!c.exec())
            qFatal("cupom: %s", qPrintable(c.lastError().text()));
        // SQLite keeps the last row id per connection, so the receipt's key has to be read before
        // the item inserts replace it.
        const QVariant cod = c.lastInsertId();
        i.prepare(QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, "
                                 "Desconto_Item, Id_Item, Status, Descricao, UN, Valor_Liquido, Tp_ST, Data, DEP, bMov) "
                                 "VALUES (?, 'SERIE0000000000001', ?, 1.5, 1.37, 0, ?, 0, 'PRODUTO', 'KG', 2.055, "
                                 "'T01', '2026-12-16', 1, 0)"));
        // The day's sum and the waiting quantity are upserts: a product that already has a row
        // gets 1.5 added to it, going from 1.5 to 3.0, instead of failing on the key.
        d.prepare(QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES "
                                 "('2026-12-16', ?, 1.5, 2.055, '01', 'SERIE0000000000001') ON CONFLICT(Data_Mov, Cod_Prod, ST, "
                                 "Serie_IF) DO UPDATE SET QD = QD + 1.5, Val_Liq = Val_Liq + 2.055"));
        m.prepare(QStringLiteral("INSERT INTO Movimento (CODIGO, QD) VALUES (?, 1.5) "
                                 "ON CONFLICT(CODIGO) DO UPDATE SET QD = QD + 1.5"));
        for (int n = 1; n <= itens; ++n) {
            // The three inserts share one loop but not their parameters: the item row takes the
            // receipt key, the product and the item number, while the other two take the product
            // alone. Product and item number are both n. The order of addBindValue must follow the
            // question marks.
            for (QSqlQuery* q : {&i, &d, &m}) {
                if (q == &i)
                    q->addBindValue(cod);
                q->addBindValue(n);
                if (q == &i)
                    q->addBindValue(n);
                if (!q->exec())
                    qFatal("item: %s", qPrintable(q->lastError().text()));
            }
        }
        if (!t.commit())
            qFatal("venda não gravada");
        // The sale becomes the current one only after its rows are committed. An item is 1.5 x
        // 1.37 = 2.055, counted as 206 cents, so 20 items give 41,20 and 200 give 412,00.
        g.CodigoCupom = cod;
        g.SubTotalCupom = Dinheiro::centavos(206LL * itens);
    }

    RelogioParado parado;
};

// Shared body of both sizes. GravaDAV takes the receipt on screen, so every iteration needs a new
// one from venda, written with the timer paused. The steady clock is read as well because the
// percentiles need one sample per order, which the library's own average does not give.
void gravaPedido(benchmark::State& state, int itens, int alvoMs) {
    Terminal t;
    GravacaoDAV gravacao(t.ctx);
    const DialogoDAV dialogo{QStringLiteral("DINHEIRO"), {}, QStringLiteral("NÃO IDENTIFICADO"), {}, {}};
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        t.venda(itens);
        state.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        if (!gravacao.GravaDAV(dialogo))
            state.SkipWithError("order not recorded");
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    if (t.msg.caixas != 0)
        state.SkipWithError("a message box was shown");
    state.counters["p50_ms"] = bench::percentil(ms, 50);
    state.counters["p99_ms"] = bench::percentil(ms, 99);
    // The target in milliseconds is published beside the measurements; nothing here compares them,
    // so exceeding it does not fail the run.
    state.counters["alvo_tempo"] = alvoMs;
}

void BM_GravaPedidoDe20Itens(benchmark::State& state) { gravaPedido(state, 20, 300); }
// The iteration count is fixed because each pass also needs an untimed sale prepared; the larger
// order gets fewer passes.
BENCHMARK(BM_GravaPedidoDe20Itens)->Unit(benchmark::kMillisecond)->Iterations(30);
void BM_GravaPedidoDe200Itens(benchmark::State& state) { gravaPedido(state, 200, 3000); }
BENCHMARK(BM_GravaPedidoDe200Itens)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaComServidorDeTeste(argc, argv); }
