/*
 * Builds the modal dialog for the month's Sintegra file and carries state between its widgets and
 * m_logica, which holds the rules. Values go in through le(), called before a box's focus-out
 * routine and before generation, and come back through reflete(), which the logic reaches by its
 * aoMudar hook. Two more hooks, focaMes and fechar, let the logic move the focus and close the
 * window without knowing the widgets. The hooks are set before Form_Load runs and are cleared in
 * the destructor, because they capture this.
 */
#include "sintegra/ui/Frm_Sintegra.h"

#include "base/ui/CentralizaJanela.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivo {

Frm_Sintegra::Frm_Sintegra(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_Sintegra"));
    setWindowTitle(QStringLiteral("ILVO TEF - Módulo Sintegra"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont negrito = font();
    negrito.setBold(true);

    auto* v = new QVBoxLayout(this);
    // The menu the system shows over the dialog; it has no action.
    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Menu Fiscal"));
    v->setMenuBar(menu);

    auto* quadroData = new QGroupBox(QStringLiteral("Data para geração do relatório"), this);
    auto* gd = new QGridLayout(quadroData);
    // Makes a box for at most `maximo` characters and derives its width from that: 40 pixels for 2
    // (the month), 60 otherwise (the year). The event filter installed here is what brings the
    // box's loss of focus to eventFilter().
    auto caixa = [&](const char* nome, int maximo) {
        auto* t = new QLineEdit(quadroData);
        t->setObjectName(QLatin1String(nome));
        t->setMaxLength(maximo);
        t->setFont(negrito);
        t->setFixedWidth(maximo == 2 ? 40 : 60);
        t->installEventFilter(this);
        return t;
    };
    Text1 = caixa("Text1", 2);
    Text2 = caixa("Text2", 4);
    gd->addWidget(new QLabel(QStringLiteral("Mês (MM):"), quadroData), 0, 0);
    gd->addWidget(Text1, 0, 1);
    gd->addWidget(new QLabel(QStringLiteral("(MM)"), quadroData), 0, 2);
    gd->addWidget(new QLabel(QStringLiteral("Ano:"), quadroData), 0, 3);
    gd->addWidget(Text2, 0, 4);
    gd->addWidget(new QLabel(QStringLiteral("(AAAA)"), quadroData), 0, 5);
    gd->setColumnStretch(6, 1);
    v->addWidget(quadroData);

    auto* registros = new QGroupBox(QStringLiteral("Gerar os Registros"), this);
    auto* gr = new QGridLayout(registros);
    // Adds a checkbox at a grid cell. Boxes created with `habilitado` false show a state the
    // operator cannot change, so le() does not read them; enabling one also means adding it to
    // le(), or its mark has no effect.
    auto marca = [&](const char* nome, const char* texto, bool marcado, bool habilitado, int linha, int coluna) {
        auto* c = new QCheckBox(QString::fromUtf8(texto), registros);
        c->setObjectName(QLatin1String(nome));
        c->setChecked(marcado);
        c->setEnabled(habilitado);
        gr->addWidget(c, linha, coluna);
        return c;
    };
    Check9 = marca("Check9", "Tipo 50 (Notas Série 1)", true, false, 0, 0);
    Check10 = marca("Check10", "Tipo 54 (Item) Se Notificado", false, true, 1, 0);
    Check11 = marca("Check11", "Tipo 61 (NF Consumidor)", false, true, 2, 0);
    Check1 = marca("Check1", "Tipo 74 (Inventário)", false, true, 3, 0);
    Check8 = marca("Check8", "Tipo 75 (Produtos)", false, false, 4, 0);
    Check3 = marca("Check3", "60M (Mestre)", true, false, 0, 1);
    Check4 = marca("Check4", "60 A (Analítico)", true, false, 1, 1);
    Check5 = marca("Check5", "60 D (Diário)", true, false, 2, 1);
    // The mark comes from the logic class instead of a literal here, so the disabled box shows the
    // value held there.
    Check7 = marca("Check7", "60 R (Resumo Mensal)", ModuloSintegra::Check7, false, 3, 1);
    Check6 = marca("Check6", "60 I (Item) Se Notificado", false, true, 4, 1);
    v->addWidget(registros);

    Lbl_Msg_Sintegra = new QLabel(this);
    Lbl_Msg_Sintegra->setObjectName(QStringLiteral("Lbl_Msg_Sintegra"));
    QFont grande = negrito;
    grande.setPointSize(14);
    Lbl_Msg_Sintegra->setFont(grande);
    Lbl_Msg_Sintegra->setAlignment(Qt::AlignCenter);
    Lbl_Msg_Sintegra->setMinimumHeight(30);
    Lbl_Msg_Sintegra->setStyleSheet(QStringLiteral("QLabel { color: #000080; }"));
    v->addWidget(Lbl_Msg_Sintegra);

    auto* botoes = new QHBoxLayout;
    cmdGerarRelSintegra = new QPushButton(QStringLiteral("&Gerar"), this);
    cmdGerarRelSintegra->setObjectName(QStringLiteral("cmdGerarRelSintegra"));
    // Enter in a month or year box presses this button. Sair has autoDefault off so that it does
    // not take over that role when it gets the focus.
    cmdGerarRelSintegra->setDefault(true);
    Sair = new QPushButton(QStringLiteral("&Sair"), this);
    Sair->setObjectName(QStringLiteral("Sair"));
    Sair->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(cmdGerarRelSintegra);
    botoes->addWidget(Sair);
    v->addLayout(botoes);

    // Enter reaches this slot without moving the focus, so no focus-out has copied the text yet;
    // le() must come first or the logic would work on old values.
    connect(cmdGerarRelSintegra, &QPushButton::clicked, this, [this] {
        le();
        m_logica.cmdGerarRelSintegra_Click();
    });
    connect(Sair, &QPushButton::clicked, this, [this] { m_logica.Sair_Click(); });
    m_logica.aoMudar = [this] { reflete(); };
    m_logica.focaMes = [this] { Text1->setFocus(); };
    // Names the base class's done() on purpose: a close asked for by the logic goes past this
    // class's override, so Form_Unload is not called from here.
    m_logica.fechar = [this] { QDialog::done(QDialog::Accepted); };

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Check10);
    setTabOrder(Check10, Check11);
    setTabOrder(Check11, Check1);
    setTabOrder(Check1, Check6);
    setTabOrder(Check6, cmdGerarRelSintegra);
    setTabOrder(cmdGerarRelSintegra, Sair);
    // Runs last because the hooks above lead into reflete() and Text1, which need the boxes and
    // the label to exist already.
    m_logica.Form_Load();
}

// m_logica is destroyed after this body and the child widgets later still, in the base destructor.
// Emptying the hooks first means nothing can call back into a half-destroyed dialog.
Frm_Sintegra::~Frm_Sintegra() {
    m_logica.aoMudar = nullptr;
    m_logica.focaMes = nullptr;
    m_logica.fechar = nullptr;
}

// Copies the texts and the four checkboxes the operator can change; the disabled ones keep
// whatever the logic holds.
void Frm_Sintegra::le() {
    m_logica.Text1 = Text1->text();
    m_logica.Text2 = Text2->text();
    m_logica.Check10 = Check10->isChecked();
    m_logica.Check6 = Check6->isChecked();
    m_logica.Check11 = Check11->isChecked();
    m_logica.Check1 = Check1->isChecked();
}

// Writes back just the texts; the logic has no path here to change a checkbox. repaint() draws the
// message at once, since generation runs inside the click slot and an ordinary update would wait
// until it returned.
void Frm_Sintegra::reflete() {
    Text1->setText(m_logica.Text1);
    Text2->setText(m_logica.Text2);
    Lbl_Msg_Sintegra->setText(m_logica.Lbl_Msg_Sintegra);
    Lbl_Msg_Sintegra->repaint();
}

// Centres at show time, when the layout has already given the window its size.
void Frm_Sintegra::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    CentralizaJanela(*this);
}

// Every way out (Sair, Esc, the title bar) puts the console's cursor back.
void Frm_Sintegra::done(int resultado) {
    // Esc and the title bar arrive here through QDialog's reject(), which calls this virtual
    // method. The unload step runs before the base ends exec().
    m_logica.Form_Unload();
    QDialog::done(resultado);
}

bool Frm_Sintegra::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::FocusOut && (alvo == Text1 || alvo == Text2)) {
        // The logic must see what was just typed before it decides on a default; a value it fills
        // in returns to the box through aoMudar.
        le();
        if (alvo == Text1)
            m_logica.Text1_LostFocus();
        else
            m_logica.Text2_LostFocus();
    }
    // The event is passed on, not consumed, so the box still does its own focus-out work, such as
    // hiding the text cursor.
    return QDialog::eventFilter(alvo, evento);
}

void mostrarFrmSintegra(Contexto& ctx, QWidget* pai) {
    // exec() blocks until the dialog closes, so the dialog can live on the stack and ctx needs to
    // outlive just this call.
    Frm_Sintegra f(ctx, pai);
    f.exec();
}

} // namespace lumivo
