// What a cashier of a big shop feels of its product table: the sale screen's product source made
// ready (the load the screen runs, Ctrl+P) and the lookup of each scanned barcode, at 10,000 and
// 1,000,000 products, on a stand-alone terminal (the local file) and on a network terminal (the
// server's products joined with their departments). The screen is ready at once; a worker then
// reads the list into its packed table. The scans (barcodes drawn at random among the table's) are
// timed once that table is ready, and, in rows of their own ("NaCarga"), while the worker still
// reads it: those take the indexed read of the database. The memory is the process's peak
// resident set from the moment the screen's source is loaded to the last scan, the table included.
// An NFC-e till ("nfce") checks the note's fiscal columns at each scan as well: its rows time that
// road, over products that carry those columns.
#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Mod_ICMP.h"
#include "sale/ItemVenda.h"
#include "sale/VendaItem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>

#include "SuporteBench.h"
#include "TerminalServidorBench.h"

using namespace lumivo;

namespace {

constexpr int Consultas = 4000;

// The peak resident set is counted again from here on (Linux: "5" to clear_refs), after what an
// earlier benchmark freed went back to the system.
void zeraPicoMemoria() {
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double picoMemoriaMB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Products 1 .. n with their barcodes (bench::codigoBarras) and the note's fiscal columns (a shop
// of the Simples Nacional), made by the database itself (nothing held by this process).
bool produtosLocais(QSqlDatabase db, int n) {
    QSqlQuery q(db);
    return q.exec(
        QStringLiteral(
            "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
            "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, PRECO, Preco_Atacado, UN, ST, DEP, IAT, "
            "IPPT, Cod_NCM, CFOP_ECF, Origem, CST, CST_PIS, CST_Cofins, "
            "Referencia) SELECT %2, 'PRODUTO DE TESTE ' || i, 'PROD ' || i, 1 + (i % 5000) / 100.0, "
            "0.9 + (i % 5000) / 100.0, 'UN', '01', 1, 'A', 'T', '19059090', '5102', '0', '102', '49', '49', "
            "'REF' || (i % 1000) FROM s")
            .arg(n)
            .arg(bench::codigoBarrasSql(QStringLiteral("i"))));
}

bool produtosServidor(QSqlDatabase db, int n) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral(
               "INSERT INTO Tb_Departamento (ID_Departamento, Departamento) VALUES (1, 'MERCEARIA')")) &&
           q.exec(QStringLiteral(
                      "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, PRECO, Preco_Atacado, UN, ST, "
                      "DEP, IAT, IPPT, Cod_NCM, CFOP_ECF, Origem, CST, CST_PIS, CST_Cofins, "
                      "Referencia) SELECT %2, 'PRODUTO DE TESTE ' || i, 'PROD ' || i, 1 + (i % 5000) / "
                      "100.0, "
                      "0.9 + (i % 5000) / 100.0, 'UN', '01', 1, 'A', 'T', '19059090', '5102', '0', '102', "
                      "'49', '49', 'REF' || (i % 1000) "
                      "FROM generate_series(1, %1) AS i")
                      .arg(n)
                      .arg(bench::codigoBarrasSql(QStringLiteral("i")))) &&
           q.exec(QStringLiteral("ANALYZE PRODUTOS"));
}

// The median lookup at the smallest table of each mode, for the flatness of the largest.
std::map<QString, double> medianaMenor;

// Loads the screen's product source and scans `Consultas` barcodes drawn among the table's: once
// its table is ready, or (`naCarga`) while the worker still reads it, up to the moment it is ready.
void mede(benchmark::State& state, Contexto& ctx, int produtos, QString modo, bool naCarga) {
    if (state.range(2) != 0) {
        ctx.g->TecnologiaECF = QStringLiteral("NFC-e");
        ctx.g->CodigoRegimeTributario = 1;
        modo += QStringLiteral("-nfce");
    }
    VendaItem tela(ctx);
    tela.op.VerificaServidor = [](Contexto& c) { c.g->StatusServidor = Mod_ICMP::IP_SUCCESS; };
    ItemVenda item(ctx, tela);
    std::vector<double> pronta, tabela, consultas;
    double memoria = 0;
    quint64 sorteio = 20261216;
    for (auto _ : state) {
        Banco::fecharTodas(); // each round opens its connections, as a new sale screen does
        ctx.form2->BD.apontar(FonteDados::local(ctx.amb->pastaPrograma)); // as the connect step leaves it
        zeraPicoMemoria();
        QElapsedTimer t;
        t.start();
        tela.btAtualiza_Click();
        QString primeiro = QString::number(bench::codigoBarras(1));
        if (!item.MostraProduto(primeiro)) {
            state.SkipWithError("primeiro produto não encontrado");
            return;
        }
        pronta.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        auto escaneia = [&](auto continua) {
            for (int i = 0; i < Consultas && continua(); ++i) {
                sorteio = sorteio * 6364136223846793005ULL + 1442695040888963407ULL;
                QString codigo =
                    QString::number(bench::codigoBarras(1 + static_cast<qint64>((sorteio >> 33) % produtos)));
                QElapsedTimer c;
                c.start();
                if (!item.MostraProduto(codigo))
                    return false;
                consultas.push_back(static_cast<double>(c.nsecsElapsed()) / 1e3);
            }
            return true;
        };
        if (naCarga && !escaneia([&] { return !ctx.form2->produtosVenda.tabelaPronta(); })) {
            state.SkipWithError("produto não encontrado");
            return;
        }
        if (!ctx.form2->produtosVenda.aguardarTabela(std::chrono::minutes(5))) {
            state.SkipWithError("tabela de produtos não carregada");
            return;
        }
        tabela.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (!naCarga && !escaneia([] { return true; })) {
            state.SkipWithError("produto não encontrado");
            return;
        }
        memoria = std::max(memoria, picoMemoriaMB());
    }
    state.counters["produtos"] = produtos;
    state.counters["pronta_ms"] = bench::percentil(pronta, 50);
    state.counters["tabela_pronta_ms"] = bench::percentil(tabela, 50);
    state.counters["p50_consulta_us"] = bench::percentil(consultas, 50);
    state.counters["p99_consulta_us"] = bench::percentil(consultas, 99);
    state.counters["consultas"] = static_cast<double>(consultas.size());
    state.counters["memoria_MB"] = memoria;
    state.counters["alvo_pronta_ms"] = 1000;
    state.counters["alvo_p99_consulta_us"] = 50;
    state.counters["alvo_memoria_MB"] = 300;
    const double p50 = bench::percentil(consultas, 50);
    // The flatness is that of the table's lookups.
    if (!naCarga && produtos == 10'000)
        medianaMenor[modo] = p50;
    else if (!naCarga && medianaMenor.count(modo) && medianaMenor[modo] > 0) {
        state.counters["razao_consulta_1M_10k"] = p50 / medianaMenor[modo];
        state.counters["alvo_razao_consulta_1M_10k"] = 1.5;
    }
    if (ctx.msg && static_cast<bench::MensagensMudas*>(ctx.msg)->caixas)
        state.SkipWithError("uma caixa apareceu");
}

void BM_ProdutosVenda_Sozinho(benchmark::State& state) {
    const int produtos = static_cast<int>(state.range(0));
    bench::TerminalLocal t;
    if (!produtosLocais(Banco::conexao(FonteDados::local(t.dir.path())), produtos)) {
        state.SkipWithError("produtos não gravados");
        return;
    }
    Banco::fecharTodas();
    t.g.ModoRede = false;
    mede(state, t.ctx, produtos, QStringLiteral("sozinho"), state.range(1) != 0);
}
BENCHMARK(BM_ProdutosVenda_Sozinho)
    ->ArgNames({"produtos", "naCarga", "nfce"})
    ->ArgsProduct({{10'000, bench::tamanhoMaximo(1'000'000)}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ProdutosVenda_Rede(benchmark::State& state) {
    const int produtos = static_cast<int>(state.range(0));
    bench::TerminalServidor t(QStringLiteral("bench_produtos_"));
    if (!produtosServidor(t.servidor(), produtos)) {
        state.SkipWithError("produtos não gravados no servidor");
        return;
    }
    mede(state, t.ctx, produtos, QStringLiteral("rede"), state.range(1) != 0);
}
BENCHMARK(BM_ProdutosVenda_Rede)
    ->ArgNames({"produtos", "naCarga", "nfce"})
    ->ArgsProduct({{10'000, bench::tamanhoMaximo(1'000'000)}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return lumivo::bench::rodaComServidorDeTeste(argc, argv);
}
