#pragma once
// The stock maintenance "  Manutenção de Produtos": a shell over ManutencaoEstoque, opened
// modally by the product editor's "&Estoque Inicial". The movement is applied when its box is
// left (with the option chosen at that moment) and undone when the box is entered again;
// "&Confirma" stores the product through the editor, "Sai&r" goes back to the editor.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumivo {

class ManutencaoEstoque;

class Frm_Manutencao : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Manutencao(ManutencaoEstoque& logica, QWidget* pai = nullptr);

    QRadioButton* Opt_Entrada = nullptr;
    QRadioButton* Opt_Saida = nullptr;
    QLabel* Ret_Cod = nullptr;
    QLabel* Ret_Desc = nullptr;
    QLabel* Ret_Atual = nullptr;
    QLineEdit* Text1 = nullptr; // the movement
    QLabel* Ret_Estoque = nullptr;
    QPushButton* Cmd_Confirma = nullptr;
    QPushButton* Cmd_Sair = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void refletir();

    ManutencaoEstoque& m_logica;
    bool m_refletindo = false;
};

} // namespace lumivo
