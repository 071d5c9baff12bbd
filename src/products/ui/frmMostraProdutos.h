#pragma once
// The product search "Pesquisa de produtos": a shell over PesquisaProdutos. The grid is bound to
// the search's paged list, so it never holds the table.

#include "products/PesquisaProdutos.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace lumivo {

class frmMostraProdutos : public QDialog {
    Q_OBJECT
public:
    explicit frmMostraProdutos(PesquisaProdutos& logica, QWidget* pai = nullptr);

    QLineEdit* txtProduto = nullptr;
    QLineEdit* Txt_Referencia = nullptr;
    QRadioButton* Opt_varejo = nullptr;
    QRadioButton* Opt_atacado = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Cmd_Refresh = nullptr;
    QPushButton* btTransferir = nullptr;
    QPushButton* Command3 = nullptr;
    QLineEdit* COD = nullptr;
    QLineEdit* DESC = nullptr;
    QLineEdit* VALOR = nullptr;
    QLineEdit* Txt_Estoque = nullptr;
    QLabel* legendaGrade = nullptr;
    QTableView* DataGrid1 = nullptr;

public Q_SLOTS:
    void reject() override; // Esc and "&Sair"

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    // Shows what the logic holds, and closes when it says so.
    void refletir();

    PesquisaProdutos& m_logica;
    bool m_refletindo = false;
};

// Loads the search (its origin already set) and shows it modally.
void mostrarFrmMostraProdutos(PesquisaProdutos& logica, QWidget* pai);

} // namespace lumivo
