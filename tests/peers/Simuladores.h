#pragma once
// Printer simulators on the far end of a serial link: a Yanco printer, an NCR printer and a
// Bematech printer answering raw packets. Each one keeps its fiscal state in the virtual printer
// core (its memory in a folder), answers the commands the checkout sends, and can play faults.
// A test may also script the answer to a command (`roteiro`), ahead of the printer's own.

#include "LinhaSimulador.h"

#include <EcfVirtual.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace lumivo::pares {

class SimuladorBase {
public:
    // The printer's memory and settings live in `pasta`; its clock is the real one.
    explicit SimuladorBase(const QString& pasta, const QString& nome);
    virtual ~SimuladorBase() = default;

    bool conectar(const QString& dispositivo);
    void desconectar() { m_linha.fechar(); }

    // Every byte the program sent since the start or the last clear.
    QByteArray recebidos() const { return m_linha.recebidos(); }
    void limparRecebidos() { m_linha.limparRecebidos(); }

    void injetar(Falha f, int vezes = 1) { m_falhas.injetar(f, vezes); }
    void limparFalhas() { m_falhas.limpar(); }
    // Bytes sent unasked, such as a late answer to an earlier exchange.
    void enviarAgora(const QByteArray& b) { m_linha.enviar(b); }
    // Bytes answered and bytes sent since the connection (see LinhaSimulador).
    qint64 bytesTratados() const { return m_linha.tratados(); }
    qint64 bytesEnviados() const { return m_linha.enviados(); }

    // The scripted answer for a command (its text, code first), or nothing for the printer's own.
    std::function<std::optional<QByteArray>(const QByteArray& comando)> roteiro;

    // The printer core; lock while reading it from the test thread.
    ecfvirtual::EcfVirtual& nucleo() { return *m_nucleo; }
    std::unique_lock<std::mutex> travar() { return std::unique_lock(m_mutex); }

protected:
    virtual void tratar(QByteArray& entrada) = 0;
    std::optional<QByteArray> roteirizado(const QByteArray& comando);
    void enviar(const QByteArray& b) { m_linha.enviar(b); }

    std::unique_ptr<ecfvirtual::EcfVirtual> m_nucleo;
    std::mutex m_mutex;
    FilaFalhas m_falhas;

private:
    LinhaSimulador m_linha; // last: its thread stops before the rest goes
};

// Yanco: answers each packet with DC4, seven characters the checkout must not interpret
// ("0000000" unless a test sets them), the data part (reply code first, but for "25", "2E" and
// "2F"), ETX and the 16-bit sum; NAK for a packet whose sum is wrong.
class SimuladorYanco : public SimuladorBase {
public:
    explicit SimuladorYanco(const QString& pasta);
    ~SimuladorYanco() override { desconectar(); }

    // The seven uninterpreted reply characters; EcoSequencia puts the packet's sequence and "000"
    // there, as some printers do.
    static inline const QByteArray EcoSequencia = QByteArrayLiteral("<eco>");
    void definirPosicoesLivres(const QByteArray& livres);

    // The data part the printer answers to a command: exposed so tests can compare.
    QByteArray responder(const QByteArray& comando);
    QByteArray ultimoComando() const;

    // Register n of the "34" reading, in hundredths: 1 grand total at the start of the day, 2 gross
    // sales, 3 and 4 ICMS and ISS surcharges, 5 and 6 ICMS and ISS discounts, 7 cancellations,
    // 8 net sales (2 - 7 - 5 - 6 + 3 + 4), 9 cancelled receipts (CFD), 28 to 57 the payment forms
    // in their order, 58 to 73 the tax slots (72 stays the receipt's subtotal), anything else 0.
    qint64 registroYanco(int registro) const;

protected:
    void tratar(QByteArray& entrada) override;

private:
    int m_blocoMF = 0; // the next fiscal-memory block "2D1" answers
    QByteArray m_ultimo;
    QByteArray m_livres = QByteArrayLiteral("0000000");
};

// NCR: ACK "0" to an enquiry (SYN while busy), ACK "1" to a command, or a data block STX, data,
// ETX, sum for the reading commands. Status command "30": status byte, six-digit COO, "\",
// subtotal in hundredths, "\"; the status byte tells how the last command went.
class SimuladorNCR : public SimuladorBase {
public:
    explicit SimuladorNCR(const QString& pasta);
    ~SimuladorNCR() override { desconectar(); }

    // Data block text of a reading command, or nothing when the command is not a reading.
    std::optional<QByteArray> responder(const QByteArray& comando);

    // The day's totals that reading "45" answers, 75 whole numbers (money in hundredths):
    // 0 CRZ, 1 COO, 2 cancelled receipts (CFD), 3 CCF, 4 GNF, 5 CRO, 6 grand total at the start
    // of the day, 7 grand total, 8 CFD at the start of the day, 9 float, 10 withdrawals,
    // 11 non-fiscal total, 21 to 38 the rate slots 1 to 9 as pairs (sold, tax due), 39 to 41
    // ICMS substitution, exempt and not taxed, 42 to 44 the same for ISS, 45 and 46 ISS
    // cancellations and discounts, 47 gross sales, 48 cancellations, 49 discounts, 50 surcharges,
    // 51 net sales, 52 ISS surcharges, 66 to 74 the payment forms 1 to 9; the rest 0.
    QList<qint64> totaisNCR() const;
    // The status byte "30" reports (61 = OK); a test may set it.
    void definirStatus(int byte);

protected:
    void tratar(QByteArray& entrada) override;

private:
    int m_status = 61;
};

// Bematech raw packets: ACK and two status bytes, or the refusal byte 15 for a packet whose
// length or sum is wrong. Status: 0,0 done; 64,0 paper low; 128,0 out of paper; 0,8 refused.
class RespondedorBematech : public SimuladorBase {
public:
    explicit RespondedorBematech(const QString& pasta);
    ~RespondedorBematech() override { desconectar(); }

protected:
    void tratar(QByteArray& entrada) override;

private:
    QByteArray responder(const QByteArray& comando);
};

} // namespace lumivo::pares
