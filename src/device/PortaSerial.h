#pragma once
// The console's serial control (Form2.MSComm1): one QSerialPort shared by the Yanco and NCR
// printers, the raw Bematech packet and the serial scale. The console owns it for the whole run
// and hands it to the protocols through the context.

#include "device/LinkSerial.h"

#include <QString>
#include <functional>
#include <memory>

class QSerialPort;

namespace lumivo {

class PortaSerial : public LinkSerial {
public:
    PortaSerial();
    ~PortaSerial() override;
    PortaSerial(const PortaSerial&) = delete;
    PortaSerial& operator=(const PortaSerial&) = delete;

    // The device behind a port number of the settings: COM n is the n-th serial line, 11 the
    // first USB serial adapter.
    static QString dispositivoDaPorta(int numero);
    // The device of a port number on this terminal: the path lumivo.ini gives it in section
    // PORTAS ("COM1=/dev/ttyUSB1"; COM11 is the USB port), else dispositivoDaPorta.
    static QString dispositivoConfigurado(const QString& pastaPrograma, int numero);

    // The port number ("CommPort") or, in place of it, a device path such as a pseudo-terminal.
    void definirPorta(int numero);
    void definirDispositivo(const QString& caminho);
    QString dispositivo() const { return m_dispositivo; }
    int numeroPorta() const { return m_numero; }

    // Opens the port at 9600 baud, no parity, 8 data bits, 1 stop bit, DTR and RTS on.
    bool conectar();
    void desconectar();
    QString erro() const { return m_erro; }

    bool conectada() const override;
    bool escrever(const QByteArray& dados) override;
    QByteArray ler() override;
    bool aguardarEntrada(int ms) override;
    void limparEntrada() override;
    void limparSaida() override;
    void indicarEspera(bool ativa) override {
        if (aoEsperar)
            aoEsperar(ativa);
    }

    // Set by the window: shows or restores the mouse pointer around an exchange.
    std::function<void(bool)> aoEsperar;

private:
    std::unique_ptr<QSerialPort> m_porta;
    QString m_dispositivo;
    int m_numero = 0;
    QString m_erro;
};

} // namespace lumivo
