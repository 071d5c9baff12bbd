/*
 * Builds the modal choice window over a TipoTef and hands each event to it, keeping no choice of
 * its own. The constructor reads habilitada for the radio buttons, so Form_Load must have run
 * before. Closing goes the other way: the logic calls fechar, which ends the dialog, and Esc or
 * the title bar is sent through the logic first.
 */
#include "tef/ui/Frm_Tipo_Tef.h"

#include "tef/TipoTef.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// Debian's fonts in place of the designed Times New Roman and MS Sans Serif.
QFont fonteForm() {
    QFont f;
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(18);
    f.setBold(true);
    f.setItalic(true);
    return f;
}

QFont fonteControles() {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setBold(true);
    f.setItalic(false);
    return f;
}

} // namespace

Frm_Tipo_Tef::Frm_Tipo_Tef(TipoTef& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Tipo_Tef"));
    setWindowTitle(QStringLiteral("Selecione Rede"));
    setModal(true);
    setFont(fonteForm());

    Frm_Redes = new QGroupBox(QStringLiteral("&Redes"), this);
    Frm_Redes->setObjectName(QStringLiteral("Frm_Redes"));
    auto opcao = [this](const char* nome, const QString& legenda, TipoTef::Opcao o) {
        // The three buttons share the parent Frm_Redes, which is what makes Qt treat them as
        // exclusive.
        auto* r = new QRadioButton(legenda, Frm_Redes);
        r->setObjectName(QLatin1String(nome));
        // Set on the control itself, which would otherwise inherit the window's 18-point italic
        // font.
        r->setFont(fonteControles());
        r->setEnabled(m_logica.habilitada(o));
        // A change of choice fires toggled twice, for the button losing the mark and for the one
        // gaining it; only the second may reach escolhe, or the old option could replace the new
        // one.
        connect(r, &QRadioButton::toggled, this, [this, o](bool marcada) {
            if (marcada)
                m_logica.escolhe(o);
        });
        return r;
    };
    Opt_Redes = opcao("Opt_Redes", QStringLiteral("&VISA/REDECARD/AMEX"), TipoTef::Opcao::Opt_Redes);
    Opt_TecBan = opcao("Opt_TecBan", QStringLiteral("&TECBAN"), TipoTef::Opcao::Opt_TecBan);
    Opt_HiperCard = opcao("Opt_HiperCard", QStringLiteral("&HIPERCARD"), TipoTef::Opcao::Opt_HiperCard);
    auto* opcoes = new QVBoxLayout(Frm_Redes);
    opcoes->setContentsMargins(24, 12, 24, 12);
    opcoes->setSpacing(10);
    for (QRadioButton* r : {Opt_Redes, Opt_TecBan, Opt_HiperCard})
        opcoes->addWidget(r);

    auto botao = [this](const char* nome, const QString& legenda) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(QLatin1String(nome));
        b->setFont(fonteControles());
        // An auto-default button would become the default on taking focus; without that, Enter
        // stays with OK.
        b->setAutoDefault(false);
        b->setMinimumSize(110, 34);
        return b;
    };
    Cmd_Redes_Ok = botao("Cmd_Redes_Ok", QStringLiteral("&OK"));
    Cmd_Redes_Fechar = botao("Cmd_Redes_Fechar", QStringLiteral("&Fechar"));
    Cmd_Redes_Ok->setDefault(true);
    connect(Cmd_Redes_Ok, &QPushButton::clicked, this, [this] { m_logica.Cmd_Redes_Ok_Click(); });
    connect(Cmd_Redes_Fechar, &QPushButton::clicked, this, [this] { m_logica.Cmd_Redes_Fechar_Click(); });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Cmd_Redes_Ok);
    botoes->addSpacing(16);
    botoes->addWidget(Cmd_Redes_Fechar);
    botoes->addStretch();
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(16, 12, 16, 16);
    raiz->setSpacing(14);
    raiz->addWidget(Frm_Redes);
    raiz->addLayout(botoes);
    // The width is at least 340 and the height is the layout's own: a hint of 300 by 180 gives 340
    // by 180.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));

    // Calls done directly, since reject is overridden below to go back to the logic. The result is
    // Accepted for Fechar too, so it does not tell the two buttons apart.
    m_logica.fechar = [this] { QDialog::done(QDialog::Accepted); };
}

void Frm_Tipo_Tef::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // On a 1920 by 1080 screen at the origin the centre is (959, 539); a 340 by 200 window has its
    // own at (169, 99), so it moves to (790, 440).
    if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen())
        move(tela->geometry().center() - rect().center());
    // A window can be shown more than once, but the activation is queued for the first time only.
    if (m_ativada)
        return;
    m_ativada = true;
    // The activation runs once the window is up, as the system's Activate does.
    QTimer::singleShot(0, this, [this] {
        // False means that Form_Activate has already closed the window, so there is nothing left
        // to focus.
        if (m_logica.Form_Activate())
            Cmd_Redes_Ok->setFocus();
    });
}

// While the logic is still open, Esc and the title bar run the Fechar click, which clears the
// folders and PagamentoTEF and then ends the dialog through fechar. The base reject is left for a
// logic that has already closed and would not call fechar again.
void Frm_Tipo_Tef::reject() {
    if (!m_logica.fechada())
        m_logica.Cmd_Redes_Fechar_Click();
    else
        QDialog::reject();
}

void MostraFrm_Tipo_Tef(TipoTef& logica, QWidget* pai) {
    Frm_Tipo_Tef janela(logica, pai);
    janela.exec();
    // The callback points at janela, which dies with this function while the logic lives on.
    logica.fechar = nullptr;
}

} // namespace lumivo
