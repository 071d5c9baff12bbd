/*
 * Builds the fiscal menu from the two button tables of Frm_MenuFiscalLogica and passes each click
 * to that object by button name. The logic opens windows through the JanelasMenuFiscal interface,
 * for which the constructor supplies modal dialogs when the caller gives none. State comes back
 * through the aoMudar callback: reflete copies the waiting flag, the enabled buttons and the file
 * list into the widgets. The callbacks are set last in the constructor, because reflete uses the
 * banner and the list without null checks.
 */
#include "fiscalmenu/ui/Frm_MenuFiscal.h"

#include "base/Contexto.h"
#include "base/ui/CentralizaJanela.h"
#include "fiscalmenu/ui/Frm_Dt_MovECF.h"
#include "fiscalmenu/ui/Frm_Periodo.h"
#include "fiscalmenu/ui/Frm_Tp_Fiscal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace lumivo {

namespace {

// One slot for the whole process, built on first use, so a registration made during static
// initialisation works whatever the order of the source files. A later registration replaces the
// earlier one.
std::function<void(Contexto&, QWidget*)>& vendaPeriodo() {
    static std::function<void(Contexto&, QWidget*)> f;
    return f;
}

// The dialogs of this folder, shown modally over the menu.
class JanelasDoMenu : public JanelasMenuFiscal {
public:
    JanelasDoMenu(Contexto& ctx, QWidget* pai) : m_ctx(ctx), m_pai(pai) {}
    void Frm_Tp_Fiscal1() override {
        lumivo::Frm_Tp_Fiscal1 f(m_ctx, m_pai);
        f.exec();
    }
    void Frm_Tp_Fiscal2_MP2000() override { mfd(FamiliaMFD::MP2000); }
    void Frm_Tp_Fiscal2_MP2100() override { mfd(FamiliaMFD::MP2100); }
    void Frm_Dt_MovECF() override {
        lumivo::Frm_Dt_MovECF f(m_ctx, m_pai);
        f.exec();
    }
    void Frm_Periodo() override { lumivo::Frm_Periodo::mostrar(m_ctx, m_pai); }
    // Calling an empty std::function throws, so an unregistered dialog has to be tested for before
    // the call.
    void Frm_VendaPeriodo() override {
        if (vendaPeriodo())
            vendaPeriodo()(m_ctx, m_pai);
    }

private:
    // The dialog lives on the stack and exec blocks, so the window is already destroyed when
    // control returns to the menu logic.
    void mfd(FamiliaMFD familia) {
        Frm_Tp_Fiscal2 f(m_ctx, familia, m_pai);
        f.exec();
    }
    Contexto& m_ctx;
    QWidget* m_pai;
};

// 2055 x 495 twips at 15 twips a pixel; the columns and rows of the design.
constexpr int kLarguraBotao = 137;
// 495 twips at 15 a pixel give 33, as 2055 give the width of 137.
constexpr int kAlturaBotao = 33;
constexpr int kMargem = 24;
constexpr int kEntreColunas = 22;
constexpr int kTopo = 56;
constexpr int kEntreLinhas = 9;

} // namespace

// m_janelasProprias must stay declared before m_logica: the logic receives its raw pointer here,
// and members are destroyed in reverse, so the logic goes first. An object passed in by the caller
// is not owned or deleted by the menu.
Frm_MenuFiscal::Frm_MenuFiscal(Contexto& ctx, QWidget* pai, JanelasMenuFiscal* janelas)
    : QDialog(pai),
      m_janelasProprias(janelas ? nullptr : std::make_unique<JanelasDoMenu>(ctx, this)),
      m_logica(ctx, janelas ? janelas : m_janelasProprias.get()) {
    setObjectName(QStringLiteral("Frm_MenuFiscal"));
    setWindowTitle(QStringLiteral(" Menu Fiscal"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The design's width, or the longest caption's in this font ("&Identificação do PAF-ECF").
    int larguraBotao = kLarguraBotao;
    // Each caption is measured on a temporary button, and the widest plus 8 pixels sets one width
    // for both columns.
    for (const Frm_MenuFiscalLogica::Botao* botoes : {Frm_MenuFiscalLogica::kColunaEsquerda, Frm_MenuFiscalLogica::kColunaDireita})
        for (int i = 0; i < 6; ++i)
            larguraBotao = std::max(larguraBotao, QPushButton(QString::fromUtf8(botoes[i].legenda)).sizeHint().width() + 8);
    // At the design width of 137 this gives 48 + 274 + 22 = 344 pixels, and the height below is 56
    // + 198 + 45 + 24 = 323.
    const int largura = 2 * kMargem + 2 * larguraBotao + kEntreColunas;
    const int altura = kTopo + 6 * kAlturaBotao + 5 * kEntreLinhas + kMargem;
    setFixedSize(largura, altura);

    Label1 = new QLabel(QStringLiteral("MENU FISCAL"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont titulo = font();
    titulo.setBold(true);
    titulo.setPointSize(titulo.pointSize() + 4);
    Label1->setFont(titulo);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: #0000ff;"));
    Label1->setGeometry(0, 14, largura, 28);

    QList<QPushButton*> ordem;
    const auto coluna = [&](const Frm_MenuFiscalLogica::Botao* botoes, int x) {
        for (int i = 0; i < 6; ++i) {
            auto* b = new QPushButton(QString::fromUtf8(botoes[i].legenda), this);
            const QString nome = QLatin1String(botoes[i].nome);
            b->setObjectName(nome);
            b->setAutoDefault(false);
            b->setGeometry(x, kTopo + i * (kAlturaBotao + kEntreLinhas), larguraBotao, kAlturaBotao);
            // nome is captured by value because it is local to the loop pass, while the click
            // comes long after.
            connect(b, &QPushButton::clicked, this, [this, nome] { (void)m_logica.clicar(nome); });
            m_botoes.insert(nome, b);
            ordem << b;
        }
    };
    // The left column goes first, so Tab runs down the left side and then down the right.
    coluna(Frm_MenuFiscalLogica::kColunaEsquerda, kMargem);
    coluna(Frm_MenuFiscalLogica::kColunaDireita, kMargem + larguraBotao + kEntreColunas);
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    // The banner lies across both columns, over the middle rows, while a file or report is made.
    txtMsg = new QLineEdit(QStringLiteral("Aguarde...."), this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setReadOnly(true);
    txtMsg->setAlignment(Qt::AlignCenter);
    txtMsg->setFocusPolicy(Qt::NoFocus);
    QFont grande = font();
    grande.setBold(true);
    grande.setPointSize(18);
    txtMsg->setFont(grande);
    txtMsg->setStyleSheet(QStringLiteral("QLineEdit { color: red; background: #c0c0c0; }"));
    // With the design sizes the banner starts at 56 + 84 + 16 = 156 and ends at 222, covering the
    // lower half of the third row and all of the fourth.
    txtMsg->setGeometry(kMargem / 2, kTopo + 2 * (kAlturaBotao + kEntreLinhas) + kAlturaBotao / 2, largura - kMargem,
                        2 * kAlturaBotao);
    txtMsg->hide();

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();

    m_logica.aoMudar = [this] { reflete(); };
    m_logica.fechar = [this] { accept(); };
    reflete();
}

Frm_MenuFiscal::~Frm_MenuFiscal() = default;

void Frm_MenuFiscal::mostrar(Contexto& ctx, QWidget* pai) {
    Frm_MenuFiscal janela(ctx, pai);
    CentralizaJanela(janela);
    janela.exec();
}

// Passing an empty function removes the registration, and the button then opens nothing.
void Frm_MenuFiscal::definirVendaPeriodo(std::function<void(Contexto&, QWidget*)> mostrarDialogo) {
    vendaPeriodo() = std::move(mostrarDialogo);
}


void Frm_MenuFiscal::keyPressEvent(QKeyEvent* evento) {
    // The menu has no cancel button: Escape does not close it.
    if (evento->key() == Qt::Key_Escape) {
        evento->ignore();
        return;
    }
    QDialog::keyPressEvent(evento);
}

// Runs on each change the logic reports. The focused button is noted before the loop below
// disables buttons, since a disabled widget loses the focus and it could no longer be found.
void Frm_MenuFiscal::reflete() {
    const bool aguarda = m_logica.aguardando();
    // The button that started the work gets the focus back when the buttons come back.
    if (aguarda && !txtMsg->isVisible())
        m_focoAntes = qobject_cast<QPushButton*>(focusWidget());
    for (auto it = m_botoes.cbegin(); it != m_botoes.cend(); ++it)
        it.value()->setEnabled(m_logica.habilitado(it.key()));
    // Must follow the enabling loop, because only an enabled button can take the focus. The
    // pointer is dropped even when the button stays off, so an old one is not reused after the
    // next run.
    if (!aguarda && m_focoAntes) {
        if (m_focoAntes->isEnabled())
            m_focoAntes->setFocus();
        m_focoAntes = nullptr;
    }
    if (aguarda != txtMsg->isVisible()) {
        txtMsg->setVisible(aguarda);
        if (aguarda) {
            txtMsg->raise();
            // Drawn now: the work that follows keeps the event loop busy.
            txtMsg->repaint();
        }
    }
    if (List1->count() != m_logica.List1().size()) {
        List1->clear();
        List1->addItems(m_logica.List1());
    }
}

} // namespace lumivo
