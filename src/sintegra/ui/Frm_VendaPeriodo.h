#pragma once
// Frm_VendaPeriodo ("Vendas no Período"): the period-sales dialog of the fiscal menu, a shell over
// Frm_VendaPeriodoLogica. Two date boxes (ddmmaaaa, digits only), the layout frame with
// "&Convênio 57/95" chosen at opening, "&OK" and "&Sair"; Esc in a date box asks to leave.

#include "sintegra/VendasPeriodoDialogo.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace lumivo {

class Frm_VendaPeriodo : public QDialog {
    Q_OBJECT
public:
    explicit Frm_VendaPeriodo(Contexto& ctx, QWidget* pai = nullptr, Frm_VendaPeriodoLogica::Etapas etapas = {});

    Frm_VendaPeriodoLogica& logica() { return m_logica; }
    // Shows the dialog modally, centred on the screen (the fiscal menu's "&Vendas do Período").
    static void mostrar(Contexto& ctx, QWidget* pai = nullptr, Frm_VendaPeriodoLogica::Etapas etapas = {});

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Command1_Click();
    void Command6_Click();
    void AguardeOn();
    void AguardeOff();

    Frm_VendaPeriodoLogica m_logica;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr;
    QPushButton *Command1 = nullptr, *Command6 = nullptr;
};

} // namespace lumivo
