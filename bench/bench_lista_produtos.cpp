// The product list at shop scale, over 100,000 products in the local file: opening the window
// (the count of its caption and its first page), a search by code and by the start of a
// description, each what the manager waits for after Enter; and the printed list of 10,000
// products written to a PDF.
#include "base/Banco.h"
#include "base/Contexto.h"
#include "products/ListaProdutos.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

// Fills the terminal's local database by SQL, then drives a ListaProdutos window through its own
// handlers as a user would. Both benchmarks call produtosLocais first and build the window on the
// terminal's context afterwards. The search benchmark collects one vector of milliseconds per kind
// of action and publishes percentiles beside alvo_ counters with fixed targets; the print
// benchmark leaves the timing to the library. At the end each looks at the box count of the muted
// message object, so a run that showed a box is reported as an error.
constexpr int Produtos = 100'000;
constexpr int ProdutosImpressos = 10'000;
constexpr int Buscas = 300;

// Empties PRODUTOS first, so the table ends with exactly n rows, and lets SQLite count from 1 to n
// itself instead of binding rows. Code and description carry the same i, which the searches rely
// on: i = 42 gives 7890000000042 and 'PRODUTO DE TESTE 42'. The && chain stops at the first
// statement that fails. ANALYZE comes last, as the planner's statistics must describe the filled
// table.
bool produtosLocais(QSqlDatabase db, int n) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("DELETE FROM PRODUTOS")) &&
           q.exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                 "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, ST, Situacao_Tributaria, DEP, "
                                 "PRECO, QD, UN, IAT, IPPT, Tp_ST, Tipo_Prod, Cod_Genero) SELECT 7890000000000 + i, "
                                 "'PRODUTO DE TESTE ' || i, 'PRODUTO ' || i, '01', 'T03,00', 1, 9.99, 12.5, 'UN', 'A', "
                                 "'T', 'ICMS', 'MERCADORIA PARA REVENDA', '00' FROM s")
                      .arg(n)) &&
           q.exec(QStringLiteral("ANALYZE"));
}

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void BM_ListaProdutos_Local(benchmark::State& state) {
    bench::TerminalLocal t;
    if (!produtosLocais(Banco::conexao(FonteDados::local(t.dir.path())), Produtos)) {
        state.SkipWithError("produtos não gravados");
        return;
    }
    ListaProdutos lista(t.ctx);
    std::vector<double> abrir, codigo, descricao;
    // A fixed seed draws the same products in the same order on each run, so two runs can be
    // compared.
    quint64 sorteio = 20261217;
    auto qualquer = [&] {
        // Unsigned overflow wraps modulo 2^64, which this generator needs. The shift drops the low
        // bits, the least random ones of such a generator; the remainder plus 1 lies in 1 to
        // 100,000, the range that was inserted.
        sorteio = sorteio * 6364136223846793005ULL + 1442695040888963407ULL;
        return 1 + static_cast<qint64>((sorteio >> 33) % static_cast<quint64>(Produtos));
    };
    for (auto _ : state) {
        Banco::fecharTodas();
        QElapsedTimer cronometro;
        cronometro.start();
        // Load and activation are timed together as one opening. The connections were closed
        // before the clock started, so opening them again falls within the figure.
        lista.Form_Load();
        lista.Form_Activate();
        abrir.push_back(ms(cronometro));
        for (int i = 0; i < Buscas; ++i) {
            // Clears the other box, so that a single criterion is filled in; this happens before
            // the clock is restarted and costs the figure nothing.
            lista.txtDescricao.clear();
            lista.txtProduto = QString::number(7890000000000 + qualquer());
            cronometro.start();
            (void)lista.Command1_Click();
            codigo.push_back(ms(cronometro));
            lista.txtProduto.clear();
            lista.txtDescricao = QStringLiteral("PRODUTO DE TESTE %1").arg(qualquer());
            cronometro.start();
            (void)lista.Command1_Click();
            descricao.push_back(ms(cronometro));
        }
    }
    state.counters["produtos"] = Produtos;
    state.counters["abrir_ms"] = bench::percentil(abrir, 50);
    state.counters["p50_codigo_ms"] = bench::percentil(codigo, 50);
    state.counters["p99_codigo_ms"] = bench::percentil(codigo, 99);
    state.counters["p50_descricao_ms"] = bench::percentil(descricao, 50);
    state.counters["p99_descricao_ms"] = bench::percentil(descricao, 99);
    state.counters["alvo_abrir_ms"] = 50;
    state.counters["alvo_p99_codigo_ms"] = 50;
    state.counters["alvo_p99_descricao_ms"] = 50;
    // The cast is unchecked: it relies on the terminal having put a MensagensMudas in ctx.msg.
    if (static_cast<bench::MensagensMudas*>(t.ctx.msg)->caixas)
        state.SkipWithError("uma caixa apareceu");
}
BENCHMARK(BM_ListaProdutos_Local)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ListaProdutos_ImpressaoPdf(benchmark::State& state) {
    bench::TerminalLocal t;
    if (!produtosLocais(Banco::conexao(FonteDados::local(t.dir.path())), ProdutosImpressos)) {
        state.SkipWithError("produtos não gravados");
        return;
    }
    ListaProdutos lista(t.ctx);
    lista.Form_Load();
    QTemporaryDir saida;
    for (auto _ : state) {
        // The writer is built and destroyed within the pass, so finishing the document is part of
        // the measured time.
        QPdfWriter pdf(saida.filePath(QStringLiteral("lista.pdf")));
        if (lista.Imprima(pdf, {}, {}) != ListaProdutos::FimImpressao::Completa)
            state.SkipWithError("a impressão falhou");
    }
    state.counters["produtos"] = ProdutosImpressos;
    if (static_cast<bench::MensagensMudas*>(t.ctx.msg)->caixas)
        state.SkipWithError("uma caixa apareceu");
}
BENCHMARK(BM_ListaProdutos_ImpressaoPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// The print lays out text in fonts, which needs the GUI application (drawn off-screen).
int main(int argc, char** argv) {
    // A platform chosen by the caller is kept. The variable must be set before QGuiApplication is
    // built, since the constructor picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
