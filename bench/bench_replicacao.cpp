// The copies to the server as the cashier meets them: one closed 10-item sale copied right after
// its close, 1,000 receipts queued during an outage copied once the server is back, and the
// upload of a stand-alone terminal's closed day of 2,000 receipts at its Z reduction. Needs the PostgreSQL server of scripts/test.sh (LUMIVO_PG_HOST, LUMIVO_PG_PORT,
// LUMIVO_PG_USER); each run uses a throw-away database.
#include "SuporteBench.h"
#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lumivo;

namespace {

using bench::SondaResponde;

bool roda(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

struct Terminal {
    Terminal() : amb(Ambiente::padrao(dir.path())) {
        ErroBanco e;
        if (!Banco::criarArquivoLocal(dir.path(), QStringLiteral(LUMIVO_DB_DIR "/local"), &e))
            qFatal("if.db: %s", qPrintable(e.descricao));
        g.ServidorBD.host = qEnvironmentVariable("LUMIVO_PG_HOST", QStringLiteral("127.0.0.1"));
        g.ServidorBD.porta = qEnvironmentVariable("LUMIVO_PG_PORT").toInt();
        g.ServidorBD.usuario = qEnvironmentVariable("LUMIVO_PG_USER", QStringLiteral("lumivo"));
        g.ServidorBD.modoSsl = QStringLiteral("disable");
        g.ServidorBD.banco = QStringLiteral("postgres");
        {
            QSqlDatabase admin = Banco::conexao(FonteDados::doServidor(g.ServidorBD), &e);
            if (!admin.isOpen())
                qFatal("servidor: %s", qPrintable(e.descricao));
            banco = QStringLiteral("lumivo_bench_%1").arg(QCoreApplication::applicationPid());
            roda(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + banco);
            roda(admin, QStringLiteral("CREATE DATABASE ") + banco);
        }
        Banco::fechar(FonteDados::doServidor(g.ServidorBD));
        g.ServidorBD.banco = banco;
        if (!Banco::executarScript(servidor(), QStringLiteral(LUMIVO_DB_DIR "/server"), &e))
            qFatal("esquema do servidor: %s", qPrintable(e.descricao));
        ctx.g = &g;
        ctx.amb = &amb;
        ctx.msg = &msg;
        ctx.relogio = &relogio;
        ctx.form2 = &form2;
        ctx.vendaItem = &vendaItem;
        for (Cursor* c : {&form2.BD_Geral, &form2.BD_Geral1, &vendaItem.Ado_Cupom, &vendaItem.Ado_Item})
            c->apontar(FonteDados::local(dir.path()));
        g.TecnologiaECF = QStringLiteral("BEMATECH");
        g.ModoRede = true;
    }
    ~Terminal() {
        Banco::fecharTodas();
        ServidorConfig admin = g.ServidorBD;
        admin.banco = QStringLiteral("postgres");
        roda(Banco::conexao(FonteDados::doServidor(admin)), QStringLiteral("DROP DATABASE IF EXISTS ") + banco +
                                                               QStringLiteral(" WITH (FORCE)"));
        Banco::fecharTodas();
    }
    QSqlDatabase local() { return Banco::conexao(FonteDados::local(dir.path())); }
    QSqlDatabase servidor() { return Banco::conexao(FonteDados::doServidor(g.ServidorBD)); }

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
    // sums of 400 products, a few non-fiscal documents and the reduction's totals.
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
        ++proximoZ;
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
            roda(QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) VALUES "
                                "(?, 'CF', 9000, ?, ?, ?)"),
                 {QLatin1String(f), dia, serie, QString::number(proximoZ)});
        for (int a = 1; a <= 13; ++a)
            roda(QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) VALUES "
                                "(?, ?, '1800', 100, 'T01', 'MP-4000 TH FI', 'A', '03', ?)"),
                 {dia, serie, QString::number(proximoZ)});
        for (const char* tot : {"DS", "AT", "AS", "Can-S", "OPNF"})
            roda(QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z, MF, "
                                "Modelo, Usuario) VALUES (?, ?, ?, ?, 0, ?, 'A', 'MP-4000 TH FI', '03')"),
                 {serie, dia, dia, QLatin1String(tot), QString::number(proximoZ)});
        roda(QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, GT_Inicial, VB, "
                            "GT, Movimento) VALUES (?, ?, ?, ?, '0005', '000001', ?, '001', 0, 27400, 27400, 0)"),
             {QString::number(proximoZ), serie, dia, dia, QStringLiteral("%1").arg(cupons + 21, 6, 10, QLatin1Char('0'))});
        if (!t.commit())
            qFatal("dia não gravado");
    }
    int servidorCupons() {
        QSqlQuery q(servidor());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_Cupom")) && q.next() ? q.value(0).toInt() : -1;
    }

    QTemporaryDir dir;
    QString banco;
    EstadoGlobal g;
    Ambiente amb;
    bench::MensagensMudas msg;
    Relogio relogio;
    CursoresForm2 form2;
    CursoresVendaItem vendaItem;
    Contexto ctx;
    SondaResponde sonda;
    qint64 proximoCCF = 0;
    int proximoZ = 0;
};

// Each iteration copies `cupons` closed receipts of `itens` items, written while the clock stood.
void copiaVendas(benchmark::State& state, int cupons, int itens) {
    Terminal t;
    for (auto _ : state) {
        state.PauseTiming();
        t.vendas(cupons, itens);
        state.ResumeTiming();
        Sintegra::Sincroniza_Rede(t.ctx, t.sonda);
    }
    if (t.servidorCupons() != static_cast<int>(t.proximoCCF))
        state.SkipWithError("receipts not copied once each");
}

void BM_CopiaUmaVendaDe10Itens(benchmark::State& state) { copiaVendas(state, 1, 10); }
BENCHMARK(BM_CopiaUmaVendaDe10Itens)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 1,000 receipts queued while the server was away, copied once it answers.
void BM_Copia1000CuponsDepoisDaQueda(benchmark::State& state) { copiaVendas(state, 1000, 3); }
BENCHMARK(BM_Copia1000CuponsDepoisDaQueda)->Unit(benchmark::kMillisecond)->Iterations(2);

// A stand-alone terminal's day of 2,000 receipts uploaded at its Z reduction (target: under 2 s).
void BM_EnviaDiaDe2000Cupons(benchmark::State& state) {
    Terminal t;
    t.g.ModoRede = false;
    t.g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    t.form2.BD_Est.apontar(FonteDados::local(t.dir.path()));
    for (auto _ : state) {
        state.PauseTiming();
        t.diaFechado(2000);
        state.ResumeTiming();
        if (!PAF::Atualiza_Servidor_Reducao_Z(t.ctx))
            state.SkipWithError("day not uploaded");
    }
    QSqlQuery q(t.servidor());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_Z")) || !q.next() || q.value(0).toInt() != t.proximoZ)
        state.SkipWithError("days not uploaded once each");
}
BENCHMARK(BM_EnviaDiaDe2000Cupons)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaComServidorDeTeste(argc, argv); }
