/*
 * Builds the period-sales dialog and turns its keys and clicks into calls on m_logica. The OK
 * button shows the wait box, hands both date texts to valida_dados, and takes the box away again;
 * refused dates are cleared for another try, while accepted ones leave the window open. The radio
 * buttons write the chosen layout into the logic as they change, so it is already set when OK is
 * pressed. Leaving by Sair, or by Esc in a date box, goes through the logic's question first.
 */
#include "sintegra/ui/Frm_VendaPeriodo.h"

#include "base/Utilidades.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// The limit of 8 characters is exactly one ddmmaaaa date, such as 05032024. The digits-only rule
// is not set here but in eventFilter(), which the constructor installs on both boxes.
QLineEdit* caixaDataVendaPeriodo(QWidget* pai, const char* nome) {
    auto* t = new QLineEdit(pai);
    t->setObjectName(QLatin1String(nome));
    t->setMaxLength(8);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

} // namespace

// The steps are moved into the logic, so `etapas` must not be used again in this constructor.
Frm_VendaPeriodo::Frm_VendaPeriodo(Contexto& ctx, QWidget* pai, Frm_VendaPeriodoLogica::Etapas etapas)
    : QDialog(pai), m_logica(ctx, std::move(etapas)) {
    setObjectName(QStringLiteral("Frm_VendaPeriodo"));
    setWindowTitle(QStringLiteral("Vendas no Período"));

    Label1 = new QLabel(QStringLiteral("Dt Inicial (ddmmaaaa)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Dt Final (ddmmaaaa)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Text2 = caixaDataVendaPeriodo(this, "Text2");
    Text3 = caixaDataVendaPeriodo(this, "Text3");

    Frame1 = new QGroupBox(QStringLiteral("Layout"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option1 = new QRadioButton(QStringLiteral("&Convênio 57/95"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("&Ato COTEP/ICMS 09/08"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    // A layout is always chosen, so "&OK" never ends with no file and no word.
    Option1->setChecked(true);
    auto* opcoes = new QVBoxLayout(Frame1);
    opcoes->addWidget(Option1);
    opcoes->addWidget(Option2);

    // The wait box sits over the frame while a file is written.
    Text1 = new QLineEdit(QStringLiteral("Aguarde..."), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Sans Serif"));
    f.setPointSize(18);
    f.setBold(true);
    Text1->setFont(f);
    Text1->setStyleSheet(QStringLiteral("color: red; background-color: #c0c0c0;"));
    auto* meio = new QWidget(this);
    auto* pilha = new QStackedLayout(meio);
    // StackAll keeps both pages visible in the same rectangle, so the frame stays in place under
    // the wait box. Text1 is added first and so becomes the current, topmost page; it is hidden
    // after that, because becoming current also shows it.
    pilha->setStackingMode(QStackedLayout::StackAll);
    pilha->addWidget(Text1);
    pilha->addWidget(Frame1);
    Text1->hide();

    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command6 = new QPushButton(QStringLiteral("&Sair"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    // With autoDefault off on both, Enter in a date box presses neither button.
    for (QPushButton* b : {Command1, Command6})
        b->setAutoDefault(false);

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
    coluna->addWidget(meio);
    coluna->addLayout(botoes);
    // 4680 x 3090 twips.
    setFixedSize(QSize(312, std::max(206, sizeHint().height())));
    // Option2 is not in this chain: the two radio buttons share the frame, and the arrow keys move
    // between them.
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Option1);
    setTabOrder(Option1, Command1);
    setTabOrder(Command1, Command6);

    Text2->installEventFilter(this);
    Text3->installEventFilter(this);
    // Connected after Option1 was checked, so that first choice does not run this slot; it agrees
    // with the logic because `layout` starts as Convenio57_95. Changing the initial option means
    // changing both. A switch fires toggled on both buttons, and `ligado` drops the one being
    // turned off.
    connect(Option1, &QRadioButton::toggled, this, [this](bool ligado) {
        if (ligado)
            m_logica.layout = Frm_VendaPeriodoLogica::Layout::Convenio57_95;
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool ligado) {
        if (ligado)
            m_logica.layout = Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08;
    });
    connect(Command1, &QPushButton::clicked, this, &Frm_VendaPeriodo::Command1_Click);
    connect(Command6, &QPushButton::clicked, this, &Frm_VendaPeriodo::Command6_Click);
}

void Frm_VendaPeriodo::mostrar(Contexto& ctx, QWidget* pai, Frm_VendaPeriodoLogica::Etapas etapas) {
    // The constructor has fixed the size, so rect() is already final before the window is shown.
    // On an available area of 1920 by 1040 at the origin, a window of 312 by 206 moves to 959-155,
    // 519-102, that is 804, 417.
    Frm_VendaPeriodo janela(ctx, pai, std::move(etapas));
    if (const QScreen* tela = janela.screen())
        janela.move(tela->availableGeometry().center() - janela.rect().center());
    janela.exec();
}

bool Frm_VendaPeriodo::eventFilter(QObject* objeto, QEvent* evento) {
    if ((objeto == Text2 || objeto == Text3) && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Handled here and consumed, so the key does not go on to keyPressEvent(), which ignores
        // it.
        if (k->key() == Qt::Key_Escape) {
            Command6_Click();
            return true;
        }
        // Keys that type a character go through the digit filter; moving keys pass.
        const QString t = k->text();
        // Alt and Ctrl combinations skip the filter, which keeps the buttons' mnemonics and the
        // editing shortcuts working. Arrows have no text and Backspace's is not printable, so they
        // pass as well; "7" goes on to the box, "a" is swallowed.
        const bool atalho = k->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
        if (!atalho && !t.isEmpty() && t.at(0).isPrint() && !Frm_VendaPeriodoLogica::SoNumeros(t.at(0)))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void Frm_VendaPeriodo::keyPressEvent(QKeyEvent* evento) {
    // Esc leaves only through the date boxes' question, never by closing the dialog unasked.
    if (evento->key() == Qt::Key_Escape) {
        // QDialog's own handler turns Escape into reject(), so returning before it is what keeps
        // the dialog open when the focus is on a button or a layout.
        evento->ignore();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void Frm_VendaPeriodo::Command1_Click() {
    AguardeOn();
    const bool aceito = m_logica.valida_dados(Text2->text(), Text3->text());
    // Must come before the boxes are cleared and focused: Qt does not give the focus to a disabled
    // widget, and AguardeOn() disabled both.
    AguardeOff();
    if (!aceito) {
        Text2->clear();
        Text3->clear();
        Text2->setFocus();
    }
}

// A refusal to leave puts the focus back on the first date, and the texts typed so far are kept.
void Frm_VendaPeriodo::Command6_Click() {
    if (m_logica.Sair())
        reject();
    else
        Text2->setFocus();
}

// The work that follows runs in this same thread, so repaint() is needed to draw the box before it
// starts. The raised box also covers the layout frame, keeping the mouse off the options.
void Frm_VendaPeriodo::AguardeOn() {
    Text1->show();
    Text1->raise();
    Text2->setEnabled(false);
    Text3->setEnabled(false);
    Text1->repaint();
    Funcoes_Genericas::DeixaEventos();
}

void Frm_VendaPeriodo::AguardeOff() {
    Text1->hide();
    // Called while the date boxes are still disabled, so input let through at this point cannot
    // land in them.
    Funcoes_Genericas::DeixaEventos();
    Text2->setEnabled(true);
    Text3->setEnabled(true);
}

} // namespace lumivo
