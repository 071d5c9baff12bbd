#pragma once
// " Consulta NF Consumidor Mod. 2": the model-2 invoices, all in number order or those of a
// period, and beside them the period's hand-typed day totals, one of which opens in the
// day-summary window's edit mode. A shell over ConsultaNF2.

#include "nfmodel2/ResumoDiario.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace lumivo {

class Frm_Consulta_Consumidor : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Consulta_Consumidor(ConsultaNF2& logica, QWidget* pai = nullptr);

    QLineEdit* Msk_Dt_Inicial = nullptr;
    QLineEdit* Msk_Dt_Final = nullptr;
    QPushButton* Cmd_OK = nullptr;    // "&Pesquisar"
    QPushButton* Cmd_Todos = nullptr; // "&Todos"
    QPushButton* Command2 = nullptr;  // "&Sair"
    QTableView* DataGrid1 = nullptr; // over the paged list of invoices
    QTableWidget* Grd_Totais = nullptr;    // the hand-typed day rows
    QPushButton* Cmd_Alterar = nullptr;    // the selected day row in edit mode
    QPushButton* Cmd_Novo = nullptr;       // a new day row

    void refletir();

private:
    void lerDatas();

    ConsultaNF2& m_logica;
};

// The console's "NF &Modelo 2".
void mostrarFrm_Consulta_Consumidor(Contexto& ctx, QWidget* pai);

} // namespace lumivo
