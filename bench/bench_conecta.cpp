// What a cashier waits for when the program starts: the whole connect step. Stand-alone on a
// local file with many products (which the step must not walk), and in network mode with a
// server that does not answer (which must not hold the start).
#include "base/ConectaBancos.h"
#include "base/Arq_INI.h"
#include "base/CofreSegredos.h"
#include "base/Instalacao.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

using bench::MensagensMudas;

// Builds one terminal in a throw-away folder: the local file is created and filled, then ctx gets
// pointers to the members beside it. The object must therefore stay where it was built, since a
// copied ctx would still point at the first one's members.
struct Terminal {
    explicit Terminal(int produtos) : amb(Ambiente::padrao(dir.path())), cofre(dir.path()) {
        bench::criaArquivoLocal(dir.path());
        {
            QSqlDatabase db = Banco::conexao(FonteDados::local(dir.path()));
            // One transaction holds the whole fill, so 100,000 products cost one commit instead of
            // one per row.
            Transacao t(db);
            QSqlQuery q(db);
            q.exec(QStringLiteral("INSERT INTO Tb_ECF (PORTACOM, Marca, CodNacECF) VALUES (1, 'NFC-e', '990001')"));
            q.prepare(QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO, UN) VALUES (:c, :d, :p, 'UN')"));
            for (int i = 1; i <= produtos; ++i) {
                q.bindValue(QStringLiteral(":c"), 7890000000000LL + i);
                q.bindValue(QStringLiteral(":d"), QStringLiteral("PRODUTO %1").arg(i));
                // Prices repeat every 500 products, from 1.00 up to 50.90: product 499 costs 1 +
                // 49.9, product 500 is back at 1.00.
                q.bindValue(QStringLiteral(":p"), 1.0 + (i % 500) / 10.0);
                q.exec();
            }
            if (!t.commit())
                qFatal("produtos não gravados");
        }
        // The block above has ended by now, so no query or transaction still refers to a
        // connection being closed.
        Banco::fecharTodas();
        ctx.g = &g;
        ctx.amb = &amb;
        ctx.msg = &msg;
        ctx.relogio = &relogio;
        ctx.cofre = &cofre;
        ctx.form2 = &form2;
        ctx.vendaItem = &vendaItem;
        ctx.entrada = &entrada;
        ctx.produtos = &produtosCur;
    }
    // Only updates, so the row named by `chave` must already be in PARAMETROS; for an unknown name
    // nothing is written.
    void parametro(const char* chave, const QString& valor) {
        QSqlQuery q(Banco::conexao(FonteDados::local(dir.path())));
        q.prepare(QStringLiteral("UPDATE PARAMETROS SET VALOR = :v WHERE DESCRICAO = :d"));
        q.bindValue(QStringLiteral(":v"), valor);
        q.bindValue(QStringLiteral(":d"), QString::fromLatin1(chave));
        q.exec();
    }

    // Stays ahead of amb and cofre, which take its path while being built. Destroyed last, it also
    // removes the folder only after the others are gone.
    QTemporaryDir dir;
    EstadoGlobal g;
    Ambiente amb;
    MensagensMudas msg;
    Relogio relogio;
    CofreSegredos cofre;
    CursoresForm2 form2;
    CursoresVendaItem vendaItem;
    CursoresEntrada entrada;
    CursoresProdutos produtosCur;
    Contexto ctx;
};

// The shop-settings step belongs to another module; it is timed by its own benchmark.
Funcoes_Genericas::EtapasConexao semLeituraDaLoja() {
    Funcoes_Genericas::EtapasConexao e;
    e.LeParametrosBDRede = [](Contexto&) {};
    return e;
}

void BM_ConectaBancos_Sozinho(benchmark::State& state) {
    // Built outside the loop, so filling the table is not timed. Every iteration shares this
    // terminal and its ctx.
    Terminal t(static_cast<int>(state.range(0)));
    const auto etapas = semLeituraDaLoja();
    for (auto _ : state)
        benchmark::DoNotOptimize(Funcoes_Genericas::ConectaBancos(t.ctx, etapas));
    state.counters["produtos"] = static_cast<double>(state.range(0));
    if (t.msg.caixas)
        state.SkipWithError("a caixa de erro apareceu");
}
// An empty table against 100,000 products: a step that does not walk the table gives close times
// for both.
BENCHMARK(BM_ConectaBancos_Sozinho)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

// Network mode, the ping answered by loopback but nothing listening on the server's port.
void BM_ConectaBancos_ServidorMudo(benchmark::State& state) {
    Terminal t(1000);
    QTcpServer livre;
    // With no port given the system picks a free one. It must be read before close(), after which
    // serverPort() returns 0.
    livre.listen(QHostAddress::LocalHost);
    const QString porta = QString::number(livre.serverPort());
    livre.close();
    t.parametro("REDE", QStringLiteral("1"));
    t.parametro("IPCONEXAO", QStringLiteral("127.0.0.1"));
    Arq_INI::gravar(InstalacaoConfig::arquivo(t.dir.path()), QStringLiteral("SERVIDOR"), QStringLiteral("Porta"), porta);
    (void)t.cofre.gravar(QStringLiteral("UsuarioServidor"), QStringLiteral("caixa"));
    const auto etapas = semLeituraDaLoja();
    for (auto _ : state)
        benchmark::DoNotOptimize(Funcoes_Genericas::ConectaBancos(t.ctx, etapas));
}
// A fixed count, so the library does not choose the number of runs from their length.
BENCHMARK(BM_ConectaBancos_ServidorMudo)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
