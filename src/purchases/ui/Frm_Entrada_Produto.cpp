/*
 * Shows one purchase item as boxes, labels and buttons over an ItemEntrada, which holds the values
 * and does the lookups and sums, and offers a small chooser when a product search finds several
 * matches. Each box is tied to a field of the logic: typing and focus changes go through the event
 * filter or the textEdited handlers into that field, the logic is called, and mostra() writes the
 * fields back to the boxes. Where the logic asks for a control to get the focus, aplicaFoco()
 * carries that out after mostra().
 */
#include "purchases/ui/Frm_Entrada_Produto.h"

#include "base/ui/CentralizaJanela.h"
#include "products/ui/frmMostraProdutos.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// Keys that an amount box leaves to Qt, so that moving the cursor, changing box and closing with
// Esc still work. Backspace and Delete are absent on purpose of the filter: they change the amount
// and must reach teclaValor(). A key missing here is swallowed by the amount boxes.
bool teclaDeNavegacaoItem(int tecla) {
    switch (tecla) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- the chooser ----

Frm_Consulta_Item::Frm_Consulta_Item(const QList<QPair<qint64, QString>>& produtos, QWidget* pai)
    : QDialog(pai), m_produtos(produtos) {
    setObjectName(QStringLiteral("Frm_Consulta_Item"));
    setWindowTitle(QStringLiteral(" Consulta Código"));
    setModal(true);
    DataGrid1 = new QTableWidget(static_cast<int>(produtos.size()), 2, this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição")});
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->setVisible(false);
    DataGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Grid row i shows produtos[i], and escolhido() uses the row number as an index into
    // m_produtos. Sorting or filtering the grid would break that match and return the wrong
    // product.
    for (int i = 0; i < produtos.size(); ++i) {
        DataGrid1->setItem(i, 0, new QTableWidgetItem(QString::number(produtos[i].first)));
        DataGrid1->setItem(i, 1, new QTableWidgetItem(produtos[i].second));
    }
    // Without a current cell there would be no highlighted row on opening; this makes the first
    // product the choice when the operator confirms at once.
    if (!produtos.isEmpty())
        DataGrid1->setCurrentCell(0, 0);
    Command1 = new QPushButton(QStringLiteral("&Confirma"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Fechar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Command1);
    botoes->addWidget(Command2);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(DataGrid1);
    tudo->addLayout(botoes);
    // Both take the row the grid stands on: "&Confirma" the one selected, "&Fechar" the one moved to.
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &QDialog::accept);
    resize(QSize(520, 300));
    CentralizaJanela(*this);
}

// Gives the code of the current row. With no valid row it falls back to the first product, so the
// result is empty only when the list itself is empty: for codes 10, 20, 30, row 2 gives 30 and row
// -1 gives 10.
std::optional<qint64> Frm_Consulta_Item::escolhido() const {
    const int linha = DataGrid1->currentRow();
    if (linha < 0 || linha >= m_produtos.size())
        return m_produtos.isEmpty() ? std::nullopt : std::optional<qint64>(m_produtos.first().first);
    return m_produtos[linha].first;
}

// ---- the item window ----

QLineEdit* Frm_Entrada_Produto::caixa(const char* nome, QString ItemEntrada::*campo, int casas, int limite) {
    // Builds a box, ties it to its field and registers it. With casas at 0 or more it is an amount
    // box with that many decimals; a negative casas makes it a text box, where limite caps the
    // length if above 0. The window is only its first parent, since the box later moves into a
    // frame.
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nome));
    if (casas >= 0) {
        e->setAlignment(Qt::AlignRight);
        // The context menu and drag and drop would change the text without a key press, past the
        // filter that builds the amounts.
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setDragEnabled(false);
        e->setAcceptDrops(false);
        // Whatever reaches the box besides the keys the filter turns into amounts is undone.
        connect(e, &QLineEdit::textEdited, this, [this, e, campo](const QString&) { e->setText(m_logica.*campo); });
    } else {
        if (limite > 0)
            e->setMaxLength(limite);
        connect(e, &QLineEdit::textEdited, this, [this, e, campo, nome](const QString& t) {
            QString f = t;
            // The cleaning is picked by object name, so renaming a box in the constructor without
            // changing these strings silently turns its cleaning off.
            const QByteArray n(nome);
            if (n == "Txt_Cod_Fornecedor" || n == "Txt_UN")
                f = f.toUpper();
            if (n == "Txt_Cod_Vestrak") {
                QString d;
                for (const QChar c : f)
                    if (c >= u'0' && c <= u'9')
                        d += c;
                f = d.left(ItemEntrada::MaxDigitosCodigo);
            }
            // Rewriting the text sends the cursor to the end, so it is put back, less the
            // characters removed before it. Typing x between the digits of 12 in the code box
            // gives 1x2 with the cursor at 2; the text becomes 12 and the cursor 2 - (3 - 2) = 1.
            // setText() does not emit textEdited, so this handler does not call itself.
            if (f != t) {
                const int pos = e->cursorPosition() - static_cast<int>(t.size() - f.size());
                e->setText(f);
                e->setCursorPosition(qBound(0, pos, static_cast<int>(f.size())));
            }
            // The field takes the cleaned text, not the typed one, so box and field stay equal and
            // mostra() finds nothing to rewrite.
            m_logica.*campo = f;
        });
    }
    e->installEventFilter(this);
    // The filter, mostra() and the frame loop work from this list; a box left out of it would get
    // neither amount keys nor refreshes.
    m_caixas.append({e, campo, casas});
    return e;
}

// Builds the frames and their boxes first, then the connections, and calls mostra() last, because
// mostra() writes to labels and buttons that must exist by then.
Frm_Entrada_Produto::Frm_Entrada_Produto(ItemEntrada& logica, QWidget* pai) : QDialog(pai), m_logica(logica) {
    using I = ItemEntrada;
    setObjectName(QStringLiteral("Frm_Entrada_Produto"));
    setWindowTitle(m_logica.legenda());
    setModal(true);

    auto* produto = new QGroupBox(QStringLiteral("Produto"), this);
    Txt_Cod_Vestrak = caixa("Txt_Cod_Vestrak", &I::codigo);
    Cmd_Confirma_Prod = new QPushButton(QStringLiteral("&OK"), produto);
    Cmd_Confirma_Prod->setObjectName(QStringLiteral("Cmd_Confirma_Prod"));
    Cmd_Consultar_Prod = new QPushButton(QStringLiteral("&Consultar Produto"), produto);
    Cmd_Consultar_Prod->setObjectName(QStringLiteral("Cmd_Consultar_Prod"));
    Lbl_Descricao = new QLabel(produto);
    Lbl_Descricao->setObjectName(QStringLiteral("Lbl_Descricao"));
    Lbl_Preco = new QLabel(produto);
    Lbl_Preco->setObjectName(QStringLiteral("Lbl_Preco"));
    Lbl_Estoque = new QLabel(produto);
    Lbl_Estoque->setObjectName(QStringLiteral("Lbl_Estoque"));
    auto* gp = new QGridLayout(produto);
    gp->addWidget(new QLabel(QStringLiteral("Código:"), produto), 0, 0);
    gp->addWidget(Txt_Cod_Vestrak, 0, 1);
    gp->addWidget(Cmd_Confirma_Prod, 0, 2);
    gp->addWidget(Cmd_Consultar_Prod, 0, 3);
    gp->addWidget(new QLabel(QStringLiteral("Descrição:"), produto), 1, 0);
    gp->addWidget(Lbl_Descricao, 1, 1, 1, 3);
    gp->addWidget(new QLabel(QStringLiteral("Preço Venda:"), produto), 2, 0);
    gp->addWidget(Lbl_Preco, 2, 1);
    gp->addWidget(new QLabel(QStringLiteral("Estoque:"), produto), 2, 2);
    gp->addWidget(Lbl_Estoque, 2, 3);

    auto* cadastro = new QGroupBox(QStringLiteral("Cadastro"), this);
    Txt_Cod_Fornecedor = caixa("Txt_Cod_Fornecedor", &I::codFornecedor, -1, 14);
    Txt_NCM = caixa("Txt_NCM", &I::ncm, -1, 8);
    Txt_QD_Embalagem = caixa("Txt_QD_Embalagem", &I::qdEmbalagem, I::CasasEmbalagem);
    auto* gc = new QGridLayout(cadastro);
    gc->addWidget(new QLabel(QStringLiteral("Codigo Fornecedor:"), cadastro), 0, 0);
    gc->addWidget(Txt_Cod_Fornecedor, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("NCM"), cadastro), 0, 2);
    gc->addWidget(Txt_NCM, 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("Qd. Embalagem"), cadastro), 0, 4);
    gc->addWidget(Txt_QD_Embalagem, 0, 5);

    auto* movimento = new QGroupBox(QStringLiteral("Movimento"), this);
    Txt_CST = caixa("Txt_CST", &I::cst, -1, 3);
    Txt_CFOP = caixa("Txt_CFOP", &I::cfop, -1, 4);
    Txt_UN = caixa("Txt_UN", &I::un, -1, 6);
    Txt_Qd = caixa("Txt_Qd", &I::qd, I::CasasQd);
    lbl_Valor_Unitario = new QLabel(m_logica.rotuloValorUnit(), movimento);
    lbl_Valor_Unitario->setObjectName(QStringLiteral("lbl_Valor_Unitario"));
    Txt_Val_Unit = caixa("Txt_Val_Unit", &I::valorUnit, I::CasasValorUnit);
    Txt_Val_Total = caixa("Txt_Val_Total", &I::valorTotal, I::CasasValor);
    Lbl_NPreco = new QLabel(QStringLiteral("Preço de Venda:"), movimento);
    Lbl_NPreco->setObjectName(QStringLiteral("Lbl_NPreco"));
    Txt_NVenda = caixa("Txt_NVenda", &I::nVenda, I::CasasValor);
    auto* gm = new QGridLayout(movimento);
    // Puts a label at the given column and its box in the next one, so pairs on a row must start
    // two columns apart: a pair at column 2 fills columns 2 and 3.
    const auto poe = [](QGridLayout* g, QWidget* rotulo, QWidget* w, int linha, int coluna) {
        g->addWidget(rotulo, linha, coluna);
        g->addWidget(w, linha, coluna + 1);
    };
    poe(gm, new QLabel(QStringLiteral("CST:"), movimento), Txt_CST, 0, 0);
    poe(gm, new QLabel(QStringLiteral("CFOP:"), movimento), Txt_CFOP, 0, 2);
    poe(gm, new QLabel(QStringLiteral("UN:"), movimento), Txt_UN, 0, 4);
    poe(gm, new QLabel(QStringLiteral("Qd:"), movimento), Txt_Qd, 1, 0);
    poe(gm, lbl_Valor_Unitario, Txt_Val_Unit, 1, 2);
    poe(gm, new QLabel(QStringLiteral("Valor Total:"), movimento), Txt_Val_Total, 1, 4);
    poe(gm, Lbl_NPreco, Txt_NVenda, 2, 0);

    auto* tributos = new QGroupBox(QStringLiteral("Tributos:"), this);
    Txt_BC_ICMS = caixa("Txt_BC_ICMS", &I::bcICMS, I::CasasValor);
    Txt_ICMS = caixa("Txt_ICMS", &I::icms, I::CasasValor);
    Txt_VL_ICMS = caixa("Txt_VL_ICMS", &I::vlICMS, I::CasasValor);
    Txt_VL_IPI = caixa("Txt_VL_IPI", &I::vlIPI, I::CasasValor);
    Txt_IPI = caixa("Txt_IPI", &I::ipi, I::CasasValor);
    Txt_BC_ICMS_ST = caixa("Txt_BC_ICMS_ST", &I::bcST, I::CasasValor);
    Txt_ICMS_ST = caixa("Txt_ICMS_ST", &I::icmsST, I::CasasValor);
    Txt_VL_ICMS_ST = caixa("Txt_VL_ICMS_ST", &I::vlST, I::CasasValor);
    Txt_VL_Desconto = caixa("Txt_VL_Desconto", &I::vlDesconto, I::CasasValor);
    Txt_ST_Desconto = caixa("Txt_ST_Desconto", &I::stDesconto, I::CasasValor);
    auto* gt = new QGridLayout(tributos);
    poe(gt, new QLabel(QStringLiteral("BC ICMS:"), tributos), Txt_BC_ICMS, 0, 0);
    poe(gt, new QLabel(QStringLiteral("Aliquota ICMS: (%)"), tributos), Txt_ICMS, 0, 2);
    poe(gt, new QLabel(QStringLiteral("VALOR ICMS:"), tributos), Txt_VL_ICMS, 0, 4);
    poe(gt, new QLabel(QStringLiteral("VALOR IPI:"), tributos), Txt_VL_IPI, 1, 0);
    poe(gt, new QLabel(QStringLiteral("IPI: (%)"), tributos), Txt_IPI, 1, 2);
    poe(gt, new QLabel(QStringLiteral("BC ICMS ST:"), tributos), Txt_BC_ICMS_ST, 2, 0);
    poe(gt, new QLabel(QStringLiteral("Aliquota ICMS ST: (%)"), tributos), Txt_ICMS_ST, 2, 2);
    poe(gt, new QLabel(QStringLiteral("VALOR ICMS ST:"), tributos), Txt_VL_ICMS_ST, 2, 4);
    poe(gt, new QLabel(QStringLiteral("VALOR DESCONTO:"), tributos), Txt_VL_Desconto, 3, 0);
    poe(gt, new QLabel(QStringLiteral("DESCONTO: (%)"), tributos), Txt_ST_Desconto, 3, 2);

    // Each box in its frame, in the order the operator moves through them.
    for (const Caixa& c : m_caixas) {
        // A box not named in these tests ends up among the taxes. A new box of another frame must
        // be added here too, or this loop pulls it out of the frame its layout put it in.
        QWidget* quadro = c.caixa == Txt_Cod_Vestrak ? produto
                          : (c.caixa == Txt_Cod_Fornecedor || c.caixa == Txt_NCM || c.caixa == Txt_QD_Embalagem)
                              ? cadastro
                          : (c.caixa == Txt_CST || c.caixa == Txt_CFOP || c.caixa == Txt_UN || c.caixa == Txt_Qd ||
                             c.caixa == Txt_Val_Unit || c.caixa == Txt_Val_Total || c.caixa == Txt_NVenda)
                              ? movimento
                              : tributos;
        c.caixa->setParent(quadro);
    }
    Cmd_Confirma_Venda = new QPushButton(QStringLiteral("Confirma &Item"), this);
    Cmd_Confirma_Venda->setObjectName(QStringLiteral("Cmd_Confirma_Venda"));
    Cmd_Concluir = new QPushButton(QStringLiteral("&Fechar"), this);
    Cmd_Concluir->setObjectName(QStringLiteral("Cmd_Concluir"));
    // Buttons in a dialog are auto-default, so Enter in a box would press one of them. The loop
    // must come after the last button is created, since it reaches only those that exist.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Cmd_Confirma_Venda);
    botoes->addWidget(Cmd_Concluir);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(produto);
    tudo->addWidget(cadastro);
    tudo->addWidget(movimento);
    tudo->addWidget(tributos);
    tudo->addLayout(botoes);

    connect(Cmd_Confirma_Prod, &QPushButton::clicked, this, [this] { consulta(false); });
    // After the product search closes, a code present in the logic is looked up as if "&OK" had
    // been pressed; a blank one leaves the item as it is. mostra() comes first so that the code
    // box already shows that code.
    connect(Cmd_Consultar_Prod, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Consultar_Prod_Click();
        PesquisaProdutos pesquisa(m_logica.contexto(), nullptr, &m_logica);
        mostrarFrmMostraProdutos(pesquisa, this);
        mostra();
        if (!m_logica.codigo.trimmed().isEmpty())
            consulta(false);
    });
    connect(Cmd_Confirma_Venda, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Confirma_Venda_Click();
        mostra();
        aplicaFoco();
    });
    connect(Cmd_Concluir, &QPushButton::clicked, this, &QDialog::accept);

    // The exits hide the sale price: an outgoing note keeps the product's price.
    Lbl_NPreco->setVisible(m_logica.precoVisivel());
    Txt_NVenda->setVisible(m_logica.precoVisivel());
    mostra();
    // The size hint is taken after the price boxes are shown or hidden and the labels filled.
    // Width and height are raised separately: a hint of 700 by 600 gives 760 by 600.
    resize(sizeHint().expandedTo(QSize(760, 520)));
    CentralizaJanela(*this);
    Txt_Cod_Vestrak->setFocus(Qt::OtherFocusReason);
}

// Esc and the window's close box reach reject(), so they end the window just as "&Fechar" does.
// None of these exits confirms the item being typed.
void Frm_Entrada_Produto::reject() { accept(); }

// Looks up the typed code, by Enter in the code box or by "&OK", each with its own method in the
// logic. Only a result of Varios opens the chooser; the other results are already in the logic and
// are just shown.
void Frm_Entrada_Produto::consulta(bool enter) {
    const ItemEntrada::Busca b = enter ? m_logica.Txt_Cod_Vestrak_Enter() : m_logica.Cmd_Confirma_Prod_Click();
    if (b == ItemEntrada::Busca::Varios) {
        Frm_Consulta_Item escolha(m_logica.correspondencias, this);
        // The result of exec() is not read: the row current when the chooser closes decides,
        // whichever way it was closed.
        escolha.exec();
        if (const auto c = escolha.escolhido())
            m_logica.escolheProduto(*c);
    }
    mostra();
    aplicaFoco();
}

// Copies the logic to the window. A box is written only when its text differs, because setText()
// moves the cursor to the end and drops the selection. It emits no textEdited, so the refresh does
// not come back as typing.
void Frm_Entrada_Produto::mostra() {
    for (const Caixa& c : m_caixas)
        if (c.caixa->text() != m_logica.*(c.campo))
            c.caixa->setText(m_logica.*(c.campo));
    Lbl_Descricao->setText(m_logica.descricao);
    Lbl_Preco->setText(m_logica.preco);
    Lbl_Estoque->setText(m_logica.estoque);
    lbl_Valor_Unitario->setText(m_logica.rotuloValorUnit());
    Cmd_Consultar_Prod->setEnabled(m_logica.consultarHabilitado);
}

// Carries out the focus request left in the logic, once. With Nenhum, or with the sale price box
// hidden, the focus stays where it is.
void Frm_Entrada_Produto::aplicaFoco() {
    using C = ItemEntrada::Controle;
    QWidget* alvo = nullptr;
    switch (m_logica.foco) {
    case C::Nenhum: break;
    case C::Codigo: alvo = Txt_Cod_Vestrak; break;
    case C::CodFornecedor: alvo = Txt_Cod_Fornecedor; break;
    case C::NCM: alvo = Txt_NCM; break;
    case C::QdEmbalagem: alvo = Txt_QD_Embalagem; break;
    case C::Qd: alvo = Txt_Qd; break;
    case C::ValorUnit: alvo = Txt_Val_Unit; break;
    case C::ValorTotal: alvo = Txt_Val_Total; break;
    case C::NVenda: alvo = Txt_NVenda->isVisible() ? Txt_NVenda : nullptr; break;
    case C::ICMS: alvo = Txt_ICMS; break;
    case C::CFOP: alvo = Txt_CFOP; break;
    case C::CST: alvo = Txt_CST; break;
    }
    // Cleared before setFocus(), which runs the FocusOut and FocusIn branches of the filter at
    // once; clearing afterwards would wipe a request made by the logic during those calls.
    m_logica.foco = C::Nenhum;
    if (alvo)
        alvo->setFocus(Qt::OtherFocusReason);
}

// Sees the events of the registered boxes before the boxes do. Returning true keeps the event from
// the box; returning false lets it act as usual.
bool Frm_Entrada_Produto::eventFilter(QObject* alvo, QEvent* evento) {
    const Caixa* c = nullptr;
    for (const Caixa& k : m_caixas)
        if (k.caixa == alvo)
            c = &k;
    if (!c)
        return false;
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // In the code box Enter searches and Esc closes. Other keys go on to the box, whose
        // textEdited handler keeps the digits.
        if (c->caixa == Txt_Cod_Vestrak) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                consulta(true);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                accept();
                return true;
            }
            return false;
        }
        if (c->casas < 0 || teclaDeNavegacaoItem(k->key()))
            return false;
        // Stays null for a key that gives no single character or comes with Ctrl or Alt;
        // teclaValor() is called with the null character as well.
        QChar tecla;
        if (k->key() == Qt::Key_Backspace)
            tecla = u'\b';
        else if (k->key() == Qt::Key_Delete)
            tecla = QChar(0x7f);
        else if (k->text().size() == 1 && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            tecla = k->text().at(0);
        QLineEdit* e = c->caixa;
        // Only a selection of the whole text counts: with 12,50 in the box, selecting all of it
        // gives true, selecting just 50 gives false. As entering a box selects everything, the
        // first key there normally arrives with true.
        const bool selecionado = e->hasSelectedText() && e->selectedText() == e->text();
        const QString novo = ItemEntrada::teclaValor(e->text(), selecionado, tecla, c->casas);
        // setText() does not emit textEdited, so the field has to be set here or it would keep the
        // old amount.
        m_logica.*(c->campo) = novo;
        e->setText(novo);
        e->setCursorPosition(static_cast<int>(novo.size()));
        // The key ends here, otherwise the box would also insert the character itself.
        return true;
    }
    if (tipo == QEvent::FocusIn) {
        if (c->caixa == Txt_Cod_Vestrak) {
            m_logica.consultarHabilitado = true;
            Cmd_Consultar_Prod->setEnabled(true);
        } else if (c->caixa == Txt_VL_ICMS) {
            // The logic may change fields on entry to this box, so they are shown before the
            // selection is made. This branch does not look at the focus reason: coming back from
            // another window runs it again.
            m_logica.Txt_VL_ICMS_GotFocus();
            mostra();
        } else if (c->caixa == Txt_VL_ICMS_ST) {
            m_logica.Txt_VL_ICMS_ST_GotFocus();
            mostra();
        }
        QLineEdit* e = c->caixa;
        // Delayed until the pending events are done, because a mouse click places the cursor after
        // the focus arrives and would undo the selection. With the box as context, the timer is
        // dropped if the box is destroyed first.
        QTimer::singleShot(0, e, [e] { e->selectAll(); });
        return false;
    }
    if (tipo == QEvent::FocusOut) {
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        // Opening a popup or switching to another window is not leaving the box, so the logic does
        // not recalculate from an amount that may be half typed.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason)
            return false;
        if (c->caixa == Txt_Qd)
            m_logica.Txt_Qd_LostFocus();
        else if (c->caixa == Txt_Val_Unit)
            m_logica.Txt_Val_Unit_LostFocus();
        else if (c->caixa == Txt_Val_Total)
            m_logica.Txt_Val_Total_LostFocus();
        else if (c->caixa == Txt_BC_ICMS)
            m_logica.Txt_BC_ICMS_LostFocus();
        else if (c->caixa == Txt_BC_ICMS_ST)
            m_logica.Txt_BC_ICMS_ST_LostFocus();
        else
            return false;
        // Reached only by the five boxes whose exit calls the logic; the results may lie in other
        // boxes, so the whole window is refreshed.
        mostra();
    }
    return false;
}

// Returns only when the window has closed. The result of exec() is not needed, as the window's
// exits all accept.
void mostrarFrm_Entrada_Produto(ItemEntrada& logica, QWidget* pai) {
    Frm_Entrada_Produto janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
