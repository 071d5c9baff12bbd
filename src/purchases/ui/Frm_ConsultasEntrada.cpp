/*
 * Three modal windows over widget-free logic objects: the stock extract, the invoice summary and
 * the invoice check. Edits are copied into the logic's fields as they happen, a button or key
 * calls a logic method, and mostra() then copies the results back to the widgets. The logic may
 * also ask for the focus through its `foco` field, which the first two windows apply after showing
 * the results and then reset. The two windows with invoice lists share paginaAoFim(), which asks
 * the logic for more rows as the grid nears its end. The functions at the bottom create each logic
 * and window pair and run it until it closes.
 */
#include "purchases/ui/Frm_ConsultasEntrada.h"

#include "base/ui/CentralizaJanela.h"
#include "base/ui/CorVB.h"
#include "partners/ui/Frm_Cliente_Temporario.h"
#include "purchases/ui/ControlesConsulta.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// Called from the event filters, which see FocusIn before the widget does.
void selecionaAoEntrar(QObject* alvo, QEvent* evento) {
    if (evento->type() != QEvent::FocusIn)
        return;
    // Delayed to the next turn of the event loop, because the box's own focus handling and the
    // mouse click that gave the focus come after this and would undo the selection. With the box
    // as the timer's context, the call is dropped if the box is destroyed first.
    if (auto* e = qobject_cast<QLineEdit*>(alvo))
        QTimer::singleShot(0, e, [e] { e->selectAll(); });
}

// The grid's last row is in view (scrolled to the end, or rows that do not fill it).
bool ultimaLinhaVisivel(const QTableWidget* grade) {
    // A last row starting at 270 with a height of 30 ends at 300: it counts as in view in a
    // viewport 300 high, but not in one of 299. An empty grid never counts, so it does not ask for
    // pages.
    const int n = grade->rowCount();
    return n > 0 && grade->rowViewportPosition(n - 1) + grade->rowHeight(n - 1) <= grade->viewport()->height();
}

// Invoice lists are read a page at a time: whenever the grid shows its last row and the list has
// more, the next page is read and its rows added (the current row and the scroll stay). Rows
// added that still leave the last one in view ask again once laid out.
void paginaAoFim(QTableWidget* grade, QWidget* dono, const std::function<bool()>& haMais,
                 const std::function<void()>& mais) {
    // Captures copies of the two functions, since the check runs long after paginaAoFim() has
    // returned.
    const auto verifica = [grade, haMais, mais] {
        if (grade->isVisible() && haMais() && ultimaLinhaVisivel(grade))
            mais();
    };
    // The dialog is the connection's context, so the check is disconnected when the dialog goes
    // away.
    QObject::connect(grade->verticalScrollBar(), &QScrollBar::valueChanged, dono, verifica);
    // These signals arrive while the rows are still being changed, before the new cells are
    // filled, so the check waits for the event loop. With pages of 50 and a grid that fits 60
    // rows, the first page leaves the last row in view, a second is read, and at 100 rows it
    // stops. A read that adds no rows changes no row count and sends no signal, so a failure does
    // not repeat itself.
    for (const auto sinal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(grade->model(), sinal, dono, [dono, verifica] { QTimer::singleShot(0, dono, verifica); });
}

} // namespace

// ---- the stock extract ----

Frm_Extrato_Prod::Frm_Extrato_Prod(ExtratoProduto& logica, QWidget* pai) : QDialog(pai), m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Extrato_Prod"));
    setWindowTitle(m_logica.legenda());
    setModal(true);
    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Menu Fiscal"));

    Msk_Dt_Inicial = dataConsulta("Msk_Dt_Inicial", this);
    Msk_Dt_Final = dataConsulta("Msk_Dt_Final", this);
    Txt_Cod_Prod = new QLineEdit(this);
    Txt_Cod_Prod->setObjectName(QStringLiteral("Txt_Cod_Prod"));
    Txt_Cod_Prod->setMaxLength(18);
    // The code and the description share this larger bold font: a 10-point default becomes 14.
    QFont grande = Txt_Cod_Prod->font();
    grande.setBold(true);
    grande.setPointSizeF(grande.pointSizeF() * 1.4);
    Txt_Cod_Prod->setFont(grande);
    Cmd_OK = botaoConsulta(QStringLiteral("&Pesquisar"), "Cmd_OK", this);
    Txt_Descricao = new QLineEdit(this);
    Txt_Descricao->setObjectName(QStringLiteral("Txt_Descricao"));
    Txt_Descricao->setReadOnly(true);
    // Tab and clicks pass over the description, which is only filled by the logic.
    Txt_Descricao->setFocusPolicy(Qt::NoFocus);
    Txt_Descricao->setFont(grande);
    Lbl_Ret_QDInicial = resultadoConsulta("Lbl_Ret_QDInicial", this);
    Lbl_Ret_QdCompra = resultadoConsulta("Lbl_Ret_QdCompra", this);
    Lbl_ret_QdSaida = resultadoConsulta("Lbl_ret_QdSaida", this);
    Lbl_Ret_QdAtual = resultadoConsulta("Lbl_Ret_QdAtual", this);
    Lbl_Ret_ValUltimaCompra = resultadoConsulta("Lbl_Ret_ValUltimaCompra", this);
    lbl_Ret_PrecoVenda = resultadoConsulta("lbl_Ret_PrecoVenda", this);
    Cmd_Sair = botaoConsulta(QStringLiteral("&Sair"), "Cmd_Sair", this);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Data Inicial:"), this), 0, 0);
    g->addWidget(Msk_Dt_Inicial, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data Final:"), this), 0, 2);
    g->addWidget(Msk_Dt_Final, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Código Produto:"), this), 1, 0);
    g->addWidget(Txt_Cod_Prod, 1, 1, 1, 2);
    g->addWidget(Cmd_OK, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Descrição:"), this), 2, 0);
    g->addWidget(Txt_Descricao, 2, 1, 1, 3);
    auto* r = new QGridLayout;
    // Each logical row takes two rows of the layout, the caption above and its value below: row 1
    // uses layout rows 2 and 3.
    const auto poe = [&](int linha, int coluna, const char* rotulo, QLabel* l) {
        r->addWidget(new QLabel(QString::fromUtf8(rotulo), this), linha * 2, coluna);
        r->addWidget(l, linha * 2 + 1, coluna);
    };
    poe(0, 0, "Estoque Inicial:", Lbl_Ret_QDInicial);
    poe(0, 1, "QD Entrada:", Lbl_Ret_QdCompra);
    poe(0, 2, "QD Saída:", Lbl_ret_QdSaida);
    poe(0, 3, "Estoque Fiscal:", Lbl_Ret_QdAtual);
    poe(1, 0, "Valor da Última Compra:", Lbl_Ret_ValUltimaCompra);
    poe(1, 1, "Preço Venda:", lbl_Ret_PrecoVenda);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Cmd_Sair);
    auto* tudo = new QVBoxLayout(this);
    tudo->setMenuBar(menu);
    tudo->addLayout(g);
    tudo->addLayout(r);
    tudo->addLayout(botoes);

    connect(Msk_Dt_Inicial, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.dataInicial = d; });
    connect(Msk_Dt_Final, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.dataFinal = d; });
    // Keeps only the digits 0 to 9, also from pasted text: "12a-3" becomes "123". textEdited is
    // sent for the user's edits and not for setText(), so the correction below does not call this
    // again.
    connect(Txt_Cod_Prod, &QLineEdit::textEdited, this, [this](const QString& t) {
        QString d;
        for (const QChar c : t)
            if (c >= u'0' && c <= u'9')
                d += c;
        // Written back only when something was dropped, because setText() moves the cursor to the
        // end and would disturb typing in the middle of the code.
        if (d != t)
            Txt_Cod_Prod->setText(d);
        m_logica.codigo = d;
    });
    for (QWidget* w : {static_cast<QWidget*>(Msk_Dt_Inicial), static_cast<QWidget*>(Msk_Dt_Final),
                       static_cast<QWidget*>(Txt_Cod_Prod)})
        w->installEventFilter(this);
    // The logic already holds the typed values, so nothing has to be collected from the widgets
    // first.
    connect(Cmd_OK, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Ok_Click();
        depois();
    });
    connect(Cmd_Sair, &QPushButton::clicked, this, &QDialog::accept);
    // Shows the logic's starting values before the size is computed from the contents.
    mostra();
    resize(sizeHint().expandedTo(QSize(640, 300)));
    CentralizaJanela(*this);
    Msk_Dt_Inicial->setFocus(Qt::OtherFocusReason);
}

// Copies the whole state of the logic to the widgets and changes nothing in the logic's results,
// so it can be called after any action.
void Frm_Extrato_Prod::mostra() {
    Msk_Dt_Inicial->defineDigitos(m_logica.dataInicial);
    Msk_Dt_Final->defineDigitos(m_logica.dataFinal);
    // Left alone when equal, so that a refresh does not move the cursor.
    if (Txt_Cod_Prod->text() != m_logica.codigo)
        Txt_Cod_Prod->setText(m_logica.codigo);
    Txt_Descricao->setText(m_logica.descricao);
    Lbl_Ret_QDInicial->setText(m_logica.qdInicial);
    Lbl_Ret_QdCompra->setText(m_logica.qdCompra);
    Lbl_ret_QdSaida->setText(m_logica.qdSaida);
    Lbl_Ret_QdAtual->setText(m_logica.qdAtual);
    Lbl_Ret_ValUltimaCompra->setText(m_logica.valUltimaCompra);
    lbl_Ret_PrecoVenda->setText(m_logica.precoVenda);
}

// Follows every action of the logic: the fields are refreshed first, then the requested focus is
// given.
void Frm_Extrato_Prod::depois() {
    mostra();
    using C = ExtratoProduto::Controle;
    if (m_logica.foco == C::DataInicial)
        Msk_Dt_Inicial->setFocus(Qt::OtherFocusReason);
    else if (m_logica.foco == C::Codigo)
        Txt_Cod_Prod->setFocus(Qt::OtherFocusReason);
    // The request is used once; left set, it would pull the focus back after a later action that
    // asked for none.
    m_logica.foco = C::Nenhum;
}

bool Frm_Extrato_Prod::eventFilter(QObject* alvo, QEvent* evento) {
    selecionaAoEntrar(alvo, evento);
    if (alvo == Txt_Cod_Prod && evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter in the code box runs its own lookup, separate from the search button.
            m_logica.Txt_Cod_Prod_Enter();
            depois();
            // Leaves the code selected, so the next one typed or scanned replaces it.
            Txt_Cod_Prod->selectAll();
            // The key ends here and does not reach the dialog, whose own handling of Enter looks
            // for a default button. Other events return false and go on to their widget.
            return true;
        }
    }
    return false;
}

// ---- the invoice summary ----

namespace {
// ICMS, IPI and the invoice value.
bool direitaResumo(int coluna) { return coluna >= 3 && coluna <= 5; }
} // namespace

Frm_NF::Frm_NF(ResumoNotas& logica, QWidget* pai) : QDialog(pai), m_logica(logica) {
    setObjectName(QStringLiteral("Frm_NF"));
    setWindowTitle(m_logica.legenda());
    setModal(true);
    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Menu Fiscal"));
    Msk_Dt_Inicial = dataConsulta("Msk_Dt_Inicial", this);
    Msk_Dt_Final = dataConsulta("Msk_Dt_Final", this);
    Cmb_Tipo = new QComboBox(this);
    Cmb_Tipo->setObjectName(QStringLiteral("Cmb_Tipo"));
    Cmb_Tipo->addItems(ResumoNotas::tipos());
    // Adding items to an empty combo selects the first one; this returns it to no choice, so the
    // user must pick a type. It happens before the signal is connected, so the logic's `tipo` is
    // not touched.
    Cmb_Tipo->setCurrentIndex(-1);
    Cmb_Tipo->installEventFilter(this);
    Cmd_OK = botaoConsulta(QStringLiteral("&Pesquisar"), "Cmd_OK", this);
    auto* grade = new QGroupBox(QStringLiteral("Notas Fiscais de Entrada Cadastradas"), this);
    DataGrid1 = new QTableWidget(0, static_cast<int>(ResumoNotas::colunas().size()), grade);
    gradeConsulta(DataGrid1, "DataGrid1");
    DataGrid1->setHorizontalHeaderLabels(ResumoNotas::colunas());
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(grade))->addWidget(DataGrid1);
    auto* totais = new QGroupBox(QStringLiteral("Totais:"), this);
    totais->setObjectName(QStringLiteral("Frm_Totais"));
    Lbl_Ret_Entrada = resultadoConsulta("Lbl_Ret_Entrada", totais);
    // Replaces the helper's default blue. The constant is stored as 0x00BBGGRR, so 0x800000 has
    // its 0x80 in the blue byte and the style sheet gets #000080.
    Lbl_Ret_Entrada->setStyleSheet(QStringLiteral("color: %1;").arg(corVB(ResumoNotas::AzulEscuro).name()));
    Lbl_Ret_Saidas = resultadoConsulta("Lbl_Ret_Saidas", totais);
    Lbl_Ret_Saidas->setStyleSheet(QStringLiteral("color: %1;").arg(corVB(ResumoNotas::VermelhoEscuro).name()));
    // Its colour is set by mostra(), as it depends on the balance's sign.
    Lbl_Ret_Saldo = resultadoConsulta("Lbl_Ret_Saldo", totais);
    auto* gt = new QGridLayout(totais);
    gt->addWidget(new QLabel(QStringLiteral("Total NF Entrada:"), totais), 0, 0);
    gt->addWidget(Lbl_Ret_Entrada, 0, 1);
    gt->addWidget(new QLabel(QStringLiteral("Total Saídas:"), totais), 1, 0);
    gt->addWidget(Lbl_Ret_Saidas, 1, 1);
    gt->addWidget(new QLabel(QStringLiteral("Saldo Período:"), totais), 2, 0);
    gt->addWidget(Lbl_Ret_Saldo, 2, 1);
    Cmd_Sair = botaoConsulta(QStringLiteral("&Sair"), "Cmd_Sair", this);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Data Inicial:"), this));
    topo->addWidget(Msk_Dt_Inicial);
    topo->addWidget(new QLabel(QStringLiteral("Data Final:"), this));
    topo->addWidget(Msk_Dt_Final);
    topo->addWidget(new QLabel(QStringLiteral("Tipo:"), this));
    topo->addWidget(Cmb_Tipo);
    topo->addWidget(Cmd_OK);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(totais);
    baixo->addStretch();
    baixo->addWidget(Cmd_Sair, 0, Qt::AlignBottom);
    auto* tudo = new QVBoxLayout(this);
    tudo->setMenuBar(menu);
    tudo->addLayout(topo);
    tudo->addWidget(grade, 1);
    tudo->addLayout(baixo);

    connect(Msk_Dt_Inicial, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.dataInicial = d; });
    connect(Msk_Dt_Final, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.dataFinal = d; });
    // Unlike the edit signals of the text boxes, this one is also sent when the code changes the
    // selection, which then writes the same text back to the logic.
    connect(Cmb_Tipo, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_logica.tipo = t; });
    Msk_Dt_Inicial->installEventFilter(this);
    Msk_Dt_Final->installEventFilter(this);
    connect(Cmd_OK, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Ok_Click();
        // Shown before the focus moves, so the boxes already have their final contents, such as
        // dates emptied after a wrong period, when one of them is entered.
        mostra();
        if (m_logica.foco == ResumoNotas::Controle::Tipo)
            Cmb_Tipo->setFocus(Qt::OtherFocusReason);
        else if (m_logica.foco == ResumoNotas::Controle::DataInicial)
            Msk_Dt_Inicial->setFocus(Qt::OtherFocusReason);
        m_logica.foco = ResumoNotas::Controle::Nenhum;
    });
    connect(Cmd_Sair, &QPushButton::clicked, this, &QDialog::accept);
    // `notas` holds every row read so far, so the grid is refilled from the top: earlier rows get
    // the same texts and the new page lands after them. Totals are not refreshed, since a new page
    // does not change them.
    paginaAoFim(DataGrid1, this, [this] { return m_logica.haMaisNotas(); }, [this] {
        m_logica.maisNotas();
        preencheConsulta(DataGrid1, m_logica.notas, direitaResumo);
    });
    mostra();
    resize(sizeHint().expandedTo(QSize(720, 460)));
    CentralizaJanela(*this);
    Msk_Dt_Inicial->setFocus(Qt::OtherFocusReason);
}

void Frm_NF::mostra() {
    // An unknown type gives -1 from findText() and leaves the combo with no choice.
    if (Cmb_Tipo->currentText() != m_logica.tipo)
        Cmb_Tipo->setCurrentIndex(Cmb_Tipo->findText(m_logica.tipo));
    Msk_Dt_Inicial->defineDigitos(m_logica.dataInicial);
    Msk_Dt_Final->defineDigitos(m_logica.dataFinal);
    preencheConsulta(DataGrid1, m_logica.notas, direitaResumo);
    Lbl_Ret_Entrada->setText(m_logica.totalEntrada);
    Lbl_Ret_Saidas->setText(m_logica.totalSaidas);
    Lbl_Ret_Saldo->setText(m_logica.saldo);
    // Set on every refresh, since a new search can change the sign; before the first one the
    // colour is 0, black.
    Lbl_Ret_Saldo->setStyleSheet(QStringLiteral("color: %1;").arg(corVB(m_logica.corSaldo).name()));
}

// Keeps the type combo from reacting to typed characters, which would otherwise jump to a matching
// item.
bool Frm_NF::eventFilter(QObject* alvo, QEvent* evento) {
    selecionaAoEntrar(alvo, evento);
    if (alvo == Cmb_Tipo && evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // True swallows the key. Tab, Escape and Enter also carry a text, so they are excepted by
        // name to keep navigation and closing working; arrow keys have no text and still change
        // the choice.
        return !k->text().isEmpty() && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab &&
               k->key() != Qt::Key_Escape && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter;
    }
    return false;
}

// ---- the invoice check ----

namespace {

// One row at a time, because a click on an invoice selects the one whose items are shown.
QTableWidget* gradeConfere(const char* nome, const QStringList& colunas, QWidget* pai) {
    auto* g = new QTableWidget(0, static_cast<int>(colunas.size()), pai);
    gradeConsulta(g, nome);
    g->setHorizontalHeaderLabels(colunas);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

} // namespace

Frm_Conf_NF::Frm_Conf_NF(ConfereNF& logica, QWidget* pai) : QDialog(pai), m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Conf_NF"));
    setWindowTitle(m_logica.legenda());
    setModal(true);
    auto* consulta = new QGroupBox(QStringLiteral("Consulta NF"), this);
    MaskEdBox1 = new CaixaMascarada(consulta);
    MaskEdBox1->setObjectName(QStringLiteral("MaskEdBox1"));
    MaskEdBox1->mascara = [](int) { return QStringLiteral("##.###.###/####-##"); };
    MaskEdBox1->defineDigitos({});
    // Wide enough for all 14 digits with their punctuation, plus 16 pixels.
    MaskEdBox1->setMinimumWidth(MaskEdBox1->fontMetrics().horizontalAdvance(QStringLiteral("00.000.000/0000-00")) + 16);
    Command1 = botaoConsulta(QStringLiteral("Consulta"), "Command1", consulta);
    auto* lc = new QHBoxLayout(consulta);
    lc->addWidget(new QLabel(QStringLiteral("CNPJ:"), consulta));
    lc->addWidget(MaskEdBox1);
    lc->addWidget(Command1);
    lc->addStretch();
    auto* quadroNotas = new QGroupBox(QStringLiteral(" Notas no Período:"), this);
    DataGrid1 = gradeConfere("DataGrid1", ConfereNF::colunasNotas(), quadroNotas);
    (new QVBoxLayout(quadroNotas))->addWidget(DataGrid1);
    Frame3 = new QGroupBox(QStringLiteral(" Intens da NF"), this);
    DataGrid2 = gradeConfere("DataGrid2", ConfereNF::colunasItens(), Frame3);
    (new QVBoxLayout(Frame3))->addWidget(DataGrid2);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command3 = botaoConsulta(QStringLiteral("&Calcular"), "Command3", this);
    Command2 = botaoConsulta(QStringLiteral("Calcula ICMS"), "Command2", this);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(new QLabel(QStringLiteral("Coeficiênte BC:"), this));
    baixo->addWidget(Text1);
    baixo->addStretch();
    baixo->addWidget(Command3);
    baixo->addWidget(Command2);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(consulta);
    tudo->addWidget(quadroNotas, 1);
    tudo->addWidget(Frame3, 1);
    tudo->addLayout(baixo);

    connect(MaskEdBox1, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.cnpj = d; });
    connect(Command1, &QPushButton::clicked, this, [this] {
        m_logica.Command1_Click();
        mostra();
    });
    // Rows are filled in the order of m_logica.notas, so the clicked row number is also the index
    // in that list. Sorting the grid would break this match.
    connect(DataGrid1, &QTableWidget::cellClicked, this, [this](int linha, int) {
        m_logica.DataGrid1_Click(linha);
        mostra();
    });
    // Refills only the invoice grid; the items below belong to the chosen invoice and stay as they
    // are.
    paginaAoFim(DataGrid1, this, [this] { return m_logica.haMaisNotas(); }, [this] {
        m_logica.maisNotas();
        preencheConsulta(DataGrid1, m_logica.notas);
    });
    connect(Command3, &QPushButton::clicked, this, [this] { m_logica.Command3_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        m_logica.Command2_Click();
        mostra();
    });
    mostra();
    resize(QSize(980, 600));
    CentralizaJanela(*this);
    MaskEdBox1->setFocus(Qt::OtherFocusReason);
}

void Frm_Conf_NF::mostra() {
    MaskEdBox1->defineDigitos(m_logica.cnpj);
    // Taken before the refill and restored only if that row still exists: row 40 is kept in a list
    // of 50 but dropped when a new search brings 10. setCurrentCell() does not send cellClicked,
    // so restoring it does not run the click action again.
    const int atual = DataGrid1->currentRow();
    preencheConsulta(DataGrid1, m_logica.notas);
    if (atual >= 0 && atual < DataGrid1->rowCount())
        DataGrid1->setCurrentCell(atual, 0);
    preencheConsulta(DataGrid2, m_logica.itens);
    // With no caption from the logic, the frame keeps the title it has.
    if (!m_logica.legendaItens.isEmpty())
        Frame3->setTitle(m_logica.legendaItens);
}

// The logic is declared first because the window works on it by reference: locals are destroyed in
// reverse order, so the window goes first. exec() blocks until the window closes, and the state is
// then discarded, so each opening starts fresh.
void mostrarFrm_Conf_NF(Contexto& ctx, QWidget* pai) {
    ConfereNF logica(ctx);
    Frm_Conf_NF janela(logica, pai);
    janela.exec();
}

// The dates, code and results live in this local logic and last only while the window is open.
void mostrarFrm_Extrato_Prod(Contexto& ctx, QWidget* pai) {
    ExtratoProduto logica(ctx);
    Frm_Extrato_Prod janela(logica, pai);
    janela.exec();
}

void mostrarFrm_NF(Contexto& ctx, QWidget* pai) {
    // Built with the default page size of 50 invoices.
    ResumoNotas logica(ctx);
    Frm_NF janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
