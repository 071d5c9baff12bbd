#pragma once
// The back-office queries on the purchase tables, shells over their logic: the stock extract of
// one product "  Extrato Produto - Movimentação Fiscal" (Frm_Extrato_Prod), the invoice summary
// " Notas Fiscal de Entrada" (Frm_NF) and the invoice check " Confere NF" (Frm_Conf_NF). Dates are typed behind "##/##/####" masks; the
// code box takes digits only; the type list takes no typing.

#include "purchases/ConfereNF.h"
#include "purchases/ExtratoProduto.h"
#include "purchases/ResumoNotas.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lumivo {

class CaixaMascarada;

class Frm_Extrato_Prod : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Extrato_Prod(ExtratoProduto& logica, QWidget* pai = nullptr);

    CaixaMascarada* Msk_Dt_Inicial = nullptr;
    CaixaMascarada* Msk_Dt_Final = nullptr;
    QLineEdit* Txt_Cod_Prod = nullptr;
    QPushButton* Cmd_OK = nullptr;
    QLineEdit* Txt_Descricao = nullptr;
    QLabel* Lbl_Ret_QDInicial = nullptr;
    QLabel* Lbl_Ret_QdCompra = nullptr;
    QLabel* Lbl_ret_QdSaida = nullptr;
    QLabel* Lbl_Ret_QdAtual = nullptr;
    QLabel* Lbl_Ret_ValUltimaCompra = nullptr;
    QLabel* lbl_Ret_PrecoVenda = nullptr;
    QPushButton* Cmd_Sair = nullptr;

    void mostra();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void depois();
    ExtratoProduto& m_logica;
};

class Frm_NF : public QDialog {
    Q_OBJECT
public:
    explicit Frm_NF(ResumoNotas& logica, QWidget* pai = nullptr);

    CaixaMascarada* Msk_Dt_Inicial = nullptr;
    CaixaMascarada* Msk_Dt_Final = nullptr;
    QComboBox* Cmb_Tipo = nullptr;
    QPushButton* Cmd_OK = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    QLabel* Lbl_Ret_Entrada = nullptr;
    QLabel* Lbl_Ret_Saidas = nullptr;
    QLabel* Lbl_Ret_Saldo = nullptr;
    QPushButton* Cmd_Sair = nullptr;

    void mostra();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    ResumoNotas& m_logica;
};

class Frm_Conf_NF : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Conf_NF(ConfereNF& logica, QWidget* pai = nullptr);

    CaixaMascarada* MaskEdBox1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    class QGroupBox* Frame3 = nullptr; // the item grid's frame, captioned with the item count
    QTableWidget* DataGrid2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command2 = nullptr;

    void mostra();

private:
    ConfereNF& m_logica;
};

void mostrarFrm_Extrato_Prod(Contexto& ctx, QWidget* pai);
void mostrarFrm_Conf_NF(Contexto& ctx, QWidget* pai);
void mostrarFrm_NF(Contexto& ctx, QWidget* pai);

} // namespace lumivo
