#pragma once
// The salesperson dialog: a shell over Vendedor, which holds every rule.

#include "sale/Vendedor.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace lumivo {

class Frm_Vendedor : public QDialog {
    Q_OBJECT
public:
    Frm_Vendedor(Vendedor& logica, QWidget* pai = nullptr);

    QComboBox* Combo_Vendedor = nullptr;
    QPushButton *Cmd_Confirma = nullptr, *Cmd_Sair = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void reject() override { m_logica.Cmd_Sair_Click(); }

private:
    Vendedor& m_logica;
};

} // namespace lumivo
