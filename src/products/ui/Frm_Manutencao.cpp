/*
 * Connects the stock maintenance widgets to a ManutencaoEstoque object that holds the state and
 * takes the decisions. User input is copied into that object, one of its handlers is called, and
 * refletir then copies the resulting state back to the widgets. The flag m_refletindo is up during
 * that copy, so that signals and focus changes caused by the program are not taken for the user's.
 * The movement box is watched through an event filter, since entering and leaving it are actions
 * of their own.
 */
#include "products/ui/Frm_Manutencao.h"
#include "base/ui/Twips.h"

#include "base/NumeroBrasil.h"
#include "base/ui/CentralizaJanela.h"
#include "products/ManutencaoEstoque.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// Makes a sunken label that looks like a field but can't be typed in, used for the values the
// logic calculates.
QLabel* valor(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(120);
    return l;
}

} // namespace

// Only a reference to logica is kept, so it must outlive the window.
Frm_Manutencao::Frm_Manutencao(ManutencaoEstoque& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Manutencao"));
    setWindowTitle(QStringLiteral("  Manutenção de Produtos"));
    setModal(true);

    auto* movimento = new QGroupBox(QStringLiteral("Movimento:"), this);
    Opt_Entrada = new QRadioButton(QStringLiteral("&Entrada"), movimento);
    Opt_Entrada->setObjectName(QStringLiteral("Opt_Entrada"));
    Opt_Saida = new QRadioButton(QStringLiteral("&Saída Manual"), movimento);
    Opt_Saida->setObjectName(QStringLiteral("Opt_Saida"));
    auto* lm = new QHBoxLayout(movimento);
    lm->addWidget(Opt_Entrada);
    lm->addWidget(Opt_Saida);

    Ret_Cod = valor(this, "Ret_Cod");
    Ret_Desc = valor(this, "Ret_Desc");
    Ret_Atual = valor(this, "Ret_Atual");
    Ret_Estoque = valor(this, "Ret_Estoque");
    for (QLabel* l : {Ret_Atual, Ret_Estoque})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* dados = new QGridLayout;
    dados->addWidget(new QLabel(QStringLiteral("Código:"), this), 0, 0);
    dados->addWidget(Ret_Cod, 0, 1);
    dados->addWidget(new QLabel(QStringLiteral("Descrição:"), this), 1, 0);
    dados->addWidget(Ret_Desc, 1, 1, 1, 3);
    dados->addWidget(new QLabel(QStringLiteral("Estoque Atual:"), this), 2, 0);
    dados->addWidget(Ret_Atual, 2, 1);
    dados->addWidget(new QLabel(QStringLiteral("Movimento:"), this), 3, 0);
    dados->addWidget(Text1, 3, 1);
    dados->addWidget(new QLabel(QStringLiteral("Estoque:"), this), 3, 2);
    dados->addWidget(Ret_Estoque, 3, 3);

    auto* controles = new QGroupBox(QStringLiteral("Controles:"), this);
    Cmd_Confirma = new QPushButton(QStringLiteral("&Confirma"), controles);
    Cmd_Confirma->setObjectName(QStringLiteral("Cmd_Confirma"));
    Cmd_Sair = new QPushButton(QStringLiteral("Sai&r"), controles);
    Cmd_Sair->setObjectName(QStringLiteral("Cmd_Sair"));
    // Keeps Enter in the movement box from clicking a button.
    for (QPushButton* b : {Cmd_Confirma, Cmd_Sair})
        b->setAutoDefault(false);
    auto* lc = new QHBoxLayout(controles);
    lc->addWidget(Cmd_Confirma);
    lc->addWidget(Cmd_Sair);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(movimento);
    raiz->addLayout(dados);
    raiz->addWidget(controles);
    setTabOrder(Opt_Entrada, Opt_Saida);
    setTabOrder(Opt_Saida, Text1);
    setTabOrder(Text1, Cmd_Confirma);
    setTabOrder(Cmd_Confirma, Cmd_Sair);
    // Measured once the layout is complete; the fixed size grows beyond the nominal one when fonts
    // or texts need more room.
    setFixedSize(qMax(pxDeTwips(8250), sizeHint().width()), qMax(pxDeTwips(4275), sizeHint().height()));

    // The movement is a quantity typed as it reads ("50" is fifty units, "1,5" one and a half).
    Text1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}(,[0-9]{0,3})?")), Text1));
    // textEdited fires for typing but not for setText, so refletir can fill the box without this
    // handler writing back to the logic.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.Text1 = t; });
    // toggled, unlike textEdited, also fires on setChecked. Without the guard, refletir checking
    // one button would change the logic's options while it is still reading them.
    connect(Opt_Entrada, &QRadioButton::toggled, this, [this](bool marcado) {
        if (!m_refletindo)
            m_logica.Opt_Entrada = marcado;
    });
    connect(Opt_Saida, &QRadioButton::toggled, this, [this](bool marcado) {
        if (!m_refletindo)
            m_logica.Opt_Saida = marcado;
    });
    // When the click moves the focus off the movement box, eventFilter has already run
    // Text1_LostFocus by the time this runs. The window closes only if the logic set fechada;
    // otherwise it stays open showing the state refletir has just copied.
    connect(Cmd_Confirma, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Confirma_Click();
        refletir();
        if (m_logica.fechada)
            accept();
    });
    connect(Cmd_Sair, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Sair_Click();
        reject();
    });
    Text1->installEventFilter(this);
    refletir();
    CentralizaJanela(*this);
}

void Frm_Manutencao::refletir() {
    m_refletindo = true;
    Ret_Cod->setText(m_logica.Ret_Cod);
    Ret_Desc->setText(m_logica.Ret_Desc);
    Ret_Atual->setText(m_logica.Ret_Atual);
    Ret_Estoque->setText(m_logica.Ret_Estoque);
    // setText moves the cursor and drops the selection, so it is called only when the text really
    // differs.
    if (Text1->text() != m_logica.Text1)
        Text1->setText(m_logica.Text1);
    // Buttons are only ever checked here, never unchecked: if the logic has neither option set,
    // they stay as they are.
    if (m_logica.Opt_Entrada)
        Opt_Entrada->setChecked(true);
    else if (m_logica.Opt_Saida)
        Opt_Saida->setChecked(true);
    // foco holds the object name of the widget to focus, so the names given in the constructor
    // must match the ones the logic uses. It is cleared after use, or each later refresh would
    // pull the focus back. The move happens with m_refletindo up, so eventFilter does not treat it
    // as the user entering or leaving the box.
    if (!m_logica.foco.isEmpty()) {
        if (auto* w = findChild<QWidget*>(m_logica.foco))
            w->setFocus(Qt::OtherFocusReason);
        m_logica.foco.clear();
    }
    m_refletindo = false;
}

// Esc belongs to the window only when no control holds the focus, which never happens here.
void Frm_Manutencao::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool Frm_Manutencao::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == Text1 && !m_refletindo) {
        const bool foco = evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut;
        // The cast is valid only for focus events, so other events get a neutral reason and match
        // neither branch below.
        const auto razao = foco ? static_cast<QFocusEvent*>(evento)->reason() : Qt::OtherFocusReason;
        // A box dialog over the window takes and gives back the focus: that is no leaving.
        const bool janela = razao == Qt::ActiveWindowFocusReason || razao == Qt::PopupFocusReason;
        if (evento->type() == QEvent::FocusIn && !janela) {
            // The order matters: the logic gets the current text, changes its state in
            // Text1_GotFocus, and refletir shows the outcome. Selecting comes last because a
            // setText in refletir would undo it.
            m_logica.Text1 = Text1->text();
            m_logica.Text1_GotFocus();
            refletir();
            Text1->selectAll();
        } else if (evento->type() == QEvent::FocusOut && !janela) {
            // Text and both options are copied before the call, so that Text1_LostFocus works with
            // what is on screen at the moment of leaving.
            m_logica.Text1 = Text1->text();
            m_logica.Opt_Entrada = Opt_Entrada->isChecked();
            m_logica.Opt_Saida = Opt_Saida->isChecked();
            m_logica.Text1_LostFocus();
            refletir();
        }
    }
    // The event is only observed: the base class does not consume it, so the line edit still
    // handles its own focus change.
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
