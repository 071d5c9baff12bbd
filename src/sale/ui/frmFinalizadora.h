#pragma once
// The payment dialog: a thin shell over FinalizadoraLogica, which holds every rule. The window
// previews its keys (C, D, Enter, Esc) before the amount box.

#include "sale/Finalizadora.h"

#include "sale/ui/DialogoValor.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumivo {

class frmFinalizadora : public DialogoValor {
    Q_OBJECT
public:
    explicit frmFinalizadora(FinalizadoraLogica& logica, QWidget* pai = nullptr);

    QLabel* txtTipo = nullptr;
    QLineEdit* txtValor = nullptr;
    QPushButton* Opt_credito = nullptr;
    QPushButton* Opt_debito = nullptr;

public Q_SLOTS:
    void reject() override; // Esc

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void refletir();

    FinalizadoraLogica& m_logica;
};

} // namespace lumivo
