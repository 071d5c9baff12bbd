/*
 * Shows the result of one reading in one of two forms: a plain list of lines, or a tabbed panel of
 * totals and lists. The constructor builds both with list1 hidden; carregar then runs the reading
 * through m_logica, and the flag in its result decides which form is seen. The static mostrar
 * loads before it opens the window, so the user first sees it already filled.
 */
#include "fiscalmenu/ui/frmLeituraX.h"

#include "fiscalmenu/ui/frmMostraParametros.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// Gives the list its object name and the fixed-pitch font, which keeps text aligned by spaces in
// columns. The parent owns the list.
QListWidget* listaLeitura(QWidget* pai, const char* nome) {
    auto* l = new QListWidget(pai);
    l->setObjectName(QLatin1String(nome));
    l->setFont(fonteLeitura());
    return l;
}

} // namespace

frmLeituraX::frmLeituraX(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("frmLeituraX"));
    setWindowTitle(QStringLiteral("LEITURA X"));
    setWindowFlags(Qt::Tool);
    setSizeGripEnabled(true);

    list1 = listaLeitura(this, "list1");
    list1->hide();

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* totais = new QWidget(SSTab1);
    auto* g = new QGridLayout(totais);
    int linha = 0;
    // Stores the new box in the member passed by reference and puts label and box on the same row;
    // linha moves on only after both are placed. The first call uses row 0 and the seventh row 6.
    auto caixa = [&](QLineEdit*& box, const char* nome, QLabel* rotulo) {
        box = new QLineEdit(totais);
        box->setObjectName(QLatin1String(nome));
        box->setAlignment(Qt::AlignRight);
        box->setReadOnly(true);
        g->addWidget(rotulo, linha, 0);
        g->addWidget(box, linha++, 1);
    };
    caixa(txtGTAtual, "txtGTAtual", new QLabel(QStringLiteral("GT Atual:"), totais));
    caixa(txtGTAnterior, "txtGTAnterior", new QLabel(QStringLiteral("GT Anterior:"), totais));
    caixa(txtVendasBrutas, "txtVendasBrutas", new QLabel(QStringLiteral("Vendas Brutas:"), totais));
    caixa(txtLiquidoDia, "txtLiquidoDia", new QLabel(QStringLiteral("Total Líquido Dia:"), totais));
    caixa(txtAcrescimos, "txtAcrescimos", new QLabel(QStringLiteral("Acréscimos:"), totais));
    caixa(txtDescontos, "txtDescontos", new QLabel(QStringLiteral("Descontos:"), totais));
    // Kept in a member, unlike the other captions, because carregar replaces its text with the one
    // the reading returns.
    lbCancela = new QLabel(QStringLiteral("Cancelamentos"), totais);
    lbCancela->setObjectName(QStringLiteral("lbCancela"));
    caixa(txtCancelamentos, "txtCancelamentos", lbCancela);
    // After seven boxes linha is 7, so this empty row takes the spare height and the boxes stay
    // together at the top.
    g->setRowStretch(linha, 1);
    SSTab1->addTab(totais, QStringLiteral("&Totalizadores"));
    lstFinalizadoras = listaLeitura(SSTab1, "lstFinalizadoras");
    SSTab1->addTab(lstFinalizadoras, QStringLiteral("&Finalizadoras"));
    lstNaoFiscais = listaLeitura(SSTab1, "lstNaoFiscais");
    SSTab1->addTab(lstNaoFiscais, QStringLiteral("&Não-Fiscais"));
    lstAliquotas = listaLeitura(SSTab1, "lstAliquotas");
    SSTab1->addTab(lstAliquotas, QStringLiteral("&Alíquotas"));

    Command1 = new QPushButton(QStringLiteral("FECHAR   [ESC]"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Command1);
    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(list1, 1);
    coluna->addWidget(SSTab1, 1);
    coluna->addLayout(botoes);
    resize(640, 480);
}

// Meant to run once for each window: addItems appends, so a second call would list the lines
// twice.
void frmLeituraX::carregar() {
    const LeituraXTela t = m_logica.Form_Load();
    // In list form the panel is hidden and the method ends here, leaving the total boxes empty.
    if (t.lista) {
        list1->addItems(t.list1);
        SSTab1->hide();
        list1->show();
        return;
    }
    // Tabs are numbered in the order they were added: 0 Totalizadores, 1 Finalizadoras, 2
    // Não-Fiscais, 3 Alíquotas. Inserting a tab before the last one would make this line act on
    // the wrong one.
    SSTab1->setTabEnabled(3, t.abaAliquotas);
    txtGTAtual->setText(t.txtGTAtual);
    txtGTAnterior->setText(t.txtGTAnterior);
    txtVendasBrutas->setText(t.txtVendasBrutas);
    txtLiquidoDia->setText(t.txtLiquidoDia);
    txtAcrescimos->setText(t.txtAcrescimos);
    txtDescontos->setText(t.txtDescontos);
    txtCancelamentos->setText(t.txtCancelamentos);
    lbCancela->setText(t.lbCancela);
    lstFinalizadoras->addItems(t.lstFinalizadoras);
    lstAliquotas->addItems(t.lstAliquotas);
}

void frmLeituraX::mostrar(Contexto& ctx, QWidget* pai) {
    frmLeituraX janela(ctx, pai);
    janela.carregar();
    centralizaNaTela(janela);
    janela.exec();
}

} // namespace lumivo
