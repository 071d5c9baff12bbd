#pragma once
// Frm_Danfe_Email: the address the query window e-mails a note to. It starts from the note's
// stored address; "&Enviar" takes the typed one, "&Fechar" (and the close box) keeps the old.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumivo {

struct EstadoGlobal;

class Frm_Danfe_Email : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Danfe_Email(EstadoGlobal& g, QWidget* pai = nullptr);

    void Cmd_Envair_Click();
    void Cmd_Fechar_Click();

private:
    EstadoGlobal& m_g;
    QLineEdit* Txt_Email = nullptr;
    QPushButton *Cmd_Envair = nullptr, *Cmd_Fechar = nullptr;
};

// Shows the dialog modally over `pai`.
void MostraDanfeEmail(EstadoGlobal& g, QWidget* pai = nullptr);

} // namespace lumivo
