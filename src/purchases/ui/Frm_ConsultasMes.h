#pragma once
// The month's movement " Consulta Movimentação Mês" (Frm_Movimentacao), which the console's
// "&Movimentação" opens, and the issued receipts " Vendas ECF" (Frm_VendasECF), shells over
// their logic. The movement window runs its query once shown, behind its "Aguarde..." banner.

#include "purchases/ConsultaVendasECF.h"
#include "purchases/MovimentacaoMes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace lumivo {

class CaixaMascarada;

class Frm_Movimentacao : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Movimentacao(MovimentacaoMes& logica, QWidget* pai = nullptr);

    QTableWidget* DataGrid1 = nullptr;
    QLabel* Lbl_TotalGeral = nullptr;
    QLineEdit* Text1 = nullptr; // the wait banner
    QPushButton* Cmd_Gravar = nullptr;
    QPushButton* Command2 = nullptr;

    // The load: the whole query, then the listing.
    void Form_Load();
    void mostra();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void posicionaAguarde();
    MovimentacaoMes& m_logica;
};

class Frm_VendasECF : public QDialog {
    Q_OBJECT
public:
    explicit Frm_VendasECF(ConsultaVendasECF& logica, QWidget* pai = nullptr);

    CaixaMascarada* Msk_Dt_Inicial = nullptr;
    CaixaMascarada* Msk_Dt_Final = nullptr;
    QPushButton* Cmd_OK = nullptr;
    QTableView* DataGrid1 = nullptr;
    QTableWidget* DataGrid2 = nullptr;
    QLabel* Lbl_VB = nullptr;
    QLabel* Lbl_VL = nullptr;
    QLabel* Lbl_Desc = nullptr; // hidden
    QPushButton* Cmd_Sair = nullptr;

    void mostra();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    ConsultaVendasECF& m_logica;
};

void mostrarFrm_Movimentacao(Contexto& ctx, QWidget* pai);
void mostrarFrm_VendasECF(Contexto& ctx, QWidget* pai);

} // namespace lumivo
