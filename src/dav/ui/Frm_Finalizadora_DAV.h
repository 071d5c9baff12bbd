#pragma once
// The pre-sale order finishing dialog (F9 on the sale screen): a shell over FinalizacaoDAV,
// which holds every rule. The window sees every key first: F1 to F4 and F6 choose the payment
// form wherever the focus is.

#include "dav/FinalizacaoDAV.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumivo {

class Frm_Finalizadora_DAV : public QDialog {
    Q_OBJECT
public:
    Frm_Finalizadora_DAV(FinalizacaoDAV& logica, QWidget* pai = nullptr);

    // Loads the logic over the sale screen and shows the dialog modally; the order is recorded
    // and printed through dav/ui's FinalizaDAV.
    static void mostrar(Contexto& ctx, TelaVendaDAV& tela, QWidget* pai);

    QLabel *Lbl_SubTotal = nullptr, *Lbl_Desconto = nullptr, *Lbl_Total = nullptr, *Lbl_FormaPagamento = nullptr,
           *Lbl_Troco = nullptr;
    QLineEdit* Txt_ValorPago = nullptr;
    QComboBox* Cmb_Vendedor = nullptr;
    QLineEdit* Txt_Identificacao = nullptr;
    QPushButton *Cmd_OK = nullptr, *Cmd_Fechar = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    void refletir();
    void formaEscolhida(int tecla);

    FinalizacaoDAV& m_logica;
};

} // namespace lumivo
