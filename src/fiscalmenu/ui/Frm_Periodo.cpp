/*
 * Asks for a start and an end date in two eight-character boxes and hands both texts to
 * Frm_PeriodoLogica. An event filter on the boxes drops the characters that SoNumeros refuses and
 * sends Escape to the same question as the exit button. When the logic returns true for OK the
 * dialog is accepted; otherwise both boxes are emptied for another try. During the work the logic
 * calls aguarde through a callback, which shows the banner and locks the boxes.
 */
#include "fiscalmenu/ui/Frm_Periodo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lumivo {

namespace {

QLineEdit* caixaData(QWidget* pai, const char* nome) {
    auto* t = new QLineEdit(pai);
    t->setObjectName(QLatin1String(nome));
    // Two digits for the day, two for the month and four for the year make eight, with no
    // separators.
    t->setMaxLength(8);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

} // namespace

Frm_Periodo::Frm_Periodo(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_Periodo"));
    setWindowTitle(QStringLiteral(" Período"));

    Label1 = new QLabel(QStringLiteral("Dt Inicial (ddmmaaaa)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Dt Final (ddmmaaaa)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Text2 = caixaData(this, "Text2");
    Text3 = caixaData(this, "Text3");
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command6 = new QPushButton(QStringLiteral("&Sair"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    for (QPushButton* b : {Command1, Command6})
        b->setAutoDefault(false);

    txtMsg = new QLabel(QStringLiteral("Aguarde...."), this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setAlignment(Qt::AlignCenter);
    QFont f = txtMsg->font();
    f.setPointSize(18);
    f.setBold(true);
    txtMsg->setFont(f);
    txtMsg->setAutoFillBackground(true);
    txtMsg->setStyleSheet(QStringLiteral("color: red; background-color: #c0c0c0;"));
    // The banner's place is kept while it is hidden, so nothing moves when the work starts.
    QSizePolicy politica = txtMsg->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    txtMsg->setSizePolicy(politica);
    txtMsg->hide();

    auto* datas = new QGridLayout;
    datas->addWidget(Label1, 0, 0);
    datas->addWidget(Label2, 0, 1);
    datas->addWidget(Text2, 1, 0);
    datas->addWidget(Text3, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Command1);
    botoes->addWidget(Command6);
    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(datas);
    coluna->addWidget(txtMsg);
    coluna->addLayout(botoes);
    // The height is read after the layouts are complete, and it already includes the hidden banner
    // because its size is retained.
    setFixedSize(QSize(320, sizeHint().height()));
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command1);
    setTabOrder(Command1, Command6);

    // Only the boxes are filtered. Escape pressed while a button has the focus reaches
    // keyPressEvent instead and does nothing.
    Text2->installEventFilter(this);
    Text3->installEventFilter(this);
    // Capturing this is sound because the logic is a member and cannot outlive the dialog.
    m_logica.aguarde = [this](bool ligado) { aguarde(ligado); };
    connect(Command1, &QPushButton::clicked, this, &Frm_Periodo::Command1_Click);
    connect(Command6, &QPushButton::clicked, this, &Frm_Periodo::Command6_Click);
}

void Frm_Periodo::mostrar(Contexto& ctx, QWidget* pai) {
    Frm_Periodo janela(ctx, pai);
    // Subtracting half the window from the middle of the screen gives the top left corner: on an
    // area 1920 wide, 959 - 159 puts a 320 pixel window at 800.
    if (const QScreen* tela = janela.screen())
        janela.move(tela->availableGeometry().center() - janela.rect().center());
    janela.exec();
}

bool Frm_Periodo::eventFilter(QObject* objeto, QEvent* evento) {
    if ((objeto == Text2 || objeto == Text3) && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Escape) {
            Command6_Click();
            // The key is consumed here, so neither the box nor the dialog handles it a second time
            // after the question.
            return true;
        }
        // Keys that type a character go through the digit filter; moving keys pass.
        const QString t = k->text();
        // Combinations with Ctrl or Alt skip the digit test. Backspace and Enter also pass, since
        // their text is not printable, and arrow keys carry no text at all.
        const bool atalho = k->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
        if (!atalho && !t.isEmpty() && t.at(0).isPrint() && !Frm_PeriodoLogica::SoNumeros(t.at(0)))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void Frm_Periodo::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        evento->ignore();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void Frm_Periodo::Command1_Click() {
    if (m_logica.Command1_Click(Text2->text(), Text3->text())) {
        accept();
        return;
    }
    Text2->clear();
    Text3->clear();
}

// The logic decides whether to leave. On a refusal the focus returns to the first date, ready for
// typing.
void Frm_Periodo::Command6_Click() {
    if (m_logica.Command6_Click())
        reject();
    else
        Text2->setFocus();
}

void Frm_Periodo::aguarde(bool ligado) {
    txtMsg->setVisible(ligado);
    Text2->setEnabled(!ligado);
    Text3->setEnabled(!ligado);
    // Painted at once, because the work that follows may not return to the event loop until it
    // ends.
    txtMsg->repaint();
}

} // namespace lumivo
