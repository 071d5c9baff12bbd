/*
 * Asks for the e-mail address in a small modal dialog. The constructor builds the widgets and
 * fills the box with what EnderecoDanfeEmail::Form_Load gives for the shared state; sending hands
 * the typed text back to EnderecoDanfeEmail with that same state, and closing does not. The
 * caller's EstadoGlobal is held by reference and must outlive the dialog.
 */
#include "nfce/ui/Frm_Danfe_Email.h"

#include "base/Variaveis_Globais.h"
#include "nfce/AcoesNFCe.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace lumivo {

Frm_Danfe_Email::Frm_Danfe_Email(EstadoGlobal& g, QWidget* pai) : QDialog(pai), m_g(g) {
    setObjectName(QStringLiteral("Frm_Danfe_Email"));
    setWindowTitle(QStringLiteral(" Enviar NFC-e por e-mail"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSizeF(9.75);
    fonte.setBold(true);
    setFont(fonte);

    auto* v = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("e-Mail:"), this));
    Txt_Email = new QLineEdit(this);
    Txt_Email->setObjectName(QStringLiteral("Txt_Email"));
    Txt_Email->setMinimumWidth(380);
    // The limit holds for text set by code too: a longer stored address would be cut to 255
    // characters when loaded below.
    Txt_Email->setMaxLength(255);
    linha->addWidget(Txt_Email, 1);
    v->addLayout(linha);

    auto* controles = new QGroupBox(QStringLiteral("Controles"), this);
    auto* h = new QHBoxLayout(controles);
    Cmd_Envair = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                 QStringLiteral("&Enviar"), controles);
    Cmd_Envair->setObjectName(QStringLiteral("Cmd_Envair"));
    Cmd_Envair->setToolTip(QStringLiteral("Enviar NFC-e por e-Mail"));
    // Enter in the address box therefore sends.
    Cmd_Envair->setDefault(true);
    Cmd_Fechar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                 QStringLiteral("&Fechar"), controles);
    Cmd_Fechar->setObjectName(QStringLiteral("Cmd_Fechar"));
    Cmd_Fechar->setToolTip(QStringLiteral("Fechar Tela de envio de e-Mail"));
    Cmd_Fechar->setAutoDefault(false);
    h->addStretch(1);
    h->addWidget(Cmd_Envair);
    h->addWidget(Cmd_Fechar);
    v->addWidget(controles);
    // Ties the window to the size its layout asks for, so the operator can't resize it.
    v->setSizeConstraint(QLayout::SetFixedSize);

    connect(Cmd_Envair, &QPushButton::clicked, this, &Frm_Danfe_Email::Cmd_Envair_Click);
    connect(Cmd_Fechar, &QPushButton::clicked, this, &Frm_Danfe_Email::Cmd_Fechar_Click);

    // Form.Load
    const QString inicial = EnderecoDanfeEmail::Form_Load(m_g);
    if (!inicial.isEmpty())
        Txt_Email->setText(inicial);
}

// The text is handed over exactly as typed, an empty one included, before the dialog closes.
void Frm_Danfe_Email::Cmd_Envair_Click() {
    EnderecoDanfeEmail::Cmd_Envair_Click(m_g, Txt_Email->text());
    accept();
}

// Hands nothing over. Esc and the close box end in reject() as well, so they have the same effect.
void Frm_Danfe_Email::Cmd_Fechar_Click() {
    reject();
}

// The result of exec() is not passed on; a caller sees the outcome only through g.
void MostraDanfeEmail(EstadoGlobal& g, QWidget* pai) {
    Frm_Danfe_Email janela(g, pai);
    janela.exec();
}

} // namespace lumivo
