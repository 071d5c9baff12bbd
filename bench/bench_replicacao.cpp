// The copy of the sales to the server as the cashier meets it: one closed 10-item sale copied
// right after its close, and 1,000 receipts queued during an outage copied once the server is
// back. Needs the PostgreSQL server of scripts/test.sh (LUMIVO_PG_HOST, LUMIVO_PG_PORT,
// LUMIVO_PG_USER); each run uses a throw-away database.
#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lumivo;

namespace {

class MensagensMudas : public Mensagens {
public:
    Resposta mostrar(const Caixa& c) override { return respostaPadrao(c); }
    std::optional<QString> entrada(const CaixaEntrada&) override { return std::nullopt; }
};

class SondaResponde : public Mod_ICMP::Sonda {
public:
    bool iniciar() override { return true; }
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override { return r.status = Mod_ICMP::IP_SUCCESS; }
    void finalizar() override {}
};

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
    int servidorCupons() {
        QSqlQuery q(servidor());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_Cupom")) && q.next() ? q.value(0).toInt() : -1;
    }

    QTemporaryDir dir;
    QString banco;
    EstadoGlobal g;
    Ambiente amb;
    MensagensMudas msg;
    Relogio relogio;
    CursoresForm2 form2;
    CursoresVendaItem vendaItem;
    Contexto ctx;
    SondaResponde sonda;
    qint64 proximoCCF = 0;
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariable("LUMIVO_PG_PORT").isEmpty()) {
        std::fprintf(stderr, "LUMIVO_PG_PORT não definido: rode com o servidor de scripts/test.sh.\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
