#pragma once
// What an operation that may be refused answers: done, or the message the user is to be shown.
// A refused operation has written nothing.

#include <QString>
#include <utility>

namespace lumivo {

struct [[nodiscard]] ResultadoOperacao {
    QString mensagem; // empty when done

    bool ok() const { return mensagem.isEmpty(); }
    static ResultadoOperacao feito() { return {}; }
    static ResultadoOperacao recusa(QString texto) { return {std::move(texto)}; }
};

} // namespace lumivo
