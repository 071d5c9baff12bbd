#pragma once
// A serial scale on the far end of a pseudo-terminal: it answers each request character (EOT or
// ENQ) with the reply set for it, or stays silent. Anything else it is sent is kept unanswered,
// so a test sees a stray byte among the requests.

#include "LinhaSimulador.h"

#include <QByteArray>
#include <QString>

#include <mutex>

namespace lumivo::pares {

class SimuladorBalanca {
public:
    ~SimuladorBalanca() { desconectar(); }

    bool conectar(const QString& dispositivo);
    void desconectar() { m_linha.fechar(); }

    // The reply to every request from now on; empty = silence.
    void definirResposta(const QByteArray& resposta);
    // Replies to the request character only when it is this one (EOT 4 or ENQ 5); 0 = either.
    void aceitarSomente(char pedido);

    QByteArray recebidos() const { return m_linha.recebidos(); }

    // The replies of the layouts the checkout reads, the weight placed where each layout has it.
    static QByteArray resposta7(const QByteArray& campo5);
    static QByteArray resposta46(const QByteArray& campo7);
    static QByteArray resposta56(const QByteArray& campo16, int tamanho = 56);

private:
    void tratar(QByteArray& entrada);

    std::mutex m_mutex;
    QByteArray m_resposta;
    char m_pedido = 0;
    LinhaSimulador m_linha; // last: its thread stops before the rest goes
};

} // namespace lumivo::pares
