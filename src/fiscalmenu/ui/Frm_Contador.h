#pragma once
// Frm_Contador (" Contador"): the accountant's record, a shell over CadastroContador. The text
// boxes but the municipality code and the e-mail take upper case; the masked boxes take digits;
// "&Gravar" checks and saves, "&Sair" leaves without saving.

#include "fiscalmenu/Contador.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QMenuBar;

namespace lumivo {

class Frm_Contador : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Contador(Contexto& ctx, QWidget* pai = nullptr, CadastroContador::Etapas etapas = {});
    CadastroContador& logica() { return m_logica; }

private:
    void le();
    void reflete();

    CadastroContador m_logica;
    QMenuBar* m_menu = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr, *Text5 = nullptr,
              *Text6 = nullptr, *Text7 = nullptr, *Text8 = nullptr, *Text9 = nullptr;
    QLineEdit *MaskEdBox1 = nullptr, *MaskEdBox2 = nullptr, *MaskEdBox3 = nullptr, *MaskEdBox4 = nullptr,
              *MaskEdBox5 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
};

// Shows the window modally, loaded from the accountant's row.
void mostrarFrm_Contador(Contexto& ctx, QWidget* pai);

} // namespace lumivo
