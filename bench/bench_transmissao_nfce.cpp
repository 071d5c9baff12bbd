// The query window's "send all": contingency notes queued on the terminal, each read from its
// file, sent to the tax-authority simulator over HTTPS with the client certificate, and its
// authorisation recorded on the server copy of its receipt row, with the connection reused; it
// should stay flat from 100 to 1,000 notes.
#include "nfce/EmissaoNFCe.h"
#include "CaminhosCompilacao.h"
#include "nfce/EnvioNFCe.h"
#include "base/Grava_Config_NFCe.h"
#include "nfce/ServicosSefaz.h"

#include "base/Arq_INI.h"

#include "../tests/support/SimuladorSefaz.cpp"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "TerminalNFCeBench.h"

using namespace lumivo;

namespace {

struct FilaContingencia {
    bench::TerminalNFCe t;
    teste::SimuladorSefaz sim;
    QTemporaryDir dirServidor; // the server's copy of the sale tables, as a second data file
    std::vector<std::pair<QString, qint64>> notas;

    FilaContingencia() {
        if (!sim.ok())
            qFatal("simulador: %s", qPrintable(sim.erro()));
        bench::criaArquivoLocal(dirServidor.path());
        // The server finds a receipt by its unique document index; the stand-in file gets it too.
        QSqlQuery indice(Banco::conexao(FonteDados::local(dirServidor.path())));
        if (!indice.exec(QStringLiteral("CREATE UNIQUE INDEX UX_Cupom_Documento ON Tb_Cupom (S_Fiscal, CCF, COO)")))
            qFatal("índice do servidor não criado");
        EstadoGlobal& g = t.g;
        sim.escreveServidores(t.dir.path());
        g.TituloSistema = QStringLiteral("Lumivo");
        g.NumeroSerieECF = QStringLiteral("NFCE01");
        g.CertificadoTipo = QStringLiteral("0");
        g.CertificadoNome = sim.certificadoCliente();
        g.CertificadoPinCode = teste::SimuladorSefaz::pinCliente();
        Funcoes_NFCe::Grava_Config_NFCe(t.ctx);
        Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "TempoLimiteMs", "10000");
        g.ComponenteNFCe.reset();
        Funcoes_NFCe::Carrega_Config_Componente(t.ctx);
        g.ComponenteNFCe->PastaEsquemas = QStringLiteral(LUMIVO_ESQUEMAS_NFE);
        t.form2.Ado_Atualiza.apontar(FonteDados::local(dirServidor.path()));
        g.TipoEmissaoNFCe = 1;
    }

    // n more notes issued off-line, with their rows on the server copy.
    void gera(int n) {
        QSqlDatabase servidor = Banco::conexao(FonteDados::local(dirServidor.path()));
        Transacao tr(servidor);
        QSqlQuery q(servidor);
        q.prepare(QStringLiteral("INSERT INTO Tb_Cupom (Cod_Cupom, CCF, S_Fiscal, COO, Chave_NFCe, Ocorrencia) "
                                 "VALUES (:n, :n, 'NFCE01', :n, :chave, 'CONTINGENCIA')"));
        t.g.TipoEmissaoNFCe = 1;
        for (int i = 0; i < n; ++i) {
            t.g.PagamentosCupom = {QStringLiteral("01|100,00|Dinheiro"), QStringLiteral("05|50,00|Cartao")};
            if (const ResultadoOperacao r = Funcoes_NFCe::Gera_NFCe(t.ctx); !r.ok())
                qFatal("nota de contingência: %s", qPrintable(r.mensagem));
            const auto numero = static_cast<qint64>(t.g.NumeroNFCe);
            notas.emplace_back(t.g.ChaveNFCe, numero);
            q.bindValue(QStringLiteral(":n"), numero);
            q.bindValue(QStringLiteral(":chave"), t.g.ChaveNFCe);
            if (!q.exec())
                qFatal("linha do servidor não gravada");
        }
        if (!tr.commit())
            qFatal("linhas do servidor não gravadas");
        t.g.TipoEmissaoNFCe = 0;
    }
};

void TransmissaoContingencia(benchmark::State& estado) {
    const int n = static_cast<int>(estado.range(0));
    FilaContingencia fila;
    for (auto _ : estado) {
        estado.PauseTiming();
        fila.notas.clear();
        fila.gera(n);
        // The first call opens the connection, as the query window's first send would.
        estado.ResumeTiming();
        for (const auto& [chave, numero] : fila.notas) {
            fila.t.g.ChaveNFCe = chave;
            fila.t.g.NumeroNFCe = static_cast<double>(numero);
            if (!Funcoes_NFCe::Transmite_Contingencia(fila.t.ctx)) {
                estado.SkipWithError(qPrintable(QStringLiteral("NFC-e %1 não autorizada").arg(numero)));
                return;
            }
        }
    }
    if (fila.t.msg.caixas > 0)
        estado.SkipWithError("caixas de mensagem mostradas");
    estado.SetItemsProcessed(estado.iterations() * n);
    // Seconds a note (shown with its SI prefix: "12m" is 12 ms).
    estado.counters["s/nota"] = benchmark::Counter(static_cast<double>(estado.iterations() * n),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    estado.counters["alvo_s/nota"] = 0.015;
}
BENCHMARK(TransmissaoContingencia)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
