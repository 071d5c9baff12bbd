/*
 * Shows the customer list of a ListaClientes in a grid, with a search row above it and buttons
 * below. The search and refresh buttons call the logic and then refletir, which brings the grid's
 * current row and the focus into line with it; in the other direction, moving through the grid
 * tells the list which row is current. Opening the editor, for a new customer or for the current
 * row, goes through abreEditor, which reloads the list afterwards.
 */
#include "partners/ui/frmClientes.h"

#include "base/ui/CentralizaJanela.h"
#include "partners/EdicaoCliente.h"
#include "partners/ui/frmClienteEdit.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace lumivo {

frmClientes::frmClientes(ListaClientes& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("frmClientes"));
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    setModal(true);

    auto* Label1 = new QLabel(QStringLiteral("&Cód.:"), this);
    txtCodigo = new QLineEdit(this);
    txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo->setMaxLength(13);
    QFont negrito = txtCodigo->font();
    negrito.setPointSize(12);
    negrito.setBold(true);
    txtCodigo->setFont(negrito);
    // The buddy makes Alt+C on the label's mnemonic move the focus to the code box.
    Label1->setBuddy(txtCodigo);
    txtNome = new QLineEdit(this);
    txtNome->setObjectName(QStringLiteral("txtNome"));
    txtNome->setMaxLength(13);
    Command1 = new QPushButton(QStringLiteral("< Pesquisar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    btNovo = new QPushButton(QStringLiteral("&Novo"), this);
    btNovo->setObjectName(QStringLiteral("btNovo"));
    Command2 = new QPushButton(QStringLiteral("&Refresh"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Cmd_MenuFiscal = new QPushButton(QStringLiteral("&Menu Fiscal"), this);
    Cmd_MenuFiscal->setObjectName(QStringLiteral("Cmd_MenuFiscal"));
    Command3 = new QPushButton(QStringLiteral("&Fechar [ESC]"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    for (QPushButton* b : {btNovo, Command2, Cmd_MenuFiscal, Command3})
        b->setAutoDefault(false);

    legendaGrade = new QLabel(m_logica.legendaGrade(), this);
    legendaGrade->setObjectName(QStringLiteral("legendaGrade"));
    legendaGrade->setAlignment(Qt::AlignCenter);
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // The model belongs to the logic object, not to the view. setModel also gives the view a new
    // selection model, so the currentChanged connection below must come after it.
    DataGrid1->setModel(&m_logica.lista());
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->hide();
    DataGrid1->horizontalHeader()->setStretchLastSection(true);

    auto* pesquisa = new QHBoxLayout;
    pesquisa->addWidget(Label1);
    pesquisa->addWidget(txtCodigo);
    pesquisa->addWidget(txtNome, 1);
    pesquisa->addWidget(Command1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btNovo, Command2, Cmd_MenuFiscal})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(Command3);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(pesquisa);
    raiz->addWidget(legendaGrade);
    raiz->addWidget(DataGrid1, 1);
    raiz->addLayout(botoes);
    resize(900, 520);

    // Held as a replaceable callable, which abreEditor tests before calling; this one runs the
    // editor window modally over the list.
    mostraEditor = [this](EdicaoCliente& editor) {
        frmClienteEdit janela(editor, this);
        janela.exec();
    };

    connect(Command1, &QPushButton::clicked, this, [this] {
        // The search texts reach the logic only here, when the search runs, and not as they are
        // typed.
        m_logica.txtCodigo = txtCodigo->text();
        m_logica.txtNome = txtNome->text();
        m_logica.Command1_Click();
        refletir();
    });
    connect(btNovo, &QPushButton::clicked, this, [this] { abreEditor(false); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        m_logica.Command2_Click();
        refletir();
    });
    // Goes through the override below, so this button and Esc ask the logic the same question
    // before closing.
    connect(Command3, &QPushButton::clicked, this, &frmClientes::reject);
    connect(DataGrid1, &QTableView::doubleClicked, this, [this] { abreEditor(true); });
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) {
                // The index is invalid when the grid has no current row, for instance after the
                // model is reset; the list's own position is then left untouched.
                if (atual.isValid())
                    m_logica.lista().definirAtual(atual.row());
            });
    DataGrid1->installEventFilter(this);

    refletir();
    CentralizaJanela(*this);
    txtCodigo->setFocus();
}

void frmClientes::refletir() {
    const int atual = m_logica.lista().atual();
    // A negative position means there is no current row, and the grid is left as it is. Otherwise
    // setting the index also fires currentChanged, which only hands the same row back to the list.
    if (atual >= 0) {
        const QModelIndex i = m_logica.lista().index(atual, 0);
        DataGrid1->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        DataGrid1->scrollTo(i, QAbstractItemView::PositionAtTop);
    }
    if (m_logica.focoNaGrade) {
        // The focus flags are one-time requests. Clearing them here stops a later refresh from
        // moving the focus again. If both are set, the code box wins because it is handled last.
        m_logica.focoNaGrade = false;
        DataGrid1->setFocus();
    }
    if (m_logica.focoNoCodigo) {
        m_logica.focoNoCodigo = false;
        txtCodigo->setFocus();
    }
}

// The editor reads and writes through a cursor of its own: the list reads its page again after
// it closes so that what it stored shows.
void frmClientes::abreEditor(bool linha) {
    // The editor lives only for this call. With `linha` true it is first loaded from the current
    // row, and a false answer ends the call before anything is shown or reloaded.
    EdicaoCliente editor(m_logica.contexto());
    if (linha && !m_logica.abreNoEditor(editor))
        return;
    if (mostraEditor)
        mostraEditor(editor);
    // Runs whatever happened in the editor, since nothing here tells whether it stored a change.
    m_logica.Command2_Click();
    m_logica.focoNoCodigo = true;
    refletir();
}

// The window stays open unless Command3_Click answers true.
void frmClientes::reject() {
    if (m_logica.Command3_Click())
        QDialog::reject();
}

bool frmClientes::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == DataGrid1 && evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // Covers the main and the keypad Enter. Returning true consumes the key, which would
        // otherwise go on to the default button and start a search.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            abreEditor(true);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void mostrarFrmClientes(ListaClientes& logica, QWidget* pai) {
    // Must run before the window is built, as the constructor already reads the grid's caption and
    // list from the logic.
    logica.Form_Load();
    frmClientes janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
