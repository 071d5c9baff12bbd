#pragma once
// Frm_NFCeStatus: the service status and contingency window, a shell over StatusNFCe. The tests
// run on showing; "&Sair" or Enter anywhere takes the exit decision and closes.

#include "nfce/StatusNFCe.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace lumivo {

class Frm_NFCeStatus : public QDialog {
    Q_OBJECT
public:
    Frm_NFCeStatus(Contexto& ctx, Mod_ICMP::Sonda& sonda, Funcoes_NFCe::TelaVendaStatus tela, QWidget* pai = nullptr);
    Funcoes_NFCe::StatusNFCe& logica() { return m_logica; }

    // Form.Load: the three tests, then the labels.
    void Form_Load();
    void Cmd_Ok_Click();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void reflete();

    Funcoes_NFCe::StatusNFCe m_logica;
    bool m_carregada = false;
    QLabel *Lbl_Ret_Internet = nullptr, *Lbl_Ret_Sefaz = nullptr, *Lbl_Ret_Emissao = nullptr;
    QPushButton* Cmd_Ok = nullptr;
};

// Shows the window modally, with the real ICMP echo (the sale key S).
void MostraNFCeStatus(Contexto& ctx, Funcoes_NFCe::TelaVendaStatus tela, QWidget* pai = nullptr);

} // namespace lumivo
