/*
 * Shows a small dialog for a date range and a printer number, and leaves the decisions to a logic
 * object. Button clicks and leaving the printer box copy the texts or the request into the logic;
 * the logic answers through three callbacks that refresh the controls, focus the first date or
 * close the window. An event filter shared by the three boxes handles typing and focus. The
 * constructor sets the callbacks and the destructor clears them.
 */
#include "fiscalmenu/ui/Frm_Dt_MovECF.h"

#include "base/ui/CentralizaJanela.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivo {

Frm_Dt_MovECF::Frm_Dt_MovECF(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_Dt_MovECF"));
    setWindowTitle(QStringLiteral(" Registro de Movimento po ECF"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // 4755 x 3180 twips at 15 twips a pixel.
    setFixedSize(317, 212);
    QFont negrito = font();
    negrito.setBold(true);

    auto* v = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    auto caixa = [&](const char* nome, int maximo) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(nome));
        t->setMaxLength(maximo);
        t->setFont(negrito);
        // Sends the box's key and focus events through eventFilter below before the box sees them.
        t->installEventFilter(this);
        return t;
    };
    Text2 = caixa("Text2", 8);
    Text3 = caixa("Text3", 8);
    Text1 = caixa("Text1", 4);
    int linha = 0;
    for (auto [rotulo, t] : {std::pair{"Dt Inicial (ddmmaaaa)", Text2}, std::pair{"Dt Final (ddmmaaaa)", Text3},
                             std::pair{"ECF:", Text1}}) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setFont(negrito);
        grade->addWidget(l, linha, 0);
        // The row advances only here, after the label has used it, so label and box share a row.
        grade->addWidget(t, linha++, 1);
    }
    v->addLayout(grade);

    txtMsg = new QLineEdit(QStringLiteral("Aguarde...."), this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setReadOnly(true);
    txtMsg->setAlignment(Qt::AlignCenter);
    txtMsg->setFocusPolicy(Qt::NoFocus);
    QFont grande = negrito;
    grande.setPointSize(18);
    txtMsg->setFont(grande);
    txtMsg->setStyleSheet(QStringLiteral("QLineEdit { color: red; background: #c0c0c0; }"));
    txtMsg->hide();
    v->addWidget(txtMsg);

    auto* botoes = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command6 = new QPushButton(QStringLiteral("&Sair"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    // The OK button keeps the auto-default state that QDialog gives it, so Enter in a box presses
    // OK and not this button.
    Command6->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(Command1);
    botoes->addWidget(Command6);
    v->addLayout(botoes);

    connect(Command1, &QPushButton::clicked, this, [this] {
        le();
        m_logica.Command1_Click();
    });
    connect(Command6, &QPushButton::clicked, this, [this] { m_logica.Command6_Click(); });
    m_logica.aoMudar = [this] { reflete(); };
    m_logica.focaDataInicial = [this] { Text2->setFocus(); };
    // Calls accept because reject is overridden to ask the leaving question, which would come up
    // again after the logic has decided to close.
    m_logica.fechar = [this] { QDialog::accept(); };
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Text1);
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command6);
}

// The callbacks hold a pointer to this window, so they are dropped before its members and base
// class are torn down.
Frm_Dt_MovECF::~Frm_Dt_MovECF() {
    m_logica.aoMudar = nullptr;
    m_logica.focaDataInicial = nullptr;
    m_logica.fechar = nullptr;
}

void Frm_Dt_MovECF::le() {
    m_logica.Text1 = Text1->text();
    m_logica.Text2 = Text2->text();
    m_logica.Text3 = Text3->text();
}

// Reached through aoMudar, so a change in the logic shows only once it calls that. While
// aguardando is set, the banner is visible and both dates and both buttons are disabled. The casts
// give the list a single element type.
void Frm_Dt_MovECF::reflete() {
    Text1->setText(m_logica.Text1);
    Text2->setText(m_logica.Text2);
    Text3->setText(m_logica.Text3);
    txtMsg->setVisible(m_logica.aguardando);
    for (QWidget* w : {static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text3), static_cast<QWidget*>(Command1),
                       static_cast<QWidget*>(Command6)})
        w->setEnabled(!m_logica.aguardando);
}

// Runs at each showing, so a dialog that is reopened is centred again.
void Frm_Dt_MovECF::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    CentralizaJanela(*this);
}

// The title bar's close goes through the same question as "&Sair".
void Frm_Dt_MovECF::reject() { m_logica.Command6_Click(); }

bool Frm_Dt_MovECF::eventFilter(QObject* alvo, QEvent* evento) {
    const bool caixa = alvo == Text1 || alvo == Text2 || alvo == Text3;
    if (caixa && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Returning true stops the key here. Otherwise the dialog would also react to Escape
        // through reject and ask the question a second time.
        if (k->key() == Qt::Key_Escape) {
            m_logica.Command6_Click();
            return true;
        }
        const QString texto = k->text();
        // Keys without text, such as the arrows, and control characters, such as Tab or Backspace,
        // pass; a printable character that is not a digit is swallowed.
        if (!texto.isEmpty() && texto.at(0).isPrint() && !Dt_MovECF::SoNumeros(texto.at(0)))
            return true;
    }
    // Whatever brought the focus, the whole text is selected, so typing replaces it.
    if (caixa && evento->type() == QEvent::FocusIn)
        static_cast<QLineEdit*>(alvo)->selectAll();
    // The texts are copied first so that the logic judges what was just typed. Focus is also lost
    // when another window is activated, so this can run several times for one entry. The event is
    // not consumed, and the box still does its own focus handling.
    if (alvo == Text1 && evento->type() == QEvent::FocusOut) {
        le();
        m_logica.Text1_LostFocus();
    }
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
