/*
 * Answers a scale's request bytes with a preset reply. The line's thread calls tratar while a test
 * may change the reply, so both sides take m_mutex.
 */
#include "SimuladorBalanca.h"

namespace lumivo::pares {

bool SimuladorBalanca::conectar(const QString& dispositivo) {
    return m_linha.abrir(dispositivo, [this](QByteArray& entrada) { tratar(entrada); });
}

void SimuladorBalanca::definirResposta(const QByteArray& resposta) {
    std::lock_guard lk(m_mutex);
    m_resposta = resposta;
}

void SimuladorBalanca::aceitarSomente(char pedido) {
    std::lock_guard lk(m_mutex);
    m_pedido = pedido;
}

void SimuladorBalanca::tratar(QByteArray& entrada) {
    QByteArray resposta;
    {
        std::lock_guard lk(m_mutex);
        // Two accepted requests arriving together get two replies, sent in one write.
        for (char c : entrada) {
            const bool pedido = c == 4 || c == 5;
            if (pedido && (m_pedido == 0 || c == m_pedido))
                resposta += m_resposta;
        }
    }
    // Other bytes are dropped here too, but stay in the line's log.
    entrada.clear();
    if (!resposta.isEmpty())
        m_linha.enviar(resposta);
}

// The field is padded or cut to five, so "1,5" gives "1,5  " between bytes 2 and 3.
QByteArray SimuladorBalanca::resposta7(const QByteArray& campo5) {
    return QByteArray(1, 2) + campo5.leftJustified(5, ' ', true) + QByteArray(1, 3);
}

QByteArray SimuladorBalanca::resposta46(const QByteArray& campo7) {
    QByteArray r(46, ' ');
    r.replace(0, 11, "PESO LIQ.  ");
    r.replace(31, 7, campo7.leftJustified(7, ' ', true));
    return r;
}

QByteArray SimuladorBalanca::resposta56(const QByteArray& campo16, int tamanho) {
    QByteArray r(tamanho, ' ');
    r.replace(0, 8, "PESO:   ");
    r.replace(8, 16, campo16.leftJustified(16, ' ', true));
    // The carriage return takes the last byte, whatever the size.
    r[tamanho - 1] = '\r';
    return r;
}

} // namespace lumivo::pares
