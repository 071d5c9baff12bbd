/*
 * Collects a range of note numbers and a justification and passes them to m_logica, which does the
 * work behind the button. The constructor builds the widgets, sets the callbacks, runs Form_Load()
 * and then fills the input boxes once. After that data moves two ways: leCaixas copies the inputs
 * into the logic when it asks, and aoMudar brings its labels, protocol and message back through
 * reflete(). eventFilter() shapes what is typed, digits for the numbers and capitals for the
 * justification.
 */
#include "nfce/ui/Frm_Inutilizar_NFCe.h"

#include "base/Utilidades.h"
#include "base/ui/CentralizaJanela.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

Frm_Inutilizar_NFCe::Frm_Inutilizar_NFCe(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_Inutilizar_NFCe"));
    setWindowTitle(QStringLiteral(" Inutilizar NFC-e"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont negrito = font();
    negrito.setBold(true);

    auto* v = new QVBoxLayout(this);
    // Makes an empty bold label with an object name; its text comes later, from reflete().
    auto rotulo = [&](const char* nome, QWidget* pai_) {
        auto* l = new QLabel(pai_);
        l->setObjectName(QLatin1String(nome));
        l->setFont(negrito);
        return l;
    };
    auto* dados = new QGroupBox(QStringLiteral("Dados da NFe:"), this);
    auto* ld = new QHBoxLayout(dados);
    Lbl_Ano = rotulo("Lbl_Ano", dados);
    Lbl_Modelo = rotulo("Lbl_Modelo", dados);
    Lbl_Serie = rotulo("Lbl_Serie", dados);
    // The pairs copy the label pointers, so the three labels must be created before this loop.
    for (auto [texto, l] : {std::pair{"Ano:", Lbl_Ano}, std::pair{"Modelo:", Lbl_Modelo}, std::pair{"Série:", Lbl_Serie}}) {
        ld->addWidget(new QLabel(QString::fromUtf8(texto), dados));
        ld->addWidget(l);
        ld->addStretch();
    }
    v->addWidget(dados);

    auto* numeros = new QGroupBox(QStringLiteral("Número(s) NFe a ser Inutilizado(s):"), this);
    auto* ln = new QHBoxLayout(numeros);
    // Makes a number box of at most 9 characters whose key presses pass through eventFilter().
    auto numero = [&](const char* nome) {
        auto* t = new QLineEdit(numeros);
        t->setObjectName(QLatin1String(nome));
        t->setMaxLength(9);
        t->setFixedWidth(130);
        t->installEventFilter(this);
        return t;
    };
    Txt_Inicial = numero("Txt_Inicial");
    Txt_Final = numero("Txt_Final");
    ln->addWidget(new QLabel(QStringLiteral("Inicial:"), numeros));
    ln->addWidget(Txt_Inicial);
    ln->addSpacing(20);
    ln->addWidget(new QLabel(QStringLiteral("Final:"), numeros));
    ln->addWidget(Txt_Final);
    ln->addStretch();
    v->addWidget(numeros);

    auto* just = new QGroupBox(QStringLiteral("Justificativa:"), this);
    Txt_Justificativa = new QPlainTextEdit(just);
    Txt_Justificativa->setObjectName(QStringLiteral("Txt_Justificativa"));
    Txt_Justificativa->setFixedHeight(80);
    // Tab moves on to the next field instead of being written into the text.
    Txt_Justificativa->setTabChangesFocus(true);
    Txt_Justificativa->installEventFilter(this);
    (new QVBoxLayout(just))->addWidget(Txt_Justificativa);
    v->addWidget(just);

    auto* lp = new QHBoxLayout;
    lp->addWidget(new QLabel(QStringLiteral("Protocolo Cancelamento:"), this));
    Txt_Protocolo = new QLineEdit(this);
    Txt_Protocolo->setObjectName(QStringLiteral("Txt_Protocolo"));
    Txt_Protocolo->setReadOnly(true);
    lp->addWidget(Txt_Protocolo, 1);
    v->addLayout(lp);

    auto* comunicacao = new QGroupBox(QStringLiteral("Comunicação :"), this);
    Lbl_Mensagem = rotulo("Lbl_Mensagem", comunicacao);
    Lbl_Mensagem->setAlignment(Qt::AlignCenter);
    Lbl_Mensagem->setMinimumHeight(28);
    {
        QPalette p = Lbl_Mensagem->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 192));
        Lbl_Mensagem->setPalette(p);
    }
    (new QVBoxLayout(comunicacao))->addWidget(Lbl_Mensagem);
    v->addWidget(comunicacao);

    auto* controles = new QGroupBox(QStringLiteral("Controles:"), this);
    auto* lc = new QHBoxLayout(controles);
    Cmd_Inutilizar = new QPushButton(QStringLiteral("&Inutilizar"), controles);
    Cmd_Inutilizar->setObjectName(QStringLiteral("Cmd_Inutilizar"));
    Cmd_Inutilizar->setToolTip(QStringLiteral("Inutilizar NFC-e(s)"));
    // Enter in either number box presses this button; the justification box needs its own handling
    // in eventFilter().
    Cmd_Inutilizar->setDefault(true);
    Cmd_Fechar = new QPushButton(QStringLiteral("&Fechar"), controles);
    Cmd_Fechar->setObjectName(QStringLiteral("Cmd_Fechar"));
    Cmd_Fechar->setToolTip(QStringLiteral("Fechar"));
    Cmd_Fechar->setAutoDefault(false);
    lc->addStretch();
    lc->addWidget(Cmd_Inutilizar);
    lc->addWidget(Cmd_Fechar);
    v->addWidget(controles);
    v->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(520);

    connect(Cmd_Inutilizar, &QPushButton::clicked, this, [this] { m_logica.Cmd_Inutilizar_Click(); });
    connect(Cmd_Fechar, &QPushButton::clicked, this, &QDialog::reject);
    // The callbacks are set before Form_Load(), so a change it reports can already be shown; every
    // widget they touch has been created by now.
    m_logica.aoMudar = [this] { reflete(); };
    m_logica.pintar = [] { Funcoes_Genericas::DeixaEventos(); };
    // Copies the three inputs as they stand at the moment the logic asks; until then it doesn't
    // see what was typed.
    m_logica.leCaixas = [this] {
        m_logica.Txt_Inicial = Txt_Inicial->text();
        m_logica.Txt_Final = Txt_Final->text();
        m_logica.Txt_Justificativa = Txt_Justificativa->toPlainText();
    };
    m_logica.Form_Load();
    // The inputs are filled here only. reflete() leaves them out, so later changes in the logic
    // don't overwrite the operator's text.
    Txt_Inicial->setText(m_logica.Txt_Inicial);
    Txt_Final->setText(m_logica.Txt_Final);
    Txt_Justificativa->setPlainText(m_logica.Txt_Justificativa);
}

// The callbacks capture this window, so they are cleared before m_logica and the widgets are
// destroyed.
Frm_Inutilizar_NFCe::~Frm_Inutilizar_NFCe() {
    m_logica.aoMudar = nullptr;
    m_logica.pintar = nullptr;
    m_logica.leCaixas = nullptr;
}

// Shows only what the logic produces; the three input boxes stay the operator's.
void Frm_Inutilizar_NFCe::reflete() {
    Lbl_Ano->setText(m_logica.Lbl_Ano);
    Lbl_Modelo->setText(m_logica.Lbl_Modelo);
    Lbl_Serie->setText(m_logica.Lbl_Serie);
    Txt_Protocolo->setText(m_logica.Txt_Protocolo);
    Lbl_Mensagem->setText(m_logica.Lbl_Mensagem);
}

void Frm_Inutilizar_NFCe::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    CentralizaJanela(*this);
}

// Watches the two number boxes and the justification. Returning true swallows the event; whatever
// isn't handled goes on to the base class and then to the box.
bool Frm_Inutilizar_NFCe::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        const QString texto = k->text();
        if (alvo == Txt_Inicial || alvo == Txt_Final) {
            // Typed characters other than digits are dropped; editing keys pass.
            if (!texto.isEmpty() && texto.at(0).isPrint() && !InutilizarNFCe::Somente_Numeros(texto.at(0)))
                return true;
        } else if (alvo == Txt_Justificativa) {
            // The multi-line box would otherwise take Enter as a line break, and the default
            // button would never get it.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                Cmd_Inutilizar->click();
                return true;
            }
            // A key whose text changes in upper case is replaced: "a" is swallowed and "A"
            // inserted at the cursor, over any selection. "A" or "1" equals its own upper case and
            // is left to the editor, as are keys without printable text, such as Backspace.
            if (!texto.isEmpty() && texto.at(0).isPrint() && texto != texto.toUpper()) {
                Txt_Justificativa->insertPlainText(texto.toUpper());
                return true;
            }
        }
    }
    // Selecting at once would be undone when the click that gave the focus places the cursor, so
    // the selection waits for the next turn of the event loop.
    if (alvo == Txt_Justificativa && evento->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Txt_Justificativa, [this] { Txt_Justificativa->selectAll(); });
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
