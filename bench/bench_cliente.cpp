// What the cashier feels at the customer identification: the lookup of a document among
// 1,000,000 server customers (on leaving the document box and again at Enter), and the city list
// of the state with the most municipalities (Minas Gerais, 853) read from the local file.
#include "TerminalServidorBench.h"
#include "base/Cursor.h"
#include "partners/Clientes.h"

#include <QSqlQuery>
#include <random>

using namespace lumivo;
using namespace lumivo::bench;

namespace {

constexpr int Clientes = 1000000;
constexpr int CidadesMG = 853;

// The document as its mask shows it: "###.###.###-##" of the number n.
QString cpfMostrado(qint64 n) {
    // Zero-padding to 11 digits keeps the cuts below in place: 1234567 becomes 00001234567 and
    // then 000.012.345-67. The INSERT in terminal() builds CPF the same way with lpad and substr,
    // and the two must agree or the lookup finds nothing. No check digits are computed.
    const QString d = QStringLiteral("%1").arg(n, 11, 10, QLatin1Char('0'));
    return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

// Built at the first call and shared by both benchmarks, which call it before their timed loops so
// that loading the rows isn't measured.
TerminalServidor& terminal() {
    static TerminalServidor* t = [] {
        auto* novo = new TerminalServidor(QStringLiteral("bench_cliente_"));
        QSqlDatabase s = novo->servidor();
        // One statement makes the million rows on the server itself.
        if (!roda(s, QStringLiteral(
                         "INSERT INTO CLIENTES (Tipo_Cli, CPF, NOME, ENDERECO, Numero, BAIRRO, CIDADE, UF, CEP, Telefone, "
                         "Cod_Cidade, Cod_UF, Cod_Pais, Pais, STATUS, Data_Cadastro) "
                         "SELECT 0, substr(d, 1, 3) || '.' || substr(d, 4, 3) || '.' || substr(d, 7, 3) || '-' || "
                         "substr(d, 10, 2), 'CLIENTE ' || n, 'RUA ' || (n % 5000), '10', 'CENTRO', 'SÃO PAULO', 'SP', "
                         "'01.310-100', '(11)3232-1000', '3550308', '35', '1058', 'BRASIL', 'ATIVO', DATE '2026-12-16' "
                         "FROM (SELECT n, lpad(n::text, 11, '0') AS d FROM generate_series(1, %1) AS n) AS g")
                                .arg(Clientes)) ||
            !roda(s, QStringLiteral("ANALYZE CLIENTES")))
            qFatal("clientes não gravados");
        QSqlDatabase l = novo->local();
        Transacao tr(l);
        QSqlQuery q(l);
        q.prepare(QStringLiteral("INSERT INTO Tb_Cidade (Cod_Cidade, Cod_UF, Nome_Cidade) VALUES (:c, 31, :n)"));
        for (int i = 0; i < CidadesMG; ++i) {
            // Codes run from 3190000 to 3190852, state 31 followed by five digits, so no two
            // repeat.
            q.bindValue(QStringLiteral(":c"), QStringLiteral("31%1").arg(90000 + i, 5, 10, QLatin1Char('0')));
            q.bindValue(QStringLiteral(":n"), QStringLiteral("MUNICIPIO MINEIRO %1").arg(i, 3, 10, QLatin1Char('0')));
            if (!q.exec())
                qFatal("cidades não gravadas");
        }
        if (!tr.commit())
            qFatal("cidades não gravadas");
        return novo;
    }();
    return *t;
}

void BM_DocumentoEntreUmMilhaoDeClientes(benchmark::State& state) {
    TerminalServidor& t = terminal();
    Cursor ado(QStringLiteral("Ado_Clientes"));
    RepositorioClientes clientes(ado, FonteDados::doServidor(t.g.ServidorBD));
    // The fixed seed repeats the same draw on each run, and its range matches the numbers
    // generated on the server, so a drawn customer has a row.
    std::mt19937 gerador(20261217);
    std::uniform_int_distribution<qint64> sorteio(1, Clientes);
    for (auto _ : state) {
        // Formatting the document is timed together with the lookup.
        if (!clientes.buscaPorDocumento(cpfMostrado(sorteio(gerador))) || !clientes.encontrou()) {
            state.SkipWithError("cliente não encontrado");
            return;
        }
    }
    state.counters["alvo_tempo"] = 20; // ms
}
// tempoMinimo is evaluated before main, while static objects are set up, so LUMIVO_BENCH_UMA_VEZ
// has to be in the environment at launch.
BENCHMARK(BM_DocumentoEntreUmMilhaoDeClientes)->Unit(benchmark::kMillisecond)->MinTime(bench::tempoMinimo(1.0));

void BM_CidadesDeMinasGerais(benchmark::State& state) {
    TerminalServidor& t = terminal();
    Cursor uf(QStringLiteral("Ado_UF"));
    Cursor cidade(QStringLiteral("Ado_Cidade"));
    ListasEndereco listas(uf, cidade, FonteDados::local(t.dir.path()));
    QStringList nomes;
    for (auto _ : state) {
        // Expects 854 names, one more than the rows inserted. nomes is reused across passes, so
        // the check also requires that a call replaces the list and doesn't append to it.
        if (!listas.cidades(QStringLiteral("31"), nomes) || nomes.size() != CidadesMG + 1) {
            state.SkipWithError("lista de cidades incompleta");
            return;
        }
    }
    state.counters["alvo_tempo"] = 20; // ms
}
BENCHMARK(BM_CidadesDeMinasGerais)->Unit(benchmark::kMillisecond)->MinTime(bench::tempoMinimo(1.0));

} // namespace

// Without LUMIVO_PG_PORT neither benchmark runs, not even the city list, because terminal() needs
// the server before it fills the local file.
int main(int argc, char** argv) { return lumivo::bench::rodaComServidorDeTeste(argc, argv); }
