#pragma once
// Frm_Consultas_NFCe: this till's NFC-e of a period with their totals, a shell over
// ConsultasNFCe. Its action buttons and "Contingência &Lote" hand the selected note to the
// actions given (nothing happens without them), one action at a time.

#include "nfce/ConsultasNFCe.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QAction;

namespace lumivo {

class ModeloNotasNFCe;

class Frm_Consultas_NFCe : public QDialog {
    Q_OBJECT
public:
    Frm_Consultas_NFCe(Contexto& ctx, AcoesConsultaNFCe* acoes = nullptr, QWidget* pai = nullptr);
    ~Frm_Consultas_NFCe() override;
    ConsultasNFCe& logica() { return m_logica; }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void montar();
    void reflete();
    void copiaCaixas();
    void acao(void (AcoesConsultaNFCe::*metodo)(JanelaConsultaNFCe&));

    ConsultasNFCe m_logica;
    AcoesConsultaNFCe* m_acoes;
    ModeloNotasNFCe* m_modelo = nullptr;
    QComboBox* Cmb_Tipo_Emissao = nullptr;
    QLineEdit *Msk_Dt_Inicial = nullptr, *Msk_Dt_Final = nullptr;
    QPushButton *Cmd_Pesquisar = nullptr, *Cmd_Fechar = nullptr;
    QLabel* Lbl_Legenda = nullptr;
    QTableView* Dtg_NFCe = nullptr;
    QLabel *Lbl_Venda_Bruta = nullptr, *Lbl_Cancelamento = nullptr, *Lbl_Desconto = nullptr,
           *Lbl_Contingencia = nullptr, *Lbl_Venda_Liquida = nullptr;
    QLabel* lbl_Informacao = nullptr;
    QGroupBox *Frm_Autorizadas = nullptr, *Frm_Consultar = nullptr, *Frm_NAutorizadas = nullptr;
    bool m_refletindo = false;
};

// Shows the window modally (the sale key V).
void MostraConsultasNFCe(Contexto& ctx, AcoesConsultaNFCe* acoes, QWidget* pai = nullptr);

} // namespace lumivo
