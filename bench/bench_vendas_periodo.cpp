// The period-sales file in the Convênio 57/95 layout over a busy month, stand-alone: receipts of
// ten items each over 30 closed days, 500 staged products, signed. Argument: receipts. Figures:
// items per second, to compare 10,000 receipts (100,000 items) with 100,000 (1,000,000 items),
// and the growth of the peak memory during the run (kB), flat as the month grows. Target: the
// whole file, signing included, under 5 s for 1,000,000 items.
#include "base/CofreSegredos.h"
#include "base/ParametrosBD.h"
#include "sintegra/VendasPeriodo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

// Builds a month of receipts in the terminal's local database with set-based SQL, then times the
// call that writes the period-sales file from it. The month is written once per receipt count,
// while the staging table is filled just before the timed call, with the clock stopped. Both steps
// use product codes 1000 to 1499, and those ranges must stay equal for the sold items to find
// their products. A failed SQL statement ends the process, whereas a file that was not produced
// only marks the run as failed.
const char kSeriePeriodo[] = "BE091010100011234567";

// On Linux ru_maxrss is the process's highest resident size so far, in kB, and it does not fall
// when memory is freed. The difference between two readings is therefore growth above the earlier
// peak, not current use.
long picoPeriodoKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Ends the process on the first failed statement, printing the SQL and the driver's message, so no
// timing is taken over half a month of data.
void executaPeriodo(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// A month of `cupons` receipts over 30 closed days, ten items each from 500 products, with the
// days' reductions, totalizers and sums per product; the 500 products registered and staged.
void mesPeriodo(QSqlDatabase db, int cupons) {
    const QString serie = QString::fromLatin1(kSeriePeriodo);
    const QString com =
        QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ").arg(cupons);
    // Integer division spreads the receipts evenly over offsets 0 to 29. With 10,000 receipts,
    // number 334 gives 9990 / 10000 = 0 (1 December), number 335 gives 1, and the last one 29 (30
    // December).
    const QString dia = QStringLiteral("date('2026-12-01', '+' || ((i - 1) * 30 / %1) || ' days')").arg(cupons);
    Transacao t(db);
    // The COO is the last six characters of the padded number, so 42 becomes 000042. The blank in
    // "i % 50" is needed, because QString::arg would read %50 as a place marker.
    executaPeriodo(db, com + QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Data, Status, SubTotal, "
                                            "Valor_Liquido, MF, Modelo, Usuario) SELECT '%1', substr('000000' || i, -6, 6), "
                                            "i, %2, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, 12.50, 12.50, '', "
                                            "'MP-4000 TH FI', '1' FROM s")
                                 .arg(serie, dia));
    // CCF equals the receipt number, so receipt 1 sells products 1011 to 1020, and 50 receipts in
    // a row cover all 500. As 500 is a multiple of ten, a product keeps the same item number, and
    // so the same ST, throughout.
    executaPeriodo(db, QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                      "Status, ST, Descricao, UN, Valor_Liquido, IAT, IPPT, Tp_ST, Data, MF, Modelo, Usuario) "
                                      "SELECT c.Cod_Cupom, c.S_Fiscal, 1000 + (c.CCF * 10 + k.n) % 500, 1.250, 0.990, k.n, "
                                      "c.Status, CASE WHEN k.n % 3 = 0 THEN 'F' ELSE '1800' END, 'PRODUTO DE TESTE', 'UN', "
                                      "1.2375, 'A', 'T', CASE WHEN k.n % 3 = 0 THEN 'F' ELSE 'T01' END, c.Data, '', "
                                      "c.Modelo, '1' FROM Tb_Cupom c CROSS JOIN (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL "
                                      "SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 "
                                      "UNION ALL SELECT 8 UNION ALL SELECT 9 UNION ALL SELECT 10) k"));
    // Sums the item rows inserted just above, so it must run after them. Receipts with Status 1
    // stay out.
    executaPeriodo(db, QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) SELECT Data, "
                                      "Cod_Produto, SUM(QD), SUM(Valor_Liquido), CASE WHEN ST = 'F' THEN 'F' ELSE '01' END, "
                                      "S_Fiscal FROM Tb_ItemXCupom WHERE Status = 0 GROUP BY Data, Cod_Produto, ST, S_Fiscal"));
    for (int d = 1; d <= 30; ++d) {
        const QString data = QStringLiteral("2026-12-%1").arg(d, 2, 10, QLatin1Char('0'));
        const QString z = QStringLiteral("%1").arg(d, 6, 10, QLatin1Char('0'));
        executaPeriodo(db, QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, VB, "
                                          "GT, Hora_Emissao, Modelo, MF, Usuario) VALUES ('%1', '%2', '%3', '%3', '0001', "
                                          "'000001', '000002', '000001', 100.00, 1000.00, '23:00:00', 'MP-4000 TH FI', '', "
                                          "'1')")
                               .arg(z, serie, data));
        for (const char* st : {"1800", "F", "CANC", "DESC"})
            executaPeriodo(db, QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, "
                                              "Z) VALUES ('%1', '%2', '%3', 100.00, NULL, 'MP-4000 TH FI', '', '1', '%4')")
                                   .arg(data, serie, QLatin1String(st), z));
    }
    executaPeriodo(db, QStringLiteral("WITH RECURSIVE p(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM p WHERE i < 1499) "
                                      "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ST, UN, DEP, PRECO, QD) SELECT i, "
                                      "'PRODUTO DE TESTE', '01', 'UN', 1, 0.99, 10 FROM p"));
    if (!t.commit())
        qFatal("mês não gravado");
}

// Runs before the timed call with the clock paused, so that filling Tb_75 does not count in the
// result.
void estagiaPeriodo(QSqlDatabase db) {
    executaPeriodo(db, QStringLiteral("WITH RECURSIVE p(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM p WHERE i < 1499) "
                                      "INSERT INTO Tb_75 (CODIGO, ST) SELECT i, CASE WHEN i % 3 = 0 THEN 'F' ELSE '1800' END "
                                      "FROM p"));
}

void VendasPeriodoDoMes(benchmark::State& state) {
    const int cupons = static_cast<int>(state.range(0));
    bench::TerminalLocal t;
    CofreSegredos cofre(t.dir.path());
    // The context keeps only the address, so cofre has to live until the file has been generated.
    t.ctx.cofre = &cofre;
    t.g.NumeroLaudo = QStringLiteral("LAU1234");
    t.g.EmitenteCNPJ = QStringLiteral("11222333000181");
    t.g.EmitenteIE = QStringLiteral("123456789");
    t.g.EmitenteUF = QStringLiteral("SP");
    if (!Funcoes_Genericas::LeAliquota(t.g, 1, QStringLiteral("T18,00")))
        qFatal("alíquota não lida");
    bench::chavesEAD(t.g, cofre);
    const QSqlDatabase db = Banco::conexao(FonteDados::local(t.dir.path()));
    mesPeriodo(db, cupons);

    PAF::EtapasVendasPeriodo etapas;
    etapas.ConectaBancos = [](Contexto&) {}; // the connect step is not the file's time
    // Read after the month is stored, so the memory used to build the data is already in the
    // starting peak.
    const long antes = picoPeriodoKb();
    for (auto _ : state) {
        state.PauseTiming();
        estagiaPeriodo(db);
        state.ResumeTiming();
        const auto r = PAF::Vendas_Periodo_Convenio_57_95(t.ctx, QDate(2026, 12, 1), QDate(2026, 12, 31), etapas);
        if (!r.gerado) {
            state.SkipWithError("arquivo não gerado");
            // SkipWithError does not leave a range-for loop by itself, hence the break.
            break;
        }
        state.PauseTiming();
        QFile::remove(r.caminho);
        state.ResumeTiming();
    }
    // The rate multiplies by the iterations and divides by the elapsed time: 10,000 receipts
    // written in 2 s show as 50,000 items per second.
    state.counters["itens_por_s"] = benchmark::Counter(cupons * 10.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pico_kB_a_mais"] = static_cast<double>(picoPeriodoKb() - antes);
    state.counters["alvo_tempo"] = 5000; // ms for 100,000 receipts and 1,000,000 items
}
// Real time is used so that waiting for the disk counts as well as processor time.
BENCHMARK(VendasPeriodoDoMes)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return bench::rodaBenchmarks(argc, argv); }
