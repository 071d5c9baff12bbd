#pragma once
// The purchase item window " Produtos (Itens)": a shell over ItemEntrada. Enter in the code box
// looks the product up (the chooser " Consulta Código" when several match), "&Consultar Produto"
// opens the product search, the amount boxes fill like a calculator with 2, 4 or 6 decimals and
// leaving them recomputes the item; "Confirma &Item" stores it; "&Fechar" or Esc closes.

#include "purchases/ItemEntrada.h"

#include <QDialog>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lumivo {

class Frm_Consulta_Item : public QDialog {
    Q_OBJECT
public:
    Frm_Consulta_Item(const QList<QPair<qint64, QString>>& produtos, QWidget* pai = nullptr);
    QTableWidget* DataGrid1 = nullptr;
    QPushButton* Command1 = nullptr; // "&Confirma"
    QPushButton* Command2 = nullptr; // "&Fechar"
    // The code of the row selected (or moved to) when the chooser closed.
    std::optional<qint64> escolhido() const;

private:
    QList<QPair<qint64, QString>> m_produtos;
};

class Frm_Entrada_Produto : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Entrada_Produto(ItemEntrada& logica, QWidget* pai = nullptr);

    QLineEdit* Txt_Cod_Vestrak = nullptr;
    QPushButton* Cmd_Confirma_Prod = nullptr;
    QPushButton* Cmd_Consultar_Prod = nullptr;
    QLabel* Lbl_Descricao = nullptr;
    QLabel* Lbl_Preco = nullptr;
    QLabel* Lbl_Estoque = nullptr;
    QLineEdit* Txt_Cod_Fornecedor = nullptr;
    QLineEdit* Txt_NCM = nullptr;
    QLineEdit* Txt_QD_Embalagem = nullptr;
    QLineEdit* Txt_CST = nullptr;
    QLineEdit* Txt_CFOP = nullptr;
    QLineEdit* Txt_UN = nullptr;
    QLineEdit* Txt_Qd = nullptr;
    QLabel* lbl_Valor_Unitario = nullptr;
    QLineEdit* Txt_Val_Unit = nullptr;
    QLineEdit* Txt_Val_Total = nullptr;
    QLabel* Lbl_NPreco = nullptr;
    QLineEdit* Txt_NVenda = nullptr;
    QLineEdit* Txt_BC_ICMS = nullptr;
    QLineEdit* Txt_ICMS = nullptr;
    QLineEdit* Txt_VL_ICMS = nullptr;
    QLineEdit* Txt_VL_IPI = nullptr;
    QLineEdit* Txt_IPI = nullptr;
    QLineEdit* Txt_BC_ICMS_ST = nullptr;
    QLineEdit* Txt_ICMS_ST = nullptr;
    QLineEdit* Txt_VL_ICMS_ST = nullptr;
    QLineEdit* Txt_VL_Desconto = nullptr;
    QLineEdit* Txt_ST_Desconto = nullptr;
    QPushButton* Cmd_Confirma_Venda = nullptr;
    QPushButton* Cmd_Concluir = nullptr;

    // The lookup with its chooser, as "&OK" and Enter in the code box run it.
    void consulta(bool enter);
    void mostra();

public Q_SLOTS:
    void reject() override; // Esc closes as "&Fechar" does

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    QLineEdit* caixa(const char* nome, QString ItemEntrada::*campo, int casas = -1, int limite = 0);
    void aplicaFoco();

    ItemEntrada& m_logica;
    struct Caixa {
        QLineEdit* caixa;
        QString ItemEntrada::*campo;
        int casas; // -1: a text box
    };
    QList<Caixa> m_caixas;
};

// Shows the item window modally over the invoice window.
void mostrarFrm_Entrada_Produto(ItemEntrada& logica, QWidget* pai);

} // namespace lumivo
