/*
 * Declares a shared base dialog that owns its logic object, and two subclasses that differ in the
 * TipoMovimentoCaixa they pass and in their object name.
 */
#pragma once
// The float and withdrawal dialogs: one design in two copies (frmSuprimento, frmSangria) over
// MovimentoCaixaLogica, which holds every rule. Shown modally by the console.

#include "sale/MovimentoCaixa.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lumivo {

class frmMovimentoCaixa : public QDialog {
    Q_OBJECT
public:
    frmMovimentoCaixa(Contexto& ctx, TipoMovimentoCaixa tipo, QWidget* pai = nullptr);

    MovimentoCaixaLogica& logica() { return m_logica; }
    // Created in the constructor as descendants of the dialog, so Qt deletes them with it.
    QLineEdit* txtValor = nullptr;
    QPlainTextEdit* Txt_Finalidade = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    // Watches txtValor for focus, to select its contents.
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void SelecionaTudo();
    void txtValor_KeyUp();
    void Txt_Finalidade_Mudou();

    // Held by value, so it lives exactly as long as the dialog its fechar callback points to.
    MovimentoCaixaLogica m_logica;
};

class frmSuprimento : public frmMovimentoCaixa {
    Q_OBJECT
public:
    explicit frmSuprimento(Contexto& ctx, QWidget* pai = nullptr)
        : frmMovimentoCaixa(ctx, TipoMovimentoCaixa::Suprimento, pai) {
        setObjectName(QStringLiteral("frmSuprimento"));
    }
};

class frmSangria : public frmMovimentoCaixa {
    Q_OBJECT
public:
    explicit frmSangria(Contexto& ctx, QWidget* pai = nullptr)
        : frmMovimentoCaixa(ctx, TipoMovimentoCaixa::Sangria, pai) {
        setObjectName(QStringLiteral("frmSangria"));
    }
};

} // namespace lumivo
