#pragma once
// The sale's customer identification window " Cadastro de cliente": a shell over
// IdentificacaoCliente. Its masked boxes take digits only and show the mask with "_" in every
// place not typed; the telephone's mask widens for a mobile's eleventh digit.

#include "partners/IdentificacaoCliente.h"

#include <QDialog>
#include <QLineEdit>

class QComboBox;
class QLabel;
class QPushButton;

namespace lumivo {

struct Contexto;

// A masked box: digits enter the mask's places from the left, Backspace takes the last one back,
// anything else typed is refused. `mascara` answers the mask for a number of digits.
class CaixaMascarada : public QLineEdit {
    Q_OBJECT
public:
    explicit CaixaMascarada(QWidget* pai = nullptr);
    std::function<QString(int digitos)> mascara;
    QString digitos() const { return m_digitos; }
    void defineDigitos(const QString& digitos);

Q_SIGNALS:
    void digitosEditados(const QString& digitos);

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void mostra();
    QString m_digitos;
};

class Frm_Cliente_Temporario : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Cliente_Temporario(IdentificacaoCliente& logica, QWidget* pai = nullptr);

    QComboBox* Cbo_Tipo_Doc = nullptr;
    CaixaMascarada* Msk_Cpf_Cnpj = nullptr;
    QLineEdit* Txt_Nome_Cli = nullptr;
    QLineEdit* Txt_Endereco_Cli = nullptr;
    QLineEdit* Txt_Numero_Cli = nullptr;
    QLineEdit* Txt_Complemento_Cli = nullptr;
    QLineEdit* Txt_Bairro_Cli = nullptr;
    QComboBox* Cbo_UF = nullptr;
    QComboBox* Cbo_Cidade = nullptr;
    CaixaMascarada* Msk_Cep = nullptr;
    CaixaMascarada* Msk_Telefone = nullptr;
    QLineEdit* Txt_Email = nullptr;
    QPushButton* Cmd_Gravar = nullptr;
    QPushButton* Cmd_Cancelar = nullptr;

public Q_SLOTS:
    void reject() override; // Esc

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    // The boxes take what the logic now holds.
    void mostra();
    void mostraCidades();
    bool teclaCidade(QKeyEvent* tecla);

    IdentificacaoCliente& m_logica;
    bool m_mostrando = false;
};

// Loads the window over a logic object of its own and shows it modally.
void mostrarFrm_Cliente_Temporario(Contexto& ctx, QWidget* pai);

} // namespace lumivo
