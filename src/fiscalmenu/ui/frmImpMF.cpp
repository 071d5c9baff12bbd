/*
 * Collects a start and an end date in six small text boxes and hands their texts to m_logica,
 * which does the printing. The constructor builds the boxes and fixes the tab order; eventFilter
 * makes Enter follow that same order and finally start btOK_Click. That method passes the texts
 * on, writes back the ones it is given and then either closes the dialog or puts the focus on one
 * of the two dates. The m_ocupado flag spans the run, because the waiting notice lets events in
 * while it lasts.
 */
#include "fiscalmenu/ui/frmImpMF.h"

#include "base/Ocupado.h"
#include "base/Utilidades.h"
#include "fiscalmenu/ui/frmMostraParametros.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivo {

frmImpMF::frmImpMF(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("frmImpMF"));
    setWindowTitle(QStringLiteral("Memória Fiscal"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* g = new QGridLayout;
    // Each box needs this event filter, as eventFilter only sees keys of the widgets it was
    // installed on. The Qt parent owns the box, so nothing here deletes it.
    auto caixa = [this](const char* nome) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(nome));
        t->setMaxLength(2);
        t->setAlignment(Qt::AlignCenter);
        t->setFixedWidth(36);
        t->installEventFilter(this);
        return t;
    };
    d1 = caixa("d1");
    m1 = caixa("m1");
    a1 = caixa("a1");
    d2 = caixa("d2");
    m2 = caixa("m2");
    a2 = caixa("a2");
    g->addWidget(new QLabel(QStringLiteral("Data Inicial:"), this), 0, 0);
    g->addWidget(d1, 0, 1);
    g->addWidget(m1, 0, 2);
    g->addWidget(a1, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Data Final:"), this), 1, 0);
    g->addWidget(d2, 1, 1);
    g->addWidget(m2, 1, 2);
    g->addWidget(a2, 1, 3);

    btOK = new QPushButton(QStringLiteral("&Imprimir"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // Buttons in a QDialog are autoDefault unless told otherwise, and Enter would then press one
    // by itself. With that off on both, Enter on btOK works only through eventFilter.
    btOK->setAutoDefault(false);
    btOK->installEventFilter(this);
    Command1 = new QPushButton(QStringLiteral("&Fechar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    connect(btOK, &QPushButton::clicked, this, &frmImpMF::btOK_Click);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    msg = new QLabel(QStringLiteral("Aguarde o final da impressão..."), this);
    msg->setObjectName(QStringLiteral("msg"));
    msg->setAlignment(Qt::AlignCenter);
    msg->setStyleSheet(QStringLiteral("color: blue;"));
    // The hidden notice keeps its room in the layout, so the fixed size taken below already counts
    // it and showing it moves nothing.
    QSizePolicy politica = msg->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    msg->setSizePolicy(politica);
    msg->hide();

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btOK);
    botoes->addWidget(Command1);
    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(g);
    coluna->addWidget(msg);
    coluna->addLayout(botoes);
    setFixedSize(sizeHint());
    setTabOrder(d1, m1);
    setTabOrder(m1, a1);
    setTabOrder(a1, d2);
    setTabOrder(d2, m2);
    setTabOrder(m2, a2);
    setTabOrder(a2, btOK);
    setTabOrder(btOK, Command1);
}

bool frmImpMF::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Each pair is the box left and the one entered: Enter in a1 gives the focus to d2,
            // Enter in a2 to btOK. Returning true ends the key there; other keys go on to the base
            // class.
            const std::pair<QObject*, QWidget*> proximo[] = {{d1, m1}, {m1, a1}, {a1, d2}, {d2, m2}, {m2, a2}, {a2, btOK}};
            for (const auto& [de, para] : proximo)
                if (objeto == de) {
                    para->setFocus();
                    return true;
                }
            if (objeto == btOK) {
                btOK_Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmImpMF::btOK_Click() {
    // The notice lets events run: an Enter typed meanwhile must not print the memory again.
    Ocupado o(m_ocupado);
    if (!o.livre())
        return;
    QLineEdit* caixas[] = {d1, m1, a1, d2, m2, a2};
    std::array<QString, 6> textos;
    // The order of caixas is the contract with m_logica: index 0 is d1, 3 is d2, 5 is a2. The
    // results come back under the same indexes.
    for (size_t i = 0; i < textos.size(); ++i)
        textos[i] = caixas[i]->text();
    const auto r = m_logica.btOK_Click(textos, [this] {
        msg->show();
        Funcoes_Genericas::DeixaEventos();
    });
    // Written back before the outcome is looked at, so when the dialog stays open the boxes
    // already show what m_logica returned.
    for (size_t i = 0; i < textos.size(); ++i)
        caixas[i]->setText(r.caixas[i]);
    if (r.fechar) {
        accept();
        return;
    }
    (r.foco == frmImpMFLogica::Foco::d1 ? d1 : d2)->setFocus();
}

void frmImpMF::mostrar(Contexto& ctx, QWidget* pai) {
    frmImpMF janela(ctx, pai);
    centralizaNaTela(janela);
    janela.exec();
}

} // namespace lumivo
