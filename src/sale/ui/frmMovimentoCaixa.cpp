/*
 * Lays out a fixed-size modal form for an amount in reais and its purpose, and passes what is
 * typed through MovimentoCaixaLogica. Edits go to the logic as text and come back corrected, so
 * the boxes show the logic's version rather than the raw keystrokes. Confirming hands both texts
 * to the logic, which closes the dialog through its fechar callback. The two console functions at
 * the end build the Suprimento or Sangria variant on the stack and run it until it closes.
 */
#include "sale/ui/frmMovimentoCaixa.h"

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

frmMovimentoCaixa::frmMovimentoCaixa(Contexto& ctx, TipoMovimentoCaixa tipo, QWidget* pai)
    : QDialog(pai), m_logica(ctx, tipo) {
    setWindowTitle(m_logica.legenda());
    setModal(true);

    auto* quadroValor = new QGroupBox(QStringLiteral(" Valor "), this);
    auto* linhaValor = new QHBoxLayout(quadroValor);
    auto* rs = new QLabel(QStringLiteral("R$"), quadroValor);
    txtValor = new QLineEdit(quadroValor);
    txtValor->setObjectName(QStringLiteral("txtValor"));
    txtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtValor->setToolTip(m_logica.dicaValor());
    if (m_logica.tamanhoMaximoValor() > 0)
        txtValor->setMaxLength(m_logica.tamanhoMaximoValor());
    QFont grande = txtValor->font();
    grande.setPointSize(20);
    grande.setBold(true);
    txtValor->setFont(grande);
    rs->setFont(grande);
    linhaValor->addWidget(rs);
    linhaValor->addWidget(txtValor, 1);

    auto* quadroFinalidade = new QGroupBox(QStringLiteral(" Finalidade "), this);
    auto* linhaFinalidade = new QVBoxLayout(quadroFinalidade);
    Txt_Finalidade = new QPlainTextEdit(quadroFinalidade);
    Txt_Finalidade->setObjectName(QStringLiteral("Txt_Finalidade"));
    Txt_Finalidade->setToolTip(QStringLiteral("Informe a finalidade dessa operação"));
    Txt_Finalidade->setTabChangesFocus(true);
    Txt_Finalidade->setFixedHeight(70);
    linhaFinalidade->addWidget(Txt_Finalidade);

    cmdOK = new QPushButton(QStringLiteral("&Confirmar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(m_logica.dicaConfirmar());
    cmdOK->setDefault(true);
    Command1 = new QPushButton(QStringLiteral("&Sair"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("Sair"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOK);
    botoes->addWidget(Command1);

    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(quadroValor);
    coluna->addWidget(quadroFinalidade);
    coluna->addLayout(botoes);
    // The height comes from sizeHint, so this has to follow the filling of the layouts.
    setFixedSize(380, sizeHint().height());

    // Form.Load
    txtValor->setText(MovimentoCaixaLogica::Form_Load());
    txtValor->selectAll();
    txtValor->installEventFilter(this);

    // textEdited fires for the user's edits but not for setText, so the handler can rewrite the
    // box without calling itself.
    connect(txtValor, &QLineEdit::textEdited, this, [this] { txtValor_KeyUp(); });
    connect(Txt_Finalidade, &QPlainTextEdit::textChanged, this, [this] { Txt_Finalidade_Mudou(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        (void)m_logica.cmdOK_Click(txtValor->text(), Txt_Finalidade->toPlainText());
    });
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    // The confirm click discards the logic's result; the dialog closes as accepted only when the
    // logic calls this.
    m_logica.fechar = [this] { accept(); };
}

bool frmMovimentoCaixa::eventFilter(QObject* alvo, QEvent* evento) {
    // txtValor.GotFocus; the selection waits for the click that gave the focus.
    if (alvo == txtValor && evento->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, [this] { SelecionaTudo(); });
    return QDialog::eventFilter(alvo, evento);
}

// Works on whatever holds the focus when the timer runs: if it has already moved to the purpose,
// the cast gives null and nothing is selected.
void frmMovimentoCaixa::SelecionaTudo() {
    if (auto* caixa = qobject_cast<QLineEdit*>(focusWidget()))
        caixa->selectAll();
}

void frmMovimentoCaixa::txtValor_KeyUp() {
    const QString novo = MovimentoCaixaLogica::txtValor_KeyUp(txtValor->text());
    if (novo != txtValor->text())
        txtValor->setText(novo);
    txtValor->setCursorPosition(int(novo.size()));
}

// Typed text goes in upper case, and no further than the purpose's 100 characters.
void frmMovimentoCaixa::Txt_Finalidade_Mudou() {
    const QString texto = Txt_Finalidade->toPlainText();
    const QString novo = MovimentoCaixaLogica::Txt_Finalidade_KeyPress(texto).left(MovimentoCaixaLogica::TamanhoMaximoFinalidade);
    if (novo == texto)
        return;
    QTextCursor c = Txt_Finalidade->textCursor();
    // Replacing the text resets the caret, so its place is saved first and capped: at 103 in a
    // text cut to 100, it lands on 100.
    const int pos = qMin(c.position(), int(novo.size()));
    // setPlainText emits textChanged, which would call this method again from inside itself.
    QSignalBlocker bloqueio(Txt_Finalidade);
    Txt_Finalidade->setPlainText(novo);
    c = Txt_Finalidade->textCursor();
    c.setPosition(pos);
    Txt_Finalidade->setTextCursor(c);
}

// The console opens them.
void JanelasForm2::frmSuprimento() {
    // The lumivo:: prefix is needed because inside this member function the plain name means the
    // function, not the dialog class.
    lumivo::frmSuprimento janela(m_form.contexto(), &m_form);
    janela.exec();
}

void JanelasForm2::frmSangria() {
    lumivo::frmSangria janela(m_form.contexto(), &m_form);
    janela.exec();
}

} // namespace lumivo
