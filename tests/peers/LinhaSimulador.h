#pragma once
// The simulator's end of a serial link: a thread reads the device, hands what arrived to the
// simulator and writes its answers back. Everything received is kept, so tests can compare the
// bytes the program sent with the frames they expect.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace lumivo::pares {

// Faults a simulator can play on its next answers.
enum class Falha {
    Silencio,        // no answer at all
    Nak,             // refuses the frame
    SomaErrada,      // the answer's sum is wrong
    Parcial,         // only the first part of the answer
    Ocupada,         // NCR: busy (SYN) to the enquiry
};

class LinhaSimulador {
public:
    // Consumes the complete frames at the front of `entrada` and answers them.
    using Tratador = std::function<void(QByteArray& entrada)>;

    LinhaSimulador() = default;
    ~LinhaSimulador();
    LinhaSimulador(const LinhaSimulador&) = delete;
    LinhaSimulador& operator=(const LinhaSimulador&) = delete;

    bool abrir(const QString& dispositivo, Tratador tratador);
    void fechar();
    void enviar(const QByteArray& bytes);

    QByteArray recebidos() const;
    void limparRecebidos();

    // Bytes the simulator has answered (every byte received, once its answers were written) and
    // bytes it wrote, since it opened: the link is at rest when the program's end matches them.
    qint64 tratados() const { return m_tratados.load(std::memory_order_acquire); }
    qint64 enviados() const { return m_enviados.load(std::memory_order_acquire); }

private:
    void laco();

    int m_fd = -1;
    Tratador m_tratador;
    std::thread m_thread;
    std::atomic<bool> m_parar{false};
    std::atomic<qint64> m_tratados{0};
    std::atomic<qint64> m_enviados{0};
    mutable std::mutex m_mutex;
    QByteArray m_recebidos;
    QByteArray m_pendente;
};

// Faults queued for the next answers: each one for a number of answers, or for all (-1).
class FilaFalhas {
public:
    void injetar(Falha f, int vezes) {
        std::lock_guard lk(m_mutex);
        m_falha = f;
        m_vezes = vezes;
    }
    void limpar() { injetar(Falha::Silencio, 0); }
    // The fault this answer plays, if any of the given kinds is queued.
    bool consumir(Falha f) {
        std::lock_guard lk(m_mutex);
        if (m_vezes == 0 || m_falha != f)
            return false;
        if (m_vezes > 0)
            --m_vezes;
        return true;
    }

private:
    std::mutex m_mutex;
    Falha m_falha = Falha::Silencio;
    int m_vezes = 0;
};

} // namespace lumivo::pares
