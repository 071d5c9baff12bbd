#pragma once
// The first-run set-up window over PrimeiraExecucao: it reads its controls into the logic,
// forwards the focus changes and buttons, and closes when OK passed.

#include "console/PrimeiraExecucao.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumivo {

class Frm_PortaCOM : public QDialog {
    Q_OBJECT
public:
    explicit Frm_PortaCOM(Contexto& ctx, QWidget* pai = nullptr);
    PrimeiraExecucao& logica() { return m_logica; }

    void Command1_Click();
    void Command2_Click();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void reject() override; // no close box: Esc does not close either

private:
    void lerControles();
    void mostrarLogica();
    void centralizar();
    void focar(PrimeiraExecucao::Campo campo);

    PrimeiraExecucao m_logica;
    QLineEdit* Msk_CNPJ = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr;
    QLabel *Label4 = nullptr, *Label5 = nullptr;
    QLineEdit *Txt_CodNacECF = nullptr, *Txt_Ordem = nullptr, *txtIpServidor = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
};

// Registers the first-run windows with the settings read (Funcoes_Genericas::LeParametrosBD), so
// that a terminal without a device row shows them; `encerrar` ends the program at once.
void RegistraJanelasPrimeiraExecucao(std::function<void()> encerrar = {});

} // namespace lumivo
