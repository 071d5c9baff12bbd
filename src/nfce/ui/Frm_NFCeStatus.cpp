/*
 * Shows the results that StatusNFCe computes in three coloured labels and closes through one exit.
 * The first showing runs Form_Load, which lets m_logica do its tests and then copies its texts and
 * colours into the labels through reflete. Enter and the button both end in Cmd_Ok_Click, which
 * hands the exit decision to m_logica before accepting the dialog. MostraNFCeStatus builds the
 * probe and the window and blocks until it closes.
 */
#include "nfce/ui/Frm_NFCeStatus.h"

#include "base/ui/CentralizaJanela.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace lumivo {

namespace {

using Rotulo = Funcoes_NFCe::StatusNFCe::Rotulo;

// Green for a good state, red otherwise. The label's own palette is copied and only the text
// colour changed, so the rest of its look stays.
void pinta(QLabel* l, const Rotulo& r) {
    l->setText(r.texto);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, r.verde ? QColor(0, 128, 0) : QColor(255, 0, 0));
    l->setPalette(p);
}

} // namespace

Frm_NFCeStatus::Frm_NFCeStatus(Contexto& ctx, Mod_ICMP::Sonda& sonda, Funcoes_NFCe::TelaVendaStatus tela, QWidget* pai)
    : QDialog(pai), m_logica(ctx, sonda, std::move(tela)) {
    setObjectName(QStringLiteral("Frm_NFCeStatus"));
    setWindowTitle(QStringLiteral(" Status dos Serviços NFC-e"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(QFont(QStringLiteral("Calibri"), 12));

    QFont negrito = font();
    negrito.setBold(true);
    auto* v = new QVBoxLayout(this);
    // Builds one titled frame, with the fixed caption on the left and an empty status label on the
    // right, appends it to the column and returns the status label for reflete to fill. It
    // captures by reference, so it works only inside this constructor.
    auto quadro = [&](const char* titulo, const char* fixo, const char* nome) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo), this);
        auto* l = new QGridLayout(g);
        l->addWidget(new QLabel(QString::fromUtf8(fixo), g), 0, 0);
        l->setColumnMinimumWidth(0, 200);
        auto* status = new QLabel(g);
        status->setObjectName(QLatin1String(nome));
        status->setFont(negrito);
        status->setMinimumWidth(230);
        l->addWidget(status, 0, 1);
        v->addWidget(g);
        return status;
    };
    Lbl_Ret_Internet = quadro(" Internet ", "01 - STATUS INTERNET", "Lbl_Ret_Internet");
    Lbl_Ret_Sefaz = quadro(" Servidores da Sefaz ", "02 - STATUS SEFAZ", "Lbl_Ret_Sefaz");
    Lbl_Ret_Emissao = quadro(" Tipo Emissão ", "03 - EMISSÃO", "Lbl_Ret_Emissao");
    auto* controles = new QGroupBox(QStringLiteral(" Controles "), this);
    Cmd_Ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Sair"), controles);
    Cmd_Ok->setObjectName(QStringLiteral("Cmd_Ok"));
    // Without this the dialog could take the button as its default and click it on Enter, beside
    // the handling in keyPressEvent.
    Cmd_Ok->setAutoDefault(false);
    (new QHBoxLayout(controles))->addWidget(Cmd_Ok, 0, Qt::AlignRight);
    v->addWidget(controles);
    v->setSizeConstraint(QLayout::SetFixedSize);
    connect(Cmd_Ok, &QPushButton::clicked, this, &Frm_NFCeStatus::Cmd_Ok_Click);
    Cmd_Ok->installEventFilter(this);
}

void Frm_NFCeStatus::Form_Load() {
    m_logica.Form_Load();
    // Set here and not in showEvent, so a direct call before showing also keeps the tests from
    // running again.
    m_carregada = true;
    reflete();
}

void Frm_NFCeStatus::reflete() {
    pinta(Lbl_Ret_Internet, m_logica.Lbl_Ret_Internet());
    pinta(Lbl_Ret_Sefaz, m_logica.Lbl_Ret_Sefaz());
    pinta(Lbl_Ret_Emissao, m_logica.Lbl_Ret_Emissao());
}

void Frm_NFCeStatus::Cmd_Ok_Click() {
    m_logica.Cmd_Ok_Click();
    // The labels are drawn again because the exit decision may have changed what m_logica holds.
    reflete();
    accept();
}

void Frm_NFCeStatus::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Hiding and showing the same window does not repeat the tests.
    if (!m_carregada)
        Form_Load();
    CentralizaJanela(*this);
}

void Frm_NFCeStatus::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        Cmd_Ok_Click();
        return;
    }
    // Other keys keep QDialog's handling: Esc rejects the dialog without passing through
    // Cmd_Ok_Click.
    QDialog::keyPressEvent(evento);
}

// Enter on the button too leaves through the one exit, not twice.
bool Frm_NFCeStatus::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Cmd_Ok_Click();
            // Returning true consumes the key, so neither the button nor keyPressEvent sees it.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void MostraNFCeStatus(Contexto& ctx, Funcoes_NFCe::TelaVendaStatus tela, QWidget* pai) {
    // Declared before the window, so it is destroyed after it.
    Mod_ICMP::Sonda sonda;
    Frm_NFCeStatus janela(ctx, sonda, std::move(tela), pai);
    janela.exec();
}

} // namespace lumivo
