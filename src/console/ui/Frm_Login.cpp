/*
 * Asks for a user name and password, leaving the checks and the decision to close to a
 * LoginColaborador object. Widget values are copied into that object before its handlers run, and
 * the user code label is refreshed from it afterwards. Enter in either input box and the "&Entrar"
 * button share one path; Esc and "&Sair" share another through reject(). The last function offers
 * the same dialog as the way to authorise a guarded console command.
 */
#include "console/ui/Frm_Login.h"

#include "base/ui/SelecionaTexto.h"
#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumivo {

Frm_Login::Frm_Login(Contexto& ctx, std::function<void()> encerra, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_Login"));
    setWindowTitle(QStringLiteral("  Login"));
    setModal(true);
    // mostrar() keeps the dialog on the stack, so Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont fonte(QStringLiteral("Calibri"));
    setFont(fonte);
    m_logica.EncerraPrograma = std::move(encerra);

    auto* layout = new QVBoxLayout(this);
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setPixmap(style()->standardPixmap(QStyle::SP_DialogYesButton));
    banner->setAlignment(Qt::AlignCenter);
    layout->addWidget(banner);

    auto* quadroLogin = new QGroupBox(QStringLiteral(" Login "), this);
    auto* grade = new QGridLayout(quadroLogin);
    m_Combo_Nome = new QComboBox(quadroLogin);
    m_Combo_Nome->setObjectName(QStringLiteral("Combo_Nome"));
    m_Combo_Nome->setEditable(false);
    m_Lbl_Cod_Usuario = new QLabel(QStringLiteral("000"), quadroLogin);
    m_Lbl_Cod_Usuario->setObjectName(QStringLiteral("Lbl_Cod_Usuario"));
    m_Txt_Senha = new QLineEdit(quadroLogin);
    m_Txt_Senha->setObjectName(QStringLiteral("Txt_Senha"));
    m_Txt_Senha->setEchoMode(QLineEdit::Password);
    m_Txt_Senha->setMaxLength(8);
    grade->addWidget(new QLabel(QStringLiteral("Usuário"), quadroLogin), 0, 0);
    grade->addWidget(m_Lbl_Cod_Usuario, 1, 0);
    grade->addWidget(new QLabel(QStringLiteral("Nome"), quadroLogin), 0, 1);
    grade->addWidget(m_Combo_Nome, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Senha"), quadroLogin), 2, 0, 1, 2);
    grade->addWidget(m_Txt_Senha, 3, 0, 1, 2);
    layout->addWidget(quadroLogin);

    auto* quadroControles = new QGroupBox(QStringLiteral(" Controles "), this);
    auto* botoes = new QHBoxLayout(quadroControles);
    auto botao = [&](const char* nome, const char* legenda, const char* dica, QStyle::StandardPixmap icone) {
        auto* b = new QToolButton(quadroControles);
        b->setObjectName(QLatin1String(nome));
        b->setText(QString::fromUtf8(legenda));
        b->setToolTip(QString::fromUtf8(dica));
        b->setIcon(style()->standardIcon(icone));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        botoes->addWidget(b);
        return b;
    };
    auto* entrar = botao("Cmd_Entrar", "&Entrar", "Entrar no Programa", QStyle::SP_DialogOkButton);
    auto* sair = botao("Cmd_Sair", "&Sair", "Sair do Programa", QStyle::SP_DialogCancelButton);
    layout->addWidget(quadroControles);

    connect(entrar, &QToolButton::clicked, this, [this] { Cmd_Entrar_Click(); });
    connect(sair, &QToolButton::clicked, this, [this] { reject(); });
    // Enter anywhere is "&Entrar" (the default button).
    m_Txt_Senha->installEventFilter(this);
    m_Combo_Nome->installEventFilter(this);

    // Form_Load prepares the caption, the names and the selected index read just below. The names
    // go in before the index, since an index set on an empty combo box has no effect.
    m_logica.Form_Load();
    setWindowTitle(m_logica.Caption);
    m_Combo_Nome->addItems(m_logica.Combo_Nome);
    m_Combo_Nome->setCurrentIndex(m_logica.ListIndex);
    // Fixed last, because the size hint depends on the names now in the combo box.
    setFixedSize(sizeHint());
}

void Frm_Login::mostrar(Contexto& ctx, const std::function<void()>& encerra, QWidget* pai) {
    Frm_Login dialogo(ctx, encerra, pai);
    dialogo.exec();
}

bool Frm_Login::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == m_Combo_Nome) {
        if (evento->type() == QEvent::FocusIn) {
            m_logica.Combo_Nome_GotFocus();
            refletir();
        } else if (evento->type() == QEvent::FocusOut) {
            // The logic works on its own copy of the index, so the current choice must reach it
            // before Combo_Nome_LostFocus runs.
            m_logica.ListIndex = m_Combo_Nome->currentIndex();
            // A refused choice takes the focus back to the names. With an empty list there is
            // nothing to choose, and going back would trap the user in the box.
            if (!m_logica.Combo_Nome_LostFocus() && m_Combo_Nome->count() > 0)
                m_Combo_Nome->setFocus();
            refletir();
        }
    } else if (alvo == m_Txt_Senha && evento->type() == QEvent::FocusIn) {
        Variaveis_Globais::SelecionaTexto(m_Txt_Senha);
    }
    // This check stands outside the branches above so that it covers both filtered boxes. A
    // QToolButton cannot be a dialog's default button, so Enter has to be caught here; returning
    // true stops the key from being handled a second time.
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Cmd_Entrar_Click();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void Frm_Login::refletir() { m_Lbl_Cod_Usuario->setText(m_logica.Lbl_Cod_Usuario); }

void Frm_Login::Cmd_Entrar_Click() {
    m_logica.ListIndex = m_Combo_Nome->currentIndex();
    m_logica.Txt_Senha = m_Txt_Senha->text();
    // Cleared before the call, so that a true value afterwards is a request made by this attempt
    // and not left from an earlier one.
    m_logica.focoSenha = false;
    const LoginColaborador::Resultado r = m_logica.Cmd_Entrar_Click();
    refletir();
    // Any result other than Fecha keeps the dialog open for another try, with the cursor in the
    // password box if the logic asked for it.
    if (r == LoginColaborador::Resultado::Fecha) {
        accept();
        return;
    }
    if (m_logica.focoSenha)
        m_Txt_Senha->setFocus();
}

// Being virtual, this also receives Esc from QDialog, so the logic can refuse to close on that
// road too. The qualified call below avoids calling this override again.
void Frm_Login::reject() {
    if (m_logica.Cmd_Sair_Click() == LoginColaborador::Resultado::Fecha)
        QDialog::reject();
}

// The authorisation a guarded command of the console asks for.
void JanelasForm2::Frm_Login_Autorizacao(const QString& direito) {
    Contexto& ctx = m_form.contexto();
    // The dialog is passed as a callback, so opening it is left to PedeAutorizacao. Its own
    // request to end the program is routed to the console's EncerraPrograma.
    Funcoes_Genericas::PedeAutorizacao(ctx, direito,
                                       [&] { Frm_Login::mostrar(ctx, [this] { EncerraPrograma(); }, &m_form); });
}

} // namespace lumivo
