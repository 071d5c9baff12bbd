/*
 * Runs a serial line at a fixed 9600 8N1 through QSerialPort, with bounded waits in place of an
 * event loop. The device path is chosen first, by number or directly, and takes effect at the next
 * conectar. On a closed port, reads give nothing, writes and waits answer false, and the clearing
 * calls do nothing.
 */
#include "device/PortaSerial.h"

#include "base/Arq_INI.h"
#include "base/Instalacao.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace lumivo {

namespace {
// 9600 8N1 moves about 960 bytes a second; allow twice that and a fixed margin for the drain.
int prazoEscritaMs(qsizetype bytes) { return 500 + static_cast<int>(bytes * 2); }
} // namespace

PortaSerial::PortaSerial() : m_porta(std::make_unique<QSerialPort>()) {}

PortaSerial::~PortaSerial() { desconectar(); }

// Port numbers start at 1 and the ttyS devices at 0, so 1 gives /dev/ttyS0. Number 11 stands for
// the first USB adapter, and a number below 1 gives an empty path.
QString PortaSerial::dispositivoDaPorta(int numero) {
    if (numero == 11)
        return QStringLiteral("/dev/ttyUSB0");
    if (numero < 1)
        return {};
    return QStringLiteral("/dev/ttyS%1").arg(numero - 1);
}

// An entry such as COM3 under PORTAS overrides the fixed mapping; a missing or blank one falls
// back to it.
QString PortaSerial::dispositivoConfigurado(const QString& pastaPrograma, int numero) {
    const QString caminho = Arq_INI::ler(InstalacaoConfig::arquivo(pastaPrograma), QStringLiteral("PORTAS"),
                                         QStringLiteral("COM%1").arg(numero))
                                .trimmed();
    return caminho.isEmpty() ? dispositivoDaPorta(numero) : caminho;
}

void PortaSerial::definirPorta(int numero) {
    m_numero = numero;
    m_dispositivo = dispositivoDaPorta(numero);
}

// Replaces the path only and keeps the number; a later definirPorta overwrites this path.
void PortaSerial::definirDispositivo(const QString& caminho) { m_dispositivo = caminho; }

bool PortaSerial::conectar() {
    // An open port is closed first, so calling this again moves the connection to the current
    // device path.
    if (m_porta->isOpen())
        m_porta->close();
    m_porta->setPortName(m_dispositivo);
    m_porta->setBaudRate(QSerialPort::Baud9600);
    m_porta->setParity(QSerialPort::NoParity);
    m_porta->setDataBits(QSerialPort::Data8);
    m_porta->setStopBits(QSerialPort::OneStop);
    m_porta->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_porta->open(QIODevice::ReadWrite)) {
        m_erro = m_porta->errorString();
        return false;
    }
    // A pseudo-terminal has no modem lines; the printer does not need them to answer.
    m_porta->setDataTerminalReady(true);
    m_porta->setRequestToSend(true);
    // Raising the modem lines may leave an error on a device without them, and escrever would take
    // that old error for a failed write.
    m_porta->clearError();
    m_erro.clear();
    return true;
}

void PortaSerial::desconectar() {
    if (m_porta->isOpen())
        m_porta->close();
}

bool PortaSerial::conectada() const { return m_porta->isOpen(); }

bool PortaSerial::escrever(const QByteArray& dados) {
    if (!m_porta->isOpen())
        return false;
    if (m_porta->write(dados) != dados.size())
        return false;
    // Ten bytes get 520 ms. On a false answer part of the data may already have left.
    QDeadlineTimer prazo(prazoEscritaMs(dados.size()));
    while (m_porta->bytesToWrite() > 0) {
        if (prazo.hasExpired())
            return false;
        // A wait that merely timed out is not a failure: the loop goes on until the deadline
        // above, and only a real port error stops it early.
        if (!m_porta->waitForBytesWritten(static_cast<int>(prazo.remainingTime())) &&
            m_porta->error() != QSerialPort::NoError && m_porta->error() != QSerialPort::TimeoutError)
            return false;
    }
    return true;
}

QByteArray PortaSerial::ler() {
    if (!m_porta->isOpen())
        return {};
    // Without an event loop the port only takes in what arrived when it is asked to.
    m_porta->waitForReadyRead(0);
    return m_porta->readAll();
}

bool PortaSerial::aguardarEntrada(int ms) {
    if (!m_porta->isOpen())
        return false;
    // waitForReadyRead waits for new bytes, so without this check it could sit out the whole time
    // with data already in the buffer.
    if (m_porta->bytesAvailable() > 0)
        return true;
    // A negative time would make Qt wait without limit, so it is turned into a single immediate
    // look.
    return m_porta->waitForReadyRead(ms > 0 ? ms : 0);
}

void PortaSerial::limparEntrada() {
    if (!m_porta->isOpen())
        return;
    // Bytes that have arrived but were not yet taken in are fetched first, so that they are
    // dropped too and do not show up in the next ler.
    m_porta->waitForReadyRead(0);
    m_porta->clear(QSerialPort::Input);
    m_porta->readAll();
}

void PortaSerial::limparSaida() {
    if (m_porta->isOpen())
        m_porta->clear(QSerialPort::Output);
}

} // namespace lumivo
