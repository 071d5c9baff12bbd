/*
 * Presents an AjusteLogica as a dialog and holds no rule itself. Clicks, edits and filtered keys
 * go to the logic first, then refletir() copies its state back into the widgets, so the logic is
 * the single source of what is shown. The logic ends the dialog through the fechar hook set in the
 * constructor, and must outlive the window.
 */
#include "sale/ui/frmAjusteVenda.h"

#include "base/ui/CentralizaJanela.h"
#include "base/ui/CorVB.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// Recolours the Text role, which a QLineEdit uses for its contents, and keeps the rest of the
// palette. The colour comes in the form corVB takes, not as a QRgb.
void corTexto(QWidget* w, int bgr) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, corVB(bgr));
    w->setPalette(p);
}

} // namespace

frmAjusteVenda::frmAjusteVenda(AjusteLogica& logica, QWidget* pai)
    : DialogoValor(logica.nomeJanela(), logica.legenda(), pai), m_logica(logica) {

    QFont grande;
    grande.setPointSize(18);
    grande.setBold(true);

    auto* quadroTipo = new QGroupBox(m_logica.legendaTipo(), this);
    optValor = new QRadioButton(QStringLiteral("&Valor"), quadroTipo);
    optValor->setObjectName(QStringLiteral("optValor"));
    optPercent = new QRadioButton(QStringLiteral("&Percentual"), quadroTipo);
    optPercent->setObjectName(QStringLiteral("optPercent"));
    auto* linhaTipo = new QHBoxLayout(quadroTipo);
    linhaTipo->addWidget(optValor);
    linhaTipo->addWidget(optPercent);
    linhaTipo->addStretch();

    auto* quadroCalculo = new QGroupBox(QStringLiteral("Cálculo"), this);
    auto caixa = [&](const QString& nome, bool travada) {
        auto* e = new QLineEdit(quadroCalculo);
        e->setObjectName(nome);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFont(grande);
        e->setReadOnly(travada);
        // Read-only alone would still let Tab stop here; with no focus policy the keyboard passes
        // the computed boxes by.
        if (travada)
            e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    auto rotulo = [&](const QString& nome) {
        auto* l = new QLabel(quadroCalculo);
        l->setObjectName(nome);
        return l;
    };
    txtSubTotal = caixa(QStringLiteral("txtSubTotal"), true);
    // The logic supplies the object name and the colour, because this one class serves both
    // discounts and surcharges.
    txtFigura = caixa(m_logica.nomeFigura(), false);
    corTexto(txtFigura, m_logica.corFigura());
    txtTotal = caixa(QStringLiteral("txtTotal"), true);
    corTexto(txtTotal, AjusteLogica::Azul);
    Label5 = rotulo(QStringLiteral("Label5"));
    Label6 = rotulo(QStringLiteral("Label6"));
    Label7 = rotulo(QStringLiteral("Label7"));

    auto* grade = new QGridLayout(quadroCalculo);
    grade->addWidget(new QLabel(m_logica.legendaBase(), quadroCalculo), 0, 0);
    grade->addWidget(Label5, 0, 1);
    grade->addWidget(txtSubTotal, 0, 2);
    grade->addWidget(new QLabel(m_logica.legendaFigura(), quadroCalculo), 1, 0);
    grade->addWidget(Label6, 1, 1);
    grade->addWidget(txtFigura, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("TOTAL"), quadroCalculo), 2, 0);
    grade->addWidget(Label7, 2, 1);
    grade->addWidget(txtTotal, 2, 2);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command1->setMinimumHeight(34);

    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(quadroTipo);
    coluna->addWidget(quadroCalculo);
    coluna->addWidget(Command1);

    // clicked is emitted for user action but not by setChecked(), so refletir() can set both radio
    // buttons without coming back into these handlers.
    connect(optValor, &QRadioButton::clicked, this, [this] {
        m_logica.optValor_Click();
        refletir();
        txtFigura->setFocus();
    });
    connect(optPercent, &QRadioButton::clicked, this, [this] {
        m_logica.optPercent_Click();
        refletir();
        txtFigura->setFocus();
    });
    // textEdited, unlike textChanged, stays silent on setText(), so the figure refletir() writes
    // back is not taken for new typing.
    connect(txtFigura, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_logica.txtFigura_Change(t);
        refletir();
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        m_logica.Command1_Click();
        // A successful click may already have ended the dialog through fechar. Only a window still
        // open is refreshed and given the focus back, ready for another figure.
        if (!m_logica.fechado()) {
            refletir();
            txtFigura->setFocus();
        }
    });
    txtFigura->installEventFilter(this);
    // The dialog code is Accepted whichever way the logic closes, so it does not tell a
    // confirmation from a cancellation.
    m_logica.fechar = [this] { done(QDialog::Accepted); };

    // The texts go in before the height is taken from sizeHint(), so the fixed size is measured on
    // a filled window.
    refletir();
    setFixedSize(420, sizeHint().height());
    CentralizaJanela(*this);
    txtFigura->setFocus();
}

void frmAjusteVenda::refletir() {
    optValor->setChecked(!m_logica.percentual());
    optPercent->setChecked(m_logica.percentual());
    Label5->setText(m_logica.Label5());
    Label6->setText(m_logica.Label6());
    Label7->setText(m_logica.Label7());
    txtSubTotal->setText(m_logica.txtSubTotal());
    txtTotal->setText(m_logica.txtTotal());
    mostraFigura(*txtFigura, m_logica.txtFigura(), m_logica.figuraSelecionada());
}

// QDialog routes Esc and a window close here. The base reject() is not called, so the window stays
// until the logic uses fechar; the test keeps an already closed logic from getting a second Esc.
void frmAjusteVenda::reject() {
    if (!m_logica.fechado())
        m_logica.Esc();
}

bool frmAjusteVenda::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == txtFigura) {
        if (evento->type() == QEvent::FocusIn) {
            m_logica.txtFigura_GotFocus();
            refletir();
        } else if (evento->type() == QEvent::KeyPress) {
            const QString texto = static_cast<QKeyEvent*>(evento)->text();
            // Only printable characters and backspace are put to the logic. Arrows, Tab and Enter
            // carry no such text and go on to the box and the default button.
            if (!texto.isEmpty() && (texto.at(0).isPrint() || texto.at(0) == u'\b')) {
                // The logic is told about a selection because the typed key would replace it. On
                // refusal, returning true swallows the key, so the box never changes and no
                // textEdited follows.
                if (!m_logica.txtFigura_KeyPress(texto.at(0), txtFigura->hasSelectedText())) {
                    refletir();
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
