/*
 * Opens a terminal device in raw mode and runs one thread that polls it, logs the bytes and hands
 * the pending ones to a handler, which may answer through enviar on that same thread. The log is
 * shared with callers under m_mutex, while m_pendente is touched by the thread alone. Closing
 * joins the thread before the descriptor goes, so laco never polls a closed one.
 */
#include "LinhaSimulador.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace lumivo::pares {

LinhaSimulador::~LinhaSimulador() { fechar(); }

bool LinhaSimulador::abrir(const QString& dispositivo, Tratador tratador) {
    fechar();
    m_fd = ::open(dispositivo.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    termios t{};
    if (::tcgetattr(m_fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B9600);
        ::tcsetattr(m_fd, TCSANOW, &t);
    }
    m_tratador = std::move(tratador);
    // fechar has just set this flag; left true, the new thread would end at once.
    m_parar = false;
    m_tratados = 0;
    m_enviados = 0;
    m_thread = std::thread([this] { laco(); });
    return true;
}

void LinhaSimulador::fechar() {
    m_parar = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void LinhaSimulador::enviar(const QByteArray& bytes) {
    qsizetype feito = 0;
    while (feito < bytes.size() && m_fd >= 0) {
        const ssize_t n = ::write(m_fd, bytes.constData() + feito, static_cast<size_t>(bytes.size() - feito));
        if (n > 0) {
            feito += n;
            m_enviados.fetch_add(n, std::memory_order_release);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            // The device takes no more for now, so wait up to 20 ms and resume from feito.
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 20);
        }
    }
}

QByteArray LinhaSimulador::recebidos() const {
    std::lock_guard lk(m_mutex);
    return m_recebidos;
}

void LinhaSimulador::limparRecebidos() {
    std::lock_guard lk(m_mutex);
    m_recebidos.clear();
}

void LinhaSimulador::laco() {
    char buf[512];
    while (!m_parar) {
        pollfd p{m_fd, POLLIN, 0};
        // The short timeout lets an idle thread notice m_parar.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        {
            std::lock_guard lk(m_mutex);
            m_recebidos.append(buf, n);
        }
        m_pendente.append(buf, n);
        m_tratador(m_pendente);
        m_tratados.fetch_add(n, std::memory_order_release);
    }
}

} // namespace lumivo::pares
