#pragma once
// The unit registration " Cadastro Unidade de Médida": a shell over CadastroUnidades, opened
// modally by the product editor when the purchase unit typed is not registered.

#include "products/CadastroUnidades.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumivo {

class Frm_UN : public QDialog {
    Q_OBJECT
public:
    explicit Frm_UN(CadastroUnidades& logica, QWidget* pai = nullptr);

    QLineEdit* Txt_Sigla = nullptr;
    QLineEdit* Txt_Descricao = nullptr;
    QPushButton* Command1 = nullptr; // "&Gravar"
    QPushButton* Command2 = nullptr; // "&Sair"

    // The sigla stored last, once the window was left with "&Sair".
    [[nodiscard]] const std::optional<QString>& devolvida() const { return m_devolvida; }

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void refletir();

    CadastroUnidades& m_logica;
    std::optional<QString> m_devolvida;
};

// Opens the registration with the editor's purchase unit; the sigla stored last, if any, for the
// editor's box.
std::optional<QString> abrirFrm_UN(Contexto& ctx, const QString& unidadeDoEditor, QWidget* pai);

} // namespace lumivo
