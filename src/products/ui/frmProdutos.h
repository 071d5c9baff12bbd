#pragma once
// The product list "Cadastro de Produtos": a shell over ListaProdutos. The grid is bound to the
// list's paged model, read-only; Enter or a double-click on it opens the row in the product
// editor. "< Pesquisar" is the default button, Esc and "&Sair [ESC]" leave after a question, F5
// refreshes. While the list prints, a frame with its progress bar covers the grid, and only its
// "Cancelar" answers: Esc, refresh, search and leave wait for the print to end.

#include "products/ListaProdutos.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lumivo {

class EdicaoProduto;

class frmProdutos : public QDialog {
    Q_OBJECT
public:
    explicit frmProdutos(ListaProdutos& logica, QWidget* pai = nullptr);

    QLineEdit* txtProduto = nullptr;
    QLineEdit* txtDescricao = nullptr;
    QPushButton* Command1 = nullptr; // "< Pesquisar"
    QPushButton* btNovo = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* Command2 = nullptr; // "&Refresh"
    QPushButton* Command4 = nullptr; // "&Menu Fiscal", does nothing
    QPushButton* Command3 = nullptr; // "&Sair [ESC]"
    QLabel* legendaGrade = nullptr;
    QTableView* DataGrid1 = nullptr;
    QGroupBox* frmImprimir = nullptr;
    QLabel* barra = nullptr;
    QPushButton* btCancelar = nullptr;

    // Shows the product editor modally over its logic with its opening request; tests replace it.
    std::function<void(EdicaoProduto&, const QString& tag)> mostraEditor;
    // Runs after each printed product once the progress bar shows it; tests add to it.
    std::function<void()> aposProdutoImpresso;

public Q_SLOTS:
    void reject() override; // Esc and "&Sair [ESC]"

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void refletir();
    void ativar();
    void pesquisar();
    void abreEditor(bool linha);
    void imprimir();

    ListaProdutos& m_logica;
};

// Loads the list and shows it modally.
void mostrarFrmProdutos(ListaProdutos& logica, QWidget* pai);

} // namespace lumivo
