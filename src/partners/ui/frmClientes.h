#pragma once
// The customer list "Cadastro de Clientes": a shell over ListaClientes. The grid is bound to the
// list's paged model, read-only; Enter or a double-click on it opens the row in the customer
// editor. "< Pesquisar" is the default button, "&Fechar [ESC]" answers Esc.

#include "partners/ListaClientes.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lumivo {

class EdicaoCliente;

class frmClientes : public QDialog {
    Q_OBJECT
public:
    explicit frmClientes(ListaClientes& logica, QWidget* pai = nullptr);

    QLineEdit* txtCodigo = nullptr;
    QLineEdit* txtNome = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* btNovo = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Cmd_MenuFiscal = nullptr;
    QPushButton* Command3 = nullptr;
    QLabel* legendaGrade = nullptr;
    QTableView* DataGrid1 = nullptr;

    // Shows the customer editor modally over its logic; tests replace it.
    std::function<void(EdicaoCliente&)> mostraEditor;

public Q_SLOTS:
    void reject() override; // Esc and "&Fechar [ESC]"

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void refletir();
    void abreEditor(bool linha);

    ListaClientes& m_logica;
};

// Loads the list and shows it modally.
void mostrarFrmClientes(ListaClientes& logica, QWidget* pai);

} // namespace lumivo
