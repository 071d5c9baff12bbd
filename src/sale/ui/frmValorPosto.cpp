/*
 * Shows the unit price, quantity and sale value of a product in three boxes that mirror a
 * ValorPosto object held by reference. Key presses are screened by the logic before a box takes
 * them, and key releases report the box's new text to it. When the logic calls aoMudar, the dialog
 * copies its texts back into the widgets. Both buttons go to the logic too, and the window closes
 * when it calls fechar.
 */
#include "sale/ui/frmValorPosto.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// Twips to pixels at the screen's resolution (1440 twips an inch).
int pixels(int twips, const QWidget* w) {
    const double dpi = w->screen() ? w->screen()->logicalDotsPerInchX() : 96.0;
    // Adding 0.5 before the cast rounds to the nearest pixel for values of zero or more: 100 twips
    // at 96 dpi give 6.67, so 7.
    return static_cast<int>(twips * dpi / 1440.0 + 0.5);
}

} // namespace

// With customised hints that ask for just a title bar, the window has no close button; Esc arrives
// at reject, which the class sends to Cmd_Sair_Click.
frmValorPosto::frmValorPosto(ValorPosto& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::Tool), m_logica(logica) {
    setObjectName(QStringLiteral("frmValorPosto"));
    setWindowTitle(QStringLiteral("Valor"));
    setModal(true);

    QFont grande = font();
    grande.setPointSize(18);
    grande.setBold(true);

    auto* rotuloProduto = new QLabel(QStringLiteral("Produto:"), this);
    lbProduto = new QLabel(this);
    lbProduto->setObjectName(QStringLiteral("lbProduto"));
    lbProduto->setFont(grande);

    auto caixa = [&](const char* nome) {
        auto* e = new QLineEdit(this);
        // eventFilter passes this name to KeyUp to tell the logic which box changed, so it has to
        // stay as the logic knows it.
        e->setObjectName(QLatin1String(nome));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFont(grande);
        e->installEventFilter(this);
        return e;
    };
    txtValor = caixa("txtValor");
    Txt_Unitario = caixa("Txt_Unitario");
    Txt_Quantidade = caixa("Txt_Quantidade");

    auto* grade = new QGridLayout;
    auto linha = [&](int n, const QString& rotulo, const QString& unidade, QLineEdit* e) {
        grade->addWidget(new QLabel(rotulo, this), n, 0);
        auto* u = new QLabel(unidade, this);
        u->setFont(grande);
        grade->addWidget(u, n, 1);
        grade->addWidget(e, n, 2);
    };
    linha(0, QStringLiteral("Valor Unitário:"), QStringLiteral("R$"), Txt_Unitario);
    linha(1, QStringLiteral("Quantidade:"), QStringLiteral("Qd."), Txt_Quantidade);
    linha(2, QStringLiteral("Valor Venda:"), QStringLiteral("R$"), txtValor);

    Cmd_OK = new QPushButton(QStringLiteral("&Vender"), this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK->setDefault(true);
    Cmd_Sair = new QPushButton(QStringLiteral("&Fechar"), this);
    Cmd_Sair->setObjectName(QStringLiteral("Cmd_Sair"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Cmd_OK);
    botoes->addWidget(Cmd_Sair);

    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(rotuloProduto);
    coluna->addWidget(lbProduto);
    coluna->addLayout(grade);
    coluna->addLayout(botoes);

    setTabOrder(txtValor, Txt_Unitario);
    setTabOrder(Txt_Unitario, Txt_Quantidade);
    setTabOrder(Txt_Quantidade, Cmd_OK);
    setTabOrder(Cmd_OK, Cmd_Sair);

    connect(Cmd_OK, &QPushButton::clicked, this, [this] { m_logica.Cmd_Ok_Click(); });
    connect(Cmd_Sair, &QPushButton::clicked, this, [this] { m_logica.Cmd_Sair_Click(); });
    m_logica.aoMudar = [this](const QString&) { refletir(); };
    m_logica.fechar = [this] { accept(); };

    // Filled before measuring, so a long product name can widen the window beyond the minimum of
    // 430 pixels.
    refletir();
    setFixedSize(qMax(430, sizeHint().width()), sizeHint().height());
    move(pixels(ValorPosto::EsquerdaTwips, this), pixels(ValorPosto::TopoTwips, this));
    txtValor->setFocus();
    txtValor->selectAll();
}

void frmValorPosto::refletir() {
    lbProduto->setText(m_logica.lbProduto);
    for (auto [e, t] : {std::pair{Txt_Unitario, &m_logica.Txt_Unitario}, std::pair{Txt_Quantidade, &m_logica.Txt_Quantidade},
                        std::pair{txtValor, &m_logica.txtValor}}) {
        // An equal text is left alone, which keeps the caret where the cashier put it.
        if (e->text() != *t) {
            e->setText(*t);
            if (e->hasFocus())
                e->setCursorPosition(int(t->size()));
        }
    }
}

bool frmValorPosto::eventFilter(QObject* alvo, QEvent* evento) {
    auto* caixa = qobject_cast<QLineEdit*>(alvo);
    if (!caixa)
        return QDialog::eventFilter(alvo, evento);
    if (evento->type() == QEvent::FocusIn) {
        // The first digit typed replaces what the box held.
        QTimer::singleShot(0, caixa, [caixa] { caixa->selectAll(); });
    } else if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString t = tecla->text();
        // Backspace, Enter and other unprintable keys skip the logic's check; returning true keeps
        // a refused character out of the box.
        if (!t.isEmpty() && t.at(0).isPrint() && !ValorPosto::KeyPress(t.at(0)))
            return true;
    } else if (evento->type() == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString t = tecla->text();
        // On release the box already holds the edit. Only digits and Backspace are reported, so
        // moving with the arrows calls nothing in the logic.
        if (!t.isEmpty() && (t.at(0).isDigit() || t.at(0) == u'\b'))
            m_logica.KeyUp(caixa->objectName(), caixa->text());
    }
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
