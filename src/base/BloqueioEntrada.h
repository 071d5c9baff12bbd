#pragma once
// The program's own input block while a receipt prints: every window of this program drops
// keyboard and mouse input (an event filter on the application), other programs stay usable,
// so a TEF manager's window can still be answered. Lifted by ativar(false) and by destruction.

#include <QObject>

namespace lumivo {

class BloqueioEntrada : public QObject {
public:
    BloqueioEntrada() = default;
    ~BloqueioEntrada() override;
    BloqueioEntrada(const BloqueioEntrada&) = delete;
    BloqueioEntrada& operator=(const BloqueioEntrada&) = delete;

    void ativar(bool sim);
    bool ativo() const { return m_ativo; }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    bool m_ativo = false;
};

} // namespace lumivo
