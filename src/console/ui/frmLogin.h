#pragma once
// The built-in login window: a thin shell over LoginInterno. Shown modally by the start-up and
// the cashier's loop; after a good login it hides and stays loaded for the run.

#include "console/Login.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace lumivo {

class frmLogin : public QDialog {
    Q_OBJECT
public:
    // `encerra` ends the program at once ("Cancelar"); `txtUsuarioVenda` writes the sale screen's
    // operator box.
    frmLogin(Contexto& ctx, std::function<void()> encerra, std::function<void(const QString&)> txtUsuarioVenda = {},
             QWidget* pai = nullptr);

    LoginInterno& logica() { return m_logica; }
    // Shows the window modally with the password box empty.
    int mostrar();

public Q_SLOTS:
    void reject() override; // Esc is "Cancelar"

private:
    void cmdOK_Click();

    LoginInterno m_logica;
    QLineEdit* m_txtUserName = nullptr;
    QLineEdit* m_txtPassword = nullptr;
};

} // namespace lumivo
