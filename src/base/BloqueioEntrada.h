#pragma once
// The program's own input block while a receipt prints: every window of this program drops
// keyboard and mouse input (an event filter on the application), other programs stay usable,
// so a TEF manager's window can still be answered. Lifted by ativar(false) and by destruction.

#include <QEvent>
#include <QObject>

#include <vector>

namespace lumivo {

// Keyboard, mouse, wheel, touch, tablet and context-menu events: what a user sends to a window.
bool eventoDeEntrada(QEvent::Type tipo);

class BloqueioEntrada : public QObject {
public:
    BloqueioEntrada() = default;
    ~BloqueioEntrada() override;
    BloqueioEntrada(const BloqueioEntrada&) = delete;
    BloqueioEntrada& operator=(const BloqueioEntrada&) = delete;

    void ativar(bool sim);
    bool ativo() const { return m_ativo; }

    // Every block lifted while a box is shown, put back after: a box can always be answered.
    class Pausa {
    public:
        Pausa();
        ~Pausa();
        Pausa(const Pausa&) = delete;
        Pausa& operator=(const Pausa&) = delete;

    private:
        std::vector<BloqueioEntrada*> m_pausados;
    };

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    bool m_ativo = false;
};

} // namespace lumivo
