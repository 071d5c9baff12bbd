// The purchase item window at shop scale, over 1,000,000 products: the lookup by the shop's own
// code and by the supplier's code (what the manager waits for after Enter in the code box), and
// "Confirma &Item" (the item row with its product update, one transaction). Stand-alone the
// products are the program folder's; on the server (network mode) the lookup reads the server's
// PRODUTOS and the save goes to the data folder's file, which holds the same products.
#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "purchases/ItemEntrada.h"
#include "purchases/NotaEntrada.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "TerminalServidorBench.h"

using namespace lumivo;

namespace {

constexpr int ProdutosItem = 1'000'000;
constexpr int Consultas = 300;
constexpr int Itens = 200;
// Product i has the supplier code 5,000,000 + i, stored as text, and the shop code PrimeiroCodigo
// + i. The same i from 1 to 1,000,000 therefore reaches a product by either code.
constexpr qint64 PrimeiroFornecedor = 5'000'000;
const QString FornecedorItemBench = QStringLiteral("11222333000181");

// One statement fills the table: the recursive query counts from 1 to ProdutosItem and each number
// becomes a product. ANALYZE runs only if the insert worked, and gives SQLite's planner figures on
// the full table. The columns and values must stay the same as in produtosServidorItem, since a
// server run looks up in one and saves in the other.
bool produtosLocaisItem(QSqlDatabase db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                 "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO, QD, UN, CODIGO_FORN, QD_EMBALAGEM, "
                                 "VALOR_COMPRA, CST, CFOP_ENTRADA, Cod_NCM, ST_ENTRADA, Indice_BC) SELECT %2 + i, "
                                 "'PRODUTO ' || i, 9.9, 100, 'UN', CAST(%3 + i AS TEXT), 12, 5.5, '000', '1102', "
                                 "'22021000', 18, 100 FROM s")
                      .arg(ProdutosItem)
                      .arg(bench::PrimeiroCodigo)
                      .arg(PrimeiroFornecedor)) &&
           q.exec(QStringLiteral("ANALYZE"));
}

// PostgreSQL twin of produtosLocaisItem, with generate_series in place of the recursive count.
bool produtosServidorItem(QSqlDatabase db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO, QD, UN, CODIGO_FORN, QD_EMBALAGEM, "
                                 "VALOR_COMPRA, CST, CFOP_ENTRADA, Cod_NCM, ST_ENTRADA, Indice_BC) SELECT %2 + i, "
                                 "'PRODUTO ' || i, 9.9, 100, 'UN', CAST(%3 + i AS TEXT), 12, 5.5, '000', '1102', "
                                 "'22021000', 18, 100 FROM generate_series(1, %1) AS i")
                      .arg(ProdutosItem)
                      .arg(bench::PrimeiroCodigo)
                      .arg(PrimeiroFornecedor)) &&
           q.exec(QStringLiteral("ANALYZE"));
}

// Registers the supplier whose CNPJ mede types into the note header.
bool fornecedorItem(QSqlDatabase db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("INSERT INTO Tb_Fornecedor (CNPJ, IE, RS, UF) VALUES ('%1', '110042490114', "
                                 "'DISTRIBUIDORA BOA VISTA LTDA', 'SP')")
                      .arg(FornecedorItemBench));
}

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Measures lookups and saves for both set-ups, which differ only in the context and in sonda, null
// for the local one. A purchase note has to be open first, then the item window is driven by its
// handlers. Any step that fails marks the run with an error and returns, leaving no counters.
void mede(benchmark::State& state, Contexto& ctx, Mod_ICMP::Sonda* sonda) {
    NotaEntrada nota(ctx, nullptr, sonda);
    if (!nota.Form_Activate()) {
        state.SkipWithError("sem banco da entrada");
        return;
    }
    // The handlers run in the order of the screen: the supplier when its box loses focus, then the
    // remaining header fields, then the save of the header, and only after that the item window.
    // Cmd_Produto_Click is not reached when the save fails.
    nota.cnpj = FornecedorItemBench;
    nota.Msk_CNPJ_LostFocus();
    nota.numero = QStringLiteral("1001");
    nota.dataEmissao = QStringLiteral("10122026");
    nota.dataEntrada = QStringLiteral("11122026");
    nota.cfop = QStringLiteral("1102");
    nota.tipo = TipoNotaEntrada::Entrada;
    if (!nota.Cmd_Grava_NF_Click() || !nota.Cmd_Produto_Click()) {
        state.SkipWithError("cabeçalho não gravado");
        return;
    }
    // A fixed seed makes every run ask for the same products in the same order.
    quint64 sorteio = 20261217;
    auto qualquer = [&] {
        // Linear congruential step; the unsigned product wraps modulo 2^64 by design. The low bits
        // of such a generator repeat in short cycles, so the top 31 are kept, and the remainder
        // plus 1 gives a number from 1 to 1,000,000, the range of i in the products.
        sorteio = sorteio * 6364136223846793005ULL + 1442695040888963407ULL;
        return 1 + static_cast<qint64>((sorteio >> 33) % static_cast<quint64>(ProdutosItem));
    };
    std::vector<double> proprio, fornecedor, gravar;
    for (auto _ : state) {
        ItemEntrada item(ctx, nota);
        // Both kinds of lookup alternate through the same code box and handler, so they meet the
        // same conditions. Each must end in Achou: a search that finds nothing would otherwise
        // enter the figures as a time.
        for (int k = 0; k < Consultas; ++k) {
            item.codigo = QString::number(bench::PrimeiroCodigo + qualquer());
            QElapsedTimer c;
            c.start();
            if (item.Cmd_Confirma_Prod_Click() != ItemEntrada::Busca::Achou) {
                state.SkipWithError("produto não achado pelo código");
                return;
            }
            proprio.push_back(ms(c));
            item.codigo = QString::number(PrimeiroFornecedor + qualquer());
            c.start();
            if (item.Cmd_Confirma_Prod_Click() != ItemEntrada::Busca::Achou) {
                state.SkipWithError("produto não achado pelo código do fornecedor");
                return;
            }
            fornecedor.push_back(ms(c));
        }
        // Only the confirmation is timed here. The product is looked up and the quantity box loses
        // focus beforehand, as the window needs both before an item can be saved.
        for (int k = 0; k < Itens; ++k) {
            item.codigo = QString::number(bench::PrimeiroCodigo + qualquer());
            if (item.Cmd_Confirma_Prod_Click() != ItemEntrada::Busca::Achou) {
                state.SkipWithError("produto não achado");
                return;
            }
            item.qd = QStringLiteral("2,0000");
            item.Txt_Qd_LostFocus();
            QElapsedTimer c;
            c.start();
            if (!item.Cmd_Confirma_Venda_Click()) {
                state.SkipWithError("item não gravado");
                return;
            }
            gravar.push_back(ms(c));
        }
    }
    state.counters["produtos"] = ProdutosItem;
    state.counters["p50_codigo_ms"] = bench::percentil(proprio, 50);
    state.counters["p99_codigo_ms"] = bench::percentil(proprio, 99);
    state.counters["fornecedor_p50_ms"] = bench::percentil(fornecedor, 50);
    state.counters["fornecedor_p99_ms"] = bench::percentil(fornecedor, 99);
    state.counters["gravar_p50_ms"] = bench::percentil(gravar, 50);
    state.counters["gravar_p99_ms"] = bench::percentil(gravar, 99);
    // Targets in milliseconds, shown next to the results and not checked here.
    state.counters["alvo_p99_codigo_ms"] = 5;
    state.counters["alvo_fornecedor_p99_ms"] = 5;
    state.counters["alvo_gravar_p99_ms"] = 50;
    // The cast is unchecked, so ctx.msg must really be a MensagensMudas, which the benchmark
    // terminals supply. Another kind of message object passed to mede would be undefined
    // behaviour.
    if (static_cast<bench::MensagensMudas*>(ctx.msg)->caixas)
        state.SkipWithError("uma caixa apareceu");
}

// Products and supplier share the single file of the terminal's folder, and network mode is turned
// off before the note is opened.
void BM_ItemEntrada_Local(benchmark::State& state) {
    bench::TerminalLocal t;
    QSqlDatabase db = Banco::conexao(FonteDados::local(t.dir.path()));
    if (!produtosLocaisItem(db) || !fornecedorItem(db)) {
        state.SkipWithError("produtos não gravados");
        return;
    }
    t.g.ModoRede = false;
    mede(state, t.ctx, nullptr);
}
// One iteration is enough because mede takes its own samples inside it: 300 of each lookup and 200
// saves. The time the library prints covers that whole pass, so the counters are the figures to
// read.
BENCHMARK(BM_ItemEntrada_Local)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ItemEntrada_Servidor(benchmark::State& state) {
    bench::TerminalServidor t(QStringLiteral("bench_item_entrada_"));
    // The data folder's file (PathDados empty maps to the Windows root under the program folder).
    const QString pasta = Funcoes_Genericas::FontePastaDados(t.ctx).caminho;
    // The folder must exist before criaArquivoLocal creates the file in it, and the tables must
    // exist before the products are inserted through dados.
    QDir().mkpath(pasta);
    bench::criaArquivoLocal(pasta);
    QSqlDatabase dados = Banco::conexao(Funcoes_Genericas::FontePastaDados(t.ctx));
    // Three databases are filled: the server for the lookups, the data folder's file for the
    // saves, and the program folder's file for the supplier. The first failure stops the rest.
    if (!produtosServidorItem(t.servidor()) || !produtosLocaisItem(dados) ||
        !fornecedorItem(Banco::conexao(FonteDados::local(t.dir.path())))) {
        state.SkipWithError("produtos não gravados");
        return;
    }
    t.g.IPServidor = QStringLiteral("127.0.0.1");
    mede(state, t.ctx, &t.sonda);
}
BENCHMARK(BM_ItemEntrada_Servidor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaComServidorDeTeste(argc, argv); }
