#include "base/LimiteServidor.h"

#include <QSqlQuery>

#include <chrono>
#include <optional>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumivo::LimiteServidor {

namespace {

bool opcao(int fd, int nivel, int nome, int valor) { return ::setsockopt(fd, nivel, nome, &valor, sizeof valor) == 0; }

} // namespace

bool limitaTcp(const QSqlDatabase& db, int segundos) {
    const int fd = soquete(db);
    if (fd < 0)
        return false;
    segundos = qMax(1, segundos);
    return opcao(fd, SOL_SOCKET, SO_KEEPALIVE, 1) && opcao(fd, IPPROTO_TCP, TCP_KEEPIDLE, segundos) &&
           opcao(fd, IPPROTO_TCP, TCP_KEEPINTVL, 1) && opcao(fd, IPPROTO_TCP, TCP_KEEPCNT, segundos) &&
           opcao(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, segundos * 1000);
}

bool limitaComandos(const QSqlDatabase& db, int segundos) {
    if (soquete(db) < 0)
        return false;
    QSqlQuery q(db);
    return q.exec(segundos > 0 ? QStringLiteral("SET statement_timeout = %1").arg(segundos * 1000)
                               : QStringLiteral("RESET statement_timeout"));
}

Vigia::Vigia(const QSqlDatabase& db, int milissegundos) : m_limite(milissegundos) {
    const int fd = soquete(db);
    // A copy of its own: the client library may close its descriptor on a failure, and the
    // number could then name another file.
    m_fd = fd < 0 ? -1 : ::dup(fd);
    m_cliente = cliente(db);
    if (m_fd >= 0)
        m_thread = std::thread([this] { vigia(); });
}

Vigia::~Vigia() {
    {
        std::lock_guard trava(m_mutex);
        m_parar = true;
    }
    m_fim.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void Vigia::vigia() {
    using namespace std::chrono;
    using namespace std::chrono_literals;
    std::unique_lock trava(m_mutex);
    std::optional<steady_clock::time_point> desde; // the command in hand was first seen then
    while (!m_fim.wait_for(trava, 50ms, [this] { return m_parar; })) {
        if (!comandoEmCurso(m_cliente)) {
            desde.reset();
            continue;
        }
        const auto agora = steady_clock::now();
        if (!desde)
            desde = agora;
        tcp_info info{};
        socklen_t tamanho = sizeof info;
        if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &tamanho) != 0)
            continue;
        // Commands in a row keep it busy: only one that has waited the limit with no byte of
        // an answer for as long is silence.
        if (agora - *desde >= milliseconds(m_limite) && info.tcpi_last_data_recv >= static_cast<unsigned>(m_limite)) {
            ::shutdown(m_fd, SHUT_RDWR);
            m_cortou = true;
            return;
        }
    }
}

} // namespace lumivo::LimiteServidor
