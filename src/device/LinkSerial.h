#pragma once
// The byte link the serial printer protocols talk over. The console's serial control
// (PortaSerial) is the real one; the protocols only see this, so they can run over any link.

#include <QByteArray>
#include <QString>
#include <QThread>

#include <chrono>

namespace lumivo {

class LinkSerial {
public:
    virtual ~LinkSerial() = default;

    virtual bool conectada() const = 0;
    // Sends the bytes and waits, within a bounded time, until they left. False on a port failure.
    virtual bool escrever(const QByteArray& dados) = 0;
    // Everything received so far, removed from the link (the control's Input).
    virtual QByteArray ler() = 0;
    // Blocks up to `ms` for more input without running any event; true when some arrived.
    virtual bool aguardarEntrada(int ms) = 0;
    // Discard what was received and not read yet / what was not sent yet.
    virtual void limparEntrada() = 0;
    virtual void limparSaida() = 0;
    // The hourglass pointer while an exchange runs; the window that owns the port decides how.
    virtual void indicarEspera(bool /*ativa*/) {}

    // The clock the protocols time their windows by (milliseconds of a monotonic clock) and
    // their pause that runs no event. A link whose far end is simulated may run them on a
    // clock of its own.
    virtual qint64 agoraMs() const {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    virtual void pausar(int ms) { QThread::msleep(static_cast<unsigned long>(qMax(0, ms))); }
};

// Shows the hourglass for the length of an exchange, on every path out of it.
class EsperaSerial {
public:
    explicit EsperaSerial(LinkSerial& l) : m_link(l) { m_link.indicarEspera(true); }
    ~EsperaSerial() { m_link.indicarEspera(false); }
    EsperaSerial(const EsperaSerial&) = delete;
    EsperaSerial& operator=(const EsperaSerial&) = delete;

private:
    LinkSerial& m_link;
};

} // namespace lumivo
