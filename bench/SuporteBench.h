#pragma once
// What the benchmarks share: a message service that answers every box with its default button
// and counts them (a benchmark run that showed a box measured a failure), and a fresh if.db.

#include "base/Banco.h"
#include "base/Mensagens.h"

#include <QString>
#include <QtGlobal>

namespace lumivo::bench {

class MensagensMudas : public Mensagens {
public:
    Resposta mostrar(const Caixa& c) override {
        ++caixas;
        return respostaPadrao(c);
    }
    std::optional<QString> entrada(const CaixaEntrada&) override { return std::nullopt; }
    int caixas = 0;
};

// The local file made from the schema scripts in the data folder; the run stops without it.
inline void criaArquivoLocal(const QString& pasta) {
    ErroBanco e;
    if (!Banco::criarArquivoLocal(pasta, QStringLiteral(LUMIVO_DB_DIR "/local"), &e))
        qFatal("if.db: %s", qPrintable(e.descricao));
}

} // namespace lumivo::bench
