/*
 * Holds two modal dialogs that take a range and run a fiscal job on it: Frm_Tp_Fiscal1 by date or
 * reduction number, Frm_Tp_Fiscal2 by date or COO for one MFD family. Both pass their options and
 * raw box texts to a logic object and lock their inputs during the run. An event filter drops
 * non-digits and, as the focus moves, clears, relabels or pads the boxes. The m_ocupado flag links
 * the two sides: it stops a second run and keeps the filter from rewriting the boxes during one.
 * The functions at the end store the report type before they build a dialog.
 */
#include "fiscalmenu/ui/Frm_Tp_Fiscal.h"

#include "base/Contexto.h"
#include "base/Ocupado.h"
#include "base/Utilidades.h"
#include "base/ui/CentralizaJanela.h"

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

// SoNumeros: digits and backspace pass; any other typed character is dropped. Keys that type no
// character (Tab, arrows, Enter) are the window's, not the box's.
bool tiraNaoNumero(QEvent* e) {
    // Returns true when the key must be swallowed, which is also what an event filter returns to
    // stop an event.
    if (e->type() != QEvent::KeyPress)
        return false;
    const QString t = static_cast<QKeyEvent*>(e)->text();
    if (t.isEmpty())
        return false;
    // The limit of 128 matters because isDigit also accepts the digits of other scripts. Thus "7"
    // passes, "a" is dropped, and Enter passes because its carriage return is not printable.
    const QChar c = t.at(0);
    return !(c.isDigit() && c.unicode() < 128) && c != u'\b' && c.isPrint();
}

// The dialogs' blue title line.
QLabel* tituloAzul(QWidget* pai, const QString& texto, const char* nome) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("QLabel { color: blue; font: bold 13.5pt; }"));
    return l;
}

// Radio buttons exclude each other among siblings, so the group box must be the parent. This keeps
// the choice of output apart from the choice of range in Frm_Tp_Fiscal1.
QRadioButton* opcao(QWidget* grupo, const QString& texto, const char* nome) {
    auto* r = new QRadioButton(texto, grupo);
    r->setObjectName(QLatin1String(nome));
    return r;
}

// Enter runs the dialog's own handling, never a default button.
QPushButton* botao(QWidget* pai, const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

// "&OK" and "&Sair" at the right of their line.
QHBoxLayout* linhaBotoes(QPushButton* ok, QPushButton* sair) {
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(sair);
    return botoes;
}

QLineEdit* caixaFaixa(QWidget* pai, const char* nome) {
    auto* c = new QLineEdit(pai);
    c->setObjectName(QLatin1String(nome));
    c->setMaxLength(8);
    QFont f = c->font();
    f.setBold(true);
    c->setFont(f);
    // Eight digits stay in view whatever the label beside grows to.
    c->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("000000000")) + 12);
    return c;
}

// Starts hidden; AguardeOn and AguardeOff of each dialog switch it.
QLineEdit* caixaAguarde(QWidget* pai, const QString& texto) {
    auto* t = new QLineEdit(texto, pai);
    t->setObjectName(QStringLiteral("txtMsg"));
    t->setReadOnly(true);
    t->setAlignment(Qt::AlignCenter);
    t->setStyleSheet(QStringLiteral("QLineEdit { background: #c0c0c0; color: red; font: bold 18pt; }"));
    t->hide();
    return t;
}

// "&OK" off while a run lasts, back on every way out.
class BotaoOcupado {
public:
    explicit BotaoOcupado(QPushButton* b) : m_b(b) { m_b->setEnabled(false); }
    ~BotaoOcupado() { m_b->setEnabled(true); }
    // A copy would turn the button back on when it was destroyed, in the middle of the run.
    BotaoOcupado(const BotaoOcupado&) = delete;
    BotaoOcupado& operator=(const BotaoOcupado&) = delete;

private:
    QPushButton* m_b;
};

} // namespace

// ---- Frm_Tp_Fiscal1 ----

Frm_Tp_Fiscal1::Frm_Tp_Fiscal1(Contexto& ctx, QWidget* pai) : QDialog(pai), m_ctx(ctx), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_Tp_Fiscal1"));
    setWindowTitle(QStringLiteral(" Menu Fiscal - Tipo Relatório"));
    Label3 = tituloAzul(this, QString(), "Label3");
    emissao = new QGroupBox(QStringLiteral("Tipo de Emissão"), this);
    emissao->setObjectName(QStringLiteral("Frame1"));
    Option1 = opcao(emissao, QStringLiteral("Impressa"), "Option1");
    Option2 = opcao(emissao, QStringLiteral("Arquivo"), "Option2");
    // One option of each pair is checked from the start, so the run can read a single button and
    // take "not checked" to mean the other.
    Option1->setChecked(true);
    auto* le = new QHBoxLayout(emissao);
    le->addWidget(Option1);
    le->addWidget(Option2);
    intervalo = new QGroupBox(QStringLiteral("Tipo de Intervalo"), this);
    intervalo->setObjectName(QStringLiteral("Frame2"));
    Option3 = opcao(intervalo, QStringLiteral("Data"), "Option3");
    Option4 = opcao(intervalo, QStringLiteral("Redução"), "Option4");
    Option3->setChecked(true);
    auto* li = new QHBoxLayout(intervalo);
    li->addWidget(Option3);
    li->addWidget(Option4);
    Label1 = new QLabel(QStringLiteral("Inicial"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Final"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Text2 = caixaFaixa(this, "Text2");
    Text3 = caixaFaixa(this, "Text3");
    txtMsg = caixaAguarde(this, QStringLiteral("Aguarde...."));
    Command1 = botao(this, QStringLiteral("&OK"), "Command1");
    Command6 = botao(this, QStringLiteral("&Sair"), "Command6");

    auto* grade = new QGridLayout;
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(Text2, 0, 1);
    grade->addWidget(Label2, 1, 0);
    grade->addWidget(Text3, 1, 1);
    QHBoxLayout* botoes = linhaBotoes(Command1, Command6);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label3);
    v->addWidget(emissao);
    v->addWidget(intervalo);
    v->addLayout(grade);
    v->addWidget(txtMsg);
    v->addLayout(botoes);

    // Everything starts disabled, and the mode below turns on what it needs. In a mode other than
    // 1, 2 or 3 these inputs stay visible but off.
    emissao->setEnabled(false);
    intervalo->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text3)})
        w->setEnabled(false);
    // Load, by mode.
    const int modo = m_logica.modo();
    if (modo == 1) {
        // Mode 1 offers printing alone: Option1 remains checked, and with the range widgets hidden
        // there is nothing else to fill in.
        emissao->setEnabled(true);
        Option2->hide();
        for (QWidget* w : {static_cast<QWidget*>(intervalo), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                           static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text3)})
            w->hide();
    } else if (modo == 2 || modo == 3) {
        for (QWidget* w : {static_cast<QWidget*>(emissao), static_cast<QWidget*>(intervalo), static_cast<QWidget*>(Label1),
                           static_cast<QWidget*>(Label2), static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text3)})
            w->setEnabled(true);
    }
    Label3->setText(m_logica.titulo());

    // The two range options are watched as well, because gaining or losing the focus on them can
    // clear the boxes.
    for (QObject* o : {static_cast<QObject*>(Option3), static_cast<QObject*>(Option4), static_cast<QObject*>(Text2),
                       static_cast<QObject*>(Text3)})
        o->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &Frm_Tp_Fiscal1::Command1_Click);
    connect(Command6, &QPushButton::clicked, this, &QDialog::reject);
    // Listening to Option3 alone is enough: the pair is exclusive, so choosing either one toggles
    // it. The initial setChecked came before this connection, so the labels read just "Inicial"
    // and "Final" until a box gets the focus or the choice changes.
    connect(Option3, &QRadioButton::toggled, this, [this] {
        Text2->clear();
        Text3->clear();
        rotula();
    });
    CentralizaJanela(*this);
}

// Keeps labels and length limits in step with the chosen range: eight digits for a date as
// ddmmaaaa, four for a reduction number. Lowering the limit cuts a longer text already in the box.
void Frm_Tp_Fiscal1::rotula() {
    const bool porData = Option3->isChecked();
    Label1->setText(porData ? QStringLiteral("Inicial (ddmmaaaa)") : QStringLiteral("Inicial (0000)"));
    Label2->setText(porData ? QStringLiteral("Final (ddmmaaaa)") : QStringLiteral("Final (0000)"));
    Text2->setMaxLength(porData ? 8 : 4);
    Text3->setMaxLength(porData ? 8 : 4);
}

// Normalises a box when it is left. A blank one becomes "0", and in reduction mode the text then
// goes through mascaraContador with the same width of 4 that rotula allows.
void Frm_Tp_Fiscal1::perdeFoco(QLineEdit* caixa) {
    if (caixa->text().trimmed().isEmpty())
        caixa->setText(QStringLiteral("0"));
    if (!Option3->isChecked())
        caixa->setText(mascaraContador(caixa->text(), 4));
}

// The digit test comes first, so a refused key goes no further. After it only focus changes
// matter, and these events still go on to the base class so that the widgets handle them normally.
bool Frm_Tp_Fiscal1::eventFilter(QObject* alvo, QEvent* e) {
    if ((alvo == Text2 || alvo == Text3) && tiraNaoNumero(e))
        return true;
    if (e->type() == QEvent::FocusIn) {
        if (alvo == Option3 || alvo == Option4) {
            Text2->clear();
            Text3->clear();
        } else if (alvo == Text2) {
            // Entering the first box starts the range over, which is why the end value is cleared
            // too. Entering Text3 just refreshes the labels, so the start value survives.
            Text2->clear();
            Text3->clear();
            rotula();
        } else if (alvo == Text3) {
            rotula();
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (alvo == Option4) {
            Text2->clear();
            Text3->clear();
        } else if ((alvo == Text2 || alvo == Text3) && !m_ocupado) {
            // Skipped while m_ocupado is set: AguardeOn disables the boxes, and the focus loss
            // this causes would otherwise change the text just before executar reads it.
            perdeFoco(static_cast<QLineEdit*>(alvo));
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// The wait box is made visible first, because the run that follows holds the interface until it
// ends.
void Frm_Tp_Fiscal1::AguardeOn() {
    txtMsg->show();
    Funcoes_Genericas::DeixaEventos();
    for (QWidget* w : {static_cast<QWidget*>(emissao), static_cast<QWidget*>(intervalo), static_cast<QWidget*>(Text2),
                       static_cast<QWidget*>(Text3)})
        w->setEnabled(false);
}

void Frm_Tp_Fiscal1::AguardeOff() {
    txtMsg->hide();
    Funcoes_Genericas::DeixaEventos();
    // In mode 1 the range widgets are hidden, so enabling them here does not bring them into view.
    for (QWidget* w : {static_cast<QWidget*>(emissao), static_cast<QWidget*>(intervalo), static_cast<QWidget*>(Text2),
                       static_cast<QWidget*>(Text3)})
        w->setEnabled(true);
}

void Frm_Tp_Fiscal1::Command1_Click() {
    // The guard has to come before any change to the window. A nested click that got past it would
    // call AguardeOff and unlock the inputs while the outer run was still going.
    Ocupado o(m_ocupado);
    if (!o.livre())
        return;
    // Restored by the destructor, so the button also comes back if executar throws.
    BotaoOcupado b(Command1);
    AguardeOn();
    // The values go by position: printed rather than file, by date rather than reduction, then
    // start and end as typed.
    const FimLeitura fim =
        m_logica.executar({Option1->isChecked(), Option3->isChecked(), Text2->text(), Text3->text()});
    AguardeOff();
    // Just a refused range empties the boxes; after another outcome the texts stay. The inputs are
    // already enabled again at this point, which setFocus needs in order to work.
    if (fim == FimLeitura::Recusada) {
        Text2->clear();
        Text3->clear();
        Text2->setFocus();
    }
}

// ---- Frm_Tp_Fiscal2 ----

Frm_Tp_Fiscal2::Frm_Tp_Fiscal2(Contexto& ctx, FamiliaMFD familia, QWidget* pai)
    : QDialog(pai), m_ctx(ctx), m_logica(ctx, familia) {
    // One class serves both families, so the object name is what tells the two windows apart from
    // outside.
    setObjectName(familia == FamiliaMFD::MP2000 ? QStringLiteral("Frm_Tp_Fiscal2_MP2000") : QStringLiteral("Frm_Tp_Fiscal2_MP2100"));
    setWindowTitle(QStringLiteral(" Menu Fiscal - MFD"));
    // The title comes from the logic, which was given the family in the initialiser list and so
    // already knows it.
    Label1 = tituloAzul(this, m_logica.titulo(), "Label1");
    Frm_Tp_Fiscal2_Frame = new QGroupBox(QStringLiteral("MFD"), this);
    Frm_Tp_Fiscal2_Frame->setObjectName(QStringLiteral("Frm_Tp_Fiscal2"));
    Option5 = opcao(Frm_Tp_Fiscal2_Frame, QStringLiteral("Data"), "Option5");
    Option6 = opcao(Frm_Tp_Fiscal2_Frame, QStringLiteral("COO"), "Option6");
    Option5->setChecked(true);
    Label3 = new QLabel(QStringLiteral("Inicial"), Frm_Tp_Fiscal2_Frame);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QStringLiteral("Final"), Frm_Tp_Fiscal2_Frame);
    Label4->setObjectName(QStringLiteral("Label4"));
    Text4 = caixaFaixa(Frm_Tp_Fiscal2_Frame, "Text4");
    Text5 = caixaFaixa(Frm_Tp_Fiscal2_Frame, "Text5");
    auto* g = new QGridLayout(Frm_Tp_Fiscal2_Frame);
    g->addWidget(Option5, 0, 0);
    g->addWidget(Option6, 0, 1);
    g->addWidget(Label3, 1, 0);
    g->addWidget(Text4, 1, 1);
    g->addWidget(Label4, 2, 0);
    g->addWidget(Text5, 2, 1);
    txtMsg = caixaAguarde(this, familia == FamiliaMFD::MP2000 ? QStringLiteral("Aguarde....") : QStringLiteral("Aguarde..."));
    Command1 = botao(this, QStringLiteral("&OK"), "Command1");
    Command6 = botao(this, QStringLiteral("&Sair"), "Command6");
    QHBoxLayout* botoes = linhaBotoes(Command1, Command6);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Frm_Tp_Fiscal2_Frame);
    v->addWidget(txtMsg);
    v->addLayout(botoes);

    // Focus on an option clears the range, since a date typed earlier makes no sense as a COO and
    // the reverse.
    for (QObject* o : {static_cast<QObject*>(Option5), static_cast<QObject*>(Option6), static_cast<QObject*>(Text4),
                       static_cast<QObject*>(Text5)})
        o->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &Frm_Tp_Fiscal2::Command1_Click);
    connect(Command6, &QPushButton::clicked, this, &QDialog::reject);
    CentralizaJanela(*this);
}

// Changes the labels alone. Unlike the method of the same name in Frm_Tp_Fiscal1, it leaves the
// length limits to eventFilter.
void Frm_Tp_Fiscal2::rotula() {
    const bool porData = Option5->isChecked();
    Label3->setText(porData ? QStringLiteral("Inicial (ddmmaaaa)") : QStringLiteral("Inicial (000000)"));
    Label4->setText(porData ? QStringLiteral("Final (ddmmaaa)") : QStringLiteral("Final (000000)"));
}

// The two families treat the focus differently. For MP2000 either box refreshes labels and limits
// and keeps the texts. Otherwise, entering Text4 does the same but also clears both boxes, and
// entering Text5 refreshes just the labels.
bool Frm_Tp_Fiscal2::eventFilter(QObject* alvo, QEvent* e) {
    if ((alvo == Text4 || alvo == Text5) && tiraNaoNumero(e))
        return true;
    const bool mp2000 = m_logica.familia() == FamiliaMFD::MP2000;
    if (e->type() == QEvent::FocusIn) {
        if (alvo == Option5 || alvo == Option6) {
            Text4->clear();
            Text5->clear();
        } else if (alvo == Text4 || (alvo == Text5 && mp2000)) {
            rotula();
            // Eight digits for a date, six for a COO. Both boxes get the limit together so that
            // start and end accept the same length.
            const int tamanho = Option5->isChecked() ? 8 : 6;
            Text4->setMaxLength(tamanho);
            Text5->setMaxLength(tamanho);
            if (alvo == Text4 && !mp2000) {
                Text4->clear();
                Text5->clear();
            }
        } else if (alvo == Text5) {
            rotula();
        }
    } else if (e->type() == QEvent::FocusOut && (alvo == Text4 || alvo == Text5) && Option6->isChecked() && !m_ocupado) {
        // Reached just for a COO range and outside a run; dates are left as typed. An empty box
        // stays empty here, where Frm_Tp_Fiscal1 would write "0".
        auto* caixa = static_cast<QLineEdit*>(alvo);
        if (!caixa->text().isEmpty())
            caixa->setText(mascaraContador(caixa->text(), 6));
    }
    return QDialog::eventFilter(alvo, e);
}

void Frm_Tp_Fiscal2::AguardeOn() {
    txtMsg->show();
    Funcoes_Genericas::DeixaEventos();
    // Disabling the frame already blocks the widgets inside it, but the boxes are also disabled by
    // name and so carry their own disabled state.
    for (QWidget* w : {static_cast<QWidget*>(Frm_Tp_Fiscal2_Frame), static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5)})
        w->setEnabled(false);
}

void Frm_Tp_Fiscal2::AguardeOff() {
    txtMsg->hide();
    Funcoes_Genericas::DeixaEventos();
    // Enabling the frame alone would not be enough: a child that was disabled explicitly stays off
    // until it is enabled explicitly.
    for (QWidget* w : {static_cast<QWidget*>(Frm_Tp_Fiscal2_Frame), static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5)})
        w->setEnabled(true);
}

// Same protection as in Frm_Tp_Fiscal1: guard first, then the button, then the inputs, with the
// first two undone by their destructors on leaving.
void Frm_Tp_Fiscal2::Command1_Click() {
    Ocupado o(m_ocupado);
    if (!o.livre())
        return;
    BotaoOcupado b(Command1);
    // Both windows show the wait box, with the boxes off, for the whole run.
    AguardeOn();
    const ResultadoMFD r = m_logica.executar({Option5->isChecked(), Text4->text(), Text5->text()});
    // The logic returns the range it wants shown, and it replaces the typed texts whatever the
    // outcome.
    Text4->setText(r.inicial);
    Text5->setText(r.final_);
    AguardeOff();
    // Comes after AguardeOff because a disabled box cannot take the focus. In the family other
    // than MP2000 this focus change also makes eventFilter clear both boxes, so the texts written
    // above remain for correction just with MP2000.
    if (r.fim != ResultadoMFD::Fim::Concluida)
        Text4->setFocus();
}

void MostraTpFiscal1(Contexto& ctx, int tipoRelatorio, QWidget* pai) {
    // Stored before the dialog is built, because the constructor already asks the logic for its
    // mode and title. The value stays in the shared state after the dialog closes.
    ctx.g->TipoRelatorioFiscal = tipoRelatorio;
    Frm_Tp_Fiscal1 f(ctx, pai);
    f.exec();
}

void MostraTpFiscal2(Contexto& ctx, int tipoRelatorio, QWidget* pai) {
    ctx.g->TipoRelatorioFiscal = tipoRelatorio;
    // The family is worked out from the configured printer model here, whereas the fiscal menu
    // names the family itself when it opens this dialog.
    Frm_Tp_Fiscal2 f(ctx, EspelhoMFD::familiaDoModelo(ctx.g->ModeloECF), pai);
    f.exec();
}

} // namespace lumivo
