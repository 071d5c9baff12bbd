/*
 * Builds the console window from the MenusConsole table and keeps it a mirror of the state held by
 * Console. A click or a menu entry hands its control name to Console::executar; changes come back
 * through aoMudar and aoMudarPainel, which copy enabled state, visibility and texts into the
 * widgets. The montar methods fill the maps from control name to widget, so they must run before
 * anything is reflected. An application-wide event filter passes key presses to the console's
 * routines and starts the activation when the window becomes active.
 */
#include "console/ui/Form2.h"

#include "base/ui/CentralizaJanela.h"
#include "console/ui/JanelasForm2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace lumivo {

void JanelasForm2::btAtualizaStatus_Click() { m_form.ativacao().btAtualizaStatus_Click(); }

// Takes the ordinary route with a close event, unlike EncerraPrograma below.
void JanelasForm2::Form_Unload() { m_form.close(); }

// The program stops here and now, without the console's unload.
void JanelasForm2::EncerraPrograma() { std::exit(EXIT_FAILURE); }

namespace {

// What each picture button shows: an icon of the desktop's icon theme (Adwaita's full-colour
// set, from Debian's adwaita-icon-theme, when the desktop names none), a stand-in from the
// widget style where the theme lacks it, and, as its tool tip, what it runs.
struct Figura {
    // The key that ties a picture to its control: it must equal the DefinicaoControle's nome
    // exactly. This and the theme name are read as Latin-1, so they should stay plain ASCII.
    const char* nome;
    const char* tema;
    QStyle::StandardPixmap reserva;
    // Holds accented letters and is read as UTF-8. It also serves as the accessible name, since
    // the button shows no text.
    const char* dica;
};

const Figura Figuras[] = {
    {"Cmd_InicioDia", "appointment-new", QStyle::SP_MediaPlay, "Início do Turno"},
    {"Cmd_Vendas", "printer-printing", QStyle::SP_FileDialogDetailedView, "Venda"},
    {"Cmd_FimDia", "system-log-out", QStyle::SP_MediaStop, "Fim do Turno"},
    {"Cmd_Paramentros", "preferences-system", QStyle::SP_FileDialogContentsView, "Parâmetros"},
    {"Cmd_X", "list-remove", QStyle::SP_ArrowUp, "Sangria"},
    {"Cmd_MF", "list-add", QStyle::SP_ArrowDown, "Fundo de Caixa - Suprimento"},
    {"Cmd_CadProdutos", "package-x-generic", QStyle::SP_FileIcon, "Produtos"},
    {"Cmd_CadCliente", "system-users", QStyle::SP_DirHomeIcon, "Clientes"},
    {"Cmd_Admin", "emblem-system", QStyle::SP_DriveNetIcon, "Funções Administrativas"},
    {"Cmd_MenuFiscal", "document-properties", QStyle::SP_FileDialogInfoView, "Menu Fiscal"},
    {"Cmd_ChamadoON", "help-browser", QStyle::SP_DialogHelpButton, "Chamado On-line"},
};

// The icon with a disabled form that plainly reads as disabled: grey and faded.
QIcon iconeFigura(const Figura& f, const QStyle& estilo, const QSize& tamanho) {
    // The theme name belongs to the whole application, so the first icon built settles it for the
    // later ones.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon base = QIcon::fromTheme(QLatin1String(f.tema));
    // fromTheme gives a null icon when the theme has no picture of that name.
    if (base.isNull())
        base = estilo.standardIcon(f.reserva);
    const QPixmap normal = base.pixmap(tamanho);
    // This format gives one QRgb per pixel with colours not multiplied by alpha. The cast below
    // needs the first, and changing alpha on its own needs the second.
    QImage cinza = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cinza.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(cinza.scanLine(y));
        for (int x = 0; x < cinza.width(); ++x) {
            const int g = qGray(linha[x]);
            // Keeps 35 percent of the opacity: 255 becomes 89, and a transparent pixel stays at 0.
            // The product comes before the division, as 35 / 100 alone would be 0 in whole
            // numbers.
            linha[x] = qRgba(g, g, g, qAlpha(linha[x]) * 35 / 100);
        }
    }
    // Giving the disabled picture explicitly stops Qt from deriving its own from the normal one.
    QIcon icone;
    icone.addPixmap(normal, QIcon::Normal);
    icone.addPixmap(QPixmap::fromImage(cinza), QIcon::Disabled);
    return icone;
}

// Returns a pointer into the static table, so nobody frees it, or null for a control without a
// picture.
const Figura* figura(const QString& nome) {
    for (const Figura& f : Figuras)
        if (nome == QLatin1String(f.nome))
            return &f;
    return nullptr;
}

// Shows text only: it takes no focus, so Tab passes it by. The parent owns the box, and the
// callers enter it in m_caixas under the same name.
QLineEdit* caixaStatus(const QString& nome, QWidget* pai) {
    auto* c = new QLineEdit(pai);
    c->setObjectName(nome);
    c->setReadOnly(true);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

} // namespace

Form2::Form2(Contexto& ctx, QWidget* pai) : QMainWindow(pai), m_ctx(ctx), m_console(ctx) {
    setObjectName(QStringLiteral("Form2"));
    // Lends the window's own cursors and status box to the rest of the program; RegistroECF, for
    // one, reaches Ado_Parametros this way. The context does not own them.
    m_ctx.form2 = &m_cursores;
    m_ctx.status = this;
    // The window owns this object, while the console gets a bare pointer that the destructor takes
    // back.
    m_janelas = std::make_unique<JanelasForm2>(*this);
    m_console.definirJanelas(m_janelas.get());
    setWindowTitle(m_ctx.g->TituloSistema);

    montarMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(montarBotoes());
    layout->addWidget(montarStatus(), 1);
    setCentralWidget(central);

    // Brings the new widgets to the console's present state, since the callbacks set below report
    // only later changes. Separators have no entry in the maps and are skipped.
    for (const DefinicaoControle& d : MenusConsole::controles())
        if (d.tipo != DefinicaoControle::Separador)
            refletirControle(d.nome);
    // Needs montarStatus to have run, because m_chkRede and m_txtMsg are used there without a null
    // test.
    refletirPainel();
    m_console.menus().aoMudar = [this](const QString& nome) { refletirControle(nome); };
    m_console.aoMudarPainel = [this] { refletirPainel(); };

    // The console sees every key first, as its F5 and Esc must work whatever has the focus.
    qApp->installEventFilter(this);
    setFixedSize(820, 600);
    centralizar();
}

// Cuts the links back to this window before its members go. The callbacks hold `this`, and
// m_janelas is destroyed before m_console because it is declared after it, so the console must
// drop its pointer first.
Form2::~Form2() {
    qApp->removeEventFilter(this);
    m_console.menus().aoMudar = nullptr;
    m_console.aoMudarPainel = nullptr;
    m_console.definirJanelas(nullptr);
    // Cleared only while it still points here, so that another status line set in the meantime is
    // kept.
    if (m_ctx.status == this)
        m_ctx.status = nullptr;
}

void Form2::montarMenus() {
    QHash<QString, QMenu*> menus;
    // The lambda keeps its own copy of the name, as it runs long after the building loop has
    // ended.
    auto acionar = [this](QAction* a, const QString& nome) {
        connect(a, &QAction::triggered, this, [this, nome] { m_console.executar(nome); });
    };
    for (const DefinicaoControle& d : MenusConsole::controles()) {
        if (d.tipo == DefinicaoControle::Botao)
            continue;
        // The table must list a menu before its entries. An entry whose parent is not known yet
        // gets null here and would land on the menu bar, and a separator uses the parent without a
        // test.
        QMenu* pai = menus.value(d.pai);
        if (d.tipo == DefinicaoControle::Separador) {
            pai->addSeparator();
            continue;
        }
        // A control becomes a menu when some other control names it as its parent; a separator
        // counts too. The table has no separate mark for it.
        const bool temEntradas = std::any_of(MenusConsole::controles().cbegin(), MenusConsole::controles().cend(),
                                             [&](const DefinicaoControle& e) { return e.pai == d.nome; });
        QAction* acao = nullptr;
        if (temEntradas) {
            QMenu* m = pai ? pai->addMenu(d.legenda) : menuBar()->addMenu(d.legenda);
            m->setObjectName(d.nome);
            menus.insert(d.nome, m);
            // A menu is enabled and hidden through its menuAction, so m_acoes can treat menus and
            // plain entries alike.
            acao = m->menuAction();
        } else {
            // A menu without entries runs itself from the menu bar.
            acao = pai ? pai->addAction(d.legenda) : menuBar()->addAction(d.legenda);
            acionar(acao, d.nome);
        }
        acao->setObjectName(d.nome);
        m_acoes.insert(d.nome, acao);
    }
}

// Makes one group box for each name in quadros(), and fills it with the buttons that name it as
// parent, in table order. A button whose parent is not among these frames gets no widget here.
QWidget* Form2::montarBotoes() {
    auto* faixa = new QWidget(this);
    auto* linha = new QHBoxLayout(faixa);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(10);
    for (const QString& quadro : MenusConsole::quadros()) {
        auto* caixa = new QGroupBox(quadro, faixa);
        auto* botoes = new QHBoxLayout(caixa);
        botoes->setSpacing(8);
        for (const DefinicaoControle& d : MenusConsole::controles()) {
            if (d.tipo != DefinicaoControle::Botao || d.pai != quadro)
                continue;
            auto* b = new QToolButton(caixa);
            b->setObjectName(d.nome);
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            b->setIconSize(QSize(40, 40));
            b->setFixedSize(64, 64);
            b->setAutoRaise(false);
            // A control without a picture still gets a working button, only blank and without a
            // tool tip.
            if (const Figura* f = figura(d.nome)) {
                b->setIcon(iconeFigura(*f, *style(), b->iconSize()));
                b->setToolTip(QString::fromUtf8(f->dica));
                b->setAccessibleName(QString::fromUtf8(f->dica));
            }
            connect(b, &QToolButton::clicked, this, [this, nome = d.nome] { m_console.executar(nome); });
            botoes->addWidget(b);
            m_botoes.insert(d.nome, b);
        }
        // The stretch takes up the spare width, so the buttons stay together at the left of their
        // frame.
        botoes->addStretch(1);
        linha->addWidget(caixa, 1);
    }
    return faixa;
}

QWidget* Form2::montarStatus() {
    auto* painel = new QWidget(this);
    auto* coluna = new QVBoxLayout(painel);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(10);

    auto* pdv = new QGroupBox(QStringLiteral("Status do PDV"), painel);
    auto* linhaPdv = new QHBoxLayout(pdv);
    auto* rotuloTec = new QLabel(QStringLiteral("Tecnologia:"), pdv);
    linhaPdv->addWidget(rotuloTec);
    auto* tec = caixaStatus(QStringLiteral("txtImpressora"), pdv);
    rotuloTec->setBuddy(tec);
    linhaPdv->addWidget(tec, 2);
    linhaPdv->addSpacing(12);
    linhaPdv->addWidget(new QLabel(QStringLiteral("Porta:"), pdv));
    auto* porta = caixaStatus(QStringLiteral("txtPorta"), pdv);
    linhaPdv->addWidget(porta, 1);
    linhaPdv->addSpacing(12);
    m_chkRede = new QCheckBox(QStringLiteral("Rede"), pdv);
    m_chkRede->setObjectName(QStringLiteral("chkRede"));
    m_chkRede->installEventFilter(this);
    // clicked is sent for the user's clicks but not for setChecked, so refletirPainel can set the
    // box without running the command again.
    connect(m_chkRede, &QCheckBox::clicked, this, [this] { m_console.executar(QStringLiteral("chkRede")); });
    linhaPdv->addWidget(m_chkRede);
    linhaPdv->addStretch(1);
    for (const char* nome : {"btAtualizaStatus", "btAtualizaSistema"}) {
        const QString n = QString::fromLatin1(nome);
        // Only the caption comes from the table. Both names must be in controles(), because the
        // entry found is used without a test for the end.
        const auto d = std::find_if(MenusConsole::controles().cbegin(), MenusConsole::controles().cend(),
                                    [&](const DefinicaoControle& c) { return c.nome == n; });
        auto* b = new QPushButton(d->legenda, pdv);
        b->setObjectName(n);
        // A click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, n] { m_console.executar(n); });
        linhaPdv->addWidget(b);
        m_botoes.insert(n, b);
    }
    m_caixas.insert(QStringLiteral("txtImpressora"), tec);
    m_caixas.insert(QStringLiteral("txtPorta"), porta);
    coluna->addWidget(pdv);

    auto* impressora = new QGroupBox(QStringLiteral("Status da Impressora"), painel);
    auto* grade = new QGridLayout(impressora);
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(8);
    auto* status = caixaStatus(QStringLiteral("txtStatus"), impressora);
    status->setAlignment(Qt::AlignCenter);
    QFont negrito = status->font();
    negrito.setBold(true);
    status->setFont(negrito);
    grade->addWidget(status, 0, 0, 1, 4);
    m_caixas.insert(QStringLiteral("txtStatus"), status);

    // linha and coluna give the label's cell, and the box goes one column to the right: "CX:"
    // stands at row 2, column 2, and its box at column 3. Labels therefore belong in columns 0 or
    // 2.
    const struct {
        const char* rotulo;
        const char* nome;
        int linha, coluna;
    } campos[] = {
        {"Número de série:", "TxtNSerial", 1, 0},           {"Loja:", "txtLoja", 2, 0},
        {"CX:", "txtCX", 2, 2},                             {"Status da Impressora:", "txtStatusImpressora", 3, 0},
        {"Status do Cupom:", "txtStatusCupom", 3, 2},       {"Sensor da Gaveta:", "txtSensorGaveta", 4, 0},
        {"Sensor do Papel:", "txtSensorPapel", 4, 2},
    };
    for (const auto& c : campos) {
        auto* rotulo = new QLabel(QString::fromUtf8(c.rotulo), impressora);
        rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* caixa = caixaStatus(QString::fromLatin1(c.nome), impressora);
        grade->addWidget(rotulo, c.linha, c.coluna);
        // The serial number is alone in row 1, so its box spans the three columns left.
        grade->addWidget(caixa, c.linha, c.coluna + 1, 1, c.coluna == 0 && c.linha == 1 ? 3 : 1);
        m_caixas.insert(caixa->objectName(), caixa);
    }
    // These two have no place in the grid and are never shown, but being in m_caixas they still
    // receive their texts from refletirPainel.
    for (const char* nome : {"txtReservado", "txtEspacoLivreMF"}) {
        auto* oculta = caixaStatus(QString::fromLatin1(nome), impressora);
        oculta->setVisible(false);
        m_caixas.insert(oculta->objectName(), oculta);
    }
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);

    m_txtMsg = new QLabel(impressora);
    m_txtMsg->setObjectName(QStringLiteral("txtMsg"));
    m_txtMsg->setAlignment(Qt::AlignCenter);
    m_txtMsg->setWordWrap(true);
    m_txtMsg->setMinimumHeight(120);
    m_txtMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont courier;
    // The families are tried in order, and the style hint guides the choice when none is
    // installed.
    courier.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Courier"), QStringLiteral("Liberation Mono"),
                         QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    courier.setStyleHint(QFont::TypeWriter);
    courier.setBold(true);
    courier.setPointSize(14);
    m_txtMsg->setFont(courier);
    // Without this the label would let its parent's background through, and the black set below
    // would not be painted.
    m_txtMsg->setAutoFillBackground(true);
    QPalette cores = m_txtMsg->palette();
    cores.setColor(QPalette::Window, Qt::black);
    cores.setColor(QPalette::WindowText, QColor(0, 255, 0));
    m_txtMsg->setPalette(cores);
    m_txtMsg->setMargin(8);
    grade->addWidget(m_txtMsg, 5, 0, 1, 4);
    // The message row takes all the spare height, so the fields above keep their natural size.
    grade->setRowStretch(5, 1);
    coluna->addWidget(impressora, 1);
    return painel;
}

void Form2::refletirControle(const QString& nome) {
    const MenusConsole& m = m_console.menus();
    // The window goes by its own name here. Disabling it also disables each widget inside,
    // whatever their own state.
    if (nome == QLatin1String("Form2")) {
        setEnabled(m.janelaHabilitada());
        return;
    }
    // A name is looked up among the menu actions first and then among the buttons. One found in
    // neither is ignored, because value() gives null for an unknown key.
    if (QAction* a = m_acoes.value(nome)) {
        a->setEnabled(m.habilitado(nome));
        a->setVisible(m.visivel(nome));
    } else if (QWidget* w = m_botoes.value(nome)) {
        w->setEnabled(m.habilitado(nome));
        w->setVisible(m.visivel(nome));
    }
}

void Form2::refletirPainel() {
    const PainelStatus& p = m_console.painel();
    // Pairs each box name with the address of its text in the panel, so no string is copied. A new
    // field needs a line here and a box made in montarStatus.
    const std::pair<const char*, const QString*> textos[] = {
        {"txtImpressora", &p.txtImpressora},
        {"txtPorta", &p.txtPorta},
        {"txtStatus", &p.txtStatus},
        {"TxtNSerial", &p.TxtNSerial},
        {"txtLoja", &p.txtLoja},
        {"txtCX", &p.txtCX},
        {"txtStatusImpressora", &p.txtStatusImpressora},
        {"txtStatusCupom", &p.txtStatusCupom},
        {"txtSensorGaveta", &p.txtSensorGaveta},
        {"txtSensorPapel", &p.txtSensorPapel},
        {"txtReservado", &p.txtReservado},
        {"txtEspacoLivreMF", &p.txtEspacoLivreMF},
    };
    for (const auto& [nome, texto] : textos)
        if (QLineEdit* c = m_caixas.value(QString::fromLatin1(nome)))
            c->setText(*texto);
    m_chkRede->setChecked(p.chkRede);
    // Only the visibility comes from the panel; the text itself arrives through mostrar.
    m_txtMsg->setVisible(p.txtMsgVisivel);
}

// Reached from other routines through ctx.status, which the constructor points at this window.
void Form2::mostrar(const QString& t) { m_txtMsg->setText(t); }

QString Form2::texto() const { return m_txtMsg->text(); }

void Form2::centralizar() { CentralizaJanela(*this); }

// Being installed on the application, it gets the events of all its objects, other windows
// included, so each test names its target. Returning true stops the event there; false lets it go
// on.
bool Form2::eventFilter(QObject* alvo, QEvent* evento) {
    // Qt passes WindowActivate on to child widgets too, so the test for this window makes the
    // routine run once for each activation. The event is only watched and still goes on.
    if (alvo == this && evento->type() == QEvent::WindowActivate)
        m_ativacao.Form_Activate();
    if (evento->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(alvo, evento);
    // The "Rede" box only shows the network mode: no key ticks it, and Tab and Shift+Tab leave it.
    if (alvo == m_chkRede) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        return tecla != Qt::Key_Tab && tecla != Qt::Key_Backtab;
    }
    auto* w = qobject_cast<QWidget*>(alvo);
    // Limits the console's keys to widgets of this window, so a dialog keeps its own. Keys sent to
    // the window itself are left to keyPressEvent, which asks the same Form_KeyDown.
    if (w && w->window() == this && w != this)
        return m_console.Form_KeyDown(static_cast<QKeyEvent*>(evento)->key());
    return QMainWindow::eventFilter(alvo, evento);
}

// Serves keys that reach the window itself, such as when no child has the focus. Those the console
// does not use go to the base class.
void Form2::keyPressEvent(QKeyEvent* evento) {
    if (m_console.Form_KeyDown(evento->key()))
        evento->accept();
    else
        QMainWindow::keyPressEvent(evento);
}

} // namespace lumivo
