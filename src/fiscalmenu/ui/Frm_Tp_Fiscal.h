#pragma once
// The fiscal menu's reading windows, shells over LeiturasFiscais.h:
//  - Frm_Tp_Fiscal1 (" Menu Fiscal - Tipo Relatório"): X and fiscal-memory readings;
//  - Frm_Tp_Fiscal2 (" Menu Fiscal - MFD"): one class for Frm_Tp_Fiscal2_MP2000 and
//    Frm_Tp_Fiscal2_MP2100, which differ only as FamiliaMFD says (wait text, library, the boxes'
//    focus rules, the end-of-run files).
// "&OK" is disabled while a run lasts and enabled again on every way out.

#include "fiscalmenu/LeiturasFiscais.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumivo {

class Frm_Tp_Fiscal1 : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Tp_Fiscal1(Contexto& ctx, QWidget* pai = nullptr);
    LeituraFiscal& logica() { return m_logica; }

    void Command1_Click();
    void AguardeOn();
    void AguardeOff();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void rotula();
    void perdeFoco(QLineEdit* caixa);

    Contexto& m_ctx;
    LeituraFiscal m_logica;
    bool m_ocupado = false;
    QLabel *Label3 = nullptr, *Label1 = nullptr, *Label2 = nullptr;
    QGroupBox *emissao = nullptr, *intervalo = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr, *Option4 = nullptr;
    QLineEdit *Text2 = nullptr, *Text3 = nullptr, *txtMsg = nullptr;
    QPushButton *Command1 = nullptr, *Command6 = nullptr;
};

class Frm_Tp_Fiscal2 : public QDialog {
    Q_OBJECT
public:
    Frm_Tp_Fiscal2(Contexto& ctx, FamiliaMFD familia, QWidget* pai = nullptr);
    EspelhoMFD& logica() { return m_logica; }

    void Command1_Click();
    void AguardeOn();
    void AguardeOff();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void rotula();

    Contexto& m_ctx;
    EspelhoMFD m_logica;
    bool m_ocupado = false;
    QLabel *Label1 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QGroupBox* Frm_Tp_Fiscal2_Frame = nullptr;
    QRadioButton *Option5 = nullptr, *Option6 = nullptr;
    QLineEdit *Text4 = nullptr, *Text5 = nullptr, *txtMsg = nullptr;
    QPushButton *Command1 = nullptr, *Command6 = nullptr;
};

// The fiscal menu's way in: TipoRelatorioFiscal set, the window shown modally. The MFD window
// is chosen by ModeloECF.
void MostraTpFiscal1(Contexto& ctx, int tipoRelatorio, QWidget* pai = nullptr);
void MostraTpFiscal2(Contexto& ctx, int tipoRelatorio, QWidget* pai = nullptr);

} // namespace lumivo
