#pragma once
// The period dialog of the payment-means report (" Período"), shown modally by the fiscal menu.

#include "fiscalmenu/Periodo.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumivo {

class Frm_Periodo : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Periodo(Contexto& ctx, QWidget* pai = nullptr);

    Frm_PeriodoLogica& logica() { return m_logica; }
    // Shows the dialog modally, centred on the screen, with empty boxes.
    static void mostrar(Contexto& ctx, QWidget* pai = nullptr);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // No key handling at window level: Escape asks to leave only from the date boxes.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Command1_Click();
    void Command6_Click();
    void aguarde(bool ligado);

    Frm_PeriodoLogica m_logica;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *txtMsg = nullptr;
    QLineEdit *Text2 = nullptr, *Text3 = nullptr;
    QPushButton *Command1 = nullptr, *Command6 = nullptr;
};

} // namespace lumivo
