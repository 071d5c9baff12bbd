/*
 * Runs the payment dialog as a view of FinalizadoraLogica: events go to the logic, and refletir()
 * brings back the payment type, the amount and the state of the two card buttons. The amount box
 * keeps the focus, and its event filter offers keys to the logic before the box sees them. The
 * logic closes the window through fechar and must outlive it.
 */
#include "sale/ui/frmFinalizadora.h"

#include "base/ui/CentralizaJanela.h"
#include "base/ui/CorVB.h"
#include "sale/TeclasVenda.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumivo {

namespace {

// CorTextoBotao stands for the theme's own colour, so it is read from a default palette instead of
// being converted. That lets a button that was coloured return to its normal look.
void pinta(QPushButton* b, int cor) {
    QPalette p = b->palette();
    if (cor == FinalizadoraLogica::CorTextoBotao)
        p.setColor(QPalette::ButtonText, QPalette().color(QPalette::ButtonText));
    else
        p.setColor(QPalette::ButtonText, corVB(cor));
    b->setPalette(p);
}

} // namespace

frmFinalizadora::frmFinalizadora(FinalizadoraLogica& logica, QWidget* pai)
    : DialogoValor(QStringLiteral("frmFinalizadora"), logica.legenda(), pai), m_logica(logica) {

    QFont grande;
    grande.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    grande.setPointSize(18);
    grande.setBold(true);

    auto* tipo = new QLabel(QStringLiteral("TIPO:"), this);
    tipo->setFont(grande);
    txtTipo = new QLabel(this);
    txtTipo->setObjectName(QStringLiteral("txtTipo"));
    txtTipo->setFont(grande);
    QPalette laranja = txtTipo->palette();
    laranja.setColor(QPalette::WindowText, corVB(FinalizadoraLogica::Laranja));
    txtTipo->setPalette(laranja);

    auto* valor = new QLabel(QStringLiteral("VALOR:"), this);
    valor->setFont(grande);
    txtValor = new QLineEdit(this);
    txtValor->setObjectName(QStringLiteral("txtValor"));
    txtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtValor->setMaxLength(FinalizadoraLogica::TamanhoMaximoValor);
    txtValor->setFont(grande);

    Opt_credito = new QPushButton(QStringLiteral("&Crédito"), this);
    Opt_credito->setObjectName(QStringLiteral("Opt_credito"));
    Opt_debito = new QPushButton(QStringLiteral("&Débito"), this);
    Opt_debito->setObjectName(QStringLiteral("Opt_debito"));
    // Neither button may take the focus or Enter: the key filter sits on the amount box alone, so
    // a focused button would leave the logic without its keys.
    for (QPushButton* b : {Opt_credito, Opt_debito}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(36);
    }

    auto* grade = new QGridLayout(this);
    grade->addWidget(tipo, 0, 0);
    grade->addWidget(txtTipo, 0, 1);
    grade->addWidget(valor, 1, 0);
    grade->addWidget(txtValor, 1, 1);
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(Opt_credito);
    opcoes->addWidget(Opt_debito);
    grade->addLayout(opcoes, 2, 0, 1, 2);
    setFixedSize(460, 170);
    CentralizaJanela(*this);

    connect(Opt_credito, &QPushButton::clicked, this, [this] {
        m_logica.Opt_credito_Click();
        refletir();
    });
    connect(Opt_debito, &QPushButton::clicked, this, [this] {
        m_logica.Opt_debito_Click();
        refletir();
    });
    // Typing only updates the logic here; the redraw waits for the key release handled in the
    // filter.
    connect(txtValor, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.txtValor_Mudou(t); });
    txtValor->installEventFilter(this);
    m_logica.fechar = [this] { done(QDialog::Accepted); };
    refletir();
    txtValor->setFocus();
}

void frmFinalizadora::refletir() {
    txtTipo->setText(m_logica.txtTipo());
    mostraFigura(*txtValor, m_logica.txtValor(), m_logica.valorSelecionado());
    // Both card buttons are shown or hidden together, on the logic's word.
    Opt_credito->setVisible(m_logica.opcoesCartaoVisiveis());
    Opt_debito->setVisible(m_logica.opcoesCartaoVisiveis());
    pinta(Opt_credito, m_logica.corCredito());
    pinta(Opt_debito, m_logica.corDebito());
}

// Esc is let through by the filter and reaches the logic here, as does a window close. The window
// stays open unless the logic calls fechar.
void frmFinalizadora::reject() {
    if (!m_logica.fechado())
        (void)m_logica.Form_KeyDown(CodigosTecla::Esc);
}

bool frmFinalizadora::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo != txtValor)
        return QDialog::eventFilter(alvo, evento);
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const int codigo = codigoTecla(tecla->key(), tecla->modifiers().testFlag(Qt::KeypadModifier));
        // The order matters: command keys go to the logic before the character test, so a letter
        // used as a command is not rejected as a bad digit. Zero means the key has no code. Esc is
        // left out because reject() delivers it; sent from here as well, an unhandled Esc would
        // reach the logic twice.
        if (codigo != 0 && codigo != CodigosTecla::Esc && m_logica.Form_KeyDown(codigo)) {
            // The key may have closed the dialog, in which case there is nothing left to redraw.
            if (!m_logica.fechado())
                refletir();
            return true;
        }
        const QString texto = tecla->text();
        // A printable character the logic refuses is swallowed here. Control characters are not
        // tested, so editing keys still work.
        if (!texto.isEmpty() && texto.at(0).isPrint() && !FinalizadoraLogica::txtValor_KeyPress(texto.at(0)))
            return true;
        if (!texto.isEmpty() && texto.at(0) == u'\b')
            return QDialog::eventFilter(alvo, evento);
    } else if (evento->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(evento)->isAutoRepeat()) {
        // A held key produces a stream of auto-repeat releases; only the real one counts, so the
        // amount is not rewritten in the middle of a repeat.
        m_logica.txtValor_KeyUp();
        refletir();
    }
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
