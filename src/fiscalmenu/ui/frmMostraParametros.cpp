/*
 * Shows a set of printer parameters in locked boxes and lists, and defines the font and centring
 * helpers that the other reading windows use. The constructor lays out the empty widgets, carregar
 * fills them from a single result of m_logica, and mostrar runs construction, loading, centring
 * and the modal loop in that order. A reading that yields nothing still opens the window, with its
 * fields empty.
 */
#include "fiscalmenu/ui/frmMostraParametros.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lumivo {

QFont fonteLeitura() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

// Uses the window's current size, so it must be resized before this call. On a 1920 x 1080 area
// starting at 0,0 the centre is 959,539; a 760 x 520 window has its own at 379,259, so it moves to
// 580,280. The available area leaves out taskbars, and without a screen the position is left
// alone.
void centralizaNaTela(QWidget& janela) {
    if (const QScreen* tela = janela.screen())
        janela.move(tela->availableGeometry().center() - janela.rect().center());
}

namespace {

// A maximo of 0 keeps QLineEdit's own limit. A positive one also cuts text set by code: with 4, a
// fifth character is dropped.
QLineEdit* caixa(QWidget* pai, const QString& nome, Qt::Alignment alinhamento, int maximo = 0) {
    auto* t = new QLineEdit(pai);
    t->setObjectName(nome);
    t->setAlignment(alinhamento);
    // Shown only: locked and out of the focus order, but not greyed out, so the values stay legible.
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    if (maximo > 0)
        t->setMaxLength(maximo);
    return t;
}

} // namespace

frmMostraParametros::frmMostraParametros(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("frmMostraParametros"));
    setWindowTitle(QStringLiteral("Leitura de Parâmetros da Impressora"));
    // A tool window without control box: it closes only through its button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);

    auto* fCab = new QGroupBox(QStringLiteral("Cabeçalho"), this);
    txtCabecalho = new QListWidget(fCab);
    txtCabecalho->setObjectName(QStringLiteral("txtCabecalho"));
    txtCabecalho->setFont(fonteLeitura());
    txtCabecalho->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(fCab))->addWidget(txtCabecalho);

    auto* fFin = new QGroupBox(QStringLiteral("Finalizadoras"), this);
    lstFinalizadoras = new QListWidget(fFin);
    lstFinalizadoras->setObjectName(QStringLiteral("lstFinalizadoras"));
    lstFinalizadoras->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(fFin))->addWidget(lstFinalizadoras);

    auto* fSt = new QGroupBox(QStringLiteral("Situação Tributária"), this);
    auto* gSt = new QGridLayout(fSt);
    // Fills the grid downwards, seven rows to a column pair. For n = 8 the object is named st9,
    // its label reads T09, and the two sit on row 1 in columns 2 and 3.
    for (int n = 0; n < 13; ++n) {
        st[static_cast<size_t>(n)] = caixa(fSt, QStringLiteral("st%1").arg(n + 1), Qt::AlignRight);
        gSt->addWidget(new QLabel(QStringLiteral("T%1:").arg(n + 1, 2, 10, QLatin1Char('0')), fSt), n % 7, (n / 7) * 2);
        gSt->addWidget(st[static_cast<size_t>(n)], n % 7, (n / 7) * 2 + 1);
    }
    // Thirteen boxes leave row 6 free in the second column pair, and this legend takes it across
    // both columns. A fourteenth box would land on the same place.
    gSt->addWidget(new QLabel(QStringLiteral("F: Subs. Tributária\nI: Isento\nN: Não Tributado"), fSt), 6, 2, 1, 2);

    txtMoeda = caixa(this, QStringLiteral("txtMoeda"), Qt::AlignCenter, 4);
    txtDecimais = caixa(this, QStringLiteral("txtDecimais"), Qt::AlignCenter, 1);
    txtVersao = caixa(this, QStringLiteral("txtVersao"), Qt::AlignCenter);
    txtLoja = caixa(this, QStringLiteral("txtLoja"), Qt::AlignCenter, 3);
    txtCaixa = caixa(this, QStringLiteral("txtCaixa"), Qt::AlignCenter, 3);
    txtDataHora = caixa(this, QStringLiteral("txtDataHora"), Qt::AlignLeft);
    txtReducaoZ = caixa(this, QStringLiteral("txtReducaoZ"), Qt::AlignRight);
    txtReinicio = caixa(this, QStringLiteral("txtReinicio"), Qt::AlignRight);
    txtOrdemOperacao = caixa(this, QStringLiteral("txtOrdemOperacao"), Qt::AlignRight);
    auto* gDados = new QGridLayout;
    // The order here is the order of the rows on screen. The captions are narrow strings with
    // accents, so they are decoded as UTF-8 below.
    const std::pair<const char*, QLineEdit*> dados[] = {
        {"Moeda:", txtMoeda},       {"Decimais:", txtDecimais},       {"Firmware:", txtVersao},
        {"Loja:", txtLoja},         {"Caixa:", txtCaixa},             {"Hora-Data:", txtDataHora},
        {"Contador Redução Z:", txtReducaoZ}, {"Contador Reinício:", txtReinicio}, {"Ordem de Operação:", txtOrdemOperacao}};
    int linha = 0;
    for (const auto& [rotulo, box] : dados) {
        gDados->addWidget(new QLabel(QString::fromUtf8(rotulo), this), linha, 0);
        gDados->addWidget(box, linha++, 1);
    }

    Command1 = new QPushButton(QStringLiteral("FECHAR   [ESC]"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // The lists and boxes refuse the focus, which leaves this button as the one widget that takes
    // it, and Enter presses it.
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(fCab);
    esquerda->addWidget(fFin);
    auto* direita = new QVBoxLayout;
    direita->addWidget(fSt);
    direita->addLayout(gDados);
    direita->addStretch();
    direita->addWidget(Command1);
    auto* corpo = new QHBoxLayout(this);
    corpo->addLayout(esquerda, 3);
    corpo->addLayout(direita, 2);
    resize(760, 520);
}

void frmMostraParametros::carregar() {
    const ParametrosTela t = m_logica.Form_Load();
    // When lidos is false none of the other fields is used and the widgets stay as the constructor
    // left them.
    if (!t.lidos)
        return;
    txtCabecalho->addItems(t.txtCabecalho);
    lstFinalizadoras->addItems(t.lstFinalizadoras);
    // Both sides count from 0 while the labels count from 1: t.st[0] goes to T01 and t.st[12] to
    // T13. The result must hold a value for each of the 13 boxes.
    for (size_t n = 0; n < st.size(); ++n)
        st[n]->setText(t.st[n]);
    txtMoeda->setText(t.txtMoeda);
    txtDecimais->setText(t.txtDecimais);
    txtVersao->setText(t.txtVersao);
    txtLoja->setText(t.txtLoja);
    txtCaixa->setText(t.txtCaixa);
    txtDataHora->setText(t.txtDataHora);
    txtReducaoZ->setText(t.txtReducaoZ);
    txtReinicio->setText(t.txtReinicio);
    txtOrdemOperacao->setText(t.txtOrdemOperacao);
}

// The reading runs before the window is visible, so a slow one delays its opening. The window
// lives on the stack and is destroyed, with its child widgets, when exec returns.
void frmMostraParametros::mostrar(Contexto& ctx, QWidget* pai) {
    frmMostraParametros janela(ctx, pai);
    janela.carregar();
    centralizaNaTela(janela);
    janela.exec();
}

} // namespace lumivo
