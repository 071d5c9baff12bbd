/*
 * Builds two modal query windows over logic objects that hold the typed dates, the rows and the
 * totals. A click runs a handler of the logic, and mostra() then copies the logic's public fields
 * back into the widgets, so the windows keep no results of their own. The movement window is shown
 * first and loaded afterwards, with a banner the logic can switch on and off. The receipts window
 * waits for a period, and a double click on a receipt asks the logic for its items.
 */
#include "purchases/ui/Frm_ConsultasMes.h"

#include "base/Utilidades.h"
#include "base/ui/CentralizaJanela.h"
#include "base/ui/SelecionaTexto.h"
#include "partners/ui/Frm_Cliente_Temporario.h"
#include "purchases/ui/ControlesConsulta.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

// ---- the month's movement ----

Frm_Movimentacao::Frm_Movimentacao(MovimentacaoMes& logica, QWidget* pai) : QDialog(pai), m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Movimentacao"));
    setWindowTitle(m_logica.legenda());
    setModal(true);
    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Menu Fiscal"));

    DataGrid1 = new QTableWidget(0, static_cast<int>(MovimentacaoMes::colunas().size()), this);
    gradeConsulta(DataGrid1, "DataGrid1");
    DataGrid1->setHorizontalHeaderLabels(MovimentacaoMes::colunas());
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the grid for the buttons, as in the other queries.
    DataGrid1->setTabKeyNavigation(false);

    // The banner is a child of the grid and belongs to no layout, so it can lie over the rows. Its
    // place and size come from posicionaAguarde() alone.
    Text1 = new QLineEdit(QStringLiteral("Aguarde..."), DataGrid1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setAlignment(Qt::AlignCenter);
    QFont grande(QStringLiteral("Arial"));
    grande.setPointSizeF(24.75);
    grande.setBold(true);
    Text1->setFont(grande);
    Text1->setStyleSheet(QStringLiteral("background: #c0c0c0; color: red;"));
    Text1->hide();

    auto* rotuloTotal = new QLabel(QStringLiteral("TOTAL GERAL:"), this);
    rotuloTotal->setObjectName(QStringLiteral("Label3"));
    QFont negrito = rotuloTotal->font();
    negrito.setBold(true);
    rotuloTotal->setFont(negrito);
    Lbl_TotalGeral = resultadoConsulta("Lbl_TotalGeral", this, QStringLiteral("#000080"));

    auto* legendas = new QGroupBox(QStringLiteral("LEGENDAS"), this);
    auto* ll = new QVBoxLayout(legendas);
    ll->addWidget(new QLabel(QStringLiteral("IAT => A = ARREDONDA / T = TRUNCA"), legendas));
    ll->addWidget(new QLabel(QStringLiteral("IPPT => P = PROPRIA / T = TERCEIROS"), legendas));
    auto* controles = new QGroupBox(QStringLiteral("CONTROLES"), this);
    Cmd_Gravar = botaoConsulta(QStringLiteral("&Gravar"), "Cmd_Gravar", controles);
    Command2 = botaoConsulta(QStringLiteral("&Sair"), "Command2", controles);
    auto* lc = new QHBoxLayout(controles);
    lc->addWidget(Cmd_Gravar);
    lc->addWidget(Command2);

    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(rotuloTotal);
    total->addWidget(Lbl_TotalGeral);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(legendas);
    baixo->addStretch();
    baixo->addWidget(controles);
    auto* tudo = new QVBoxLayout(this);
    tudo->setMenuBar(menu);
    tudo->addWidget(DataGrid1, 1);
    tudo->addLayout(total);
    tudo->addLayout(baixo);

    // The callback stays in the logic and captures this window, so the logic must not call it once
    // the window is gone. The banner is placed again at each switch-on because the grid may have
    // changed size, and raised because it shares the grid with the table's own child widgets.
    m_logica.aguarde = [this](bool ligado) {
        if (ligado) {
            posicionaAguarde();
            Text1->show();
            Text1->raise();
        } else {
            Text1->hide();
        }
        Funcoes_Genericas::DeixaEventos();
    };
    connect(Cmd_Gravar, &QPushButton::clicked, this, [this] { (void)m_logica.Cmd_Gravar_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        // The logic's own exit handler runs before accept() closes the window.
        m_logica.Command2_Click();
        accept();
    });
    mostra();
    resize(QSize(980, 560));
    CentralizaJanela(*this);
    DataGrid1->setFocus(Qt::OtherFocusReason);
}

void Frm_Movimentacao::Form_Load() {
    (void)m_logica.Form_Load();
    // Runs whatever the load returned, so after a failed one the grid, the total and the Gravar
    // button still follow the logic.
    mostra();
}

void Frm_Movimentacao::mostra() {
    // The test is true for zero-based column 4 and from column 9 on: 4, 9 and 10 match, 3 and 8 do
    // not. A column added to the listing shifts these numbers.
    preencheConsulta(DataGrid1, m_logica.linhas, [](int j) { return j == 4 || j >= 9; });
    Lbl_TotalGeral->setText(m_logica.totalGeral);
    // Nothing to write until a load went through.
    Cmd_Gravar->setEnabled(m_logica.carregado);
}

void Frm_Movimentacao::posicionaAguarde() {
    // The banner takes the full width and sits in the vertical middle. With a height hint of 42,
    // altura is 50, and in a grid 400 high the top edge lands at (400 - 50) / 2 = 175.
    const int altura = Text1->sizeHint().height() + 8;
    Text1->setGeometry(0, (DataGrid1->height() - altura) / 2, DataGrid1->width(), altura);
}

void Frm_Movimentacao::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    // No layout moves the banner, so each new window size has to be passed on by hand, even while
    // the banner is hidden.
    posicionaAguarde();
}

void mostrarFrm_Movimentacao(Contexto& ctx, QWidget* pai) {
    // The logic is declared before the window, so it is destroyed after the window that refers to
    // it. show() comes before Form_Load() because the load runs ahead of exec(), and otherwise
    // there would be no window on screen to carry the banner.
    MovimentacaoMes logica(ctx);
    Frm_Movimentacao janela(logica, pai);
    janela.show();
    janela.Form_Load();
    janela.exec();
}

// ---- the issued receipts ----

Frm_VendasECF::Frm_VendasECF(ConsultaVendasECF& logica, QWidget* pai) : QDialog(pai), m_logica(logica) {
    setObjectName(QStringLiteral("Frm_VendasECF"));
    setWindowTitle(m_logica.legenda());
    setModal(true);
    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("M&enu Fiscal"));

    Msk_Dt_Inicial = dataConsulta("Msk_Dt_Inicial", this);
    Msk_Dt_Final = dataConsulta("Msk_Dt_Final", this);
    Cmd_OK = botaoConsulta(QStringLiteral("&Pesquisar"), "Cmd_OK", this);

    auto* quadroCupons = new QGroupBox(QStringLiteral("Cupons Fiscais Emitidos no Período"), this);
    DataGrid1 = new QTableView(quadroCupons);
    gradeConsulta(DataGrid1, "DataGrid1");
    // The view reads the logic's own model, so the receipts are not copied and mostra() leaves
    // this grid alone. The model must outlive the view.
    DataGrid1->setModel(&m_logica.cupons());
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DataGrid1->setTabKeyNavigation(false);
    (new QVBoxLayout(quadroCupons))->addWidget(DataGrid1);

    auto* quadroItens = new QGroupBox(QStringLiteral("Itens do Cupom Fiscal"), this);
    DataGrid2 = new QTableWidget(0, static_cast<int>(ConsultaVendasECF::colunasItens().size()), quadroItens);
    gradeConsulta(DataGrid2, "DataGrid2");
    DataGrid2->setHorizontalHeaderLabels(ConsultaVendasECF::colunasItens());
    DataGrid2->horizontalHeader()->setStretchLastSection(true);
    DataGrid2->setTabKeyNavigation(false);
    (new QVBoxLayout(quadroItens))->addWidget(DataGrid2);

    auto* totais = new QGroupBox(QStringLiteral("Totais:"), this);
    totais->setObjectName(QStringLiteral("Frm_Totais"));
    Lbl_VB = resultadoConsulta("Lbl_VB", totais, QStringLiteral("#000080"));
    Lbl_VL = resultadoConsulta("Lbl_VL", totais, QStringLiteral("#800000"));
    Lbl_Desc = resultadoConsulta("Lbl_Desc", totais, QStringLiteral("black"));
    auto* rotuloDesc = new QLabel(QStringLiteral("Desc.:"), totais);
    rotuloDesc->setObjectName(QStringLiteral("Lbl_Descontos"));
    // The discount row keeps its place in the layout and mostra() goes on filling it, but both its
    // caption and its value stay hidden.
    rotuloDesc->hide();
    Lbl_Desc->hide();
    auto* gt = new QGridLayout(totais);
    gt->addWidget(new QLabel(QStringLiteral("Total Cupom:"), totais), 0, 0);
    gt->addWidget(Lbl_VB, 0, 1);
    gt->addWidget(new QLabel(QStringLiteral("Total Venda.:"), totais), 1, 0);
    gt->addWidget(Lbl_VL, 1, 1);
    gt->addWidget(rotuloDesc, 2, 0);
    gt->addWidget(Lbl_Desc, 2, 1);
    Cmd_Sair = botaoConsulta(QStringLiteral("&Sair"), "Cmd_Sair", this);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Data Inicial:"), this));
    topo->addWidget(Msk_Dt_Inicial);
    topo->addWidget(new QLabel(QStringLiteral("Data Final:"), this));
    topo->addWidget(Msk_Dt_Final);
    topo->addWidget(Cmd_OK);
    topo->addStretch();
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(totais);
    baixo->addStretch();
    baixo->addWidget(Cmd_Sair, 0, Qt::AlignBottom);
    auto* tudo = new QVBoxLayout(this);
    tudo->setMenuBar(menu);
    tudo->addLayout(topo);
    tudo->addWidget(quadroCupons, 3);
    tudo->addWidget(quadroItens, 2);
    tudo->addLayout(baixo);

    // Edited dates go straight into the logic, which is where Cmd_Ok_Click() finds them; the
    // handler never reads the boxes.
    connect(Msk_Dt_Inicial, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.dataInicial = d; });
    connect(Msk_Dt_Final, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.dataFinal = d; });
    Msk_Dt_Inicial->installEventFilter(this);
    Msk_Dt_Final->installEventFilter(this);
    connect(Cmd_OK, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Ok_Click();
        mostra();
        // Only a request for the initial date moves the focus. The request is cleared either way,
        // so an old one cannot pull the focus back after a later search.
        if (m_logica.foco == ConsultaVendasECF::Controle::DataInicial)
            Msk_Dt_Inicial->setFocus(Qt::OtherFocusReason);
        m_logica.foco = ConsultaVendasECF::Controle::Nenhum;
    });
    connect(DataGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // The view sits directly on the model, with no sorting proxy between them, so the clicked
        // row is the model's row.
        m_logica.DataGrid1_DblClick(i.row());
        mostra();
    });
    connect(Cmd_Sair, &QPushButton::clicked, this, &QDialog::accept);
    mostra();
    resize(QSize(760, 600));
    CentralizaJanela(*this);
    Msk_Dt_Inicial->setFocus(Qt::OtherFocusReason);
}

void Frm_VendasECF::mostra() {
    Msk_Dt_Inicial->defineDigitos(m_logica.dataInicial);
    Msk_Dt_Final->defineDigitos(m_logica.dataFinal);
    Lbl_VB->setText(m_logica.Lbl_VB);
    Lbl_VL->setText(m_logica.Lbl_VL);
    Lbl_Desc->setText(m_logica.Lbl_Desc);
    // Item columns from zero-based 2 on satisfy the test; columns 0 and 1 do not.
    preencheConsulta(DataGrid2, m_logica.itens, [](int j) { return j >= 2; });
}

bool Frm_VendasECF::eventFilter(QObject* alvo, QEvent* evento) {
    // The selection waits for the next turn of the event loop, because a mouse press that follows
    // the focus change would clear it. Passing w as the timer's context drops the call if the box
    // is destroyed first. The filter returns false, so the box still handles the event itself.
    if (evento->type() == QEvent::FocusIn)
        if (auto* w = qobject_cast<QWidget*>(alvo))
            QTimer::singleShot(0, w, [w] { Variaveis_Globais::SelecionaTexto(w); });
    return false;
}

void mostrarFrm_VendasECF(Contexto& ctx, QWidget* pai) {
    ConsultaVendasECF logica(ctx);
    Frm_VendasECF janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
