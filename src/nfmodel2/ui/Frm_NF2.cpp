/*
 * Runs two modal windows, one for a consumer invoice and one for its product items, each as a thin
 * shell over a logic object that holds the state. An action copies the boxes into the logic
 * object, calls one of its methods, and then repaints the window from the object, so the object
 * has the last word on what is shown. Some keys and focus changes are caught by event filters,
 * which pass just the box concerned to the logic. The logic object opens further windows through
 * callbacks set in the constructors: the item window from the invoice, the product search from the
 * item window. A flag raised during each repaint keeps the widgets' own signals from being taken
 * for the operator's work.
 */
#include "nfmodel2/ui/Frm_NF2.h"
#include "base/ui/Twips.h"

#include "base/Exato.h"
#include "base/NumeroBrasil.h"
#include "base/ui/CentralizaJanela.h"
#include "products/ui/frmMostraProdutos.h"

#include <QCloseEvent>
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
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// The object name matters beyond styling: focoPorNome finds a box by it when the logic asks for
// the focus. A largura of 0 leaves Qt's default length in place.
QLineEdit* caixaNF2(QWidget* pai, const char* nome, int largura = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (largura > 0)
        e->setMaxLength(largura);
    return e;
}

// A push button in a QDialog is auto-default unless told otherwise, and Enter in a text box would
// then press it. Turning that off means a button runs only when it is pressed itself.
QPushButton* botaoNF2(QWidget* pai, const char* nome, const char* texto) {
    auto* b = new QPushButton(QString::fromUtf8(texto), pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

// The frame and the minimum width keep the label visible as a field even while its text is empty.
QLabel* rotuloNF2(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(90);
    return l;
}

// The table takes ownership of the item and deletes the one it replaces, so the same cell can be
// filled on every repaint. The row must exist already, which is why refletir sets the row count
// first.
void celulaNF2(QTableWidget* g, int linha, int coluna, const QString& texto, bool direita) {
    auto* item = new QTableWidgetItem(texto);
    if (direita)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(linha, coluna, item);
}

// The logic holds an empty date as its mask text, not as an empty string. That text is turned into
// clear(), which leaves the box with its input mask and no digits.
void mostraMascara(QLineEdit* e, const QString& texto) {
    if (texto == QLatin1String(NotaModelo2::MascaraVazia))
        e->clear();
    else
        e->setText(texto);
}

// The request is used once: the name is emptied after the move, so a later repaint does not pull
// the focus back. A name that matches no widget moves nothing but is emptied as well.
void focoPorNome(QWidget& janela, QString& foco) {
    if (foco.isEmpty())
        return;
    if (auto* w = janela.findChild<QWidget*>(foco))
        w->setFocus();
    foco.clear();
}

} // namespace

// ---- Frm_NF2 ----

Frm_NF2::Frm_NF2(NotaModelo2& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("Frm_NF2"));
    setWindowTitle(QStringLiteral(" Nota Fiscal Modelo 2 # Venda Consumidor Final #"));
    setModal(true);
    // A twip is 1/1440 inch, so the window is 11250 / 1440 = 7.8125 inches wide and 7920 / 1440 =
    // 5.5 inches high before conversion to pixels.
    setFixedSize(pxDeTwips(11250), pxDeTwips(7920));
    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Menu Fiscal"));

    auto* cab = new QGroupBox(QStringLiteral("NOTA FISCAL DE VENDA AO CONSUMIDOR"), this);
    Txt_NF = caixaNF2(cab, "Txt_NF", 6);
    Msk_Data = caixaNF2(cab, "Msk_Data");
    // Each 9 takes one digit and the part after the semicolon sets the blank character, so an
    // untouched box displays as __/__/____.
    Msk_Data->setInputMask(QStringLiteral("99/99/9999;_"));
    Label6 = new QLabel(QStringLiteral("NORMAL"), cab);
    Label6->setObjectName(QStringLiteral("Label6"));
    // The header's columns hold 60, 20, 60 and 40 characters.
    Txt_Nome = caixaNF2(cab, "Txt_Nome", 60);
    Txt_Doc = caixaNF2(cab, "Txt_Doc", 20);
    Txt_Endereco = caixaNF2(cab, "Txt_Endereco", 60);
    Txt_Cidade = caixaNF2(cab, "Txt_Cidade", 40);
    Cmb_UF = new QComboBox(cab);
    Cmb_UF->setObjectName(QStringLiteral("Cmb_UF"));
    Cmb_UF->addItems(NotaModelo2::ListaUF());
    Cmd_Grava_NF = botaoNF2(cab, "Cmd_Grava_NF", "&Validar ");
    auto* gc = new QGridLayout(cab);
    gc->addWidget(new QLabel(QStringLiteral("Número NF:"), cab), 0, 0);
    gc->addWidget(Txt_NF, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Data Emissão:"), cab), 0, 2);
    gc->addWidget(Msk_Data, 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("Status NF:"), cab), 0, 4);
    gc->addWidget(Label6, 0, 5);
    gc->addWidget(new QLabel(QStringLiteral("Nome:"), cab), 1, 0);
    gc->addWidget(Txt_Nome, 1, 1, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("CFP/CNPJ:"), cab), 1, 4);
    gc->addWidget(Txt_Doc, 1, 5);
    gc->addWidget(new QLabel(QStringLiteral("Endereço"), cab), 2, 0);
    gc->addWidget(Txt_Endereco, 2, 1, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("Cidade"), cab), 3, 0);
    gc->addWidget(Txt_Cidade, 3, 1, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("UF:"), cab), 3, 4);
    gc->addWidget(Cmb_UF, 3, 5);
    gc->addWidget(Cmd_Grava_NF, 2, 5);

    auto* prod = new QGroupBox(QStringLiteral("Produtos"), this);
    DataGrid1 = new QTableWidget(0, 5, prod);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qd."),
                                          QStringLiteral("Valor Unitário"), QStringLiteral("Valor Total")});
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->setVisible(false);
    // The description column takes whatever width the other four leave, so the grid fills its
    // group box.
    DataGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Cmd_Produto = botaoNF2(prod, "Cmd_Produto", "&Incluir Produto");
    Cmd_Excluir_Produtos = botaoNF2(prod, "Cmd_Excluir_Produtos", "&Excluir Produto");
    Label1 = rotuloNF2(prod, "Label1");
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Txt_Desc = caixaNF2(prod, "Txt_Desc");
    Txt_Desc->setAlignment(Qt::AlignRight);
    Txt_Total = caixaNF2(prod, "Txt_Total");
    Txt_Total->setAlignment(Qt::AlignRight);
    auto* gp = new QGridLayout(prod);
    gp->addWidget(DataGrid1, 0, 0, 1, 6);
    gp->addWidget(Cmd_Produto, 1, 0);
    gp->addWidget(Cmd_Excluir_Produtos, 1, 1);
    gp->addWidget(new QLabel(QStringLiteral("Total dos Produtos:"), prod), 2, 0);
    gp->addWidget(Label1, 2, 1);
    gp->addWidget(new QLabel(QStringLiteral("Desconto:"), prod), 2, 2);
    gp->addWidget(Txt_Desc, 2, 3);
    gp->addWidget(new QLabel(QStringLiteral("Valor Total da Nota:"), prod), 2, 4);
    gp->addWidget(Txt_Total, 2, 5);

    auto* ctl = new QGroupBox(QStringLiteral("CONTROLES"), this);
    Cmd_Finalizar = botaoNF2(ctl, "Cmd_Finalizar", "&Gravar NF");
    Cmd_Excluir_NF = botaoNF2(ctl, "Cmd_Excluir_NF", "&Excluir NF");
    Cmd_Cancelar = botaoNF2(ctl, "Cmd_Cancelar", "&Cancelar NF");
    Cmd_Fechar = botaoNF2(ctl, "Cmd_Fechar", "&Sair");
    auto* lc = new QHBoxLayout(ctl);
    for (QPushButton* b : {Cmd_Finalizar, Cmd_Excluir_NF, Cmd_Cancelar, Cmd_Fechar})
        lc->addWidget(b);

    auto* geral = new QVBoxLayout(this);
    geral->setMenuBar(menu);
    geral->addWidget(cab);
    geral->addWidget(prod, 1);
    geral->addWidget(ctl);

    // The Tab order follows this array, not the order of creation, so a new widget has to be
    // entered here at its place. The grid comes last, after the buttons.
    QWidget* ordem[] = {Txt_NF, Msk_Data, Txt_Nome, Txt_Doc, Txt_Endereco, Txt_Cidade, Cmb_UF, Cmd_Grava_NF,
                        Cmd_Produto, Cmd_Excluir_Produtos, Txt_Desc, Txt_Total, Cmd_Finalizar, Cmd_Excluir_NF,
                        Cmd_Cancelar, Cmd_Fechar, DataGrid1};
    // Neighbours are linked in pairs: the 17 widgets give 16 calls, and the i + 1 bound stops
    // before reading past the end.
    for (size_t i = 0; i + 1 < std::size(ordem); ++i)
        setTabOrder(ordem[i], ordem[i + 1]);
    // Only widgets whose keys or focus changes may need a rule are watched. A rule added to
    // eventFilter for another widget has no effect until that widget is listed here.
    for (QWidget* w : {static_cast<QWidget*>(Txt_NF), static_cast<QWidget*>(Msk_Data), static_cast<QWidget*>(Txt_Nome),
                       static_cast<QWidget*>(Txt_Doc), static_cast<QWidget*>(Txt_Endereco),
                       static_cast<QWidget*>(Txt_Cidade), static_cast<QWidget*>(Cmb_UF),
                       static_cast<QWidget*>(Txt_Desc), static_cast<QWidget*>(Txt_Total)})
        w->installEventFilter(this);

    // The logic buttons all go through acao, so each step sees the current boxes and its result is
    // shown. "&Sair" is the exception: it calls close() and meets the title-bar box in closeEvent.
    connect(Cmd_Grava_NF, &QPushButton::clicked, this, [this] { acao(&NotaModelo2::Cmd_Grava_NF_Click); });
    connect(Cmd_Produto, &QPushButton::clicked, this, [this] { acao(&NotaModelo2::Cmd_Produto_Click); });
    connect(Cmd_Excluir_Produtos, &QPushButton::clicked, this, [this] { acao(&NotaModelo2::Cmd_Excluir_Produtos_Click); });
    connect(Cmd_Finalizar, &QPushButton::clicked, this, [this] { acao(&NotaModelo2::Cmd_Finalizar_Click); });
    connect(Cmd_Cancelar, &QPushButton::clicked, this, [this] { acao(&NotaModelo2::Cmd_Cancelar_Click); });
    connect(Cmd_Excluir_NF, &QPushButton::clicked, this, [this] { acao(&NotaModelo2::Cmd_Excluir_NF_Click); });
    connect(Cmd_Fechar, &QPushButton::clicked, this, [this] { close(); });
    // The grid also reports a new current cell while refletir changes its rows. Without the guard
    // that would overwrite itemAtual in the middle of the repaint, before the selection is
    // restored from it.
    connect(DataGrid1, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (!m_refletindo)
            m_logica.itemAtual = linha;
    });
    // The logic calls this when items are to be entered. exec() returns only after the item window
    // has closed, and the repaint then shows the items and totals as the logic holds them. The
    // callback captures this window, so it may be called only while the window exists.
    m_logica.mostraItens = [this](ItemNotaModelo2& item) {
        Frm_NF2_Prod janela(item, this);
        janela.exec();
        refletir();
    };
    // The first repaint shows the state the logic object arrived with. The focus is set afterwards
    // because refletir may move it on the logic's request.
    refletir();
    Txt_NF->setFocus();
    CentralizaJanela(*this);
}

// Copies the boxes the operator can change. Labels, button states and grid rows are left out,
// since the logic is their source and they only travel the other way.
void Frm_NF2::lerCaixas() {
    m_logica.Txt_NF = Txt_NF->text();
    // displayText() keeps the separators and blanks of the mask, whereas text() would drop the
    // blanks. A half-typed date therefore reaches the logic with its gaps in place.
    m_logica.Msk_Data = Msk_Data->displayText();
    m_logica.Txt_Nome = Txt_Nome->text();
    m_logica.Txt_Doc = Txt_Doc->text();
    m_logica.Txt_Endereco = Txt_Endereco->text();
    m_logica.Txt_Cidade = Txt_Cidade->text();
    // Index -1 means that no state is chosen, and it is passed on as an empty text.
    m_logica.Cmb_UF = Cmb_UF->currentIndex() < 0 ? QString() : Cmb_UF->currentText();
    m_logica.Txt_Desc = Txt_Desc->text();
    m_logica.Txt_Total = Txt_Total->text();
}

// Runs one step of the logic between a read and a repaint. Reading first matters because the
// repaint overwrites every box: text not yet copied would be lost. The old focus request is
// dropped beforehand, so only the step just run can move the focus.
void Frm_NF2::acao(void (NotaModelo2::*passo)()) {
    lerCaixas();
    m_logica.foco.clear();
    (m_logica.*passo)();
    refletir();
}

// Repaints the whole window from the logic object. While m_refletindo is set, eventFilter and the
// grid's handler ignore what the repaint itself triggers, so any new widget update belongs between
// the two assignments of the flag.
void Frm_NF2::refletir() {
    m_refletindo = true;
    Txt_NF->setText(m_logica.Txt_NF);
    mostraMascara(Msk_Data, m_logica.Msk_Data);
    Txt_Nome->setText(m_logica.Txt_Nome);
    Txt_Doc->setText(m_logica.Txt_Doc);
    Txt_Endereco->setText(m_logica.Txt_Endereco);
    Txt_Cidade->setText(m_logica.Txt_Cidade);
    // findText gives -1 for a state that is not in the list, which leaves the combo without a
    // selection. lerCaixas then reads that back as an empty text.
    Cmb_UF->setCurrentIndex(Cmb_UF->findText(m_logica.Cmb_UF));
    Label1->setText(m_logica.Label1);
    Txt_Desc->setText(m_logica.Txt_Desc);
    Txt_Total->setText(m_logica.Txt_Total);
    Label6->setText(m_logica.Label6);
    Cmd_Grava_NF->setEnabled(m_logica.Cmd_Grava_NF_Habilitado);
    Cmd_Produto->setEnabled(m_logica.Cmd_Produto_Habilitado);
    Cmd_Excluir_Produtos->setEnabled(m_logica.Cmd_Excluir_Produtos_Habilitado);
    Cmd_Finalizar->setEnabled(m_logica.Cmd_Finalizar_Habilitado);
    Cmd_Excluir_NF->setEnabled(m_logica.Cmd_Excluir_NF_Habilitado);
    Cmd_Cancelar->setEnabled(m_logica.Cmd_Cancelar_Habilitado);
    // Sizing the grid first creates the rows that celulaNF2 fills and removes surplus rows left
    // from a longer list.
    DataGrid1->setRowCount(static_cast<int>(m_logica.itens.size()));
    for (int i = 0; i < static_cast<int>(m_logica.itens.size()); ++i) {
        const ItemNF2Tela& it = m_logica.itens[static_cast<size_t>(i)];
        celulaNF2(DataGrid1, i, 0, QString::number(it.codigo), true);
        celulaNF2(DataGrid1, i, 1, it.descricao, false);
        // The quantity is an integer count of thousandths, shown with three decimal places: 1500
        // stands for one and a half units.
        celulaNF2(DataGrid1, i, 2, textoDecimalBrasil(it.qdMilesimos, 3, false), true);
        celulaNF2(DataGrid1, i, 3, textoBrasil(it.unitario, false), true);
        celulaNF2(DataGrid1, i, 4, textoBrasil(it.total, false), true);
    }
    // A negative itemAtual means no current item, and the grid's selection is then left as it is.
    if (m_logica.itemAtual >= 0)
        DataGrid1->setCurrentCell(m_logica.itemAtual, 0);
    // The focus moves after the buttons are switched, because a disabled widget does not accept
    // it. The flag is still set, so the box being left does not run its lost-focus rule for this
    // move.
    focoPorNome(*this, m_logica.foco);
    m_refletindo = false;
}

// Returning true swallows the event, so the widget never sees the key. Whatever is not handled
// goes to the base class at the end and then on to the widget.
bool Frm_NF2::eventFilter(QObject* alvo, QEvent* evento) {
    if (m_refletindo)
        return QDialog::eventFilter(alvo, evento);
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        const QString texto = k->text();
        // Arrow and function keys carry no text, and Tab or Backspace give control characters, so
        // none of them count as printable. They still work for moving and deleting.
        const bool imprimivel = !texto.isEmpty() && texto[0].isPrint();
        if (alvo == Cmb_UF && imprimivel)
            return true; // the state is chosen from the list only
        // A lower-case key is replaced by its capital: typing "a" inserts "A" at the cursor, over
        // any selection and within the box's maximum length. Keys that upper-casing does not
        // change, such as digits, take the normal route.
        if ((alvo == Txt_Nome || alvo == Txt_Endereco || alvo == Txt_Cidade) && imprimivel && texto != texto.toUpper()) {
            static_cast<QLineEdit*>(alvo)->insert(texto.toUpper());
            return true;
        }
        // The box does not edit itself for these keys. The logic receives the present text and the
        // key, works out the new text, and the box shows it.
        if (alvo == Txt_Desc && (imprimivel || k->key() == Qt::Key_Backspace)) {
            // True only when the whole text is selected. A partial selection, or an empty box, is
            // passed as false.
            const bool selecionada = Txt_Desc->hasSelectedText() && Txt_Desc->selectedText() == Txt_Desc->text();
            m_logica.Txt_Desc = Txt_Desc->text();
            m_logica.Txt_Desc_Tecla(k->key() == Qt::Key_Backspace ? QChar(u'\b') : texto[0], selecionada);
            Txt_Desc->setText(m_logica.Txt_Desc);
            // The cursor goes to the right end with nothing selected, so the next key is not taken
            // as typed over a selection.
            Txt_Desc->end(false);
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut) {
        // No acao runs here, so the date alone is copied in, checked by the logic and shown again,
        // since the logic may have changed it.
        if (alvo == Msk_Data) {
            m_logica.Msk_Data = Msk_Data->displayText();
            m_logica.Msk_Data_LostFocus();
            mostraMascara(Msk_Data, m_logica.Msk_Data);
        } else if (alvo == Txt_Desc || alvo == Txt_Total) {
            // Leaving either box applies the same rule, which starts from the discount. The total
            // box then takes the logic's value, whatever had been typed in it.
            m_logica.Txt_Desc = Txt_Desc->text();
            m_logica.Txt_Desc_LostFocus();
            Txt_Total->setText(m_logica.Txt_Total);
        }
    }
    // Focus events are passed on even after a rule has run, because the widget still has to do its
    // own work on losing the focus.
    return QDialog::eventFilter(alvo, evento);
}

// Esc is no key of this window; the title-bar box leaves as "&Sair" does.
void Frm_NF2::keyPressEvent(QKeyEvent* evento) {
    // QDialog answers Esc by rejecting the dialog. Accepting the key here stops it before that
    // handler; other keys are passed down.
    if (evento->key() == Qt::Key_Escape) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

// Both ways out, the button and the title bar, end here. The logic's closing step runs before the
// window goes, and m_saiu limits it to one run should a second close event arrive. The step
// returns nothing that is checked, so it cannot hold the window open.
void Frm_NF2::closeEvent(QCloseEvent* evento) {
    if (!m_saiu) {
        m_saiu = true;
        m_logica.Cmd_Fechar_Click();
    }
    evento->accept();
    // The base class rejects a dialog that is still visible, which ends the exec() in
    // mostrarFrm_NF2.
    QDialog::closeEvent(evento);
}

// No window is built when Form_Load returns false. The logic object is declared before the window,
// so it is destroyed after it and the window's reference stays valid throughout.
void mostrarFrm_NF2(Contexto& ctx, QWidget* pai) {
    NotaModelo2 logica(ctx);
    if (!logica.Form_Load())
        return;
    Frm_NF2 janela(logica, pai);
    janela.exec();
}

// ---- Frm_NF2_Prod ----

Frm_NF2_Prod::Frm_NF2_Prod(ItemNotaModelo2& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint),
      m_logica(logica) {
    // The item window is assembled like the invoice window: widgets, layouts, Tab order, filters,
    // connections, callback, then a first repaint.
    setObjectName(QStringLiteral("Frm_NF2_Prod"));
    setWindowTitle(QStringLiteral(" NF Modelo 2 # Produtos #"));
    setModal(true);
    setFixedSize(pxDeTwips(9600), pxDeTwips(5025));
    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Menu Fiscal"));

    auto* fp = new QGroupBox(QStringLiteral("Produto"), this);
    Txt_Cod_Vestrak = caixaNF2(fp, "Txt_Cod_Vestrak");
    Cmd_Confirma_Prod = botaoNF2(fp, "Cmd_Confirma_Prod", "&OK");
    Lbl_Descricao = rotuloNF2(fp, "Lbl_Descricao");
    Lbl_Preco = rotuloNF2(fp, "Lbl_Preco");
    Lbl_Estoque = rotuloNF2(fp, "Lbl_Estoque");
    Cmd_Consultar_Prod = botaoNF2(fp, "Cmd_Consultar_Prod", "&Consultar Produto");
    auto* g1 = new QGridLayout(fp);
    g1->addWidget(new QLabel(QStringLiteral("Código:"), fp), 0, 0);
    g1->addWidget(Txt_Cod_Vestrak, 0, 1);
    g1->addWidget(Cmd_Confirma_Prod, 0, 2);
    g1->addWidget(Cmd_Consultar_Prod, 0, 3);
    g1->addWidget(new QLabel(QStringLiteral("Descrição:"), fp), 1, 0);
    g1->addWidget(Lbl_Descricao, 1, 1, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("Preço Venda:"), fp), 2, 0);
    g1->addWidget(Lbl_Preco, 2, 1);
    g1->addWidget(new QLabel(QStringLiteral("Estoque:"), fp), 2, 2);
    g1->addWidget(Lbl_Estoque, 2, 3);

    auto* fm = new QGroupBox(QStringLiteral("Movimento"), this);
    Txt_Val_Unit = caixaNF2(fm, "Txt_Val_Unit");
    // Unit price, total and ICMS are shown but not typed. Code and quantity are the only inputs,
    // which is why lerCaixas reads just those two.
    Txt_Val_Unit->setReadOnly(true);
    Txt_Qd = caixaNF2(fm, "Txt_Qd");
    Txt_Qd->setAlignment(Qt::AlignRight);
    Txt_Val_Total = caixaNF2(fm, "Txt_Val_Total");
    Txt_Val_Total->setReadOnly(true);
    Txt_Icms = caixaNF2(fm, "Txt_Icms");
    Txt_Icms->setReadOnly(true);
    Cmd_Confirma_Venda = botaoNF2(fm, "Cmd_Confirma_Venda", "Confirma &Item");
    Cmd_Concluir = botaoNF2(fm, "Cmd_Concluir", "&Fechar");
    auto* g2 = new QGridLayout(fm);
    g2->addWidget(new QLabel(QStringLiteral("Valor Unitário:"), fm), 0, 0);
    g2->addWidget(Txt_Val_Unit, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("Qd:"), fm), 0, 2);
    g2->addWidget(Txt_Qd, 0, 3);
    g2->addWidget(new QLabel(QStringLiteral("Valor Total:"), fm), 1, 0);
    g2->addWidget(Txt_Val_Total, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("ICMS: (%)"), fm), 1, 2);
    g2->addWidget(Txt_Icms, 1, 3);
    g2->addWidget(Cmd_Confirma_Venda, 2, 2);
    g2->addWidget(Cmd_Concluir, 2, 3);

    auto* geral = new QVBoxLayout(this);
    geral->setMenuBar(menu);
    geral->addWidget(fp);
    geral->addWidget(fm);

    QWidget* ordem[] = {Txt_Cod_Vestrak, Cmd_Confirma_Prod, Cmd_Consultar_Prod, Txt_Val_Unit, Txt_Qd,
                        Txt_Val_Total, Txt_Icms, Cmd_Confirma_Venda, Cmd_Concluir};
    for (size_t i = 0; i + 1 < std::size(ordem); ++i)
        setTabOrder(ordem[i], ordem[i + 1]);
    Txt_Cod_Vestrak->installEventFilter(this);
    Txt_Qd->installEventFilter(this);

    // textEdited fires for the operator's typing but not for setText, so the repaint inside this
    // handler does not call it again.
    connect(Txt_Cod_Vestrak, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_logica.Txt_Cod_Vestrak_Change(t);
        refletir();
    });
    // The counterpart of acao in the invoice window, with the same order of read, clear focus,
    // step, repaint. The connections copy it by value, since this local variable is gone once the
    // constructor returns.
    auto passo = [this](void (ItemNotaModelo2::*f)()) {
        lerCaixas();
        m_logica.foco.clear();
        (m_logica.*f)();
        refletir();
    };
    connect(Cmd_Confirma_Prod, &QPushButton::clicked, this, [passo] { passo(&ItemNotaModelo2::Cmd_Confirma_Prod_Click); });
    connect(Cmd_Consultar_Prod, &QPushButton::clicked, this, [passo] { passo(&ItemNotaModelo2::Cmd_Consultar_Prod_Click); });
    connect(Cmd_Confirma_Venda, &QPushButton::clicked, this, [passo] { passo(&ItemNotaModelo2::Cmd_Confirma_Venda_Click); });
    // Closing runs no step of the logic. The invoice window ignores the result of exec(), so this
    // button and the title-bar box have the same effect there.
    connect(Cmd_Concluir, &QPushButton::clicked, this, &QDialog::accept);
    // Lets the logic open the product search on top of this window without knowing about widgets.
    m_logica.mostraPesquisa = [this](PesquisaProdutos& pesquisa) { mostrarFrmMostraProdutos(pesquisa, this); };
    refletir();
    CentralizaJanela(*this);
}

// The code enters through the same method as a typed change, so the logic treats both alike; the
// quantity is a plain copy.
void Frm_NF2_Prod::lerCaixas() {
    m_logica.Txt_Cod_Vestrak_Change(Txt_Cod_Vestrak->text());
    m_logica.Txt_Qd = Txt_Qd->text();
}

// Same scheme as in the invoice window: the flag silences the event filter, and the focus request
// is served last.
void Frm_NF2_Prod::refletir() {
    m_refletindo = true;
    Txt_Cod_Vestrak->setText(m_logica.Txt_Cod_Vestrak);
    Lbl_Descricao->setText(m_logica.Lbl_Descricao);
    Lbl_Preco->setText(m_logica.Lbl_Preco);
    Lbl_Estoque->setText(m_logica.Lbl_Estoque);
    Txt_Val_Unit->setText(m_logica.Txt_Val_Unit);
    Txt_Qd->setText(m_logica.Txt_Qd);
    Txt_Val_Total->setText(m_logica.Txt_Val_Total);
    Txt_Icms->setText(m_logica.Txt_Icms);
    Cmd_Consultar_Prod->setEnabled(m_logica.Cmd_Consultar_Prod_Habilitado);
    focoPorNome(*this, m_logica.foco);
    m_refletindo = false;
}

bool Frm_NF2_Prod::eventFilter(QObject* alvo, QEvent* evento) {
    if (m_refletindo)
        return QDialog::eventFilter(alvo, evento);
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Enter, on the main keys or the numeric pad, acts as a press of "&OK". The key is
        // swallowed so the dialog does not handle it as well.
        if (alvo == Txt_Cod_Vestrak && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            Cmd_Confirma_Prod->click();
            return true;
        }
        const QString texto = k->text();
        // Works like the discount box: printable keys and Backspace go to the logic, which returns
        // the whole new text.
        if (alvo == Txt_Qd && ((!texto.isEmpty() && texto[0].isPrint()) || k->key() == Qt::Key_Backspace)) {
            const bool selecionada = Txt_Qd->hasSelectedText() && Txt_Qd->selectedText() == Txt_Qd->text();
            m_logica.Txt_Qd = Txt_Qd->text();
            m_logica.Txt_Qd_Tecla(k->key() == Qt::Key_Backspace ? QChar(u'\b') : texto[0], selecionada);
            Txt_Qd->setText(m_logica.Txt_Qd);
            Txt_Qd->end(false);
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut && alvo == Txt_Qd) {
        // Leaving the quantity lets the logic apply its rule, and the line total is refreshed at
        // once, without a full repaint.
        m_logica.Txt_Qd = Txt_Qd->text();
        m_logica.Txt_Qd_LostFocus();
        Txt_Val_Total->setText(m_logica.Txt_Val_Total);
    }
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
