// The Sintegra file of a busy month with 60D and 60I: receipts of ten items each over 30 closed
// days, on SQLite (stand-alone) and on PostgreSQL (everything uploaded, the local file empty).
// Arguments: receipts, and 1 for the server. The figures: items per second, to compare from
// 10,000 receipts (100,000 items) to 100,000 (1,000,000 items), and the growth of the peak memory
// during the run (kB), which stays flat as the month grows. Target: under 5 s for 1,000,000 items.
#include "base/ConectaBancos.h"
#include "base/ParametrosBD.h"
#include "sintegra/ArquivoSintegra.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "TerminalServidorBench.h"

using namespace lumivo;

namespace {

const char kSerie[] = "BE091010100011234567";

// A month of `cupons` receipts over 30 days (the 31st without sales), each of ten items from 500 products, with the days'
// reductions, totalizers and sums per product.
void mes(QSqlDatabase db, int cupons) {
    const bool pg = Banco::ehPostgres(db);
    const QString serie = QString::fromLatin1(kSerie);
    const QString seq = pg ? QStringLiteral("generate_series(1, %1) AS s(i)").arg(cupons) : QStringLiteral("s");
    const QString com = pg ? QString()
                           : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
                                 .arg(cupons);
    // Receipts are written day after day: a day's receipts lie together, as in a shop's file.
    const QString dia = pg ? QStringLiteral("DATE '2026-12-01' + ((i - 1) * 30 / %1)").arg(cupons)
                           : QStringLiteral("date('2026-12-01', '+' || ((i - 1) * 30 / %1) || ' days')").arg(cupons);
    const QString seis = pg ? QStringLiteral("lpad(i::text, 6, '0')") : QStringLiteral("substr('000000' || i, -6, 6)");
    Transacao t(db);
    bench::executaSql(db, com + QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Data, Status, SubTotal, Valor_Liquido, "
                                     "MF, Modelo, Usuario) SELECT '%1', %2, i, %3, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, "
                                     "12.50, 12.50, '', 'MP-4000 TH FI', '1' FROM %4")
                          .arg(serie, seis, dia, seq));
    bench::executaSql(db, QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                               "Status, ST, Descricao, UN, Valor_Liquido, IAT, IPPT, Tp_ST, Data, MF, Modelo, Usuario) "
                               "SELECT c.Cod_Cupom, c.S_Fiscal, 1000 + (c.CCF * 10 + k.n) % 500, 1.250, 0.990, k.n, c.Status, "
                               "CASE WHEN k.n % 3 = 0 THEN 'F' ELSE '1800' END, 'PRODUTO DE TESTE', 'UN', 1.2375, 'A', "
                               "'T', CASE WHEN k.n % 3 = 0 THEN 'F' ELSE 'T01' END, c.Data, '', c.Modelo, '1' FROM Tb_Cupom c "
                               "CROSS JOIN (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
                               "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL "
                               "SELECT 9 UNION ALL SELECT 10) k"));
    // The 500 products sold, for record 75.
    bench::executaSql(db, (pg ? QString() : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 500) ")) +
                    QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, PRECO, UN, ST, DEP, Cod_NCM) SELECT "
                                   "999 + i, 'PRODUTO DE TESTE', 'PRODUTO', 0.99, 'UN', '01', 1, '22021000' FROM %1")
                        .arg(pg ? QStringLiteral("generate_series(1, 500) AS s(i)") : QStringLiteral("s")));
    bench::executaSql(db, QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) SELECT Data, Cod_Produto, "
                               "SUM(QD), SUM(Valor_Liquido), CASE WHEN ST = 'F' THEN 'F' ELSE '01' END, S_Fiscal "
                               "FROM Tb_ItemXCupom WHERE Status = 0 GROUP BY Data, Cod_Produto, ST, S_Fiscal"));
    for (int d = 1; d <= 30; ++d) {
        const QString data = QStringLiteral("2026-12-%1").arg(d, 2, 10, QLatin1Char('0'));
        const QString z = QStringLiteral("%1").arg(d, 6, 10, QLatin1Char('0'));
        bench::executaSql(db, QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, VB, GT, "
                                   "Hora_Emissao, Modelo, MF, Usuario) VALUES ('%1', '%2', '%3', '%3', '0001', '000001', "
                                   "'000002', '000001', 100.00, 1000.00, '23:00:00', 'MP-4000 TH FI', '', '1')")
                            .arg(z, serie, data));
        for (const char* st : {"1800", "F", "CANC", "DESC"})
            bench::executaSql(db, QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                                       "VALUES ('%1', '%2', '%3', 100.00, NULL, 'MP-4000 TH FI', '', '1', '%4')")
                                .arg(data, serie, QLatin1String(st), z));
        bench::executaSql(db, QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z) "
                                   "VALUES ('%1', '%2', '%2', 'Can-S', 1.00, '%3')")
                            .arg(serie, data, z));
    }
    if (!t.commit())
        qFatal("mês não gravado");
}

void SintegraDoMes(benchmark::State& state) {
    const int cupons = static_cast<int>(state.range(0));
    const bool servidor = state.range(1) != 0;
    bench::TerminalDoCaso caso(servidor, QStringLiteral("bench_sintegra_"));
    bench::TerminalLocal* t = caso.t;
    t->g.EmitenteCNPJ = QStringLiteral("11222333000181");
    t->g.EmitenteIE = QStringLiteral("123456789");
    if (!Funcoes_Genericas::LeAliquota(t->g, 1, QStringLiteral("T18,00")))
        qFatal("alíquota não lida");
    const QSqlDatabase fora = caso.dados();
    mes(fora, cupons);
    // In network mode the purchases are read from the data folder's file.
    if (servidor)
        bench::criaArquivoLocal(Funcoes_Genericas::FontePastaDados(t->ctx).caminho);

    const auto o = ArquivoFiscal::origemPeriodo(
        servidor ? std::optional<FonteDados>(FonteDados::doServidor(t->g.ServidorBD)) : std::nullopt,
        FonteDados::local(t->dir.path()), servidor);
    if (!o.origem)
        qFatal("%s", qPrintable(o.erro));
    Sintegra::OpcoesSintegra opcoes;
    opcoes.registro60I = true;
    const long antes = bench::picoKb();
    for (auto _ : state) {
        auto escritores = Sintegra::escritoresSintegra();
        const auto r = Sintegra::geraArquivoSintegra(t->ctx, {QDate(2026, 12, 1), QDate(2026, 12, 31)}, opcoes, *o.origem,
                                                     escritores);
        if (!r.gerado) {
            state.SkipWithError(qPrintable(r.erro));
            break;
        }
        state.counters["linhas_60"] = static_cast<double>(r.contadores.de(60));
    }
    state.counters["itens_por_s"] = benchmark::Counter(cupons * 10.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pico_kB_a_mais"] = static_cast<double>(bench::picoKb() - antes);
    state.counters["alvo_tempo"] = 5000; // ms for 100,000 receipts and 1,000,000 items
}
BENCHMARK(SintegraDoMes)
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) { return bench::rodaComServidorDeTeste(argc, argv); }
