/*
 * Implements Mensagens with Qt dialogs, keeping a fallback parent for when no program window is
 * active.
 */
#pragma once
// The message-box service on real windows.

#include "base/Mensagens.h"

class QWidget;

namespace lumivo {

class MensagensQt : public Mensagens {
public:
    explicit MensagensQt(QWidget* pai = nullptr) : m_pai(pai) {}
    void definirPai(QWidget* pai) { m_pai = pai; }
    Resposta mostrar(const Caixa& caixa) override;
    std::optional<QString> entrada(const CaixaEntrada& caixa) override;

private:
    QWidget* pai() const;

    // Not owned; when null, such boxes open without a parent.
    QWidget* m_pai;
};

} // namespace lumivo
