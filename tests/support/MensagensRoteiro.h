#pragma once
// Scripted message boxes: answers are queued before the flow runs, every box shown is recorded.
// A box with no queued answer gets its default button (what Enter would give).

#include "base/Mensagens.h"

#include <QList>
#include <deque>

namespace lumivo::teste {

class MensagensRoteiro : public Mensagens {
public:
    Resposta mostrar(const Caixa& caixa) override;
    std::optional<QString> entrada(const CaixaEntrada& caixa) override;

    void responder(Resposta r) { m_respostas.push_back(r); }
    void digitar(std::optional<QString> texto) { m_textos.push_back(std::move(texto)); }

    QList<Caixa> caixas;
    QList<CaixaEntrada> entradas;
    // Texts of the boxes shown, in order, for short assertions.
    QStringList textos() const;
    bool respostasPendentes() const { return !m_respostas.empty() || !m_textos.empty(); }

private:
    std::deque<Resposta> m_respostas;
    std::deque<std::optional<QString>> m_textos;
};

} // namespace lumivo::teste
