/*
 * Runs the dialog that registers a unit of measure, with the rules kept in a CadastroUnidades
 * object. Pressing "&Gravar" copies both boxes into that object, calls its handler and shows the
 * resulting state again through refletir. abrirFrm_UN is the entry point: it creates the logic and
 * the window, runs the dialog and returns the value left by "&Sair".
 */
#include "products/ui/Frm_UN.h"
#include "base/ui/Twips.h"

#include "base/ui/CentralizaJanela.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivo {

namespace {

} // namespace

Frm_UN::Frm_UN(CadastroUnidades& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("Frm_UN"));
    setWindowTitle(QStringLiteral(" Cadastro Unidade de Médida"));
    setModal(true);
    setFixedSize(pxDeTwips(8700), pxDeTwips(2685));

    Txt_Sigla = new QLineEdit(this);
    Txt_Sigla->setObjectName(QStringLiteral("Txt_Sigla"));
    // The limit holds for setText as well as for typing, so a longer text coming from the logic
    // would be cut to six characters in the box.
    Txt_Sigla->setMaxLength(6);
    Txt_Descricao = new QLineEdit(this);
    Txt_Descricao->setObjectName(QStringLiteral("Txt_Descricao"));
    Txt_Descricao->setMaxLength(50);
    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Sigla: *"), this), 0, 0);
    campos->addWidget(Txt_Sigla, 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Descrição: *"), this), 1, 0);
    campos->addWidget(Txt_Descricao, 1, 1);

    auto* controles = new QGroupBox(QStringLiteral("Controles:"), this);
    Command1 = new QPushButton(QStringLiteral("&Gravar"), controles);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("&Sair"), controles);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    auto* lc = new QHBoxLayout(controles);
    lc->addWidget(Command1);
    lc->addWidget(Command2);

    auto* geral = new QVBoxLayout(this);
    geral->addLayout(campos);
    geral->addWidget(controles);

    connect(Command1, &QPushButton::clicked, this, [this] {
        m_logica.Txt_Sigla = Txt_Sigla->text();
        m_logica.Txt_Descricao = Txt_Descricao->text();
        // The logic names a box only when a refusal sends the focus there; otherwise it stays.
        m_logica.foco.clear();
        m_logica.Command1_Click();
        refletir();
    });
    // The result must be stored before accept() ends exec(), as abrirFrm_UN reads it right
    // afterwards. The close box does not pass through here, so m_devolvida then keeps its initial
    // value.
    connect(Command2, &QPushButton::clicked, this, [this] {
        m_devolvida = m_logica.Command2_Click();
        accept();
    });
    refletir();
    CentralizaJanela(*this);
}

// Esc is no key of this window: only "&Sair" or the close box leave it.
void Frm_UN::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

// Both boxes are overwritten without comparing, so anything typed must be copied to the logic
// before this is called. A foco naming neither box leaves the focus where it is.
void Frm_UN::refletir() {
    Txt_Sigla->setText(m_logica.Txt_Sigla);
    Txt_Descricao->setText(m_logica.Txt_Descricao);
    if (m_logica.foco == QLatin1String("Txt_Sigla"))
        Txt_Sigla->setFocus();
    else if (m_logica.foco == QLatin1String("Txt_Descricao"))
        Txt_Descricao->setFocus();
}

// Form_Activate runs before the window is created because the constructor already shows the
// logic's state. logica is declared first so that it is destroyed last: the window holds a
// reference to it.
std::optional<QString> abrirFrm_UN(Contexto& ctx, const QString& unidadeDoEditor, QWidget* pai) {
    CadastroUnidades logica(ctx);
    logica.Form_Activate(unidadeDoEditor);
    Frm_UN janela(logica, pai);
    janela.exec();
    return janela.devolvida();
}

} // namespace lumivo
