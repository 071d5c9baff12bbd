/*
 * Holds two customer dialogs over separate logic objects. The first shows a searchable list: its
 * table model reads rows straight from the logic, the selected row is reported back, and religa()
 * resynchronises the window whenever the logic announces a changed list. The second is a form
 * whose boxes come from a table in CliTempLogica and whose texts reach the logic when OK is
 * pressed. In both, the logic decides about closing and acts through its fechar hook.
 */
#include "sale/ui/frmMostraClientes.h"

#include "base/ui/CentralizaJanela.h"
#include "sale/TeclasVenda.h"

#include <QAbstractTableModel>
#include <QGridLayout>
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

// The list's rows as the logic shows them.
class ModeloClientes : public QAbstractTableModel {
public:
    ModeloClientes(MostraClientesLogica& logica, QObject* pai) : QAbstractTableModel(pai), m_logica(logica) {}

    // A table has no child rows, so a valid parent must give 0. The count is asked of the logic on
    // each call, which is why a change there has to be followed by recarrega().
    int rowCount(const QModelIndex& pai) const override { return pai.isValid() ? 0 : m_logica.linhas(); }
    int columnCount(const QModelIndex& pai) const override {
        return pai.isValid() ? 0 : static_cast<int>(MostraClientesLogica::Colunas().size());
    }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (papel != Qt::DisplayRole || !i.isValid())
            return {};
        return m_logica.texto(i.row(), i.column());
    }
    // Row headers and sections outside the column table fall back to the base class, which keeps
    // the index into Colunas() within its bounds.
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (papel != Qt::DisplayRole || o != Qt::Horizontal || secao < 0 ||
            secao >= static_cast<int>(MostraClientesLogica::Colunas().size()))
            return QAbstractTableModel::headerData(secao, o, papel);
        return MostraClientesLogica::Colunas()[static_cast<size_t>(secao)].legenda;
    }
    // Nothing happens between the two calls because the logic already holds the new rows. The
    // reset makes the view drop its cached counts and indexes; its selection is cleared without
    // signals, so the logic's current row is not overwritten with -1.
    void recarrega() {
        beginResetModel();
        endResetModel();
    }

private:
    MostraClientesLogica& m_logica;
};

frmMostraClientes::frmMostraClientes(MostraClientesLogica& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("frmMostraClientes"));
    setWindowTitle(m_logica.legenda());
    setModal(true);

    auto* rotuloNome = new QLabel(QStringLiteral("Nome / Razão Social:"), this);
    Txt_Cons_RSocial = new QLineEdit(this);
    Txt_Cons_RSocial->setObjectName(QStringLiteral("Txt_Cons_RSocial"));
    Txt_Cons_RSocial->setToolTip(QStringLiteral("Digite o Nome do Cliente a Ser Pesquisado"));
    Label1 = new QLabel(m_logica.Label1(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QPalette vermelho = Label1->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(vermelho);
    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);

    DtG_MostraClientes = new QTableView(this);
    DtG_MostraClientes->setObjectName(QStringLiteral("DtG_MostraClientes"));
    // The dialog owns the model as its parent, since setModel() does not take ownership.
    m_modelo = new ModeloClientes(m_logica, this);
    DtG_MostraClientes->setModel(m_modelo);
    DtG_MostraClientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    DtG_MostraClientes->setSelectionMode(QAbstractItemView::SingleSelection);
    DtG_MostraClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DtG_MostraClientes->verticalHeader()->setDefaultSectionSize(22);
    DtG_MostraClientes->horizontalHeader()->setStretchLastSection(true);
    const int larguras[] = {135, 210, 190, 120, 110, 32, 110, 110};
    // The bound must match the number of widths above. The last section stretches, so its width is
    // only a starting value.
    for (int i = 0; i < 8; ++i)
        DtG_MostraClientes->setColumnWidth(i, larguras[i]);

    Command1 = new QPushButton(QStringLiteral("&Confirmar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("Enviar cliente selecionado para tela de venda"));
    Command1->setDefault(true);
    Command1->setEnabled(m_logica.Command1Habilitado());
    cmdClose = new QPushButton(QStringLiteral("&Sair"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Sair"));
    cmdClose->setAutoDefault(false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(rotuloNome);
    topo->addWidget(Txt_Cons_RSocial, 1);
    topo->addWidget(Label1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Command1);
    botoes->addWidget(cmdClose);
    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(topo);
    coluna->addWidget(DtG_MostraClientes, 1);
    coluna->addLayout(botoes);

    // setModel() creates the selection model, so this connection has to come after it; replacing
    // the model later would lose it. A row of -1 tells the logic that nothing is selected.
    connect(DtG_MostraClientes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { m_logica.definirLinhaAtual(atual.isValid() ? atual.row() : -1); });
    connect(DtG_MostraClientes, &QTableView::doubleClicked, this, [this] { m_logica.Command1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { m_logica.Command1_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { m_logica.cmdClose_Click(); });
    Txt_Cons_RSocial->installEventFilter(this);
    m_logica.fechar = [this] { done(QDialog::Accepted); };
    m_logica.listaMudou = [this] { religa(); };
    // The first fill runs by hand, after the widgets it touches exist and the selection signal is
    // connected, so the row it selects is also reported to the logic.
    religa();

    resize(1080, 520);
    setFixedSize(size());
    CentralizaJanela(*this);
    Txt_Cons_RSocial->setFocus();
}

// Both hooks capture this window, while the logic is only borrowed and may live on. Clearing them
// keeps a later call from reaching a destroyed dialog.
frmMostraClientes::~frmMostraClientes() {
    m_logica.fechar = nullptr;
    m_logica.listaMudou = nullptr;
}

// The model is reset first, so that the index below is made against the new rows. With
// linhaAtual() at 3, row 3 becomes current and the selection signal reports 3 back to the logic; a
// negative value leaves the table with no current row.
void frmMostraClientes::religa() {
    m_modelo->recarrega();
    Label1->setText(m_logica.Label1());
    Command1->setEnabled(m_logica.Command1Habilitado());
    if (m_logica.linhaAtual() >= 0)
        DtG_MostraClientes->setCurrentIndex(m_modelo->index(m_logica.linhaAtual(), 0));
}

// Esc and the window's close button act like "Sair". The test spares a logic that has already
// closed a second click.
void frmMostraClientes::reject() {
    if (!m_logica.fechado())
        m_logica.cmdClose_Click();
}

bool frmMostraClientes::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == Txt_Cons_RSocial && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Enter and Esc belong to the window's buttons.
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter || tecla->key() == Qt::Key_Escape)
            return QDialog::eventFilter(alvo, evento);
        const int codigo = codigoTecla(tecla->key(), tecla->modifiers().testFlag(Qt::KeypadModifier));
        // The filter runs before the box handles the key, so the text passed is what stood there
        // before this press. When the logic takes the key, the focus moves to the list and the box
        // does not see it.
        if (m_logica.Txt_Cons_RSocial_KeyDown(codigo, Txt_Cons_RSocial->text())) {
            DtG_MostraClientes->setFocus();
            return true;
        }
        const QString texto = tecla->text();
        // A letter is replaced by what the logic makes of it and inserted at the cursor, over any
        // selection. Returning true keeps the box from adding the original as well. Digits, spaces
        // and backspace go on to the box unchanged.
        if (!texto.isEmpty() && texto.at(0).isLetter()) {
            Txt_Cons_RSocial->insert(QString(MostraClientesLogica::Txt_Cons_RSocial_KeyPress(texto.at(0))));
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

// ---- frmCliTemp ----

frmCliTemp::frmCliTemp(CliTempLogica& logica, QWidget* pai)
    : QDialog(pai, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("frmCliTemp"));
    setWindowTitle(m_logica.legenda());
    setModal(true);

    auto* grade = new QGridLayout(this);
    // One index ties everything together: box i takes its name, limit and caption from
    // Caixas()[i], its text from textos()[i], and sits in grid row i. Reordering the table
    // therefore moves all of them at once.
    for (int i = 0; i < CliTempLogica::TotalCaixas; ++i) {
        const auto& d = CliTempLogica::Caixas()[static_cast<size_t>(i)];
        auto* e = new QLineEdit(this);
        e->setObjectName(d.nome);
        e->setMaxLength(d.tamanhoMaximo);
        e->setText(m_logica.textos()[static_cast<size_t>(i)]);
        e->installEventFilter(this);
        caixas[static_cast<size_t>(i)] = e;
        grade->addWidget(new QLabel(d.legenda, this), i, 0);
        grade->addWidget(e, i, 1);
    }
    OK = new QPushButton(QStringLiteral("OK [ENTER]"), this);
    OK->setObjectName(QStringLiteral("OK"));
    // As the default button, OK is pressed by Enter from any of the boxes; "cancela" is kept from
    // becoming the default when it gains the focus.
    OK->setDefault(true);
    Command1 = new QPushButton(QStringLiteral("cancela"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(OK);
    botoes->addWidget(Command1);
    // Rows 0 to TotalCaixas - 1 hold the boxes, so TotalCaixas is the first free row; the buttons
    // span both columns.
    grade->addLayout(botoes, CliTempLogica::TotalCaixas, 0, 1, 2);

    // Edits live in the boxes until this point, where they are collected in table order and handed
    // over together. Leaving by "cancela" or Esc passes no text to the logic.
    connect(OK, &QPushButton::clicked, this, [this] {
        std::array<QString, CliTempLogica::TotalCaixas> textos;
        for (size_t i = 0; i < textos.size(); ++i)
            textos[i] = caixas[i]->text();
        m_logica.OK_Click(textos);
    });
    connect(Command1, &QPushButton::clicked, this, [this] { m_logica.Command1_Click(); });
    m_logica.fechar = [this] { done(QDialog::Accepted); };
    setFixedSize(380, sizeHint().height());
    CentralizaJanela(*this);
    caixas[0]->setFocus();
}

// Esc and the close button take the same path as "cancela", once only; the base reject() is not
// called, so closing is left to the logic.
void frmCliTemp::reject() {
    if (!m_logica.fechado())
        m_logica.Command1_Click();
}

bool frmCliTemp::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        // One filter serves all the boxes, so the search finds which one has the key; its position
        // is also the Caixa value that selects the rule.
        for (size_t i = 0; i < caixas.size(); ++i) {
            if (alvo != caixas[i])
                continue;
            const QString texto = static_cast<QKeyEvent*>(evento)->text();
            // Only letters are subject to conversion; leaving the loop hands any other key to
            // normal processing.
            if (texto.isEmpty() || !texto.at(0).isLetter())
                break;
            const QChar c = CliTempLogica::KeyPress(static_cast<CliTempLogica::Caixa>(i), texto.at(0));
            // Only a changed letter is inserted by hand, with the original key swallowed: if the
            // rule turns "a" into "A", the box gets just "A". An unchanged letter goes through the
            // box's usual handling.
            if (c != texto.at(0)) {
                caixas[i]->insert(QString(c));
                return true;
            }
            break;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
