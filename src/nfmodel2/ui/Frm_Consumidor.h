#pragma once
// " Nota Fiscal Consumidor Mod. 02 ### TOTAL DIÁRIO ###": the day totals typed by hand, a shell
// over ResumoDiario. Amount boxes fill like a calculator; the focus events run the window's rules.

#include "nfmodel2/ResumoDiario.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumivo {

class Frm_Consumidor : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Consumidor(ResumoDiario& logica, QWidget* pai = nullptr);

    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* MaskEdBox1 = nullptr;
    QComboBox* Combo1 = nullptr;
    std::array<QLineEdit*, 6> valores{}; // Text3 .. Text8
    QPushButton* Command1 = nullptr;     // "&Gravar"
    QPushButton* Command2 = nullptr;     // "&Excluir"
    QPushButton* Command4 = nullptr;     // "&Sair"

    bool saiuPorSair() const { return m_porSair; }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void lerCaixas();
    void refletir();

    ResumoDiario& m_logica;
    bool m_porSair = false;
    bool m_refletindo = false;
};

// Shows the window modally over `logica`; true when it was left by "&Sair".
bool mostrarFrm_Consumidor(ResumoDiario& logica, QWidget* pai);

} // namespace lumivo
