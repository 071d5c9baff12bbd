/*
 * Puts a modal support-call dialog over a ChamadoON object that holds the data and takes the
 * decisions. The constructor loads that object first and fills the widgets from it; the confirm
 * button copies the user's entries back and closes the dialog only when the object returns true.
 * The close button, Esc and the title-bar close all end in one method, which asks the same object
 * before leaving. The last two functions open the dialog for the console.
 */
#include "console/ui/Frm_ChamadoON.h"

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

namespace {
// "(##) #####-####" in the input-mask words of the line edit.
QString mascaraQt(const QString& mascara) {
    // Qt reads '#' in a mask as an optional digit or sign, so it becomes '9', a digit. The suffix
    // ";_" shows an underscore for each blank: "(##) #####-####" gives "(99) 99999-9999;_".
    QString m = mascara;
    m.replace(QLatin1Char('#'), QLatin1Char('9'));
    return m + QStringLiteral(";_");
}
} // namespace

Frm_ChamadoON::Frm_ChamadoON(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_ChamadoON"));
    setWindowTitle(QStringLiteral(" Abertura de Chamados On-Line"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // Runs before the widgets are made because the labels and the contact box take their text from
    // m_logica once, here; a later load would not show.
    m_logica.Form_Load();

    auto rotulo = [this](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    Lbl_RSocial = rotulo("Lbl_RSocial", m_logica.Lbl_RSocial);
    Lbl_CNPJ = rotulo("Lbl_CNPJ", m_logica.Lbl_CNPJ);
    Lbl_Telefone = rotulo("Lbl_Telefone", m_logica.Lbl_Telefone);
    Lbl_Cidade = rotulo("Lbl_Cidade", m_logica.Lbl_Cidade);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("CELULAR"), QStringLiteral("FIXO")});
    MaskEdBox1 = new QLineEdit(this);
    MaskEdBox1->setObjectName(QStringLiteral("MaskEdBox1"));
    // addItems has already selected the first item, so the starting mask is the one for "CELULAR".
    MaskEdBox1->setInputMask(mascaraQt(ChamadoON::Mascara(Combo1->currentText())));
    Txt_Contato = new QLineEdit(m_logica.Txt_Contato, this);
    Txt_Contato->setObjectName(QStringLiteral("Txt_Contato"));
    Txt_Contato->installEventFilter(this);
    Cmd_ChamadoON = new QPushButton(QStringLiteral("Confirmar"), this);
    Cmd_ChamadoON->setObjectName(QStringLiteral("Cmd_ChamadoON"));
    Cmd_ChamadoON->setToolTip(QStringLiteral("Abrir Chamado On-Line"));
    Cmd_ChamadoON->setDefault(true);
    Cmd_Cancelar_ChamadoON = new QPushButton(QStringLiteral("Fechar"), this);
    Cmd_Cancelar_ChamadoON->setObjectName(QStringLiteral("Cmd_Cancelar_ChamadoON"));
    Cmd_Cancelar_ChamadoON->setToolTip(QStringLiteral("Cancelar Abertura de Chamado"));

    auto* chamada = new QVBoxLayout;
    for (const char* t : {"PRECISANDO DE AJUDA?", "FIQUE TRANQUILO!!!", "A KAVRO LIGA PARA VOCÊ"})
        chamada->addWidget(new QLabel(QString::fromUtf8(t), this));
    auto* dados = new QGroupBox(this);
    auto* f = new QFormLayout(dados);
    f->addRow(QStringLiteral("Razão Social:"), Lbl_RSocial);
    f->addRow(QStringLiteral("CNPJ:"), Lbl_CNPJ);
    f->addRow(QStringLiteral("Telefone:"), Lbl_Telefone);
    f->addRow(QStringLiteral("Cidade:"), Lbl_Cidade);
    auto* fone = new QHBoxLayout;
    fone->addWidget(Combo1);
    fone->addWidget(MaskEdBox1);
    f->addRow(fone);
    auto* contato = new QGroupBox(QStringLiteral("Nome da Pessoa de Contato:"), this);
    (new QVBoxLayout(contato))->addWidget(Txt_Contato);
    auto* controles = new QGroupBox(QStringLiteral("Controles:"), this);
    auto* b = new QHBoxLayout(controles);
    b->addWidget(Cmd_ChamadoON);
    b->addWidget(Cmd_Cancelar_ChamadoON);
    auto* v = new QVBoxLayout(this);
    v->addLayout(chamada);
    v->addWidget(dados);
    v->addWidget(contato);
    v->addWidget(controles);

    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    // setText sends the cursor to the end, so its position is put back: after an "a" typed behind
    // the M of "MRIA" it stays at 2. setText does not emit textEdited, so the handler does not
    // call itself.
    connect(Txt_Contato, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = Txt_Contato->cursorPosition();
        Txt_Contato->setText(t.toUpper());
        Txt_Contato->setCursorPosition(pos);
    });
    connect(Cmd_ChamadoON, &QPushButton::clicked, this, &Frm_ChamadoON::Cmd_ChamadoON_Click);
    connect(Cmd_Cancelar_ChamadoON, &QPushButton::clicked, this, &Frm_ChamadoON::Cmd_Cancelar_ChamadoON_Click);
}

void Frm_ChamadoON::Combo1_Click() {
    m_logica.Combo1 = Combo1->currentText();
    MaskEdBox1->setInputMask(mascaraQt(ChamadoON::Mascara(m_logica.Combo1)));
}

bool Frm_ChamadoON::eventFilter(QObject* alvo, QEvent* evento) {
    // The selection waits for the next event-loop pass, because a mouse press that gives focus
    // then places the cursor and would undo it.
    if (alvo == Txt_Contato && evento->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Txt_Contato, [this] { Txt_Contato->selectAll(); });
    return QDialog::eventFilter(alvo, evento);
}

void Frm_ChamadoON::Cmd_ChamadoON_Click() {
    // Copied again here because Combo1_Click runs only when the user picks an item; an untouched
    // box sends no signal.
    m_logica.Combo1 = Combo1->currentText();
    m_logica.MaskEdBox1 = MaskEdBox1->text();
    m_logica.Txt_Contato = Txt_Contato->text();
    if (m_logica.Cmd_ChamadoON_Click())
        accept();
}

void Frm_ChamadoON::Cmd_Cancelar_ChamadoON_Click() {
    // The base version is named explicitly: the override of reject() calls this method, so a plain
    // reject() would recurse without end.
    if (m_logica.Cmd_Cancelar_ChamadoON_Click())
        QDialog::reject();
}

void Frm_ChamadoON::reject() { Cmd_Cancelar_ChamadoON_Click(); }

void MostraChamadoON(Contexto& ctx, QWidget* pai) {
    Frm_ChamadoON w(ctx, pai);
    w.exec();
}

// Inside this class the name Frm_ChamadoON means the method and hides the dialog type, so a free
// function creates the dialog.
void JanelasForm2::Frm_ChamadoON() { MostraChamadoON(m_form.contexto(), &m_form); }

} // namespace lumivo
