/*
 * Shows an EdicaoCliente in a modal dialog and keeps the two in step. Typed text goes straight
 * into the logic's fields through references held by the handlers, and each button calls its
 * method on the logic and then redraws the window from it. The logic also decides which boxes are
 * enabled, where the focus goes and whether the window is finished, which the dialog learns from
 * fechado(). Activation is put off until the window is showing, and Esc and the close box take
 * separate routes out.
 */
#include "partners/ui/frmClienteEdit.h"

#include "base/ui/CentralizaJanela.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

namespace {

QLineEdit* caixaCliente(const char* nome, int limite, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    // The object name matters beyond styling: mostra finds the box to focus by the name that
    // foco() returns.
    e->setObjectName(QString::fromLatin1(nome));
    // A limit of 0 leaves QLineEdit's own maximum in force, as for Txt_Matricula and Txt_PD.
    if (limite > 0)
        e->setMaxLength(limite);
    QFont f(QStringLiteral("MS Sans Serif"), 10);
    f.setBold(true);
    e->setFont(f);
    return e;
}

// The handler keeps a reference to `destino`, so that string must live as long as the box. The
// callers pass fields of the logic object, which outlives the window.
void maiusculasCliente(QLineEdit* caixa, int limite, QString& destino) {
    QObject::connect(caixa, &QLineEdit::textEdited, caixa, [caixa, limite, &destino](const QString& t) {
        const QString m = EdicaoCliente::maiusculas(t, limite);
        if (m != t) {
            // The caret is read before setText moves it to the end. Typing "r" after the "MA" of
            // "MAIA" gives "MArIA" with the caret at 3; the text becomes "MARIA" and the caret
            // returns to 3 rather than 5. qMin covers a result that comes back shorter.
            const int pos = caixa->cursorPosition();
            caixa->setText(m);
            caixa->setCursorPosition(qMin(pos, static_cast<int>(m.size())));
        }
        destino = m;
    });
}

// Stores the text exactly as typed; the length limit of the box is the only restriction here.
void comoDigitadoCliente(QLineEdit* caixa, QString& destino) {
    QObject::connect(caixa, &QLineEdit::textEdited, caixa, [&destino](const QString& t) { destino = t; });
}

} // namespace

frmClienteEdit::frmClienteEdit(EdicaoCliente& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    using E = EdicaoCliente;
    setObjectName(QStringLiteral("frmClienteEdit"));
    setWindowTitle(m_logica.legenda());
    setModal(true);

    auto* cliente = new QGroupBox(QStringLiteral("Cliente"), this);
    Opt_Normal = new QRadioButton(QStringLiteral("&Normal (Casa)"), cliente);
    Opt_Normal->setObjectName(QStringLiteral("Opt_Normal"));
    Opt_Cartao = new QRadioButton(QStringLiteral("&Catão Renda Cidadã"), cliente);
    Opt_Cartao->setObjectName(QStringLiteral("Opt_Cartao"));
    cliente->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* opcoes = new QHBoxLayout(cliente);
    opcoes->addWidget(Opt_Normal);
    opcoes->addWidget(Opt_Cartao);
    opcoes->addStretch();

    LbAcao = new QLabel(this);
    LbAcao->setObjectName(QStringLiteral("LbAcao"));
    LbAcao->setAlignment(Qt::AlignCenter);
    LbAcao->setAutoFillBackground(true);
    LbAcao->setBackgroundRole(QPalette::Highlight);
    LbAcao->setForegroundRole(QPalette::HighlightedText);
    QFont negrito = LbAcao->font();
    negrito.setBold(true);
    LbAcao->setFont(negrito);

    // Hidden and never put in a layout: it only carries the customer's code, which mostra writes
    // into it.
    txtCodigo = caixaCliente("txtCodigo", E::LimCodigo, this);
    txtCodigo->setVisible(false);
    txtNome = caixaCliente("txtNome", E::LimNome, this);
    txtCPF = caixaCliente("txtCPF", E::LimCPF, this);
    Txt_Matricula = caixaCliente("Txt_Matricula", 0, this);
    Txt_PD = caixaCliente("Txt_PD", 0, this);
    txtEndereco = caixaCliente("txtEndereco", E::LimEndereco, this);
    txtBairro = caixaCliente("txtBairro", E::LimBairro, this);
    txtCidade = caixaCliente("txtCidade", E::LimCidade, this);
    txtUF = caixaCliente("txtUF", E::LimUF, this);
    txtUF->setAlignment(Qt::AlignCenter);
    txtTelefone = caixaCliente("txtTelefone", E::LimTelefone, this);
    txtStatus = caixaCliente("txtStatus", E::LimStatus, this);
    txtStatus->setAlignment(Qt::AlignCenter);

    auto* dados = new QGroupBox(this);
    dados->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* g = new QGridLayout(dados);
    g->addWidget(LbAcao, 0, 0, 1, 8);
    // The boxes were created as children of the window; adding them to this grid moves them under
    // the `dados` group. The grid is four caption and box pairs wide, so "Nome:" with largura 7
    // has its caption in column 0 and its box in columns 1 to 7.
    const auto poe = [&](int linha, int coluna, const char* rotulo, QLineEdit* caixa, int largura = 1) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), dados), linha, coluna);
        g->addWidget(caixa, linha, coluna + 1, 1, largura);
    };
    poe(1, 0, "Nome:", txtNome, 7);
    poe(2, 0, "CPF / CNPJ:", txtCPF, 3);
    poe(2, 4, "Matricula:", Txt_Matricula);
    poe(2, 6, "PD:", Txt_PD);
    poe(3, 0, "Endereço:", txtEndereco, 3);
    poe(3, 4, "Bairro:", txtBairro, 3);
    poe(4, 0, "Cidade:", txtCidade);
    poe(4, 2, "UF:", txtUF);
    poe(4, 4, "Telefone:", txtTelefone);
    poe(4, 6, "Status:", txtStatus);
    txtUF->setMaximumWidth(50);
    txtStatus->setMaximumWidth(40);

    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btExcluir = new QPushButton(QStringLiteral("&Excluir"), this);
    btExcluir->setObjectName(QStringLiteral("btExcluir"));
    btLimpar = new QPushButton(QStringLiteral("&Limpar"), this);
    btLimpar->setObjectName(QStringLiteral("btLimpar"));
    btCancelar = new QPushButton(QStringLiteral("&Fechar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // An auto-default button becomes the default while it has the focus, which would take Enter
    // away from OK.
    for (QPushButton* b : {btExcluir, btLimpar, btCancelar})
        b->setAutoDefault(false);
    auto* botoes = new QGridLayout;
    botoes->setColumnStretch(0, 1);
    botoes->addWidget(btOK, 0, 1);
    botoes->addWidget(btExcluir, 0, 2);
    botoes->addWidget(btLimpar, 1, 1);
    botoes->addWidget(btCancelar, 1, 2);

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(cliente);
    tudo->addWidget(dados);
    tudo->addLayout(botoes);
    // 8055 x 5640 twips at 96 dpi, or what the boxes need.
    resize(sizeHint().expandedTo(QSize(537, 376)));

    maiusculasCliente(txtNome, E::LimNome, m_logica.nome);
    maiusculasCliente(txtEndereco, E::LimEndereco, m_logica.endereco);
    maiusculasCliente(txtBairro, E::LimBairro, m_logica.bairro);
    maiusculasCliente(txtCidade, E::LimCidade, m_logica.cidade);
    maiusculasCliente(txtUF, E::LimUF, m_logica.uf);
    comoDigitadoCliente(txtCPF, m_logica.cpf);
    comoDigitadoCliente(Txt_Matricula, m_logica.matricula);
    comoDigitadoCliente(Txt_PD, m_logica.pd);
    comoDigitadoCliente(txtTelefone, m_logica.telefone);
    comoDigitadoCliente(txtStatus, m_logica.status);

    // Changing the choice makes both radio buttons emit toggled, one going off and one coming on.
    // Testing `marcado` lets only the newly chosen one reach the logic.
    connect(Opt_Normal, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            m_logica.Opt_Normal_Click();
    });
    connect(Opt_Cartao, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            m_logica.Opt_Cartao_Click();
    });
    Opt_Normal->installEventFilter(this);
    Opt_Cartao->installEventFilter(this);

    // Shared ending of the four buttons: redraw first, then close if the logic says it is
    // finished. It calls done and not reject, because reject is overridden below to run
    // btLimpar_Click. The result is Rejected even after OK, so callers can't read the outcome from
    // it.
    const auto depois = [this] {
        mostra();
        if (m_logica.fechado())
            done(QDialog::Rejected);
    };
    connect(btOK, &QPushButton::clicked, this, [this, depois] {
        m_logica.btOK_Click();
        depois();
    });
    connect(btExcluir, &QPushButton::clicked, this, [this, depois] {
        m_logica.btExcluir_Click();
        depois();
    });
    connect(btLimpar, &QPushButton::clicked, this, [this, depois] {
        m_logica.btLimpar_Click();
        depois();
    });
    connect(btCancelar, &QPushButton::clicked, this, [this, depois] {
        m_logica.btCancelar_Click();
        depois();
    });
    // The window is not showing yet, so the focus is left alone; the activation started by
    // showEvent places it.
    mostra(false);
    CentralizaJanela(*this);
}

void frmClienteEdit::mostra(bool comFoco) {
    // setChecked would otherwise emit toggled and call the logic's click methods again just for
    // drawing its state.
    const QSignalBlocker b1(Opt_Normal), b2(Opt_Cartao);
    // Qt does not let the checked button of an exclusive group be unchecked. Lifting the rule for
    // a moment allows both options to show as off when opcaoNormal and opcaoCartao are both false;
    // it is restored once both are set.
    Opt_Normal->setAutoExclusive(false);
    Opt_Cartao->setAutoExclusive(false);
    Opt_Normal->setChecked(m_logica.opcaoNormal);
    Opt_Cartao->setChecked(m_logica.opcaoCartao);
    Opt_Normal->setAutoExclusive(true);
    Opt_Cartao->setAutoExclusive(true);
    LbAcao->setText(m_logica.modo());
    btOK->setText(m_logica.legendaOK());
    txtCodigo->setText(m_logica.codigo);
    const std::pair<QLineEdit*, const QString*> caixas[] = {
        {txtNome, &m_logica.nome},         {txtCPF, &m_logica.cpf},         {Txt_Matricula, &m_logica.matricula},
        {Txt_PD, &m_logica.pd},            {txtEndereco, &m_logica.endereco}, {txtBairro, &m_logica.bairro},
        {txtCidade, &m_logica.cidade},     {txtUF, &m_logica.uf},           {txtTelefone, &m_logica.telefone},
        {txtStatus, &m_logica.status}};
    // Writing only the values that differ keeps the caret and the selection in boxes that are
    // already right.
    for (const auto& [caixa, valor] : caixas)
        if (caixa->text() != *valor)
            caixa->setText(*valor);
    Opt_Normal->setEnabled(m_logica.opcoesHabilitadas());
    Opt_Cartao->setEnabled(m_logica.opcoesHabilitadas());
    for (QLineEdit* c : {txtNome, txtCPF, txtEndereco, txtBairro, txtCidade, txtUF, txtTelefone, txtStatus})
        c->setEnabled(m_logica.caixasHabilitadas());
    txtCodigo->setEnabled(false);
    // These two follow their own switch, cartaoHabilitado(), and not the one used for the other
    // boxes.
    Txt_Matricula->setEnabled(m_logica.cartaoHabilitado());
    Txt_PD->setEnabled(m_logica.cartaoHabilitado());
    btExcluir->setEnabled(m_logica.excluirHabilitado());
    // Must come after the enabling above, since a disabled widget can't take the focus. An empty
    // name, or one that matches no widget, leaves the focus where it is.
    if (comFoco && !m_logica.foco().isEmpty()) {
        if (auto* w = findChild<QWidget*>(m_logica.foco()); w && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
    }
}

void frmClienteEdit::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // The activation runs once the window is up, as its notice comes over it.
    QTimer::singleShot(0, this, [this] {
        // Activation may change the logic's state, so the window is drawn again, this time with
        // the focus the logic asks for.
        m_logica.Form_Activate();
        mostra();
    });
}

// Esc acts as "&Limpar" first. The window closes only if the logic then reports itself closed;
// otherwise it stays open with its boxes redrawn.
void frmClienteEdit::reject() {
    m_logica.btLimpar_Click();
    mostra();
    if (m_logica.fechado())
        QDialog::reject();
}

void frmClienteEdit::closeEvent(QCloseEvent* evento) {
    // The close box keeps the card flag.
    if (!m_logica.fechado())
        m_logica.fechadoPelaCaixa();
    // The base closeEvent is not called because it would go through reject and so run
    // btLimpar_Click. QDialog::done ends the exec loop directly.
    evento->accept();
    QDialog::done(QDialog::Rejected);
}

bool frmClienteEdit::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::FocusOut) {
        // Losing the focus to a popup or to another window is not leaving the option, so the logic
        // is not told.
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason)
            return false;
        if (alvo == Opt_Cartao)
            m_logica.Opt_Cartao_LostFocus();
        else if (alvo == Opt_Normal)
            m_logica.Opt_Normal_LostFocus();
        // The user is already moving the focus somewhere, so the redraw must not pull it to the
        // box the logic names.
        mostra(false);
    }
    return false;
}

} // namespace lumivo
