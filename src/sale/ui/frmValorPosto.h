#pragma once
// The fuel dialog: a shell over ValorPosto, which holds every rule.

#include "sale/ValorPosto.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumivo {

class frmValorPosto : public QDialog {
    Q_OBJECT
public:
    frmValorPosto(ValorPosto& logica, QWidget* pai = nullptr);

    QLabel* lbProduto = nullptr;
    QLineEdit *Txt_Unitario = nullptr, *Txt_Quantidade = nullptr, *txtValor = nullptr;
    QPushButton *Cmd_OK = nullptr, *Cmd_Sair = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void reject() override { m_logica.Cmd_Sair_Click(); }

private:
    void refletir();
    ValorPosto& m_logica;
};

} // namespace lumivo
