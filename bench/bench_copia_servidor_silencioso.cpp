// The sale screen's worst pause while the copy to the server meets a silent server: the ping
// answers, the PostgreSQL port takes the connection and never answers (a hung server), and the
// copy waits its connect limit (1 s, which the client library takes as its least, 2 s).
// Measured: the window thread's longest gap between two ticks of a 5 ms timer during one copy
// run, and up to its end; and what the cashier feels, the delay of a key typed while the copy
// runs (keys wait for the copy's end, so that no sale key runs in the middle of it). No server
// is needed for it; the second case, a kept connection that falls silent, takes the test server.
#include "TerminalServidorBench.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <arpa/inet.h>
#include <csignal>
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

// The sale screen as a key reaches it: when the key was handled.
class TelaDaTecla : public QObject {
public:
    explicit TelaDaTecla(const QElapsedTimer& relogio) : m_relogio(relogio) {}
    bool event(QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return QObject::event(e);
        tratada = m_relogio.elapsed();
        return true;
    }
    qint64 tratada = -1;

private:
    const QElapsedTimer& m_relogio;
};

// The worst of the runs measured: the window thread's longest pause, and a key's delay.
struct Medida {
    qint64 pausa = 0, tecla = 0;
    // `limiteMs`: what the server may hold the copy, the key's target half a second past it.
    void conta(benchmark::State& state, int limiteMs) const {
        state.counters["pausa_maxima_ms"] = static_cast<double>(pausa);
        state.counters["alvo_pausa_maxima_ms"] = 100;
        state.counters["atraso_tecla_ms"] = static_cast<double>(tecla);
        state.counters["alvo_atraso_tecla_ms"] = limiteMs + 500;
    }
};

// One copy run with a key typed 20 ms into it; false when the key never reached the screen.
bool medeCopia(Contexto& ctx, Mod_ICMP::Sonda& sonda, Medida& pior) {
    QElapsedTimer relogio;
    qint64 ultimo = 0, maior = 0;
    QTimer tique;
    tique.setInterval(5);
    QObject::connect(&tique, &QTimer::timeout, [&] {
        const qint64 agora = relogio.elapsed();
        maior = std::max(maior, agora - ultimo);
        ultimo = agora;
    });
    TelaDaTecla tela(relogio);
    qint64 digitada = -1;
    QTimer::singleShot(20, &tela, [&] {
        digitada = relogio.elapsed();
        QCoreApplication::postEvent(&tela, new QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
    });
    relogio.start();
    tique.start();
    Sintegra::Sincroniza_Rede(ctx, sonda);
    maior = std::max(maior, relogio.elapsed() - ultimo);
    tique.stop();
    QCoreApplication::sendPostedEvents(&tela);
    pior.pausa = std::max(pior.pausa, maior);
    if (digitada < 0 || tela.tratada < 0)
        return false;
    pior.tecla = std::max(pior.tecla, tela.tratada - digitada);
    return true;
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
    Medida pior;
    for (auto _ : state) {
        if (!medeCopia(t.ctx, sonda, pior)) {
            state.SkipWithError("the key typed during the copy was not handled");
            break;
        }
    }
    ::close(fd);
    // The client library takes a connect limit of 1 s as 2 s, its least.
    pior.conta(state, 2000);
}
BENCHMARK(BM_PausaDaTelaComServidorSilencioso)->Unit(benchmark::kMillisecond)->Iterations(3);

// The copy's kept connection falls silent: its server process is frozen between two copies (a
// hung server, or a NAT entry dropped, while the ping still answers). The next copy's check waits
// its limit, a new connection is opened, and the key typed meanwhile waits for all of it. Needs
// the test server of scripts/test.sh.
void BM_TeclaComConexaoGuardadaSilenciosa(benchmark::State& state) {
    if (qEnvironmentVariable("LUMIVO_PG_PORT").isEmpty()) {
        state.SkipWithError("LUMIVO_PG_PORT não definido: rode com o servidor de scripts/test.sh");
        return;
    }
    bench::TerminalServidor t(QStringLiteral("bench_silencio_"));
    t.g.IPServidor = t.g.ServidorBD.host;
    t.g.ServidorBD.timeoutSegundos = 1;
    Sintegra::Sincroniza_Rede(t.ctx, t.sonda); // the kept connection
    Medida pior;
    for (auto _ : state) {
        QList<qint64> parados;
        {
            QSqlQuery q(t.servidor());
            if (!q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND "
                                       "pid <> pg_backend_pid() AND backend_type = 'client backend'"))) {
                state.SkipWithError("pg_stat_activity not read");
                break;
            }
            while (q.next())
                parados << q.value(0).toLongLong();
        }
        for (qint64 pid : parados)
            ::kill(static_cast<pid_t>(pid), SIGSTOP);
        const bool ok = medeCopia(t.ctx, t.sonda, pior);
        // Woken, it finds its client gone and ends.
        for (qint64 pid : parados)
            ::kill(static_cast<pid_t>(pid), SIGCONT);
        if (parados.isEmpty() || !ok) {
            state.SkipWithError(parados.isEmpty() ? "no kept connection" : "the key typed during the copy was not handled");
            break;
        }
    }
    // A call waits the connect limit itself (1 s); the new connection follows.
    pior.conta(state, 1000);
}
BENCHMARK(BM_TeclaComConexaoGuardadaSilenciosa)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaBenchmarks(argc, argv); }
