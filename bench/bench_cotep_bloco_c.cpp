// Block C of the COTEP period file over a busy month: receipts of ten items each over 30 days,
// one closed reduction a day holding that day's counters, on SQLite (stand-alone) and on
// PostgreSQL (everything uploaded, the local file empty). Arguments: receipts, and 1 for the
// server. The figures: C470 lines per second and the growth of the peak memory during the run
// (kB), which stays flat as the month grows.
#include "cotep/BlocoC.h"
#include "cotep/EscritaEfd.h"
#include "fiscalmenu/ArquivoFiscal.h"
#include "fiscalmenu/LeituraPeriodo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "TerminalServidorBench.h"

using namespace lumivo;

namespace {

// The same serial goes into the printer's row, the receipts, items, reductions and totals, which
// is what ties them together.
const char kSerieC[] = "BE091010100011234567";
// Also the last day of December that is filled; above 31 the dates built from it would not exist.
constexpr int kDias = 30;

// `cupons` receipts numbered 1..cupons (COO and CCF), day d holding a contiguous run of them,
// each of ten items; day d's reduction closes at its last counter.
void mesBlocoC(QSqlDatabase db, int cupons) {
    const bool pg = Banco::ehPostgres(db);
    const QString serie = QString::fromLatin1(kSerieC);
    // PostgreSQL makes the numbers 1..cupons with generate_series. SQLite reads them from a
    // recursive query, also named s with a column i, which `com` puts in front of the INSERT. The
    // rest of the statement can then use i in both.
    const QString seq =
        pg ? QStringLiteral("generate_series(1, %1) AS s(i)").arg(cupons) : QStringLiteral("s");
    const QString com =
        pg ? QString()
           : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
                 .arg(cupons);
    // Zero-based day of receipt i, by integer division. With 10,000 receipts, i = 334 gives 9990 /
    // 10000 = 0 and i = 335 gives 10020 / 10000 = 1, so the first day holds 334. The outer
    // parentheses matter in SQLite, where || binds tighter than * and /.
    const QString indice = QStringLiteral("((i - 1) * %1 / %2)").arg(kDias).arg(cupons);
    const QString dia = pg ? QStringLiteral("DATE '2026-12-01' + %1").arg(indice)
                           : QStringLiteral("date('2026-12-01', '+' || %1 || ' days')").arg(indice);
    // Six digits with leading zeros, 42 becoming '000042', the same width as the counters written
    // to Tb_Z below. It holds up to 999,999 receipts; past that the two forms cut different ends
    // of the number.
    const QString seis =
        pg ? QStringLiteral("lpad(i::text, 6, '0')") : QStringLiteral("substr('000000' || i, -6, 6)");
    Transacao t(db);
    bench::executaSql(db,
             com + QStringLiteral(
                       "INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Data, Status, SubTotal, Valor_Liquido, "
                       "MF, Modelo, Usuario) SELECT '%1', %2, i, %3, 0, 10.00, 10.00, '', 'MP-4000 TH FI', "
                       "'1' FROM %4")
                       .arg(serie, seis, dia, seq));
    // Must follow the receipts: it reads Cod_Cupom and the date back from Tb_Cupom and crosses
    // each row with the numbers 1 to 10. 100,000 receipts thus give 1,000,000 items, and ten items
    // of 1.00 match the receipt's 10.00.
    bench::executaSql(db,
             QStringLiteral(
                 "INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                 "Status, ST, Descricao, UN, Valor_Liquido, IAT, IPPT, Tp_ST, Data, MF, Modelo, Usuario) "
                 "SELECT c.Cod_Cupom, c.S_Fiscal, 7890000000000 + k.n, 1.000, 1.000, k.n, 0, '1800', "
                 "'PRODUTO DE TESTE', 'UN', 1.00, 'A', 'T', 'T01', c.Data, '', c.Modelo, '1' FROM Tb_Cupom c "
                 "CROSS JOIN (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
                 "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL "
                 "SELECT 9 UNION ALL SELECT 10) k"));
    for (int d = 0; d < kDias; ++d) {
        // The inverse of the day formula above, rounding up, so that each reduction covers exactly
        // its day's receipts. With 10,000 receipts day 0 runs from 1 to 10029 / 30 = 334, day 1
        // starts at 335, and the last day ends at 10,000. Changing one formula means changing the
        // other.
        const qint64 ini = (static_cast<qint64>(d) * cupons + kDias - 1) / kDias + 1;
        const qint64 fim = (static_cast<qint64>(d + 1) * cupons + kDias - 1) / kDias;
        const QString data = QStringLiteral("2026-12-%1").arg(d + 1, 2, 10, QLatin1Char('0'));
        const QString z = QStringLiteral("%1").arg(d + 1, 6, 10, QLatin1Char('0'));
        bench::executaSql(db, QStringLiteral(
                         "INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, COO_INI, COO_Fin, CRO, VB, GT, "
                         "Hora_Emissao, Modelo, MF, Usuario) VALUES ('%1', '%2', '%3', '%3', '%4', '%5', "
                         "'000001', 100.00, 1000.00, '23:00:00', 'MP-4000 TH FI', '', '1')")
                         .arg(z, serie, data)
                         .arg(ini, 6, 10, QLatin1Char('0'))
                         .arg(fim, 6, 10, QLatin1Char('0')));
        // Each entry holds three ready-quoted SQL values, placed as they are at %3. The '1800'
        // total carries the same ST as the items sold.
        for (const char* linha : {"'1800', 100.00, 'T01'", "'F', 5.00, 'FT'", "'CANC', 0.00, 'CT'"})
            bench::executaSql(db,
                     QStringLiteral(
                         "INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                         "VALUES ('%1', '%2', %3, 'MP-4000 TH FI', '', '1', '%4')")
                         .arg(data, serie, QLatin1String(linha), z));
        bench::executaSql(db, QStringLiteral(
                         "INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z) "
                         "VALUES ('%1', '%2', '%2', 'OPNF', 0.00, '%3')")
                         .arg(serie, data, z));
    }
    if (!t.commit())
        qFatal("mês não gravado");
}

// Fills the month once, outside the timing, then times the writing of block C to a file, from
// opening to conclusion. Any failure marks the case as an error instead of giving a figure.
void BlocoCDoMes(benchmark::State& state) {
    const int cupons = static_cast<int>(state.range(0));
    const bool servidor = state.range(1) != 0;
    bench::TerminalDoCaso caso(servidor, QStringLiteral("bench_bloco_c_"));
    bench::TerminalLocal* t = caso.t;
    if (servidor) {
        // The origin below names the server: purchases and model-2 invoices stay on this terminal.
        t->g.ModoRede = false;
    }
    // The printer's row goes to the local file in both cases, even when the month itself is on the
    // server.
    bench::executaSql(
        Banco::conexao(FonteDados::local(t->dir.path())),
        QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, Modelo, Serie_IF, S_Fiscal, CX, Tp_ECF) VALUES "
                       "('060101', 'BEMATECH', 'MP-4000 TH FI', '%1', '%1', '001', 'ECF-IF')")
            .arg(QString::fromLatin1(kSerieC)));
    mesBlocoC(caso.dados(), cupons);

    // Without a server the first source is left empty and the local file is the one to read. The
    // result is checked before the loop, which dereferences it.
    const auto o = ArquivoFiscal::origemPeriodo(
        servidor ? std::optional<FonteDados>(FonteDados::doServidor(t->g.ServidorBD)) : std::nullopt,
        FonteDados::local(t->dir.path()), servidor);
    if (!o.origem)
        qFatal("%s", qPrintable(o.erro));
    // Read after the month is filled, so the memory taken by the fill is not counted as growth of
    // the run.
    const long antes = bench::picoKb();
    qint64 linhasC470 = 0;
    for (auto _ : state) {
        ArquivoFiscal::EscritorArquivoFiscal arq(t->dir.filePath(QStringLiteral("BLOCOC.TXT")),
                                                 ArquivoFiscal::Codificacao::Latin1);
        if (!arq.abrir()) {
            state.SkipWithError(qPrintable(arq.erro()));
            break;
        }
        Cotep::EscritaEfd efd(arq);
        // The file is concluded only when the whole block was written, as || stops at the first
        // failure.
        if (!Cotep::escreveBlocoC(t->ctx, efd, QDate(2026, 12, 1), QDate(2026, 12, 31), *o.origem) ||
            !arq.concluir(nullptr, ArquivoFiscal::Assinatura::Nenhuma)) {
            state.SkipWithError(qPrintable(efd.erro()));
            break;
        }
        linhasC470 = efd.linhasDoTipo("C470");
    }
    // One line is expected per item, so 10,000 receipts must give 100,000; a month read only in
    // part would otherwise pass for a fast one.
    if (linhasC470 != cupons * 10LL)
        state.SkipWithError("C470 lines missing");
    // The library multiplies this by the iterations and divides by the time: 1,000,000 lines in 4
    // s show as 250,000 per second.
    state.counters["C470_por_s"] =
        benchmark::Counter(cupons * 10.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pico_kB_a_mais"] = static_cast<double>(bench::picoKb() - antes);
    state.counters["alvo_tempo"] = 5000; // ms for 100,000 receipts and 1,000,000 items (C470)
}
// Wall-clock time is used because the PostgreSQL server works in its own process, whose share this
// process's CPU time would leave out. One iteration is one pass over the whole month.
BENCHMARK(BlocoCDoMes)
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::rodaComServidorDeTeste(argc, argv);
}
