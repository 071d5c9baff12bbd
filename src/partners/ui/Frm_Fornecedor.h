#pragma once
// The supplier window "  Fornecedor": a shell over CadastroFornecedor. Leaving the CNPJ box looks
// the supplier up; leaving the phone box copies the phone into the fax. Digit boxes drop every
// other character (typed or pasted), the text boxes take upper case, the masked boxes take
// digits only.

#include "partners/CadastroFornecedor.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumivo {

class CaixaMascarada;

class Frm_Fornecedor : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Fornecedor(CadastroFornecedor& logica, QWidget* pai = nullptr);

    CaixaMascarada* Msk_CNPJ = nullptr;
    QLineEdit* Msk_IE = nullptr;
    QLineEdit* Txt_IM = nullptr;
    QLineEdit* Txt_RS = nullptr;
    QLineEdit* Txt_Endereco = nullptr;
    QLineEdit* Txt_N = nullptr;
    QLineEdit* Txt_Compl = nullptr;
    QLineEdit* Txt_Bairro = nullptr;
    QLineEdit* Txt_Cidade = nullptr;
    QLineEdit* Txt_UF = nullptr;
    QLineEdit* Txt_CodIBGE = nullptr;
    CaixaMascarada* Msk_CEP = nullptr;
    CaixaMascarada* Msk_Fone = nullptr;
    CaixaMascarada* Msk_Fax = nullptr;
    QLineEdit* Txt_Resp = nullptr;
    QLineEdit* Txt_Email = nullptr;
    QLineEdit* Txt_Suframa = nullptr;
    QPushButton* Cmd_Gravar = nullptr;
    QPushButton* Cmd_Sair = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    // The boxes take what the logic now holds.
    void mostra();

    CadastroFornecedor& m_logica;
};

// Loads the window over a logic object of its own and shows it modally.
void mostrarFrm_Fornecedor(Contexto& ctx, QWidget* pai);

} // namespace lumivo
