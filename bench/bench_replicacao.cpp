// The copies to the server as the cashier meets them: one closed 10-item sale copied right after
// its close, 1,000 receipts queued during an outage copied once the server is back, and the
// upload of a stand-alone terminal's closed day of 2,000 receipts at its Z reduction. Needs the
// PostgreSQL server of scripts/test.sh; each run uses a throw-away database.
#include "TerminalServidorBench.h"
#include "base/Banco.h"
#include "base/FormaFiscal.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace lumivo;

namespace {

struct Terminal : bench::TerminalServidor {
    Terminal() : TerminalServidor(QStringLiteral("lumivo_bench_")) {}

    // Closed receipts as the writers leave them, `itens` items each.
    void vendas(int cupons, int itens) {
        QSqlDatabase db = local();
        Transacao t(db);
        QSqlQuery c(db), i(db), p(db), m(db);
        c.prepare(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, CX, COO, Data, CCF, Hora, MF, Modelo, Usuario, "
                                 "Valor_Liquido, SubTotal, Desconto_ST) VALUES ('SERIE0000000000001', '0005', ?, "
                                 "'2026-12-16', ?, '10:00:00', 'A', 'MP-4000 TH FI', '03', 13.7, 0, 0)"));
        i.prepare(QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                 "ST, Descricao, UN, Valor_Liquido, Data, CCF, bMov, Estoque_Baixado) VALUES (?, "
                                 "'SERIE0000000000001', ?, 1, 1.37, ?, '1800', 'PRODUTO', 'UN', 1.37, '2026-12-16', ?, 0, 0)"));
        p.prepare(QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor, Data, "
                                 "Modelo, MF, Usuario) VALUES ('SERIE0000000000001', ?, ?, 'Dinheiro', 13.7, "
                                 "'2026-12-16', 'MP-4000 TH FI', 'A', '03')"));
        m.prepare(QStringLiteral("INSERT INTO Movimento (CODIGO, QD) VALUES (?, 1) "
                                 "ON CONFLICT(CODIGO) DO UPDATE SET QD = QD + 1"));
        for (int k = 0; k < cupons; ++k) {
            const qint64 ccf = ++proximoCCF;
            c.addBindValue(QString::number(ccf));
            c.addBindValue(ccf);
            c.exec();
            const QVariant cod = c.lastInsertId();
            for (int n = 1; n <= itens; ++n) {
                i.addBindValue(cod);
                i.addBindValue(n);
                i.addBindValue(n);
                i.addBindValue(ccf);
                i.exec();
                m.addBindValue(n);
                m.exec();
            }
            p.addBindValue(ccf);
            p.addBindValue(ccf);
            p.exec();
        }
        if (!t.commit())
            qFatal("vendas não gravadas");
    }
    // A stand-alone day closed by its reduction: the payments of `cupons` receipts, the day's
    // sums of 400 products, a few non-fiscal documents and the reduction's totals, one row per
    // totalizer slot of the printer (five rates and the other eight) as the Z capture writes them.
    void diaFechado(int cupons) {
        QSqlDatabase db = local();
        Transacao t(db);
        QSqlQuery q(db);
        auto roda = [&](const QString& sql, const QVariantList& binds) {
            q.prepare(sql);
            for (const QVariant& v : binds)
                q.addBindValue(v);
            if (!q.exec())
                qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        };
        const QString serie = QStringLiteral("SERIE0000000000001");
        const QDate dia(2026, 12, 16);
        const QString z = FormaFiscal::contador(++proximoZ);
        for (int k = 1; k <= cupons; ++k)
            roda(QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor, Data, "
                                "Modelo, MF, Usuario) VALUES (?, ?, ?, 'Dinheiro', 13.7, ?, 'MP-4000 TH FI', 'A', '03')"),
                 {serie, k, k, dia});
        for (int p = 1; p <= 400; ++p)
            roda(QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES "
                                "(?, ?, 5, 6.85, '1800', ?)"),
                 {dia, p, serie});
        for (int n = 1; n <= 20; ++n)
            roda(QStringLiteral("INSERT INTO Tb_NFiscal (N_Fiscal, Modelo_IF, N_Usuario, COO, GNF, Denominacao, Data_Fim, "
                                "Hora_Fim, Valor) VALUES (?, 'MP-4000 TH FI', '03', ?, ?, 'CC', ?, '12:00:00', 10)"),
                 {serie, QStringLiteral("%1").arg(cupons + n, 6, 10, QLatin1Char('0')), n, dia});
        for (const char* f : {"Dinheiro", "Cheque", "Cartao"})
            roda(QStringLiteral(
                     "INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) VALUES "
                     "(?, 'CF', 9000, ?, ?, ?)"),
                 {QLatin1String(f), dia, serie, z});
        const QList<std::pair<const char*, const char*>> slots{
            {"1800", "T01"}, {"1200", "T02"}, {"0700", "T03"}, {"2500", "T04"}, {"0500", "S05"},
            {"F", "FT"},     {"I", "IT"},     {"N", "NT"},     {"FS", "FS"},    {"IS", "IS"},
            {"NS", "NS"},    {"CANC", "CT"},  {"DESC", "DT"}};
        for (const auto& [stIf, tpSt] : slots)
            roda(QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, "
                                "Usuario, Z) VALUES "
                                "(?, ?, ?, 100, ?, 'MP-4000 TH FI', 'A', '03', ?)"),
                 {dia, serie, QLatin1String(stIf), QLatin1String(tpSt), z});
        for (const char* tot : {"DS", "AT", "AS", "Can-S", "OPNF"})
            roda(QStringLiteral(
                     "INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z, MF, "
                     "Modelo, Usuario) VALUES (?, ?, ?, ?, 0, ?, 'A', 'MP-4000 TH FI', '03')"),
                 {serie, dia, dia, QLatin1String(tot), z});
        roda(
            QStringLiteral(
                "INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, GT_Inicial, VB, "
                "GT, Movimento) VALUES (?, ?, ?, ?, '0005', '000001', ?, '000001', 0, 27400, 27400, 0)"),
            {z, serie, dia, dia, FormaFiscal::contador(cupons + 21)});
        if (!t.commit())
            qFatal("dia não gravado");
    }
    qint64 proximoCCF = 0;
    int proximoZ = 0;
};

// Each iteration copies `cupons` closed receipts of `itens` items, written while the clock stood.
// A copy that leaves receipts behind ends the run at once: a skipped run must not pause the clock.
void copiaVendas(benchmark::State& state, int cupons, int itens, double alvoMs) {
    Terminal t;
    for (auto _ : state) {
        state.PauseTiming();
        t.vendas(cupons, itens);
        state.ResumeTiming();
        Sintegra::Sincroniza_Rede(t.ctx, t.sonda);
        state.PauseTiming();
        const bool copiados = t.servidorCupons() == static_cast<int>(t.proximoCCF);
        state.ResumeTiming();
        if (!copiados) {
            state.SkipWithError("receipts not copied once each");
            break;
        }
    }
    state.counters["alvo_tempo"] = alvoMs;
}

void BM_CopiaUmaVendaDe10Itens(benchmark::State& state) {
    copiaVendas(state, 1, 10, 20);
}
BENCHMARK(BM_CopiaUmaVendaDe10Itens)->Unit(benchmark::kMillisecond)->MinTime(bench::tempoMinimo(2.0));

// 1,000 receipts queued while the server was away, copied once it answers.
void BM_Copia1000CuponsDepoisDaQueda(benchmark::State& state) {
    copiaVendas(state, 1000, 3, 5000);
}
BENCHMARK(BM_Copia1000CuponsDepoisDaQueda)->Unit(benchmark::kMillisecond)->Iterations(2);

// A stand-alone terminal's day of 2,000 receipts uploaded at its Z reduction.
void BM_EnviaDiaDe2000Cupons(benchmark::State& state) {
    Terminal t;
    t.g.ModoRede = false;
    t.g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    t.form2.BD_Est.apontar(FonteDados::local(t.dir.path()));
    for (auto _ : state) {
        state.PauseTiming();
        t.diaFechado(2000);
        state.ResumeTiming();
        if (!PAF::Atualiza_Servidor_Reducao_Z(t.ctx)) {
            state.SkipWithError("day not uploaded");
            break;
        }
    }
    QSqlQuery q(t.servidor());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_Z")) || !q.next() || q.value(0).toInt() != t.proximoZ)
        state.SkipWithError("days not uploaded once each");
    state.counters["alvo_tempo"] = 2000; // ms a day
}
BENCHMARK(BM_EnviaDiaDe2000Cupons)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaComServidorDeTeste(argc, argv); }
