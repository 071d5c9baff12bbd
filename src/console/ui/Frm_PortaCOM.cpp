/*
 * Collects the first-run settings and passes them to a PrimeiraExecucao object, which checks them
 * and decides what the window shows. Data makes a round trip: lerControles copies the widgets into
 * the object, one of its handlers runs, and mostrarLogica writes back the code, the order and the
 * label. This happens when a filtered box loses focus, while OK only reads and then either closes
 * the window or moves the focus. The function at the end registers this window and the
 * registration window as callbacks for the settings reader.
 */
#include "console/ui/Frm_PortaCOM.h"

#include "base/ui/CentralizaJanela.h"
#include "base/ParametrosBD.h"
#include "base/ui/SelecionaTexto.h"
#include "console/ui/Frm_Instala.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace lumivo {

Frm_PortaCOM::Frm_PortaCOM(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_PortaCOM"));
    // Qt::CustomizeWindowHint with only the title hint leaves out the close button, which goes
    // with the empty reject() below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    Msk_CNPJ = new QLineEdit(this);
    Msk_CNPJ->setObjectName(QStringLiteral("Msk_CNPJ"));
    // text() drops the blanks but keeps the mask's punctuation, so the logic gets "../-" from an
    // untouched box and not an empty string.
    Msk_CNPJ->setInputMask(QStringLiteral("99.999.999/9999-99;_"));
    // Wide enough for the whole mask, so no digit scrolls out of sight whatever the layout.
    Msk_CNPJ->setMinimumWidth(Msk_CNPJ->fontMetrics().horizontalAdvance(QStringLiteral("00.000.000/0000-00")) + 24);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(PrimeiraExecucao::ListaPortas());
    // On a combo box that cannot be edited this selects the matching item; with no match the first
    // port stays selected.
    Combo1->setCurrentText(m_logica.Combo1);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems(PrimeiraExecucao::ListaTecnologias());
    // Starts with no technology selected, so lerControles passes on an empty text until the user
    // picks one.
    Combo2->setCurrentIndex(-1);
    Label4 = new QLabel(m_logica.Label4, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(QStringLiteral("Ordem:"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Txt_CodNacECF = new QLineEdit(this);
    Txt_CodNacECF->setObjectName(QStringLiteral("Txt_CodNacECF"));
    Txt_CodNacECF->setMaxLength(6);
    Txt_CodNacECF->setAlignment(Qt::AlignRight);
    Txt_CodNacECF->installEventFilter(this);
    Txt_Ordem = new QLineEdit(this);
    Txt_Ordem->setObjectName(QStringLiteral("Txt_Ordem"));
    Txt_Ordem->setMaxLength(6);
    Txt_Ordem->setAlignment(Qt::AlignRight);
    Txt_Ordem->installEventFilter(this);
    Msk_CNPJ->installEventFilter(this);
    txtIpServidor = new QLineEdit(m_logica.txtIpServidor, this);
    txtIpServidor->setObjectName(QStringLiteral("txtIpServidor"));
    txtIpServidor->setMaxLength(PrimeiraExecucao::TamanhoServidor);
    Combo2->installEventFilter(this);
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("Confirmar"));
    Command2 = new QPushButton(QStringLiteral("&Sair"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(QStringLiteral("Sair do Programa"));

    auto* codigo = new QHBoxLayout;
    codigo->addWidget(Txt_CodNacECF);
    codigo->addWidget(Label5);
    codigo->addWidget(Txt_Ordem);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("CNPJ:"), Msk_CNPJ);
    form->addRow(QStringLiteral("PORTA SERIAL:"), Combo1);
    form->addRow(QStringLiteral("TECNOLOGIA :"), Combo2);
    form->addRow(Label4, codigo);
    form->addRow(QStringLiteral("SERVIDOR:"), txtIpServidor);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Command1);
    botoes->addWidget(Command2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(botoes);
    // Sets the first texts, limits and visibility from the logic. The window is still hidden, so
    // the resizing and centring inside are skipped.
    mostrarLogica();

    connect(Command1, &QPushButton::clicked, this, &Frm_PortaCOM::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Frm_PortaCOM::Command2_Click);
}

// The logic sees only these copies, so this must run before any of its handlers; otherwise they
// would judge old values.
void Frm_PortaCOM::lerControles() {
    m_logica.Msk_CNPJ = Msk_CNPJ->text();
    m_logica.Combo1 = Combo1->currentText();
    m_logica.Combo2 = Combo2->currentText();
    m_logica.Txt_CodNacECF = Txt_CodNacECF->text();
    m_logica.Txt_Ordem = Txt_Ordem->text();
    m_logica.txtIpServidor = txtIpServidor->text();
}

void Frm_PortaCOM::mostrarLogica() {
    // Store and order numbers go up to 32767: five digits; the ECF code has six.
    const int largura = m_logica.OrdemVisivel ? 5 : 6;
    // The limits are set before the texts because setText cuts whatever exceeds the limit in
    // force. When the order box is visible both hold five characters, otherwise six.
    Txt_CodNacECF->setMaxLength(largura);
    Txt_Ordem->setMaxLength(largura);
    Txt_CodNacECF->setText(m_logica.Txt_CodNacECF);
    Txt_Ordem->setText(m_logica.Txt_Ordem);
    Label4->setText(m_logica.Label4);
    Label5->setVisible(m_logica.OrdemVisivel);
    Txt_Ordem->setVisible(m_logica.OrdemVisivel);
    Txt_CodNacECF->setFixedWidth(m_logica.OrdemVisivel ? 80 : 111);
    // Showing or hiding the order box changes the space needed, so a visible window is fitted
    // again and then centred, in that order, since centring depends on the size.
    if (isVisible()) {
        adjustSize();
        centralizar();
    }
}

void Frm_PortaCOM::centralizar() { CentralizaJanela(*this); }

// mostrarLogica does not centre a hidden window, so the first placement is made here.
void Frm_PortaCOM::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    centralizar();
}

// Moves the focus to the widget that stands for the field named by the logic; Nenhum leaves the
// focus where it is.
void Frm_PortaCOM::focar(PrimeiraExecucao::Campo campo) {
    using C = PrimeiraExecucao::Campo;
    QWidget* w = nullptr;
    switch (campo) {
    case C::Msk_CNPJ: w = Msk_CNPJ; break;
    case C::Combo1: w = Combo1; break;
    case C::Combo2: w = Combo2; break;
    case C::Txt_CodNacECF: w = Txt_CodNacECF; break;
    case C::Txt_Ordem: w = Txt_Ordem; break;
    case C::txtIpServidor: w = txtIpServidor; break;
    case C::Nenhum: break;
    }
    if (w)
        w->setFocus();
}

bool Frm_PortaCOM::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn && (alvo == Txt_CodNacECF || alvo == Txt_Ordem || alvo == Msk_CNPJ)) {
        // Typing replaces what the box shows ("0001"), as in the other windows; deferred, since
        // a mouse click places the cursor after the focus arrives.
        auto* caixa = static_cast<QWidget*>(alvo);
        QTimer::singleShot(0, caixa, [caixa] { Variaveis_Globais::SelecionaTexto(caixa); });
    } else if (evento->type() == QEvent::FocusOut) {
        // The read must come before mostrarLogica, which would otherwise overwrite what was just
        // typed with the logic's older text. Leaving the CNPJ box takes the same round trip
        // without a handler of its own.
        lerControles();
        if (alvo == Combo2)
            m_logica.Combo2_LostFocus();
        else if (alvo == Txt_CodNacECF)
            m_logica.Txt_CodNacECF_LostFocus();
        else if (alvo == Txt_Ordem)
            m_logica.Txt_Ordem_LostFocus();
        // Shows what the handler changed, for example a rewritten code or an order box that has
        // just become visible.
        mostrarLogica();
    } else if (evento->type() == QEvent::KeyPress && alvo == Txt_CodNacECF) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Shortcuts (copy, paste, select all) are not typing.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return QDialog::eventFilter(alvo, evento);
        const QString t = k->text();
        // Only typed characters are filtered, digits and backspace passing: editing keys without
        // text (arrows, delete), Tab and Enter (which carry control characters) move on or press
        // the default button as in every other box.
        if (!t.isEmpty() && t.at(0).isPrint() && PrimeiraExecucao::SoNumeros(t.at(0).unicode()) == 0)
            return true;
    }
    return QDialog::eventFilter(alvo, evento);
}

// QDialog sends both Esc and a close request here, and doing nothing keeps the window open. Within
// this class, the accept() in Command1_Click is what ends exec().
void Frm_PortaCOM::reject() {}

void Frm_PortaCOM::Command1_Click() {
    // Enter presses the default button without moving the focus, so the box being edited may not
    // have gone through the focus-out read yet.
    lerControles();
    if (m_logica.Command1_Click()) {
        accept();
        return;
    }
    // After a refusal the window stays open with the entries as typed, and the cursor goes to the
    // field the logic points at.
    focar(m_logica.foco());
}

// Does not close the window itself; leaving is up to the logic, which is given the encerrar
// callback at registration.
void Frm_PortaCOM::Command2_Click() { m_logica.Command2_Click(); }

void RegistraJanelasPrimeiraExecucao(std::function<void()> encerrar) {
    // Held by reference so that the assignments reach the shared set of callbacks; registering
    // again replaces the earlier ones.
    auto& janelas = Funcoes_Genericas::janelasPrimeiraExecucao();
    // The lambda keeps its own copy of encerrar because it is called after this function has
    // returned.
    janelas.Frm_PortaCOM = [encerrar](Contexto& ctx) {
        Frm_PortaCOM w(ctx);
        w.logica().encerrar = encerrar;
        w.exec();
    };
    janelas.Frm_Instala = [encerrar](Contexto& ctx) {
        Frm_Instala w(ctx);
        // Set before exec(), since showing this window queues the registration job, which may need
        // it.
        w.logica().encerrar = encerrar;
        w.exec();
    };
}

} // namespace lumivo
