/*
 * Each action copies the boxes into ListaProdutos, runs one of its handlers and shows the outcome
 * through refletir, the way back from the logic to the widgets. The grid shares the logic's model,
 * and a selection signal keeps the current row the same on both sides. Search, buttons and grid
 * all open the editor through abreEditor, which reactivates the list afterwards. Printing runs
 * inside imprimir while events are still handled, so opening, leaving and closing ask imprimindo
 * first. mostrarFrmProdutos loads the logic before building the window, because the constructor
 * already activates it.
 */
#include "products/ui/frmProdutos.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "base/ui/CentralizaJanela.h"
#include "base/ui/ImprimeRelatorio.h"
#include "products/EdicaoProduto.h"
#include "products/ui/frmProdutoEdit.h"

#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace lumivo {

frmProdutos::frmProdutos(ListaProdutos& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("frmProdutos"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    setModal(true);

    auto* Label1 = new QLabel(QStringLiteral("&Cód.:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtProduto = new QLineEdit(this);
    txtProduto->setObjectName(QStringLiteral("txtProduto"));
    txtProduto->setMaxLength(14);
    QFont negrito = txtProduto->font();
    negrito.setPointSize(12);
    negrito.setBold(true);
    txtProduto->setFont(negrito);
    // Alt+C moves the focus to the code box, and gaining the focus empties it through eventFilter.
    Label1->setBuddy(txtProduto);
    txtDescricao = new QLineEdit(this);
    txtDescricao->setObjectName(QStringLiteral("txtDescricao"));
    txtDescricao->setMaxLength(14);
    Command1 = new QPushButton(QStringLiteral("< Pesquisar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    btNovo = new QPushButton(QStringLiteral("&Novo"), this);
    btNovo->setObjectName(QStringLiteral("btNovo"));
    btImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    Command2 = new QPushButton(QStringLiteral("&Refresh"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command4 = new QPushButton(QStringLiteral("&Menu Fiscal"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command3 = new QPushButton(QStringLiteral("&Sair [ESC]"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    // Without auto-default, Enter pressed on one of these buttons still goes to the dialog's
    // default, Command1, and runs the search.
    for (QPushButton* b : {btNovo, btImprimir, Command2, Command4, Command3})
        b->setAutoDefault(false);

    legendaGrade = new QLabel(this);
    legendaGrade->setObjectName(QStringLiteral("legendaGrade"));
    legendaGrade->setAlignment(Qt::AlignCenter);
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // The view creates its selection model here, so the connection to selectionModel() further
    // down must come after this line.
    DataGrid1->setModel(&m_logica.lista());
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setTabKeyNavigation(false); // Tab goes on to the next control
    DataGrid1->verticalHeader()->hide();
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    DataGrid1->setColumnWidth(ListaProdutos::Codigo, 130);
    DataGrid1->setColumnWidth(ListaProdutos::Descricao, 260);
    DataGrid1->setColumnWidth(ListaProdutos::Abreviacao, 180);
    for (int c : {ListaProdutos::IdST, ListaProdutos::Dep, ListaProdutos::UN, ListaProdutos::IAT, ListaProdutos::IPPT})
        DataGrid1->setColumnWidth(c, 48);

    frmImprimir = new QGroupBox(QStringLiteral(" Imprimindo... "), this);
    frmImprimir->setObjectName(QStringLiteral("frmImprimir"));
    barra = new QLabel(QString(ListaProdutos::BarrasProgresso, u'|'), frmImprimir);
    barra->setObjectName(QStringLiteral("barra"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), frmImprimir);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setAutoDefault(false);
    auto* li = new QVBoxLayout(frmImprimir);
    li->addWidget(barra);
    li->addWidget(btCancelar, 0, Qt::AlignRight);
    frmImprimir->hide();

    auto* pesquisa = new QHBoxLayout;
    pesquisa->addWidget(Label1);
    pesquisa->addWidget(txtProduto);
    pesquisa->addWidget(txtDescricao, 1);
    pesquisa->addWidget(Command1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btNovo, btImprimir, Command2, Command4})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(Command3);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(pesquisa);
    raiz->addWidget(legendaGrade);
    raiz->addWidget(DataGrid1, 1);
    // The frame has the same stretch as the grid; imprimir swaps which of the two is visible, so
    // it takes over the grid's space.
    raiz->addWidget(frmImprimir, 1);
    raiz->addLayout(botoes);
    resize(1000, 560);

    // exec returns only once the editor is closed. A replacement must not keep the editor
    // reference either, since it points to a local of abreEditor.
    mostraEditor = [this](EdicaoProduto& editor, const QString& tag) {
        frmProdutoEdit janela(editor, tag, this);
        janela.exec();
    };

    connect(Command1, &QPushButton::clicked, this, &frmProdutos::pesquisar);
    // abreEditor does not read the box, so the code typed is handed to the logic first.
    connect(btNovo, &QPushButton::clicked, this, [this] {
        m_logica.txtProduto = txtProduto->text();
        abreEditor(false);
    });
    connect(btImprimir, &QPushButton::clicked, this, &frmProdutos::imprimir);
    connect(Command2, &QPushButton::clicked, this, [this] {
        m_logica.Command2_Click();
        refletir();
    });
    connect(Command3, &QPushButton::clicked, this, &frmProdutos::reject);
    connect(btCancelar, &QPushButton::clicked, this, [this] { m_logica.btCancelar_Click(); });
    connect(DataGrid1, &QTableView::doubleClicked, this, [this] { abreEditor(true); });
    // Clicks and arrow keys reach the logic here, so a row is opened from the one highlighted. An
    // invalid index, as when the grid loses its current row, is skipped and the logic keeps the
    // row it had.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) {
                if (atual.isValid())
                    m_logica.lista().definirAtual(atual.row());
            });
    DataGrid1->installEventFilter(this);
    txtProduto->installEventFilter(this);

    ativar();
    CentralizaJanela(*this);
}

void frmProdutos::ativar() {
    m_logica.Form_Activate();
    refletir();
}

// Run after the logic has changed something. The two focus requests are consumed, so each acts
// once; the code box comes last and wins when both are set.
void frmProdutos::refletir() {
    legendaGrade->setText(m_logica.legendaGrade());
    // Setting an equal text would still move the cursor and drop the selection, so only a
    // difference is written.
    if (txtProduto->text() != m_logica.txtProduto)
        txtProduto->setText(m_logica.txtProduto);
    // Below zero there is no current row, and the grid's selection is left as it is.
    const int atual = m_logica.lista().atual();
    if (atual >= 0) {
        const QModelIndex i = m_logica.lista().index(atual, 0);
        DataGrid1->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        DataGrid1->scrollTo(i, QAbstractItemView::PositionAtTop);
    }
    if (m_logica.focoNaGrade) {
        m_logica.focoNaGrade = false;
        DataGrid1->setFocus();
    }
    if (m_logica.focoNoCodigo) {
        // The code box empties whenever it is given the focus, even when it already held it.
        m_logica.focoNoCodigo = false;
        m_logica.txtProduto.clear();
        txtProduto->clear();
        txtProduto->setFocus();
    }
}

// The logic decides what the search leads to. For a row found, the grid is brought to it before
// the editor covers the list; for a new product the refresh comes from abreEditor when the editor
// closes.
void frmProdutos::pesquisar() {
    m_logica.txtProduto = txtProduto->text();
    m_logica.txtDescricao = txtDescricao->text();
    switch (m_logica.Command1_Click()) {
    case ListaProdutos::Abertura::Linha:
        refletir();
        abreEditor(true);
        break;
    case ListaProdutos::Abertura::Novo:
        abreEditor(false);
        break;
    case ListaProdutos::Abertura::Nenhuma:
        refletir();
        break;
    }
}

// The editor writes through the product repository: when it closes the list becomes active
// again, reading its rows anew in description order, so what was stored shows.
void frmProdutos::abreEditor(bool linha) {
    // The other buttons stay visible during a print and events are still handled, so a click can
    // arrive here in the middle of one.
    if (m_logica.imprimindo())
        return;
    // Each opening gets a fresh EdicaoProduto, which lives until this method ends and so outlasts
    // the modal window.
    EdicaoProduto editor(m_logica.contexto(), &m_logica);
    QString tag;
    if (linha) {
        // When the logic cannot fill the editor with the row, nothing opens and the list is not
        // read again.
        if (!m_logica.abreNoEditor(editor))
            return;
        tag = QStringLiteral("Altera");
    } else {
        tag = m_logica.pedidoNovo();
    }
    if (mostraEditor)
        mostraEditor(editor, tag);
    ativar();
}

void frmProdutos::imprimir() {
    QString impressora;
    if (!m_logica.btImprimir_Click(impressora))
        return;
    Contexto& ctx = m_logica.contexto();
    frmImprimir->show();
    DataGrid1->hide();
    barra->clear();
    // Asked for after the grid is hidden, so that the focus ends on the one button meant to answer
    // now.
    btCancelar->setFocus();
    // Tells a job that never reached the drawing callback from one that did; the printer message
    // below is only for the first.
    bool impresso = false;
    // Starts as Falhou, so a job whose callback never runs is not taken for a cancelled one and no
    // file is removed.
    ListaProdutos::FimImpressao fim = ListaProdutos::FimImpressao::Falhou;
    const auto resultado = Funcoes_Genericas::ImprimeRelatorio(
        ctx, impressora,
        [&](QPrinter& p) {
            impresso = true;
            fim = m_logica.Imprima(
                p,
                [this] {
                    barra->setText(m_logica.barra);
                    if (aposProdutoImpresso)
                        aposProdutoImpresso();
                    // Gives waiting events their turn after each product; a click on "Cancelar"
                    // gets to the logic this way while the print is still on the stack.
                    Funcoes_Genericas::DeixaEventos();
                },
                [&p] { p.abort(); });
        },
        Funcoes_Genericas::ModoImprimir);
    // A cancelled job is discarded: a file the print was going to leaves nothing behind.
    if (fim == ListaProdutos::FimImpressao::Cancelada && impressora.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        QFile::remove(impressora);
    // The grid is visible again before refletir selects and scrolls in it.
    frmImprimir->hide();
    DataGrid1->show();
    if (!impresso && resultado == Funcoes_Genericas::ResultadoImpressao::Falhou)
        ctx.msg->mostrar({QString(), QStringLiteral("Erro na Impressora."), Icone::Nenhum, Botoes::Ok, 1});
    (void)m_logica.lista().primeira();
    // Ends with an empty code box holding the focus, ready for the next search.
    m_logica.focoNoCodigo = true;
    refletir();
}

// Nothing happens during a print; otherwise the window closes only if Command3_Click agrees.
void frmProdutos::reject() {
    if (m_logica.imprimindo())
        return;
    if (m_logica.Command3_Click())
        QDialog::reject();
}

void frmProdutos::closeEvent(QCloseEvent* evento) {
    // The close box leaves without the question, but never in the middle of a print.
    if (m_logica.imprimindo()) {
        evento->ignore();
        return;
    }
    evento->accept();
    // Calls done directly because reject is overridden here and would ask the question.
    QDialog::done(QDialog::Rejected);
}

// F5 goes through the button, so both share one handler. Other keys go to QDialog, which turns Esc
// into reject and Enter into the default button.
void frmProdutos::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_F5) {
        Command2->click();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool frmProdutos::eventFilter(QObject* alvo, QEvent* evento) {
    // Also happens when the window becomes active again with the focus in this box. The event is
    // passed on, so the box still takes the focus.
    if (alvo == txtProduto && evento->type() == QEvent::FocusIn) {
        txtProduto->clear();
        m_logica.txtProduto.clear();
    }
    if (alvo == DataGrid1 && evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // Consumed here, otherwise Enter could go on to the dialog and start a search with the
        // default button.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            abreEditor(true);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

// Returns when the window closes; the window keeps a reference to `logica`, not a copy.
void mostrarFrmProdutos(ListaProdutos& logica, QWidget* pai) {
    logica.Form_Load();
    frmProdutos janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
