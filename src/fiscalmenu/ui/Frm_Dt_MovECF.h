#pragma once
// Frm_Dt_MovECF: the movement-by-ECF dialog, a shell over Dt_MovECF. Digits only in the three
// boxes, Esc leaves after the question, "&OK" runs the file.

#include "fiscalmenu/Dt_MovECF.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumivo {

class Frm_Dt_MovECF : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Dt_MovECF(Contexto& ctx, QWidget* pai = nullptr);
    ~Frm_Dt_MovECF() override;
    Dt_MovECF& logica() { return m_logica; }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    void le();
    void reflete();

    Dt_MovECF m_logica;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *txtMsg = nullptr;
    QPushButton *Command1 = nullptr, *Command6 = nullptr;
};

} // namespace lumivo
