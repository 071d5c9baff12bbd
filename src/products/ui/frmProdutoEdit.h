#pragma once
// The product editor "Edição de Produto": a shell over EdicaoProduto. The boxes mirror the
// logic's texts; the key filters (digits only, upper case, amounts entering from the right, lists
// chosen and never typed) are the window's, the checks and the write the logic's. "&OK" is the
// default button (Enter), "&Limpar" the cancel button (Esc). It opens the stock maintenance, the
// unit registration and the help window, each modally.

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumivo {

class EdicaoProduto;
class ManutencaoEstoque;

class frmProdutoEdit : public QDialog {
    Q_OBJECT
public:
    // `tag` is the opening request: a code (possibly empty) for a new product, or "Altera" for
    // the product the list has filled the logic with.
    frmProdutoEdit(EdicaoProduto& logica, const QString& tag, QWidget* pai = nullptr);

    QLabel* LbAcao = nullptr;
    QLineEdit* txtCodigo = nullptr;
    QLineEdit* txtDescricao = nullptr;
    QLineEdit* Txt_NCM = nullptr;
    QPushButton* Cmd_NCM = nullptr;
    QLineEdit* Txt_CST = nullptr;
    QPushButton* Cmd_CST = nullptr;
    QLineEdit* Text1 = nullptr; // CFOP
    QLineEdit* Txt_UN_Entrada = nullptr;
    QLineEdit* Txt_QD_Embalagem = nullptr;
    QComboBox* Combo4 = nullptr; // item type
    QComboBox* Combo2 = nullptr; // production
    QComboBox* Combo3 = nullptr; // kind of tax
    QLineEdit* Txt_Codigo_IPI = nullptr;
    QLineEdit* Txt_Codigo_TIPE = nullptr;
    QLineEdit* Txt_Codigo_Genero = nullptr;
    QLineEdit* Txt_Codigo_Fornecedor = nullptr;
    QLineEdit* txtAbreviacao = nullptr;
    QLineEdit* TxtUN = nullptr;
    QLineEdit* txtST = nullptr;
    QLineEdit* txtDEP = nullptr;
    QComboBox* Combo1 = nullptr; // rounding
    QLineEdit* Txt_VL_UltimaCompra = nullptr;
    QLineEdit* txtUnitario = nullptr;
    QLineEdit* Txt_Estoque_Ideal = nullptr;
    QLabel* Txt_Ret_Est = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdExcluir = nullptr;
    QPushButton* cmdLimpar = nullptr;
    QPushButton* cmdEstoque = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdFechar = nullptr;

    // The windows it opens, replaceable in tests: the stock maintenance (over its logic), the unit
    // registration (the unit typed in, the sigla it stored last back) and the help.
    std::function<void(ManutencaoEstoque&)> mostraManutencao;
    std::function<std::optional<QString>(const QString&)> mostraUnidades;
    std::function<void()> mostraHelp;

public Q_SLOTS:
    void reject() override; // "&Limpar" and Esc

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void lerCaixas();
    void refletir();
    void ok();
    void estoque();
    void unidadeDeCompraDeixada();

    EdicaoProduto& m_logica;
    QString m_tag;
    bool m_refletindo = false;
};

} // namespace lumivo
