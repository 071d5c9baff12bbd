/*
 * Declares the two windows and the function that opens the first. Each holds a reference to a
 * logic object it does not own, fills its widgets from it through refletir, and reads them back
 * through lerCaixas before a button's step.
 */
#pragma once
// " Nota Fiscal Modelo 2 # Venda Consumidor Final #" and its item window " NF Modelo 2 # Produtos #":
// shells over NotaModelo2 and ItemNotaModelo2.

#include "nfmodel2/NotaModelo2.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lumivo {

// The logic object must outlive the window, which keeps only a reference and leaves its callback
// in it.
class Frm_NF2 : public QDialog {
    Q_OBJECT
public:
    explicit Frm_NF2(NotaModelo2& logica, QWidget* pai = nullptr);

    // The widgets belong to their Qt parents and are not deleted here. Their object names equal
    // these member names, and the logic's focus requests rely on that.
    QLineEdit* Txt_NF = nullptr;
    QLineEdit* Msk_Data = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Txt_Nome = nullptr;
    QLineEdit* Txt_Doc = nullptr;
    QLineEdit* Txt_Endereco = nullptr;
    QLineEdit* Txt_Cidade = nullptr;
    QComboBox* Cmb_UF = nullptr;
    QPushButton* Cmd_Grava_NF = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    QPushButton* Cmd_Produto = nullptr;
    QPushButton* Cmd_Excluir_Produtos = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Txt_Desc = nullptr;
    QLineEdit* Txt_Total = nullptr;
    QPushButton* Cmd_Finalizar = nullptr;
    QPushButton* Cmd_Excluir_NF = nullptr;
    QPushButton* Cmd_Cancelar = nullptr;
    QPushButton* Cmd_Fechar = nullptr;

    // Overwrites every box, so unread typing is lost unless lerCaixas ran first.
    void refletir();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void lerCaixas();
    void acao(void (NotaModelo2::*passo)());

    NotaModelo2& m_logica;
    // Set while refletir runs, so that its own changes are not handled as the operator's.
    bool m_refletindo = false;
    // Set at the first close, so the logic's closing step is not repeated.
    bool m_saiu = false;
};

// Opened by the invoice window through the logic's mostraItens callback.
class Frm_NF2_Prod : public QDialog {
    Q_OBJECT
public:
    explicit Frm_NF2_Prod(ItemNotaModelo2& logica, QWidget* pai = nullptr);

    QLineEdit* Txt_Cod_Vestrak = nullptr;
    QPushButton* Cmd_Confirma_Prod = nullptr;
    QLabel* Lbl_Descricao = nullptr;
    QLabel* Lbl_Preco = nullptr;
    QLabel* Lbl_Estoque = nullptr;
    QPushButton* Cmd_Consultar_Prod = nullptr;
    QLineEdit* Txt_Val_Unit = nullptr;
    QLineEdit* Txt_Qd = nullptr;
    QLineEdit* Txt_Val_Total = nullptr;
    QLineEdit* Txt_Icms = nullptr;
    QPushButton* Cmd_Confirma_Venda = nullptr;
    QPushButton* Cmd_Concluir = nullptr;

    void refletir();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void lerCaixas();

    ItemNotaModelo2& m_logica;
    bool m_refletindo = false;
};

// The console's "&Registro Manual de Documento": the invoice window, when the server answers.
void mostrarFrm_NF2(Contexto& ctx, QWidget* pai);

} // namespace lumivo
