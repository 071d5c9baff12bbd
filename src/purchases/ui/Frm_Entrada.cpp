/*
 * Shows and edits one purchase invoice whose state lives in a NotaEntrada. Edits go into its
 * fields at once, while buttons and leaving certain boxes call its handlers; mostra() then copies
 * the whole state back, and aplicaFoco() moves the focus where the logic asked. The amount boxes
 * do not edit themselves: eventFilter() takes their keys and lets the logic work out the new text.
 * Window and logic are kept between openings until the user leaves with Sair, so an invoice
 * survives a window that was merely hidden.
 */
#include "purchases/ui/Frm_Entrada.h"

#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/NumeroBrasil.h"
#include "base/ui/CentralizaJanela.h"
#include "partners/ui/Frm_Cliente_Temporario.h"
#include "purchases/ui/Frm_Entrada_Produto.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace lumivo {

namespace {

const QString MascaraCNPJEntrada = QStringLiteral("##.###.###/####-##");
const QString MascaraDataEntrada = QStringLiteral("##/##/####");

CaixaMascarada* mascaradaEntrada(const char* nome, const QString& mascara, QWidget* pai) {
    auto* e = new CaixaMascarada(pai);
    e->setObjectName(QString::fromLatin1(nome));
    // The mask function ignores its argument and gives the same mask for any value. It holds a
    // copy of the mask because it outlives this call. It is set before defineDigitos() so that the
    // empty box is already shown through it.
    e->mascara = [mascara](int) { return mascara; };
    e->defineDigitos({});
    return e;
}

QComboBox* listaEntrada(const char* nome, const QStringList& itens, QWidget* pai) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    c->setEditable(false);
    return c;
}

void escolheEntrada(QComboBox* c, const QString& texto) {
    // findText() compares the whole text with its case, so an entry that differs only in case
    // counts as not found.
    const int i = c->findText(texto);
    if (i >= 0) {
        c->setCurrentIndex(i);
    } else if (texto.isEmpty()) {
        // Without an empty entry in the list, an empty text clears the choice instead of adding a
        // blank line.
        c->setCurrentIndex(-1);
    } else {
        // A stored text the list does not offer is still shown as it is.
        c->addItem(texto);
        // The added entry is the last one: with two entries offered, the new text becomes number
        // 2, counted from 0. It stays in the list, so a later call with the same text finds it and
        // adds no duplicate.
        c->setCurrentIndex(c->count() - 1);
    }
}

// A stored number as the grid shows it; Null as an empty cell.
QString textoNumeroEntrada(const QVariant& v, int casas) {
    // The same number of places is used to read the stored value and to print it.
    return v.isNull() ? QString() : textoDecimalBrasil(Exato::doBanco(v, casas), casas, true);
}

// Keys that move between controls or act on the window pass through a filtered box.
bool teclaDeNavegacao(int tecla) {
    // Backspace and Delete are left out on purpose of the filter: in an amount box they are edits
    // and must reach teclaValor().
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

// A digits-only box: what is typed or pasted keeps its digits, the caret where the typing left it.
void soDigitosEntrada(QLineEdit* caixa, int limite, std::function<void(const QString&)> guarda) {
    caixa->setMaxLength(limite);
    // Listens to textEdited, which setText() does not emit, so correcting the text below does not
    // call this slot again.
    QObject::connect(caixa, &QLineEdit::textEdited, caixa, [caixa, limite, guarda = std::move(guarda)](const QString& t) {
        QString f;
        for (const QChar c : t)
            if (c >= u'0' && c <= u'9')
                f += c;
        f = f.left(limite);
        if (f != t) {
            // setText() throws the caret to the end, so its place is worked out first by taking
            // off the number of dropped characters. Pasting "12.345" into an empty box leaves the
            // caret at 6; one character goes, and it returns to 5, after "12345". The bound is
            // needed because characters dropped after the caret are subtracted too and could take
            // it below 0.
            const int pos = caixa->cursorPosition() - static_cast<int>(t.size() - f.size());
            caixa->setText(f);
            caixa->setCursorPosition(qBound(0, pos, static_cast<int>(f.size())));
        }
        // The logic receives the filtered digits, also when nothing had to be corrected.
        guarda(f);
    });
}

} // namespace

// These flags ask for a title bar without a close button. Together with the empty reject(), this
// leaves Cmd_Fechar as the user's way out, so that leaving sets m_descarregada.
Frm_Entrada::Frm_Entrada(NotaEntrada& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Entrada"));
    setWindowTitle(m_logica.legenda());
    setModal(true);

    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Menu Fiscal"));

    // Supplier
    auto* fornecedor = new QGroupBox(QStringLiteral("Dados Fornecedor"), this);
    Msk_CNPJ = mascaradaEntrada("Msk_CNPJ", MascaraCNPJEntrada, fornecedor);
    Lbl_RS = new QLabel(fornecedor);
    Lbl_RS->setObjectName(QStringLiteral("Lbl_RS"));
    Lbl_RS->setMinimumWidth(360);
    auto* gf = new QGridLayout(fornecedor);
    gf->addWidget(new QLabel(QStringLiteral("CNPJ:"), fornecedor), 0, 0);
    gf->addWidget(Msk_CNPJ, 0, 1);
    gf->addWidget(Lbl_RS, 0, 2);
    gf->setColumnStretch(2, 1);

    // Invoice
    auto* nota = new QGroupBox(QStringLiteral(" Dados Nota Fiscal"), this);
    Txt_NF = new QLineEdit(nota);
    Txt_NF->setObjectName(QStringLiteral("Txt_NF"));
    Cmb_Tipo = listaEntrada("Cmb_Tipo", NotaEntrada::tipos(), nota);
    Txt_CFOP = new QLineEdit(nota);
    Txt_CFOP->setObjectName(QStringLiteral("Txt_CFOP"));
    Cmb_Mod_NF = listaEntrada("Cmb_Mod_NF", NotaEntrada::modelos(), nota);
    Combo1 = listaEntrada("Combo1", NotaEntrada::series(), nota);
    Msk_Data = mascaradaEntrada("Msk_Data", MascaraDataEntrada, nota);
    Msk_Data_Entrada = mascaradaEntrada("Msk_Data_Entrada", MascaraDataEntrada, nota);
    Cmb_PGTO = listaEntrada("Cmb_PGTO", NotaEntrada::pagamentos(), nota);
    Combo2 = listaEntrada("Combo2", NotaEntrada::fretes(), nota);
    auto* gn = new QGridLayout(nota);
    // Each caption stands in the given column and its control in the next one, so the calls use
    // columns 0, 2 and 4 and fill six columns in all.
    const auto poeNota = [&](int linha, int coluna, const char* rotulo, QWidget* w) {
        gn->addWidget(new QLabel(QString::fromUtf8(rotulo), nota), linha, coluna);
        gn->addWidget(w, linha, coluna + 1);
    };
    poeNota(0, 0, "Número NF:", Txt_NF);
    poeNota(0, 2, "Tipo:", Cmb_Tipo);
    poeNota(0, 4, "CFOP:", Txt_CFOP);
    poeNota(1, 0, "Modelo NF:", Cmb_Mod_NF);
    poeNota(1, 2, "Série:", Combo1);
    poeNota(1, 4, "Dt Emissão:", Msk_Data);
    poeNota(2, 0, "Dt Entrada / Saída:", Msk_Data_Entrada);
    poeNota(2, 2, "Pagamento:", Cmb_PGTO);
    poeNota(2, 4, "Frete:", Combo2);

    // Amounts
    auto* complementares = new QGroupBox(QStringLiteral("Dados Complementares"), this);
    // Each amount box is tied to its field by a member pointer, and mostra() and eventFilter()
    // work from that pairing. Text8, the invoice total, is the exception among them: the filter
    // refuses typing there.
    Text2 = caixaValor("Text2", &NotaEntrada::baseICMS);
    Text3 = caixaValor("Text3", &NotaEntrada::valorICMS);
    Text4 = caixaValor("Text4", &NotaEntrada::baseST);
    Text5 = caixaValor("Text5", &NotaEntrada::valorST);
    Text6 = caixaValor("Text6", &NotaEntrada::valorFrete);
    Text10 = caixaValor("Text10", &NotaEntrada::seguro);
    Text1 = caixaValor("Text1", &NotaEntrada::desconto);
    Text9 = caixaValor("Text9", &NotaEntrada::outras);
    Text7 = caixaValor("Text7", &NotaEntrada::ipi);
    Text8 = caixaValor("Text8", &NotaEntrada::totalNota);
    Cmd_Grava_NF = new QPushButton(QStringLiteral("&Validar "), complementares);
    Cmd_Grava_NF->setObjectName(QStringLiteral("Cmd_Grava_NF"));
    auto* gc = new QGridLayout(complementares);
    const auto poeValor = [&](int linha, int coluna, const char* rotulo, QLineEdit* w) {
        // caixaValor() makes the box a child of the window; it moves into its group here and keeps
        // its connections and its event filter.
        w->setParent(complementares);
        gc->addWidget(new QLabel(QString::fromUtf8(rotulo), complementares), linha, coluna);
        gc->addWidget(w, linha, coluna + 1);
    };
    poeValor(0, 0, "Base de Cálculo ICMS:", Text2);
    poeValor(0, 2, "Valor  do ICMS:", Text3);
    poeValor(0, 4, "Base de Cálculo do ICMS Substituição:", Text4);
    poeValor(1, 0, "Valor do ICMS Substituição:", Text5);
    poeValor(1, 2, "Valor do Frete:", Text6);
    poeValor(1, 4, "Valor Seguro:", Text10);
    poeValor(2, 0, "Desconto:", Text1);
    poeValor(2, 2, "Outras Despesas:", Text9);
    poeValor(2, 4, "Valor Total do IPI:", Text7);
    poeValor(3, 4, "Valor Total da Nota:", Text8);
    gc->addWidget(Cmd_Grava_NF, 3, 0, 1, 2);

    // Items
    auto* produtos = new QGroupBox(QStringLiteral("Produtos"), this);
    DataGrid1 = new QTableWidget(0, 5, produtos);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qd."),
                                          QStringLiteral("Valor Unitário"), QStringLiteral("Valor Total")});
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->setVisible(false);
    DataGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DataGrid1->setMinimumHeight(160);
    Cmd_Produto = new QPushButton(QStringLiteral("&Incluir Produto"), produtos);
    Cmd_Produto->setObjectName(QStringLiteral("Cmd_Produto"));
    Cmd_Excluir_Produtos = new QPushButton(QStringLiteral("&Excluir Produto"), produtos);
    Cmd_Excluir_Produtos->setObjectName(QStringLiteral("Cmd_Excluir_Produtos"));
    auto* gp = new QGridLayout(produtos);
    gp->addWidget(DataGrid1, 0, 0, 3, 1);
    gp->addWidget(Cmd_Produto, 0, 1);
    gp->addWidget(Cmd_Excluir_Produtos, 1, 1);
    gp->setRowStretch(2, 1);

    // Status, total and the invoice's buttons
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setMinimumWidth(120);
    Cmd_Finalizar = new QPushButton(QStringLiteral("&Gravar NF"), this);
    Cmd_Finalizar->setObjectName(QStringLiteral("Cmd_Finalizar"));
    Cmd_Excluir_NF = new QPushButton(QStringLiteral("&Excluir NF"), this);
    Cmd_Excluir_NF->setObjectName(QStringLiteral("Cmd_Excluir_NF"));
    Cmd_Cancelar = new QPushButton(QStringLiteral("&Cancelar NF"), this);
    Cmd_Cancelar->setObjectName(QStringLiteral("Cmd_Cancelar"));
    Cmd_Fechar = new QPushButton(QStringLiteral("&Sair"), this);
    Cmd_Fechar->setObjectName(QStringLiteral("Cmd_Fechar"));
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Status:"), this));
    rodape->addWidget(Label1);
    rodape->addSpacing(24);
    rodape->addWidget(new QLabel(QStringLiteral("Total dos Produtos:"), this));
    rodape->addWidget(Label2);
    rodape->addStretch();
    for (QPushButton* b : {Cmd_Finalizar, Cmd_Excluir_NF, Cmd_Cancelar, Cmd_Fechar})
        rodape->addWidget(b);
    // No button is the default: Enter in a box stores nothing.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Push buttons in a dialog are auto-default from the start, so both properties have to be
        // switched off. findChildren() also reaches the buttons inside the groups, but only those
        // that exist by now: a new button must be created above this loop.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* tudo = new QVBoxLayout(this);
    tudo->setMenuBar(menu);
    tudo->addWidget(fornecedor);
    tudo->addWidget(nota);
    tudo->addWidget(complementares);
    tudo->addWidget(produtos, 1);
    tudo->addLayout(rodape);

    // Boxes into the logic
    connect(Msk_CNPJ, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.cnpj = d; });
    connect(Msk_Data, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.dataEmissao = d; });
    connect(Msk_Data_Entrada, &CaixaMascarada::digitosEditados, this,
            [this](const QString& d) { m_logica.dataEntrada = d; });
    soDigitosEntrada(Txt_NF, NotaEntrada::MaxDigitosNF, [this](const QString& t) { m_logica.numero = t; });
    soDigitosEntrada(Txt_CFOP, NotaEntrada::MaxDigitosCFOP, [this](const QString& t) { m_logica.cfop = t; });
    const auto liga = [this](QComboBox* c, QString NotaEntrada::*campo) {
        // The signal also fires when mostra() selects an entry. m_mostrando keeps such a change
        // from being written back as if the user had chosen it.
        connect(c, &QComboBox::currentTextChanged, this, [this, campo](const QString& t) {
            if (!m_mostrando)
                m_logica.*campo = t;
        });
        c->installEventFilter(this);
    };
    liga(Cmb_Tipo, &NotaEntrada::tipo);
    liga(Cmb_Mod_NF, &NotaEntrada::modelo);
    liga(Combo1, &NotaEntrada::serie);
    liga(Cmb_PGTO, &NotaEntrada::pagamento);
    liga(Combo2, &NotaEntrada::frete);
    // These boxes are watched for focus changes. The lists got the filter in liga() and the amount
    // boxes in caixaValor().
    for (QWidget* w : {static_cast<QWidget*>(Msk_CNPJ), static_cast<QWidget*>(Txt_NF), static_cast<QWidget*>(Msk_Data),
                       static_cast<QWidget*>(Msk_Data_Entrada)})
        w->installEventFilter(this);

    // Buttons
    connect(Cmd_Grava_NF, &QPushButton::clicked, this, [this] {
        // mostra() comes before aplicaFoco() here and in the handlers below, because it sets the
        // enabled states: a control that is still disabled, as Cmb_Tipo can be, would not accept
        // the focus.
        m_logica.Cmd_Grava_NF_Click();
        mostra();
        aplicaFoco();
    });
    connect(Cmd_Produto, &QPushButton::clicked, this, [this] {
        // A refusal opens no item window; it shows the new state and follows the logic's focus
        // request.
        if (!m_logica.Cmd_Produto_Click()) {
            mostra();
            aplicaFoco();
            return;
        }
        if (abreItem)
            abreItem(m_logica, this);
        // Coming back from the item window activates this one again.
        ativar();
        // Runs even if ativar() has just hidden the window, so the logic learns in either case
        // that the item window is closed.
        m_logica.ItemJanelaFechada();
        mostra();
    });
    connect(Cmd_Excluir_Produtos, &QPushButton::clicked, this, [this] {
        // With no current row this passes -1, which the logic has to handle.
        m_logica.Cmd_Excluir_Produtos_Click(DataGrid1->currentRow());
        mostra();
    });
    connect(Cmd_Finalizar, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Finalizar_Click();
        mostra();
        aplicaFoco();
    });
    connect(Cmd_Excluir_NF, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Excluir_NF_Click();
        mostra();
        aplicaFoco();
    });
    connect(Cmd_Cancelar, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Cancelar_Click();
        mostra();
    });
    connect(Cmd_Fechar, &QPushButton::clicked, this, [this] {
        // Tells mostrarFrm_Entrada() to discard window and invoice after exec(). It must be set
        // before accept(), which ends the dialog; a window that is merely hidden leaves it unset.
        m_descarregada = true;
        accept();
    });

    const auto largura = [](QWidget* caixa, const char* modelo) {
        // The width is that of a sample text in the box's own font plus 16 pixels, so it follows
        // the font size instead of being fixed.
        caixa->setMinimumWidth(caixa->fontMetrics().horizontalAdvance(QString::fromLatin1(modelo)) + 16);
    };
    largura(Msk_CNPJ, "00.000.000/0000-00");
    largura(Msk_Data, "00/00/0000");
    largura(Msk_Data_Entrada, "00/00/0000");
    largura(Txt_NF, "000000000");
    largura(Cmb_Tipo, "SAÍDA COM CUPOM FISCAL   ");
    largura(Combo2, "DESTINATARIO   ");

    mostra();
    resize(sizeHint().expandedTo(QSize(900, 640)));
    CentralizaJanela(*this);
    Msk_CNPJ->setFocus(Qt::OtherFocusReason);
}

// Makes a box that changes only through the keys handled in eventFilter(). The context menu,
// dragging and dropping are turned off because they would alter the text without passing through
// the logic.
QLineEdit* Frm_Entrada::caixaValor(const char* nome, QString NotaEntrada::*campo) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nome));
    e->setAlignment(Qt::AlignRight);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setDragEnabled(false);
    e->setAcceptDrops(false);
    e->installEventFilter(this);
    // Whatever reaches the box besides the keys the filter turns into amounts is undone.
    connect(e, &QLineEdit::textEdited, this, [this, e, campo](const QString&) { e->setText(m_logica.*campo); });
    // Membership in m_valores is what makes a box an amount box: mostra() refills every pair in
    // it, and eventFilter() searches it to find the field behind a box.
    m_valores.append({e, campo});
    return e;
}

void Frm_Entrada::ativar() {
    if (!m_logica.Form_Activate()) {
        // Hiding a dialog ends its exec(). m_descarregada is not set on this path, so the window
        // and its invoice stay loaded.
        hide();
        return;
    }
    mostra();
}

// A kept window that is opened again passes through here too, so the activation check is repeated
// at each showing.
void Frm_Entrada::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // After the window is on screen, so a message box of the activation stands over it.
    QTimer::singleShot(0, this, [this] { ativar(); });
}

// Escape and a close request both end in reject(). Doing nothing here keeps the window open, so
// the invoice is not left by accident.
void Frm_Entrada::reject() {}

void Frm_Entrada::mostra() {
    // Raised while the lists are being set and lowered on the last line. An early return added
    // between them would leave the flag up, and the user's later choices in the lists would no
    // longer reach the logic.
    m_mostrando = true;
    const NotaEntrada& l = m_logica;
    Msk_CNPJ->defineDigitos(l.cnpj);
    Lbl_RS->setText(l.rs);
    // Equal text is left alone because setText() would move the caret and drop the selection;
    // mostra() also runs when the focus has just entered another box.
    if (Txt_NF->text() != l.numero)
        Txt_NF->setText(l.numero);
    if (Txt_CFOP->text() != l.cfop)
        Txt_CFOP->setText(l.cfop);
    escolheEntrada(Cmb_Tipo, l.tipo);
    escolheEntrada(Cmb_Mod_NF, l.modelo);
    escolheEntrada(Combo1, l.serie);
    escolheEntrada(Cmb_PGTO, l.pagamento);
    escolheEntrada(Combo2, l.frete);
    Msk_Data->defineDigitos(l.dataEmissao);
    Msk_Data_Entrada->defineDigitos(l.dataEntrada);
    // The amounts are compared first for the same reason.
    for (const auto& [caixa, campo] : m_valores)
        if (caixa->text() != l.*campo)
            caixa->setText(l.*campo);
    Label1->setText(l.status);
    Label2->setText(l.totalProdutos);
    const NotaEntrada::Estados& e = l.estados;
    // The logic alone decides what is enabled; the window only applies the flags.
    Cmd_Grava_NF->setEnabled(e.validar);
    Cmd_Finalizar->setEnabled(e.gravar);
    Cmd_Excluir_NF->setEnabled(e.excluirNF);
    Cmd_Cancelar->setEnabled(e.cancelar);
    Cmd_Produto->setEnabled(e.incluir);
    Cmd_Excluir_Produtos->setEnabled(e.excluirProduto);
    Cmb_Tipo->setEnabled(e.listaTipo);
    mostraItens();
    m_mostrando = false;
}

void Frm_Entrada::mostraItens() {
    Cursor& c = m_logica.itens();
    // The grid is rebuilt only when the cursor's generation differs from the one last shown, so
    // the many calls of mostra() do not refill it each time.
    if (c.geracao() == m_geracaoItens)
        return;
    m_geracaoItens = c.geracao();
    // Read before the row count changes, because removing rows can move the current one.
    const int atual = DataGrid1->currentRow();
    DataGrid1->setRowCount(c.contagem());
    // Reading the rows moves the cursor, which belongs to the logic, so its position is noted here
    // and restored after the loop.
    const int posicao = c.posicao();
    for (int i = 0; i < c.contagem(); ++i) {
        c.irPara(i);
        const auto celula = [this, i](int coluna, const QString& texto, bool direita) {
            auto* item = new QTableWidgetItem(texto);
            if (direita)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            DataGrid1->setItem(i, coluna, item);
        };
        celula(0, c.texto(QStringLiteral("CODIGO")), true);
        celula(1, c.texto(QStringLiteral("Descricao")), false);
        // Quantity and unit value are shown with three decimal places, the total with two.
        celula(2, textoNumeroEntrada(c.campo(QStringLiteral("Qd")), 3), true);
        celula(3, textoNumeroEntrada(c.campo(QStringLiteral("Valor_Unit")), 3), true);
        celula(4, textoNumeroEntrada(c.campo(QStringLiteral("Valor_Total")), 2), true);
    }
    c.irPara(posicao);
    // Keeps the selection near its old row. If row 4 of five was deleted, four remain and
    // qBound(0, 4, 3) selects row 3; with no earlier selection, -1 becomes 0. An empty grid is
    // skipped because the upper bound would be -1.
    if (c.contagem() > 0)
        DataGrid1->setCurrentCell(qBound(0, atual, c.contagem() - 1), 0);
}

void Frm_Entrada::aplicaFoco() {
    using C = NotaEntrada::Controle;
    QWidget* alvo = nullptr;
    switch (m_logica.foco) {
    case C::Nenhum: break;
    case C::CNPJ: alvo = Msk_CNPJ; break;
    case C::NF: alvo = Txt_NF; break;
    case C::DataEmissao: alvo = Msk_Data; break;
    case C::DataEntrada: alvo = Msk_Data_Entrada; break;
    case C::CFOP: alvo = Txt_CFOP; break;
    case C::Modelo: alvo = Cmb_Mod_NF; break;
    case C::Tipo: alvo = Cmb_Tipo; break;
    case C::Serie: alvo = Combo1; break;
    case C::Pagamento: alvo = Cmb_PGTO; break;
    case C::Frete: alvo = Combo2; break;
    }
    // Cleared before setFocus(), which delivers the focus events at once. If Msk_Data is the
    // target, the filter calls Msk_Data_GotFocus() and then checks foco: the old request would
    // look like a new one, and clearing it afterwards would wipe a request made by that handler.
    m_logica.foco = C::Nenhum;
    if (alvo)
        alvo->setFocus(Qt::OtherFocusReason);
}

// Returning true consumes the event, so the control never sees it; returning false lets it carry
// on as usual.
bool Frm_Entrada::eventFilter(QObject* alvo, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    auto* combo = qobject_cast<QComboBox*>(alvo);
    if (combo && tipo == QEvent::KeyPress) {
        // The lists take no typing: a value is only chosen.
        const auto* k = static_cast<QKeyEvent*>(evento);
        // A letter or a space carries text and is swallowed; the arrow keys are let through by the
        // navigation test, and function keys because they carry no text.
        return !k->text().isEmpty() && !teclaDeNavegacao(k->key());
    }
    QLineEdit* valor = nullptr;
    QString NotaEntrada::*campo = nullptr;
    // valor and campo stay null unless the watched object is an amount box, and the tests below
    // rely on that.
    for (const auto& [caixa, c] : m_valores)
        if (caixa == alvo) {
            valor = caixa;
            campo = c;
        }
    if (valor) {
        if (tipo == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (teclaDeNavegacao(k->key()))
                return false;
            if (valor != Text8) {
                // Stays a null character for Ctrl or Alt combinations and for keys without a
                // single character of text. Such keys still go to teclaValor() and are then
                // consumed, so the box never runs its own paste shortcut.
                QChar tecla;
                if (k->key() == Qt::Key_Backspace)
                    tecla = u'\b';
                else if (k->key() == Qt::Key_Delete)
                    tecla = QChar(0x7f);
                else if (k->text().size() == 1 && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                    tecla = k->text().at(0);
                // Only a selection of the whole text counts; a partly selected amount is treated
                // as not selected.
                const bool selecionado = valor->hasSelectedText() && valor->selectedText() == valor->text();
                const QString novo = NotaEntrada::teclaValor(valor->text(), selecionado, tecla);
                // The field is written along with the box, so the two never differ between keys.
                // The caret goes to the end wherever it stood, since its position is not passed to
                // teclaValor().
                m_logica.*campo = novo;
                valor->setText(novo);
                valor->setCursorPosition(static_cast<int>(novo.size()));
            }
            return true; // the total takes no typing; the others took the key above
        }
        if (tipo == QEvent::FocusIn) {
            // The total is worked out again on entering its box, so it is current even when no
            // amount box was left just before.
            if (valor == Text8) {
                m_logica.Totaliza_NF();
                Text8->setText(m_logica.totalNota);
            }
            // Delayed so that the mouse press that gave the focus does not clear the selection.
            // With the whole amount selected, the next key reaches teclaValor() with selecionado
            // true.
            QTimer::singleShot(0, valor, [valor] { valor->selectAll(); });
            return false;
        }
    }
    if (tipo == QEvent::FocusIn && alvo == Msk_Data) {
        m_logica.Msk_Data_GotFocus();
        // The logic may send the focus elsewhere as soon as this box is entered. The move is
        // delayed because this focus change is still being delivered.
        if (m_logica.foco != NotaEntrada::Controle::Nenhum)
            QTimer::singleShot(0, this, [this] { aplicaFoco(); });
        return false;
    }
    if (tipo == QEvent::FocusOut) {
        // Another window coming to the front (a message box included) does not leave the box.
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        // Without this test, the leaving handlers would run each time the user switched windows or
        // opened a popup, although the focus returns to the same box.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason)
            return false;
        if (alvo == Msk_CNPJ) {
            m_logica.Msk_CNPJ_LostFocus();
            mostra();
        } else if (alvo == Txt_NF) {
            m_logica.Txt_NF_LostFocus();
            mostra();
        } else if (alvo == Msk_Data) {
            m_logica.Msk_Data_LostFocus();
            mostra();
        } else if (alvo == Msk_Data_Entrada) {
            m_logica.Msk_Data_Entrada_LostFocus();
            mostra();
        } else if (valor && valor != Text8) {
            // Leaving an amount box refreshes just the total box and does not go through mostra().
            m_logica.Totaliza_NF();
            Text8->setText(m_logica.totalNota);
        }
    }
    return false;
}

void mostrarFrm_Entrada(Contexto& ctx, RedeVendaEntrada* rede, QWidget* pai,
                        std::function<void(NotaEntrada&, QWidget*)> abreItem) {
    // A window hidden by a failed ping keeps its invoice for the next opening.
    struct Carregada {
        // The logic is declared first because members are destroyed in reverse order, and the
        // window holds a reference to the logic.
        std::unique_ptr<NotaEntrada> logica;
        std::unique_ptr<Frm_Entrada> janela;
    };
    static Carregada carregada;
    // A kept invoice belongs to the context it was created with. For a different one both are
    // dropped, the window first because it refers to the logic.
    if (carregada.logica && &carregada.logica->contexto() != &ctx) {
        carregada.janela.reset();
        carregada.logica.reset();
    }
    if (!carregada.janela) {
        carregada.logica = std::make_unique<NotaEntrada>(ctx);
        carregada.janela = std::make_unique<Frm_Entrada>(*carregada.logica, pai);
    }
    // The network object is lent for this opening only and is taken back after exec(), so a kept
    // invoice does not hold a pointer the caller may have destroyed.
    carregada.logica->defineRede(rede);
    if (!abreItem)
        abreItem = [](NotaEntrada& nota, QWidget* sobre) {
            // The item lives on the stack of this call, so it exists only until the item window's
            // function returns.
            ItemEntrada item(nota.contexto(), nota);
            mostrarFrm_Entrada_Produto(item, sobre);
        };
    // Set at each opening, so a kept window uses the callback of the current caller and not that
    // of an earlier one.
    carregada.janela->abreItem = std::move(abreItem);
    carregada.janela->exec();
    carregada.logica->defineRede(nullptr);
    // Reached by Sair: the next opening starts with a new invoice. Otherwise both objects stay
    // loaded and the next call with the same context shows them again.
    if (carregada.janela->descarregada()) {
        carregada.janela.reset();
        carregada.logica.reset();
    }
}

} // namespace lumivo
