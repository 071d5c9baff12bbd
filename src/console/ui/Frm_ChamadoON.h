#pragma once
// The online support call window over ChamadoON.

#include "console/ChamadoON.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumivo {

class Frm_ChamadoON : public QDialog {
    Q_OBJECT
public:
    explicit Frm_ChamadoON(Contexto& ctx, QWidget* pai = nullptr);
    ChamadoON& logica() { return m_logica; }

    void Cmd_ChamadoON_Click();
    void Cmd_Cancelar_ChamadoON_Click();

protected:
    void reject() override; // Esc asks as "Fechar" does
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void Combo1_Click();

    ChamadoON m_logica;
    QLabel *Lbl_RSocial = nullptr, *Lbl_CNPJ = nullptr, *Lbl_Telefone = nullptr, *Lbl_Cidade = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit *MaskEdBox1 = nullptr, *Txt_Contato = nullptr;
    QPushButton *Cmd_ChamadoON = nullptr, *Cmd_Cancelar_ChamadoON = nullptr;
};

// Shows the window modally (the console's and the help window's Cmd_ChamadoON).
void MostraChamadoON(Contexto& ctx, QWidget* pai = nullptr);

} // namespace lumivo
