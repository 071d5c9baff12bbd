#pragma once
// Bounds on the calls of a kept server connection. A connection that goes silent (a dropped NAT
// entry, a server frozen while its host still answers the ping) holds a call without end: the
// client library waits for the answer with no limit of its own. Three bounds cut it:
//   - the server's statement timeout, for a statement it runs too long (a lock wait);
//   - TCP keepalive and user timeout on the socket, for a peer whose packets stop;
//   - a watch on the socket (Vigia), for a peer that takes the request and never answers: a call
//     that has waited its limit with nothing back has its socket shut, so the call fails, and the
//     connection is opened again at its next check.

#include <QSqlDatabase>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumivo::LimiteServidor {

// The socket of an open PostgreSQL connection, or -1.
int soquete(const QSqlDatabase& db);
// The client library's own handle of a PostgreSQL connection, or null; and whether a command
// sent on it still waits for its end (read from the watch's thread: a flag the library keeps,
// whose value at worst lags one look).
void* cliente(const QSqlDatabase& db);
bool comandoEmCurso(void* cliente);

// Keepalive probes after `segundos` idle, one a second, `segundos` of them; unacknowledged data
// ends the connection after `segundos`. False when the socket refused them.
bool limitaTcp(const QSqlDatabase& db, int segundos);

// The server's statement timeout of the session, `segundos`; 0 gives back the server's own.
bool limitaComandos(const QSqlDatabase& db, int segundos);

// Watches the connection while it lives: a command that has been waiting more than
// `milissegundos`, with nothing received for as long, has the socket shut. Nothing to watch off
// PostgreSQL. The connection stays open (not closed by its owner) while the watch lives.
class Vigia {
public:
    Vigia(const QSqlDatabase& db, int milissegundos);
    ~Vigia();
    Vigia(const Vigia&) = delete;
    Vigia& operator=(const Vigia&) = delete;
    // The socket was shut by the watch.
    bool cortou() const { return m_cortou; }

private:
    void vigia();

    int m_fd = -1; // a copy of the connection's socket, kept until the watch ends
    void* m_cliente = nullptr;
    int m_limite;
    std::mutex m_mutex;
    std::condition_variable m_fim;
    bool m_parar = false;
    std::atomic<bool> m_cortou{false};
    std::thread m_thread;
};

} // namespace lumivo::LimiteServidor
