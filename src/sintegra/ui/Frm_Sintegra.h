#pragma once
// Frm_Sintegra ("ILVO TEF - Módulo Sintegra"): the Sintegra file dialog, a shell over
// ModuloSintegra. The month and year boxes take their defaults when they lose the focus;
// "&Gerar" writes the month's file; "&Sair", Esc and the title bar's close leave.

#include "sintegra/ModuloSintegra.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumivo {

class Frm_Sintegra : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Sintegra(Contexto& ctx, QWidget* pai = nullptr);
    ~Frm_Sintegra() override;
    ModuloSintegra& logica() { return m_logica; }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;

private:
    void le();
    void reflete();

    ModuloSintegra m_logica;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr;
    QCheckBox *Check1 = nullptr, *Check3 = nullptr, *Check4 = nullptr, *Check5 = nullptr, *Check6 = nullptr,
              *Check7 = nullptr, *Check8 = nullptr, *Check9 = nullptr, *Check10 = nullptr, *Check11 = nullptr;
    QLabel* Lbl_Msg_Sintegra = nullptr;
    QPushButton *cmdGerarRelSintegra = nullptr, *Sair = nullptr;
};

// Shows the dialog modally over `pai` (the console's "S&integra").
void mostrarFrmSintegra(Contexto& ctx, QWidget* pai);

} // namespace lumivo
