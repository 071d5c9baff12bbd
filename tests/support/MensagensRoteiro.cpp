/*
 * Each call is recorded before its queue is consulted, so a box shows up in the lists even when no
 * answer was scripted; boxes and text inputs draw from separate first-in, first-out queues.
 */
#include "support/MensagensRoteiro.h"

namespace lumivo::teste {

Resposta MensagensRoteiro::mostrar(const Caixa& caixa) {
    caixas << caixa;
    if (m_respostas.empty())
        return respostaPadrao(caixa);
    const Resposta r = m_respostas.front();
    m_respostas.pop_front();
    return r;
}

std::optional<QString> MensagensRoteiro::entrada(const CaixaEntrada& caixa) {
    entradas << caixa;
    if (m_textos.empty())
        return std::nullopt;
    auto t = m_textos.front();
    m_textos.pop_front();
    return t;
}

QStringList MensagensRoteiro::textos() const {
    QStringList r;
    for (const Caixa& c : caixas)
        r << c.texto;
    return r;
}

} // namespace lumivo::teste
