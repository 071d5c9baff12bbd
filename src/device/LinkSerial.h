#pragma once
// The byte link the serial printer protocols talk over. The console's serial control
// (PortaSerial) is the real one; the protocols only see this, so they can run over any link.

#include <QByteArray>
#include <QString>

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
