// The Movimento por ECF file of a busy month, read, written and signed: receipts of ten items
// each, one payment each, on SQLite (stand-alone) and on PostgreSQL (everything uploaded, the
// local file empty). Arguments: receipts, and 1 for the server. The figures: items per second and
// the growth of the peak memory during the run (kB), which stays flat as the month grows.
#include "base/CofreSegredos.h"
#include "fiscalmenu/MovimentoECF.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "TerminalServidorBench.h"

using namespace lumivo;

namespace {

// Writes an invented December 2026 straight into the tables and times PAF::gravaMovimentoECF over
// it. MovimentoDoMes prepares the terminal, the printer and company rows and the month, picks the
// origin of the data once, and then enters the timed loop. The same routine mes serves SQLite and
// PostgreSQL by swapping a few SQL fragments. This serial number ties the parts together: it
// stands in the printer's row, the receipts, the daily totals and the request itself.
const char kSerie[] = "BE091010100011234567";

// A month of `cupons` receipts over 30 days, each of ten items and one payment, and its 30 days.
void mes(QSqlDatabase db, int cupons) {
    const bool pg = Banco::ehPostgres(db);
    const QString serie = QString::fromLatin1(kSerie);
    // PostgreSQL has a series function; SQLite gets the same numbers from a recursive query named
    // s, whose text in com must stand before the INSERT. Both offer a column i from 1 to cupons.
    const QString seq = pg ? QStringLiteral("generate_series(1, %1) AS s(i)").arg(cupons)
                           : QStringLiteral("s");
    const QString com = pg ? QString()
                           : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
                                 .arg(cupons);
    // The remainder gives offsets 0 to 29, so the receipts stay within 1 to 30 December: i = 29
    // falls on the 30th and i = 30 on the 1st again.
    const QString dia = pg ? QStringLiteral("DATE '2026-12-01' + (i % 30)")
                           : QStringLiteral("date('2026-12-01', '+' || (i % 30) || ' days')");
    // Pads to six digits in both dialects: 42 becomes 000042 and 100,000 stays whole. This holds
    // up to 999,999 receipts; beyond that the two expressions cut different ends of the number.
    const QString seis = pg ? QStringLiteral("lpad(i::text, 6, '0')") : QStringLiteral("substr('000000' || i, -6, 6)");
    Transacao t(db);
    bench::executaSql(db, com + QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Data, Status, SubTotal, Valor_Liquido, "
                                     "MF, Modelo, Usuario) SELECT '%1', %2, i, %3, 0, 10.00, 10.00, '', 'MP-4000 TH FI', "
                                     "'1' FROM %4")
                          .arg(serie, seis, dia, seq));
    // Must follow the receipts, as it reads them back for their Cod_Cupom and date. The cross join
    // with ten numbers makes ten items of 1.00 per receipt, which add up to its 10.00, so 100,000
    // receipts give 1,000,000 items.
    bench::executaSql(db, QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                               "Status, ST, Descricao, UN, Valor_Liquido, IAT, IPPT, Tp_ST, Data, MF, Modelo, Usuario) "
                               "SELECT c.Cod_Cupom, c.S_Fiscal, 7890000000000 + k.n, 1.000, 1.000, k.n, 0, '1800', "
                               "'PRODUTO DE TESTE', 'UN', 1.00, 'A', 'T', 'T01', c.Data, '', c.Modelo, '1' FROM Tb_Cupom c "
                               "CROSS JOIN (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
                               "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL "
                               "SELECT 9 UNION ALL SELECT 10) k"));
    // One payment per receipt, for its net value. COO is text in the receipt and a number here, so
    // '000042' is stored as 42.
    bench::executaSql(db, QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor, Data, Modelo, "
                               "MF, Usuario, ID_Estorno) SELECT S_Fiscal, CAST(COO AS INTEGER), CCF, 'Dinheiro', "
                               "Valor_Liquido, Data, Modelo, '', '1', 0 FROM Tb_Cupom"));
    for (int d = 1; d <= 30; ++d) {
        const QString data = QStringLiteral("2026-12-%1").arg(d, 2, 10, QLatin1Char('0'));
        // The first arg fills %1 and the two-argument one fills %2 and %3 together; %3 stands
        // twice, so both dates of the row are the same day.
        bench::executaSql(db, QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, COO_Fin, CRO, VB, Hora_Emissao, "
                                   "Modelo, MF, Usuario) VALUES ('%1', '%2', '%3', '%3', '000001', '000001', 100.00, "
                                   "'23:00:00', 'MP-4000 TH FI', '', '1')")
                            .arg(d)
                            .arg(serie, data));
        bench::executaSql(db, QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                                   "VALUES ('%1', '%2', '1800', 100.00, 'T01', 'MP-4000 TH FI', '', '1', '%3')")
                            .arg(data, serie)
                            .arg(d, 6, 10, QLatin1Char('0')));
    }
    if (!t.commit())
        qFatal("mês não gravado");
}

void MovimentoDoMes(benchmark::State& state) {
    const int cupons = static_cast<int>(state.range(0));
    const bool servidor = state.range(1) != 0;
    bench::TerminalDoCaso caso(servidor, QStringLiteral("bench_movimento_"));
    bench::TerminalLocal* t = caso.t;
    CofreSegredos cofre(t->dir.path());
    LinhaStatusMemoria status;
    // The context keeps bare pointers to these two locals, so they have to live until the last
    // gravaMovimentoECF call has returned.
    t->ctx.cofre = &cofre;
    t->ctx.status = &status;
    bench::chavesEAD(t->g, cofre);
    const QSqlDatabase fora = caso.dados();
    // The printer is registered in the local file in both modes, even when the receipts are on the
    // server. Its serial and the code 060101 are the ones the request below passes.
    bench::executaSql(Banco::conexao(FonteDados::local(t->dir.path())),
            QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, Modelo, Serie_IF, CX) VALUES ('060101', 'BEMATECH', "
                           "'MP-4000 TH FI', '%1', '001')")
                .arg(QString::fromLatin1(kSerie)));
    // The server's table gets a new row, while the local file is expected to hold one already: an
    // UPDATE on an empty table would change nothing.
    bench::executaSql(fora, servidor ? QStringLiteral("INSERT INTO Tb_Usuario (CNPJ, IE) VALUES ('11222333000181', '123456789')")
                           : QStringLiteral("UPDATE Tb_Usuario SET CNPJ = '11222333000181', IE = '123456789'"));
    mes(fora, cupons);

    // Stand-alone passes no server source; with the server, both sources are handed over. The
    // result has to be tested before the loop dereferences o.origem.
    const auto o = ArquivoFiscal::origemPeriodo(
        servidor ? std::optional<FonteDados>(FonteDados::doServidor(t->g.ServidorBD)) : std::nullopt,
        FonteDados::local(t->dir.path()), servidor);
    if (!o.origem)
        qFatal("%s", qPrintable(o.erro));
    // Read after the month is written. A peak does not fall again, so the counter shows just what
    // the run adds above the highest point reached so far, setup included.
    const long antes = bench::picoKb();
    for (auto _ : state) {
        // Built anew in each pass. The period from the 1st to the 30th covers every date that mes
        // generates.
        PAF::ExecucaoMovimento e{QDate(2026, 12, 1), QDate(2026, 12, 30), QString::fromLatin1(kSerie),
                                 QStringLiteral("060101"), QDate(2026, 12, 31), {}};
        const PAF::ResultadoMovimento r = PAF::gravaMovimentoECF(t->ctx, e, *o.origem);
        if (r.fim != PAF::FimMovimento::Gerado) {
            state.SkipWithError(qPrintable(r.erro));
            break;
        }
    }
    // The library multiplies this by the iterations and divides by the elapsed time: 100,000
    // receipts count as 1,000,000 items, which in 4 seconds would show 250,000 per second.
    state.counters["itens_por_s"] = benchmark::Counter(cupons * 10.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pico_kB_a_mais"] = static_cast<double>(bench::picoKb() - antes);
    state.counters["alvo_tempo"] = 5000; // ms for 100,000 receipts and 1,000,000 items
}
// Wall-clock time is used because work done inside the PostgreSQL server does not appear in this
// process's CPU time.
BENCHMARK(MovimentoDoMes)
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) { return bench::rodaComServidorDeTeste(argc, argv); }
