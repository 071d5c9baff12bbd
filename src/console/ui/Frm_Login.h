#pragma once
// The staff login and authorisation dialog: a thin shell over LoginColaborador. Shown modally;
// it unloads itself when done, so each showing is a new object.

#include "console/Login.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace lumivo {

class Frm_Login : public QDialog {
    Q_OBJECT
public:
    Frm_Login(Contexto& ctx, std::function<void()> encerra, QWidget* pai = nullptr);

    LoginColaborador& logica() { return m_logica; }

    // Shows a new dialog modally: the staff login (LoginEfetuado 0) or the authorisation.
    static void mostrar(Contexto& ctx, const std::function<void()>& encerra, QWidget* pai = nullptr);

public Q_SLOTS:
    void reject() override; // Esc is "&Sair"

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void Cmd_Entrar_Click();
    void refletir();

    LoginColaborador m_logica;
    QComboBox* m_Combo_Nome = nullptr;
    QLabel* m_Lbl_Cod_Usuario = nullptr;
    QLineEdit* m_Txt_Senha = nullptr;
};

} // namespace lumivo
