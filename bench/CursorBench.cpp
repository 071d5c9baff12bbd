// What a cashier feels on every scan: one product read by its barcode through the sale's
// named cursor, each to a barcode drawn at random among the table's. The lookup must stay flat as
// the product table grows; the target is on the 99th percentile of the lookups. The whole row (as
// the item writer reads it) and the columns of a scan (what the sale reads before its table of
// products is in memory).
#include "base/Banco.h"
#include "CaminhosCompilacao.h"
#include "SuporteBench.h"
#include "base/Cursor.h"
#include "base/ProdutosVenda.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>

using namespace lumivo;

namespace {

using bench::codigoBarras;

const QString ConsultaProduto = QStringLiteral("SELECT * FROM PRODUTOS WHERE CODIGO = :CODIGO");

struct BaseProdutos {
    QTemporaryDir pasta;
    FonteDados fonte;
    bool ok = false;
};

bool preencher(const FonteDados& fonte, int linhas) {
    QSqlDatabase db = Banco::conexao(fonte);
    if (!db.isOpen())
        return false;
    Transacao t(db);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, ST, DEP, PRECO, "
                                  "Preco_Atacado, QD, UN, IAT, IPPT, Cod_NCM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return false;
    for (int i = 0; i < linhas; ++i) {
        q.bindValue(0, codigoBarras(i + 1));
        q.bindValue(1, QStringLiteral("PRODUTO DE TESTE %1").arg(i));
        q.bindValue(2, QStringLiteral("PROD %1").arg(i));
        q.bindValue(3, QStringLiteral("T1"));
        q.bindValue(4, i % 40);
        q.bindValue(5, 1.0 + (i % 5000) / 100.0);
        q.bindValue(6, 0.9 + (i % 5000) / 100.0);
        q.bindValue(7, 100.0);
        q.bindValue(8, QStringLiteral("UN"));
        q.bindValue(9, QStringLiteral("A"));
        q.bindValue(10, QStringLiteral("T"));
        q.bindValue(11, QStringLiteral("19059090"));
        if (!q.exec())
            return false;
    }
    return t.commit();
}

// One local file per table size, made once and kept for the run.
const BaseProdutos& base(int linhas) {
    static std::map<int, std::unique_ptr<BaseProdutos>> bases;
    auto& b = bases[linhas];
    if (!b) {
        b = std::make_unique<BaseProdutos>();
        b->fonte = FonteDados::local(b->pasta.path());
        b->ok = Banco::criarArquivoLocal(b->pasta.path(), QStringLiteral(LUMIVO_DB_DIR "/local")) &&
                preencher(b->fonte, linhas);
    }
    return *b;
}

void ProdutoPorCodigo(benchmark::State& state) {
    const int linhas = static_cast<int>(state.range(0));
    const BaseProdutos& b = base(linhas);
    if (!b.ok) {
        state.SkipWithError("if.db de teste não criado");
        return;
    }
    const bool daLeitura = state.range(1) != 0;
    const QString sql = daLeitura ? ProdutosVenda::consultaVendaDe(b.fonte) : ConsultaProduto;
    const QString parametro = daLeitura ? QStringLiteral(":codigo") : QStringLiteral(":CODIGO");
    Cursor bd(QStringLiteral("BD"));
    bd.apontar(b.fonte);
    std::mt19937 gerador(20261216);
    std::uniform_int_distribution<int> sorteio(1, linhas);
    std::vector<double> us;
    for (auto _ : state) {
        const qint64 codigo = codigoBarras(sorteio(gerador));
        QElapsedTimer t;
        t.start();
        if (!bd.abrir(sql, {{parametro, codigo}}) || bd.contagem() != 1) {
            state.SkipWithError("produto não encontrado");
            break;
        }
        benchmark::DoNotOptimize(bd.texto(QStringLiteral("ABREVIACAO")));
        benchmark::DoNotOptimize(bd.campo(QStringLiteral("PRECO")));
        us.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
    }
    state.counters["linhas"] = linhas;
    state.counters["p50_consulta_us"] = bench::percentil(us, 50);
    state.counters["p99_consulta_us"] = bench::percentil(us, 99);
    state.counters["alvo_p99_consulta_us"] = 50;
}
BENCHMARK(ProdutoPorCodigo)
    ->ArgNames({"linhas", "colunasDaLeitura"})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A code that is not in the table (a mistyped or unknown barcode).
void CodigoInexistente(benchmark::State& state) {
    const int linhas = static_cast<int>(state.range(0));
    const BaseProdutos& b = base(linhas);
    if (!b.ok) {
        state.SkipWithError("if.db de teste não criado");
        return;
    }
    Cursor bd(QStringLiteral("BD"));
    bd.apontar(b.fonte);
    qint64 i = linhas;
    for (auto _ : state) {
        if (!bd.abrir(ConsultaProduto, {{QStringLiteral(":CODIGO"), codigoBarras(++i)}}) || !bd.vazio()) {
            state.SkipWithError("consulta falhou");
            break;
        }
    }
}
BENCHMARK(CodigoInexistente)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
