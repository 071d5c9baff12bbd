// The sale screen's worst pause while the copy to the server meets a silent server: the ping
// answers, the PostgreSQL port takes the connection and never answers (a hung server), and the
// copy waits its connect limit of 1 s. Measured: the window thread's longest gap between two
// ticks of a 5 ms timer during one copy run, and up to its end. No server is needed.
#include "SuporteBench.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lumivo;

namespace {

// A loopback port that takes connections and never answers; 0 when it could not be had.
int portaSilenciosa(int& fd) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        return 0;
    return ntohs(endereco.sin_port);
}

void BM_PausaDaTelaComServidorSilencioso(benchmark::State& state) {
    bench::TerminalLocal t;
    for (Cursor* c : {&t.form2.BD_Geral, &t.form2.BD_Geral1, &t.vendaItem.Ado_Cupom, &t.vendaItem.Ado_Item})
        c->apontar(FonteDados::local(t.dir.path()));
    int fd = -1;
    const int porta = portaSilenciosa(fd);
    if (porta == 0) {
        state.SkipWithError("no loopback port");
        return;
    }
    t.g.TecnologiaECF = QStringLiteral("BEMATECH");
    t.g.ModoRede = true;
    t.g.IPServidor = QStringLiteral("127.0.0.1");
    t.g.ServidorBD.host = QStringLiteral("127.0.0.1");
    t.g.ServidorBD.porta = porta;
    t.g.ServidorBD.banco = QStringLiteral("lumivo");
    t.g.ServidorBD.usuario = QStringLiteral("lumivo");
    t.g.ServidorBD.modoSsl = QStringLiteral("disable");
    t.g.ServidorBD.timeoutSegundos = 1;
    bench::SondaResponde sonda;
    qint64 pior = 0;
    for (auto _ : state) {
        QElapsedTimer relogio;
        qint64 ultimo = 0, maior = 0;
        QTimer tique;
        tique.setInterval(5);
        QObject::connect(&tique, &QTimer::timeout, [&] {
            const qint64 agora = relogio.elapsed();
            maior = std::max(maior, agora - ultimo);
            ultimo = agora;
        });
        relogio.start();
        tique.start();
        Sintegra::Sincroniza_Rede(t.ctx, sonda);
        maior = std::max(maior, relogio.elapsed() - ultimo);
        tique.stop();
        pior = std::max(pior, maior);
    }
    ::close(fd);
    state.counters["pausa_maxima_ms"] = static_cast<double>(pior);
    state.counters["alvo_pausa_maxima_ms"] = 100;
}
BENCHMARK(BM_PausaDaTelaComServidorSilencioso)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
