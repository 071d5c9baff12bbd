/*
 * Shows Z reductions one at a time: a selection line with serial and dates, ten read-only boxes
 * and two grids of totalizers. The show button and the two arrows each call Frm_RZLogica and pass
 * its success flag to mostrarTela, which redraws everything from the logic's tela and then reports
 * an error if there was one. The widgets hold no data of their own beyond the selection. The
 * constructor leaves them unfilled, so carregar has to run before the window is shown, as mostrar
 * does.
 */
#include "fiscalmenu/ui/Frm_RZ.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "fiscalmenu/ui/frmMostraParametros.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// Takes the font by value, so the caller's font keeps its weight.
QFont negrito(QFont f) {
    f.setBold(true);
    return f;
}

// The three columns match the three strings of each line that preencher writes. The grid starts
// without rows and cannot be edited.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& titulos) {
    auto* t = new QTableWidget(0, 3, pai);
    t->setObjectName(QLatin1String(nome));
    t->setHorizontalHeaderLabels(titulos);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Replaces the whole content of a grid. Setting the row count first drops surplus rows left from a
// longer reduction, and an empty list leaves just the headers.
void preencher(QTableWidget* t, const QList<std::array<QString, 3>>& linhas) {
    t->setRowCount(static_cast<int>(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(linhas[r][static_cast<size_t>(c)]);
            if (c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the new item and deletes the one it replaces, so
            // repeated filling does not leak.
            t->setItem(r, c, item);
        }
    // Widths are measured from the items, so this has to come after the loop.
    t->resizeColumnsToContents();
}

QDateEdit* caixaDataRZ(QWidget* pai, const char* nome) {
    auto* d = new QDateEdit(pai);
    d->setObjectName(QLatin1String(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

Frm_RZ::Frm_RZ(Contexto& ctx, QWidget* pai) : QDialog(pai), m_ctx(ctx), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_RZ"));
    setWindowTitle(QStringLiteral(" Redução Z"));
    const QFont fonte = negrito(font());

    txtSerie = new QLineEdit(this);
    txtSerie->setObjectName(QStringLiteral("txtSerie"));
    dtInicial = caixaDataRZ(this, "dtInicial");
    dtFinal = caixaDataRZ(this, "dtFinal");
    cmdMostrar = new QPushButton(QStringLiteral("&Mostrar"), this);
    cmdMostrar->setObjectName(QStringLiteral("cmdMostrar"));
    cmdMostrar->setAutoDefault(false);
    auto* selecao = new QHBoxLayout;
    selecao->addWidget(new QLabel(QStringLiteral("Série:"), this));
    selecao->addWidget(txtSerie, 2);
    selecao->addWidget(new QLabel(QStringLiteral("Movimento de:"), this));
    selecao->addWidget(dtInicial);
    selecao->addWidget(new QLabel(QStringLiteral("até:"), this));
    selecao->addWidget(dtFinal);
    selecao->addWidget(cmdMostrar);

    auto* fDados = new QGroupBox(QStringLiteral("Dados da Redução Z"), this);
    auto* g = new QGridLayout(fDados);
    // Top to bottom, with the box each label names.
    const std::pair<const char*, int> caixas[] = {{"Número de Série:", 0}, {"Data da Redução Z:", 1}, {"Data Movimento:", 2},
                                                  {"CRZ:", 3},            {"CX:", 4},                 {"COO:", 5},
                                                  {"GT Inicial:", 8},     {"GT:", 6},                 {"VB:", 7},
                                                  {"CRO:", 9}};
    // linha counts grid rows while i is the slot in Text, and the two part ways at the seventh
    // entry: "GT Inicial:" sits in row 6 but fills slot 8 and is named Text9, while "GT:" in row 7
    // fills slot 6 and is named Text7.
    int linha = 0;
    for (const auto& [rotulo, i] : caixas) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), fDados);
        l->setFont(fonte);
        auto* t = new QLineEdit(fDados);
        t->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        t->setReadOnly(true);
        t->setFont(fonte);
        // Room for 22 digits in the bold font, so long totals stay readable.
        t->setMinimumWidth(QFontMetrics(fonte).horizontalAdvance(QString(22, u'0')));
        // The table above names each slot from 0 to 9 once, so no pointer in Text stays null.
        // mostrarTela writes to all ten without a check, so a slot removed from the table would
        // crash it.
        Text[static_cast<size_t>(i)] = t;
        g->addWidget(l, linha, 0);
        g->addWidget(t, linha++, 1);
    }
    Command1 = new QPushButton(QStringLiteral("<<=="), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("==>>"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {Command1, Command2})
        b->setAutoDefault(false);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(fDados);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Command1);
    botoes->addWidget(Command2);
    esquerda->addLayout(botoes);
    esquerda->addStretch();

    auto* fFiscais = new QGroupBox(QStringLiteral("Totalizadores Fiscais"), this);
    DataGrid1 = grade(fFiscais, "DataGrid1", {QStringLiteral("Data Movimento"), QStringLiteral("Totalizador"), QStringLiteral("Valor")});
    (new QVBoxLayout(fFiscais))->addWidget(DataGrid1);
    auto* fNao = new QGroupBox(QStringLiteral("Totalizadores não Fiscais"), this);
    DataGrid2 = grade(fNao, "DataGrid2", {QStringLiteral("Data"), QStringLiteral("Totalizador"), QStringLiteral("Valor")});
    (new QVBoxLayout(fNao))->addWidget(DataGrid2);

    auto* corpo = new QHBoxLayout;
    // Equal stretch factors share out the width evenly when the window is resized.
    corpo->addLayout(esquerda, 3);
    corpo->addWidget(fFiscais, 3);
    corpo->addWidget(fNao, 3);
    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(selecao);
    coluna->addLayout(corpo, 1);
    resize(1020, 460);

    connect(cmdMostrar, &QPushButton::clicked, this, &Frm_RZ::cmdMostrar_Click);
    connect(Command1, &QPushButton::clicked, this, &Frm_RZ::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Frm_RZ::Command2_Click);
}

// Puts the logic's starting serial and dates into the selection widgets, then goes through the
// button's own handler, so the first display follows the same path as a later click.
void Frm_RZ::carregar() {
    txtSerie->setText(m_logica.serieInicial());
    dtInicial->setDate(m_logica.inicioInicial());
    dtFinal->setDate(m_logica.fimInicial());
    cmdMostrar_Click();
}

// The three handlers differ just in the call they make on the logic; the drawing and the error
// message are shared.
void Frm_RZ::cmdMostrar_Click() { mostrarTela(m_logica.selecionar(txtSerie->text(), dtInicial->date(), dtFinal->date())); }
void Frm_RZ::Command1_Click() { mostrarTela(m_logica.Command1_Click()); }
void Frm_RZ::Command2_Click() { mostrarTela(m_logica.Command2_Click()); }

// Redraws even when ok is false, so the boxes and grids already match the logic's current tela
// when the message appears.
void Frm_RZ::mostrarTela(bool ok) {
    const TelaReducaoZ& t = m_logica.tela();
    for (size_t i = 0; i < Text.size(); ++i) {
        Text[i]->setText(t.caixas[i]);
        // Setting a text leaves the cursor at its end; moving it to the start shows the beginning
        // of a value wider than the box.
        Text[i]->setCursorPosition(0);
    }
    preencher(DataGrid1, t.totalizadoresFiscais);
    preencher(DataGrid2, t.totalizadoresNaoFiscais);
    if (!ok)
        m_ctx.msg->erro(m_logica.erro(), m_ctx.g->TituloSistema);
}

void Frm_RZ::mostrar(Contexto& ctx, QWidget* pai) {
    Frm_RZ janela(ctx, pai);
    // Loading comes before exec, so an error in the first selection is reported before the window
    // appears.
    janela.carregar();
    centralizaNaTela(janela);
    janela.exec();
}

} // namespace lumivo
