#pragma once
// "Cancela Venda Cartão": the five boxes of an earlier card sale, each with its label and hint,
// and OK / Cancelar. A shell over CancelaVendaCartao; Esc or the title bar is "&Cancelar".

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumivo {

class CancelaVendaCartao;

class frmCancelaVendaCartao : public QDialog {
    Q_OBJECT
public:
    explicit frmCancelaVendaCartao(CancelaVendaCartao& logica, QWidget* pai = nullptr);

    QLineEdit* txtValor = nullptr;
    QComboBox* Cmb_Rede = nullptr;
    QLineEdit* txtDOC = nullptr;
    QLineEdit* txtData = nullptr;
    QLineEdit* txtHora = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancelar = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    CancelaVendaCartao& m_logica;
};

} // namespace lumivo
