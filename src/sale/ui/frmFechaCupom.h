#pragma once
// The change window: a thin shell over FechaCupomLogica. Any character key closes it.

#include "sale/FechaCupom.h"

#include <QDialog>

class QLineEdit;

namespace lumivo {

class frmFechaCupom : public QDialog {
    Q_OBJECT
public:
    explicit frmFechaCupom(FechaCupomLogica& logica, QWidget* pai = nullptr);

    QLineEdit* txtSubTotal = nullptr;
    QLineEdit* txtPago = nullptr;
    QLineEdit* txtTroco = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    FechaCupomLogica& m_logica;
    bool m_ativado = false;
};

} // namespace lumivo
