// The purchase invoice window at shop scale: showing an invoice of 500 items (header, item list
// and products total) and closing it ("&Gravar NF": the header rewritten and compared with the
// sums of its items) in a local file holding 200,000 item rows of 400 invoices. Both are what the
// manager waits for after leaving the number box or pressing the button.
#include "base/Banco.h"
#include "base/Contexto.h"
#include "purchases/NotaEntrada.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

// Fills the local file with one supplier, its invoices and their items, then works the NotaEntrada
// window in the order a user does: supplier, number, close. Leaving the number box shows the
// invoice and Cmd_Finalizar_Click closes it, and each of the two steps has its own clock and
// vector. Between them the item count is checked, so a closing is not timed on an invoice that was
// not fully shown. The counters are published after the last pass.
constexpr int Notas = 400;
constexpr int ItensPorNota = 500;
// Shared by the inserted rows and the window's supplier field, which must agree for the invoices
// to be found.
const QString FornecedorBench = QStringLiteral("11222333000181");

// Returns false at the first statement that fails. The header values are chosen to equal the sums
// of the items: 500 items of 10 make 5000, and 500 times 1.8 of ICMS makes 900, so the comparison
// made on closing meets matching totals.
bool notasLocais(QSqlDatabase db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("INSERT INTO Tb_Fornecedor (CNPJ, IE, RS, UF) VALUES ('%1', '110042490114', "
                                 "'DISTRIBUIDORA BOA VISTA LTDA', 'SP')")
                      .arg(FornecedorBench)) &&
           q.exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                 "INSERT INTO Tb_Entrada (NF, CNPJ, IE, Data, Data_Entrada, UF, CFOP, Modelo, Serie, Tipo, "
                                 "Status, Ind_Pgto, Ind_Frete, Emitente, Valor_NF, b_Calculo, V_ICMS, IF, Frete, Desconto, "
                                 "IPI, b_CalculoIF, Outras_Desp, Valor_Seguro, Validada) SELECT i, '%2', '110042490114', "
                                 "'2026-12-10', '2026-12-11', 'SP', '1102', 'NF-e', '1', 'ENTRADA', 'NORMAL', 'À VISTA', "
                                 "'SEM FRETE', 'TERCEIROS', 5000, 5000, 900, 0, 0, 0, 0, 0, 0, 0, 1 FROM s")
                      .arg(Notas)
                      .arg(FornecedorBench)) &&
           q.exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                 "INSERT INTO Tb_EntradaXItem (NF, CNPJ, Data, N_Item, Codigo, Descricao, QD_Item_NF, "
                                 "Vlr_Item_NF, Valor_Total, B_Calc_ICMS, Valor_ICMS, B_Calc_ICMS_ST, Valor_ICMS_ST, "
                                 "Valor_IPI, QD, Valor_Unit, Tipo) SELECT 1 + i / %2, '%3', '2026-12-10', 1 + i % %2, "
                                 "7890000000000 + i % 5000, 'PRODUTO ' || (i % 5000), 1, 10, 10, 10, 1.8, 0, 0, 0, 1, 10, 1 "
                                 "FROM s")
                      .arg(Notas * ItensPorNota - 1)
                      .arg(ItensPorNota)
                      .arg(FornecedorBench)) &&
           q.exec(QStringLiteral("ANALYZE"));
}

// Goes through nanoseconds to keep the fraction: 1,500,000 ns gives 1.5, where whole milliseconds
// would give 1.
double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void BM_NotaEntrada_MostraEGrava(benchmark::State& state) {
    bench::TerminalLocal t;
    if (!notasLocais(Banco::conexao(FonteDados::local(t.dir.path())))) {
        state.SkipWithError("notas não gravadas");
        return;
    }
    t.g.ModoRede = false;
    NotaEntrada nota(t.ctx);
    // The window is activated once, off the clock, and a failure here ends the benchmark before a
    // field is filled.
    if (!nota.Form_Activate()) {
        state.SkipWithError("sem banco");
        return;
    }
    std::vector<double> mostrar, gravar;
    int k = 0;
    for (auto _ : state) {
        // 37 and 400 have no common factor, so the forty passes open forty different invoices: 1,
        // 38, 75 and so on, wrapping from 371 to 8. No pass profits from having shown the same
        // invoice earlier.
        const int numero = 1 + (k++ * 37) % Notas;
        nota.cnpj = FornecedorBench;
        // The supplier is settled before the number is entered, and before the clock starts.
        nota.Msk_CNPJ_LostFocus();
        nota.numero = QString::number(numero);
        QElapsedTimer cronometro;
        cronometro.start();
        nota.Txt_NF_LostFocus();
        mostrar.push_back(ms(cronometro));
        if (nota.itens().contagem() != ItensPorNota) {
            state.SkipWithError("itens não mostrados");
            return;
        }
        // Starting the clock again discards the time of showing and of the check, leaving the
        // closing alone in the second figure.
        cronometro.start();
        nota.Cmd_Finalizar_Click();
        gravar.push_back(ms(cronometro));
    }
    state.counters["itens"] = Notas * ItensPorNota;
    state.counters["p50_mostrar_ms"] = bench::percentil(mostrar, 50);
    state.counters["p99_mostrar_ms"] = bench::percentil(mostrar, 99);
    state.counters["gravar_p50_ms"] = bench::percentil(gravar, 50);
    // With forty samples the 99th percentile lies at or next to the slowest closing, so one slow
    // pass is enough to move it.
    state.counters["gravar_p99_ms"] = bench::percentil(gravar, 99);
    state.counters["alvo_p99_mostrar_ms"] = 100;
    state.counters["alvo_gravar_p99_ms"] = 100;
    if (static_cast<bench::MensagensMudas*>(t.ctx.msg)->caixas)
        state.SkipWithError("uma caixa apareceu");
}
// The count is fixed below the 400 invoices, which keeps the numbers drawn in the loop from
// repeating.
BENCHMARK(BM_NotaEntrada_MostraEGrava)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
