/*
 * Builds the login dialog and carries its two boxes to and from LoginInterno, which decides the
 * outcome. Each OK copies the texts in, runs the check, then copies texts and focus back, and only
 * Entrou closes the window. The object can be shown again through mostrar().
 */
#include "console/ui/frmLogin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumivo {

frmLogin::frmLogin(Contexto& ctx, std::function<void()> encerra, std::function<void(const QString&)> txtUsuarioVenda,
                   QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_logica(ctx) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);
    m_logica.EncerraPrograma = std::move(encerra);
    m_logica.txtUsuarioVenda = std::move(txtUsuarioVenda);

    auto* layout = new QGridLayout(this);
    m_txtUserName = new QLineEdit(this);
    m_txtUserName->setObjectName(QStringLiteral("txtUserName"));
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    auto* lblUsuario = new QLabel(QStringLiteral("&Usuário:"), this);
    lblUsuario->setBuddy(m_txtUserName);
    auto* lblSenha = new QLabel(QStringLiteral("&Senha:"), this);
    lblSenha->setBuddy(m_txtPassword);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* command1 = new QPushButton(QStringLiteral("Cancelar"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    // Without auto-default, Enter pressed on this button still goes to OK.
    command1->setAutoDefault(false);

    layout->addWidget(lblUsuario, 0, 0);
    layout->addWidget(m_txtUserName, 1, 0);
    layout->addWidget(lblSenha, 2, 0);
    layout->addWidget(m_txtPassword, 3, 0);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOK);
    botoes->addWidget(command1);
    layout->addLayout(botoes, 4, 0);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(command1, &QPushButton::clicked, this, [this] { reject(); });
    // At least 300 wide: a hint of 220x180 becomes 300x180.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

int frmLogin::mostrar() {
    // Only the password is emptied; the user name from the last showing stays.
    m_txtPassword->clear();
    m_txtUserName->setFocus();
    return exec();
}

// The base reject() is not called, so cancelling does not hide the window by itself; the logic
// decides what follows.
void frmLogin::reject() { m_logica.Command1_Click(); }

void frmLogin::cmdOK_Click() {
    m_logica.txtUserName = m_txtUserName->text();
    m_logica.txtPassword = m_txtPassword->text();
    const LoginInterno::Resultado r = m_logica.cmdOK_Click();
    // The logic may have changed its texts, so the boxes are refilled before the selection below,
    // which setText would drop.
    m_txtUserName->setText(m_logica.txtUserName);
    m_txtPassword->setText(m_logica.txtPassword);
    QLineEdit* foco = m_logica.foco == LoginInterno::Foco::Senha ? m_txtPassword : m_txtUserName;
    foco->setFocus();
    if (r == LoginInterno::Resultado::SenhaInvalida)
        m_txtPassword->selectAll();
    if (r == LoginInterno::Resultado::Entrou)
        accept(); // hides; the window stays for the next showing
}

} // namespace lumivo
