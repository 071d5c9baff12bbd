/*
 * Lets the operator pick entering or leaving daylight saving and passes that choice to m_logica,
 * which does the work behind the button. mostrar builds the dialog on the stack, centres it and
 * blocks in exec until it is closed.
 */
#include "device/ui/Frm_Horario_Ver_Yanco.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lumivo {

Frm_Horario_Ver_Yanco::Frm_Horario_Ver_Yanco(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_Horario_Ver_Yanco"));
    setWindowTitle(QStringLiteral("Horário de Verão - Impressora YANCO"));

    auto* quadro = new QGroupBox(QStringLiteral("Horário de Verão"), this);
    auto* opcoes = new QHBoxLayout(quadro);
    // Qt makes radio buttons with the same parent exclusive, so both must stay children of quadro.
    Opt_Entra = new QRadioButton(QStringLiteral("&Entrar"), quadro);
    Opt_Entra->setObjectName(QStringLiteral("Opt_Entra"));
    Opt_Sair = new QRadioButton(QStringLiteral("&Sair"), quadro);
    Opt_Sair->setObjectName(QStringLiteral("Opt_Sair"));
    opcoes->addWidget(Opt_Entra);
    opcoes->addWidget(Opt_Sair);

    Cmd_Enviar = new QPushButton(QStringLiteral("En&viar"), this);
    Cmd_Enviar->setObjectName(QStringLiteral("Cmd_Enviar"));
    cmd_Sair = new QPushButton(QStringLiteral("Sai&r"), this);
    cmd_Sair->setObjectName(QStringLiteral("cmd_Sair"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Cmd_Enviar);
    botoes->addWidget(cmd_Sair);

    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(quadro);
    coluna->addLayout(botoes);
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    // The choice is read at the click, not earlier: true for Opt_Entra, false otherwise. Sending
    // does not close the window here.
    connect(Cmd_Enviar, &QPushButton::clicked, this, [this] { m_logica.Cmd_Enviar_Click(Opt_Entra->isChecked()); });
    connect(cmd_Sair, &QPushButton::clicked, this, &QDialog::reject);
}

void Frm_Horario_Ver_Yanco::mostrar(Contexto& ctx, QWidget* pai) {
    Frm_Horario_Ver_Yanco janela(ctx, pai);
    // A 320-wide window on a 1920-wide area starting at 0 lands at x = 959 - 159 = 800.
    if (const QScreen* tela = janela.screen())
        janela.move(tela->availableGeometry().center() - janela.rect().center());
    janela.exec();
}

} // namespace lumivo
