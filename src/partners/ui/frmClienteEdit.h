#pragma once
// The customer editor window "Edição de Cliente": a shell over EdicaoCliente. OK is the default
// button (Enter in any box), "&Limpar" answers Esc; the name, address, district, city and state
// boxes take upper case.

#include "partners/EdicaoCliente.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumivo {

class frmClienteEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmClienteEdit(EdicaoCliente& logica, QWidget* pai = nullptr);

    QRadioButton* Opt_Normal = nullptr;
    QRadioButton* Opt_Cartao = nullptr;
    QLabel* LbAcao = nullptr;
    QLineEdit* txtCodigo = nullptr;
    QLineEdit* txtNome = nullptr;
    QLineEdit* txtCPF = nullptr;
    QLineEdit* Txt_Matricula = nullptr;
    QLineEdit* Txt_PD = nullptr;
    QLineEdit* txtEndereco = nullptr;
    QLineEdit* txtBairro = nullptr;
    QLineEdit* txtCidade = nullptr;
    QLineEdit* txtUF = nullptr;
    QLineEdit* txtTelefone = nullptr;
    QLineEdit* txtStatus = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btLimpar = nullptr;
    QPushButton* btCancelar = nullptr;

public Q_SLOTS:
    void reject() override; // Esc

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    // The window takes what the logic now holds; `comFoco` also moves the focus it names.
    void mostra(bool comFoco = true);

    EdicaoCliente& m_logica;
};

} // namespace lumivo
