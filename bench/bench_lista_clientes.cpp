// The customer list at shop scale: opening the window (first page), a search by code and by the
// start of a name, over 100,000 customers in the local file. A search is what the manager waits
// for after Enter in the search box.
#include "base/Banco.h"
#include "base/Contexto.h"
#include "partners/ListaClientes.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

constexpr int Clientes = 100'000;
constexpr int Buscas = 300;

// Fills the table in one statement, customer i having code i and a name ending in i, so a number
// from 1 to n always hits both searches. ANALYZE follows only a successful insert.
bool clientesLocais(QSqlDatabase db, int n) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                 "INSERT INTO CLIENTES (ID_CODIGO, Tipo_Cli, CPF, NOME, ENDERECO, BAIRRO, CIDADE, UF, "
                                 "Telefone, LIMITE, STATUS) SELECT i, i % 2, '000.000.000-00', 'CLIENTE DE TESTE ' || i, "
                                 "'RUA ' || (i % 500), 'CENTRO', 'BELO HORIZONTE', 'MG', '(31) 3333-4444', 100, '1' "
                                 "FROM s")
                      .arg(n)) &&
           q.exec(QStringLiteral("ANALYZE"));
}

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void BM_ListaClientes_Local(benchmark::State& state) {
    bench::TerminalLocal t;
    if (!clientesLocais(Banco::conexao(FonteDados::local(t.dir.path())), Clientes)) {
        state.SkipWithError("clientes não gravados");
        return;
    }
    t.g.ModoRede = false;
    ListaClientes lista(t.ctx);
    std::vector<double> abrir, codigo, nome;
    quint64 sorteio = 20261217;
    auto qualquer = [&] {
        // The top 31 bits of the wrapped product, modulo 100,000 and plus 1, give a code from 1 to
        // 100,000. The fixed seed repeats the same searches in every run.
        sorteio = sorteio * 6364136223846793005ULL + 1442695040888963407ULL;
        return 1 + static_cast<qint64>((sorteio >> 33) % static_cast<quint64>(Clientes));
    };
    for (auto _ : state) {
        // Connections are closed before the clock starts, so Form_Load is charged with opening the
        // file again and not just with reading the first page.
        Banco::fecharTodas();
        QElapsedTimer cronometro;
        cronometro.start();
        lista.Form_Load();
        abrir.push_back(ms(cronometro));
        for (int i = 0; i < Buscas; ++i) {
            // The other box is emptied before each search, so that the code and the name are never
            // combined as criteria.
            lista.txtNome.clear();
            lista.txtCodigo = QString::number(qualquer());
            cronometro.start();
            lista.Command1_Click();
            codigo.push_back(ms(cronometro));
            lista.txtCodigo.clear();
            // The number decides how many names begin with the text: 12 fits 1,111 of them (12,
            // 120 to 129, 1200 to 1299, 12000 to 12999), while 12345 fits one.
            lista.txtNome = QStringLiteral("CLIENTE DE TESTE %1").arg(qualquer());
            cronometro.start();
            lista.Command1_Click();
            nome.push_back(ms(cronometro));
        }
    }
    state.counters["clientes"] = Clientes;
    // With a single iteration there is one opening, so this median is that one sample; the
    // searches have 300 each.
    state.counters["abrir_ms"] = bench::percentil(abrir, 50);
    state.counters["p50_codigo_ms"] = bench::percentil(codigo, 50);
    state.counters["p99_codigo_ms"] = bench::percentil(codigo, 99);
    state.counters["nome_p99_ms"] = bench::percentil(nome, 99);
    state.counters["alvo_abrir_ms"] = 50;
    state.counters["alvo_p99_codigo_ms"] = 50;
    state.counters["alvo_nome_p99_ms"] = 50;
    // Holds only while the terminal's msg is a MensagensMudas, as the cast is not checked.
    if (static_cast<bench::MensagensMudas*>(t.ctx.msg)->caixas)
        state.SkipWithError("uma caixa apareceu");
}
BENCHMARK(BM_ListaClientes_Local)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
