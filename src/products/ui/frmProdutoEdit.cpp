/*
 * Builds the product editor and carries data between its boxes and EdicaoProduto, which makes the
 * decisions. Actions follow one pattern: lerCaixas copies the boxes into the logic, a logic method
 * runs, and refletir writes the result back with the enabled states and any focus request. Leaving
 * the description or the purchase unit also calls the logic, through eventFilter, and m_refletindo
 * silences that while the dialog itself is moving the focus. Further windows open through the
 * mostra members, which are checked for being empty before use. Esc and cmdLimpar go through
 * reject and may be refused by the logic, while cmdFechar and the close box leave at once.
 */
#include "products/ui/frmProdutoEdit.h"
#include "base/ui/Twips.h"

#include "base/NumeroBrasil.h"
#include "base/ui/CentralizaJanela.h"
#include "products/EdicaoProduto.h"
#include "products/ManutencaoEstoque.h"
#include "products/ui/Frm_HelpProdutoEdit.h"
#include "products/ui/Frm_Manutencao.h"
#include "products/ui/Frm_UN.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// A maximo of 0 sets no limit of its own and leaves Qt's default length. The object name matters
// beyond styling, because refletir finds the box to focus by it.
QLineEdit* caixa(QWidget* pai, const char* nome, int maximo = 0, Qt::Alignment a = Qt::AlignLeft) {
    auto* c = new QLineEdit(pai);
    c->setObjectName(QString::fromLatin1(nome));
    if (maximo > 0)
        c->setMaxLength(maximo);
    c->setAlignment(a | Qt::AlignVCenter);
    return c;
}

QComboBox* lista(QWidget* pai, const char* nome, const QStringList& itens) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    // addItems on an empty list selects the first entry; -1 undoes that, so a fresh list shows no
    // choice and reads as empty text.
    c->setCurrentIndex(-1);
    return c;
}

QPushButton* reticencias(QWidget* pai, const char* nome, const char* dica) {
    auto* b = new QPushButton(QStringLiteral("..."), pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(QString::fromUtf8(dica));
    b->setEnabled(false);
    // Keeps these small buttons from taking over as the default button, which is cmdOK.
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

// Limits typing to the digits 0 to 9, with an empty box allowed. The expression is shared by the
// boxes, while each validator belongs to its box and goes with it. Text set by the program is not
// held back by a validator.
void digitosSo(QLineEdit* c) {
    static const QRegularExpression digitos(QStringLiteral("[0-9]*"));
    c->setValidator(new QRegularExpressionValidator(digitos, c));
}

// Turns typed letters into capitals at once. setText doesn't emit textEdited, so this does not
// loop, and text coming from the logic is shown as it stands.
void maiusculas(QLineEdit* c) {
    QObject::connect(c, &QLineEdit::textEdited, c, [c](const QString& t) {
        const QString m = t.toUpper();
        // Text that is already upper case is left alone, because setText would clear the undo
        // history and send the cursor to the end.
        if (m != t) {
            const int pos = c->cursorPosition();
            c->setText(m);
            c->setCursorPosition(pos);
        }
    });
}

// An amount box: digits enter from the right with `casas` decimals; anything else is dropped.
void formataValor(QLineEdit* c, int casas) {
    QObject::connect(c, &QLineEdit::textEdited, c, [c, casas](const QString& t) {
        // CaixaValor gets the edited text together with the text shown before the edit, which is
        // kept in the box's anterior property.
        c->setText(CaixaValor(t, casas, c->property("anterior").toString()));
        c->setCursorPosition(int(c->text().size()));
        // Read back from the box rather than from the result, so a cut made by the maximum length
        // is included. poeTexto keeps the same property for text set by the program; if the two
        // drifted apart, the next key would be judged against an old amount.
        c->setProperty("anterior", c->text());
    });
}

// A quantity is typed as it reads: "50" is fifty, "1,5" one and a half (at most `casas`
// decimals); Tab into the box selects it, so the typing replaces what it showed.
void quantidade(QLineEdit* c, int casas) {
    // With casas at 2, "12,50", "12," and an empty box pass, while "12,505", "1.5" and a tenth
    // digit before the comma are refused.
    c->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,9}(,[0-9]{0,%1})?").arg(casas)), c));
}

// Writes text from the logic into a box. Equal text is not set again, which spares the cursor and
// the undo history, but anterior is updated either way so that an amount box has the right
// starting point for the next key.
void poeTexto(QLineEdit* c, const QString& t) {
    if (c->text() != t)
        c->setText(t);
    c->setProperty("anterior", t);
}

// The search is for the exact text, capitals included. A text that isn't in the list, empty text
// too, gives -1 and so shows no choice.
void poeLista(QComboBox* c, const QString& t) { c->setCurrentIndex(c->findText(t)); }

} // namespace

// Builds the groups from top to bottom, then sets fonts, event filters and tab order, and last
// lets the logic activate and shows its state. That order matters: the font search, the tab chain
// and the size need the finished widgets, and refletir needs them all to exist.
frmProdutoEdit::frmProdutoEdit(EdicaoProduto& logica, const QString& tag, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica), m_tag(tag) {
    setObjectName(QStringLiteral("frmProdutoEdit"));
    setWindowTitle(QStringLiteral("Edição de Produto"));
    setModal(true);
    // Prepared here but applied near the end, to the edit boxes and lists; the labels and buttons
    // keep the dialog's own font.
    QFont f = font();
    f.setFamily(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    f.setBold(true);

    // ---- " Informações de Compra" ----
    auto* compra = new QGroupBox(QStringLiteral(" Informações de Compra"), this);
    LbAcao = new QLabel(QStringLiteral("Novo"), this);
    LbAcao->setObjectName(QStringLiteral("LbAcao"));
    LbAcao->setAlignment(Qt::AlignCenter);
    LbAcao->setAutoFillBackground(true);
    LbAcao->setBackgroundRole(QPalette::Highlight);
    LbAcao->setForegroundRole(QPalette::HighlightedText);
    QFont fa = LbAcao->font();
    fa.setPointSize(12);
    fa.setBold(true);
    LbAcao->setFont(fa);
    LbAcao->setMinimumWidth(120);

    txtCodigo = caixa(compra, "txtCodigo", 14);
    digitosSo(txtCodigo);
    txtDescricao = caixa(compra, "txtDescricao", 255);
    maiusculas(txtDescricao);
    Txt_NCM = caixa(compra, "Txt_NCM", 8);
    digitosSo(Txt_NCM);
    Cmd_NCM = reticencias(compra, "Cmd_NCM", "Código NCM");
    Txt_CST = caixa(compra, "Txt_CST", 8);
    digitosSo(Txt_CST);
    Cmd_CST = reticencias(compra, "Cmd_CST", "Código CST");
    Text1 = caixa(compra, "Text1", 0, Qt::AlignHCenter);
    digitosSo(Text1);
    Txt_UN_Entrada = caixa(compra, "Txt_UN_Entrada", 6, Qt::AlignHCenter);
    maiusculas(Txt_UN_Entrada);
    Txt_QD_Embalagem = caixa(compra, "Txt_QD_Embalagem", 0, Qt::AlignRight);
    quantidade(Txt_QD_Embalagem, 5);
    // The wording of these entries is the stored value: lerCaixas hands over the chosen text and
    // poeLista looks it up again by exact match. Changing an entry would leave products that hold
    // the old wording with no choice shown.
    Combo4 = lista(compra, "Combo4",
                   {QStringLiteral("MERCADORIA PARA REVENDA"), QStringLiteral("MATERIA-PRIMA"),
                    QStringLiteral("EMBALAGEM"), QStringLiteral("PRODUTO EM PRECESSO"), QStringLiteral("PRODUTO ACABADO"),
                    QStringLiteral("SUBPRODUTO"), QStringLiteral("PRODUTO INTERMEDIARIO"),
                    QStringLiteral("MATERIA DE USO E CONSUMO"), QStringLiteral("ATIVO IMOBILIZADO"),
                    QStringLiteral("SERVIÇOS"), QStringLiteral("OUTROS INSUMOS"), QStringLiteral("OUTRAS")});
    Combo2 = lista(compra, "Combo2", {QStringLiteral("TERCEIROS"), QStringLiteral("PROPRIA")});
    Combo3 = lista(compra, "Combo3", {QStringLiteral("ICMS"), QStringLiteral("ISSQN")});
    Txt_Codigo_IPI = caixa(compra, "Txt_Codigo_IPI", 3);
    digitosSo(Txt_Codigo_IPI);
    auto* cmdIPI = reticencias(compra, "Cmd_IPI", "Código IPI");
    Txt_Codigo_TIPE = caixa(compra, "Txt_Codigo_TIPE", 4);
    digitosSo(Txt_Codigo_TIPE);
    auto* cmdTIPE = reticencias(compra, "Cmd_TIPE", "Código IPI");
    Txt_Codigo_Genero = caixa(compra, "Txt_Codigo_Genero", 2, Qt::AlignHCenter);
    digitosSo(Txt_Codigo_Genero);
    Txt_Codigo_Genero->setToolTip(QStringLiteral("Código Genero só é necessário para aquisição de produtos primários"));
    auto* cmdGenero = reticencias(compra, "Cmd_Genero", "Código IPI");

    auto rotulo = [](QWidget* dono, const char* t, const char* dica = nullptr) {
        auto* l = new QLabel(QString::fromUtf8(t), dono);
        if (dica)
            l->setToolTip(QString::fromUtf8(dica));
        return l;
    };
    auto* gc = new QGridLayout(compra);
    // LbAcao was created on the dialog; adding it to this layout makes it a child of the purchase
    // group.
    gc->addWidget(LbAcao, 0, 0, 1, 6, Qt::AlignHCenter);
    gc->addWidget(rotulo(compra, "Código de Barras:"), 1, 0);
    gc->addWidget(txtCodigo, 1, 1);
    gc->addWidget(rotulo(compra, "Descrição NF:"), 1, 2);
    gc->addWidget(txtDescricao, 1, 3, 1, 3);
    gc->addWidget(rotulo(compra, "Cód. NCM:",
                         "Código da Nomenclatura Comum do Mercosul só é obrigado para empresas classificadas como "
                         "Industrias /  substitutos tributários /  empresas que realizarem operações de exportação ou "
                         "importação"),
                  2, 0);
    auto* ncm = new QHBoxLayout;
    ncm->addWidget(Txt_NCM);
    ncm->addWidget(Cmd_NCM);
    gc->addLayout(ncm, 2, 1);
    gc->addWidget(rotulo(compra, "CST"), 2, 2);
    auto* cst = new QHBoxLayout;
    cst->addWidget(Txt_CST);
    cst->addWidget(Cmd_CST);
    gc->addLayout(cst, 2, 3);
    gc->addWidget(rotulo(compra, "CFOP:"), 2, 4);
    gc->addWidget(Text1, 2, 5);
    gc->addWidget(rotulo(compra, "U.N.:"), 3, 0);
    gc->addWidget(Txt_UN_Entrada, 3, 1);
    gc->addWidget(rotulo(compra, "QD:"), 3, 2);
    gc->addWidget(Txt_QD_Embalagem, 3, 3);
    gc->addWidget(rotulo(compra, "Tipo Produto:"), 3, 4);
    gc->addWidget(Combo4, 3, 5);
    gc->addWidget(rotulo(compra, "Produção:"), 4, 0);
    gc->addWidget(Combo2, 4, 1);
    gc->addWidget(rotulo(compra, "Tributação:"), 4, 2);
    gc->addWidget(Combo3, 4, 3);
    gc->addWidget(rotulo(compra, "Cód. IPI:", "Tabela de Incidência do IPI"), 4, 4);
    auto* ipi = new QHBoxLayout;
    ipi->addWidget(Txt_Codigo_IPI);
    ipi->addWidget(cmdIPI);
    gc->addLayout(ipi, 4, 5);
    gc->addWidget(rotulo(compra, "Cód.Serviço (TIPI):",
                         "Código do serviço conforme lista do Anexo I da Lei Complementar Federal nº 116/03."),
                  5, 0);
    auto* tipe = new QHBoxLayout;
    tipe->addWidget(Txt_Codigo_TIPE);
    tipe->addWidget(cmdTIPE);
    gc->addLayout(tipe, 5, 1);
    gc->addWidget(rotulo(compra, "Cod. Gerero:"), 5, 2);
    auto* genero = new QHBoxLayout;
    genero->addWidget(Txt_Codigo_Genero);
    genero->addWidget(cmdGenero);
    gc->addLayout(genero, 5, 3);

    // ---- " Informações de Venda Impressora Fiscal:" ----
    auto* venda = new QGroupBox(QStringLiteral(" Informações de Venda Impressora Fiscal:"), this);
    Txt_Codigo_Fornecedor = caixa(venda, "Txt_Codigo_Fornecedor", 14);
    txtAbreviacao = caixa(venda, "txtAbreviacao", 30);
    maiusculas(txtAbreviacao);
    TxtUN = caixa(venda, "TxtUN", 2, Qt::AlignHCenter);
    maiusculas(TxtUN);
    txtST = caixa(venda, "txtST", 2, Qt::AlignHCenter);
    digitosSo(txtST);
    txtDEP = caixa(venda, "txtDEP", 2, Qt::AlignHCenter);
    digitosSo(txtDEP);
    Combo1 = lista(venda, "Combo1", {QStringLiteral("ARREDONDA"), QStringLiteral("TRUNCA")});
    auto* gv = new QGridLayout(venda);
    gv->addWidget(rotulo(venda, "Código Fornecedor:"), 0, 0);
    gv->addWidget(Txt_Codigo_Fornecedor, 0, 1, 1, 3);
    gv->addWidget(rotulo(venda, "Desc. Abreviada:"), 1, 0);
    gv->addWidget(txtAbreviacao, 1, 1, 1, 3);
    gv->addWidget(rotulo(venda, "U.N.:"), 2, 0);
    gv->addWidget(TxtUN, 2, 1);
    gv->addWidget(rotulo(venda, "ST:"), 2, 2);
    gv->addWidget(txtST, 2, 3);
    gv->addWidget(rotulo(venda, "Dep.:"), 3, 0);
    gv->addWidget(txtDEP, 3, 1);
    gv->addWidget(rotulo(venda, "Trunca / Arredonda:"), 3, 2);
    gv->addWidget(Combo1, 3, 3);

    // ---- "Valores:" and "Quantidades:" ----
    auto* valores = new QGroupBox(QStringLiteral("Valores:"), this);
    Txt_VL_UltimaCompra = caixa(valores, "Txt_VL_UltimaCompra", 14, Qt::AlignRight);
    // Typing in this box is rewritten after every edit, unlike the quantity boxes, where a
    // validator just refuses what doesn't fit.
    formataValor(Txt_VL_UltimaCompra, 2);
    txtUnitario = caixa(valores, "txtUnitario", 0, Qt::AlignRight);
    formataValor(txtUnitario, 2);
    auto* gvl = new QGridLayout(valores);
    gvl->addWidget(rotulo(valores, "Última compra:"), 0, 0);
    gvl->addWidget(Txt_VL_UltimaCompra, 0, 1);
    gvl->addWidget(rotulo(valores, "Preço Venda:"), 1, 0);
    gvl->addWidget(txtUnitario, 1, 1);
    auto* quantidades = new QGroupBox(QStringLiteral("Quantidades:"), this);
    // The stock is a label, not a box: refletir fills it and lerCaixas never reads it, so it can't
    // be changed from this window.
    Txt_Ret_Est = new QLabel(quantidades);
    Txt_Ret_Est->setObjectName(QStringLiteral("Txt_Ret_Est"));
    Txt_Ret_Est->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Txt_Ret_Est->setFrameShape(QFrame::Panel);
    Txt_Ret_Est->setFrameShadow(QFrame::Sunken);
    Txt_Estoque_Ideal = caixa(quantidades, "Txt_Estoque_Ideal", 0, Qt::AlignRight);
    quantidade(Txt_Estoque_Ideal, 2);
    auto* gq = new QGridLayout(quantidades);
    gq->addWidget(rotulo(quantidades, "Estoque:"), 0, 0);
    gq->addWidget(Txt_Ret_Est, 0, 1);
    gq->addWidget(rotulo(quantidades, "Ideal:"), 1, 0);
    gq->addWidget(Txt_Estoque_Ideal, 1, 1);

    // ---- "Controles:" ----
    auto* controles = new QGroupBox(QStringLiteral("Controles:"), this);
    auto botao = [controles](const char* texto, const char* nome) {
        auto* b = new QPushButton(QString::fromUtf8(texto), controles);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    cmdOK = botao("&OK", "cmdOK");
    // Enter in an edit box therefore acts as a click on cmdOK.
    cmdOK->setDefault(true);
    cmdExcluir = botao("&Excluir", "cmdExcluir");
    cmdExcluir->setEnabled(false);
    cmdLimpar = botao("&Limpar", "cmdLimpar");
    cmdEstoque = botao("&Estoque Inicial", "cmdEstoque");
    cmdHelp = botao("&Help", "cmdHelp");
    cmdFechar = botao("&Fechar", "cmdFechar");
    auto* gb = new QGridLayout(controles);
    gb->addWidget(cmdOK, 0, 0);
    gb->addWidget(cmdExcluir, 0, 1);
    gb->addWidget(cmdLimpar, 1, 0);
    gb->addWidget(cmdEstoque, 1, 1);
    gb->addWidget(cmdHelp, 2, 0);
    gb->addWidget(cmdFechar, 2, 1);

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(venda, 3);
    auto* direita = new QVBoxLayout;
    auto* numeros = new QHBoxLayout;
    numeros->addWidget(valores);
    numeros->addWidget(quantidades);
    direita->addLayout(numeros);
    direita->addWidget(controles);
    baixo->addLayout(direita, 2);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(compra);
    raiz->addLayout(baixo);

    // Finds the boxes by type, so it has to come after the last one is created; a box added below
    // this point would miss the font.
    const QList<QLineEdit*> caixas = findChildren<QLineEdit*>();
    for (QLineEdit* c : caixas)
        c->setFont(f);
    for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4}) {
        c->setFont(f);
        c->installEventFilter(this);
    }
    // These two boxes have work to do when the focus leaves them; the lists above are watched for
    // typed keys.
    txtDescricao->installEventFilter(this);
    Txt_UN_Entrada->installEventFilter(this);

    QWidget* ordem[] = {txtCodigo, txtDescricao, Txt_NCM, Cmd_NCM, Txt_CST, Cmd_CST, Text1, Txt_UN_Entrada,
                        Txt_QD_Embalagem, Combo4, Combo2, Combo3, Txt_Codigo_IPI, Txt_Codigo_TIPE,
                        Txt_Codigo_Genero, Txt_Codigo_Fornecedor, txtAbreviacao, TxtUN, txtST, txtDEP, Combo1,
                        Txt_VL_UltimaCompra, txtUnitario, Txt_Estoque_Ideal, cmdOK, cmdExcluir, cmdLimpar,
                        cmdEstoque, cmdHelp, cmdFechar};
    // Goes from first to last because each call places the second widget right after the first;
    // linking the pairs in another order could break the chain.
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    // These three buttons are not in the tab chain above, so they are kept from taking the focus
    // at all.
    for (QWidget* w : {static_cast<QWidget*>(cmdIPI), static_cast<QWidget*>(cmdTIPE), static_cast<QWidget*>(cmdGenero)})
        w->setFocusPolicy(Qt::NoFocus);

    // Taken after fonts and layouts are set, since both change the size hint. The larger value
    // wins: 13110 twips are 874 pixels at 96 dots per inch, so a hint of 900 would make the window
    // 900 wide and nothing would be cut off.
    setFixedSize(qMax(pxDeTwips(13110), sizeHint().width()), qMax(pxDeTwips(6975), sizeHint().height()));

    // The default windows are modal and have the editor as parent. Each call returns after its
    // window is left, and the callers rely on that to read the outcome on the next line.
    mostraManutencao = [this](ManutencaoEstoque& m) {
        Frm_Manutencao janela(m, this);
        janela.exec();
    };
    mostraUnidades = [this](const QString& unidade) {
        return abrirFrm_UN(m_logica.contexto(), unidade, this);
    };
    mostraHelp = [this] {
        Frm_HelpProdutoEdit janela(m_logica.contexto(), this);
        janela.exec();
    };

    connect(cmdOK, &QPushButton::clicked, this, &frmProdutoEdit::ok);
    // Goes to the dialog's own reject, the same path as Esc, so the logic decides whether the
    // window may close.
    connect(cmdLimpar, &QPushButton::clicked, this, &frmProdutoEdit::reject);
    connect(cmdExcluir, &QPushButton::clicked, this, [this] {
        // Deletion works on what the boxes show now, so they are read first, and the dialog stays
        // open afterwards with the new state.
        lerCaixas();
        m_logica.cmdExcluir_Click();
        refletir();
    });
    connect(cmdEstoque, &QPushButton::clicked, this, &frmProdutoEdit::estoque);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (mostraHelp)
            mostraHelp();
    });
    // Calls done directly; going through reject would run the clearing step of the logic first.
    connect(cmdFechar, &QPushButton::clicked, this, [this] { QDialog::done(QDialog::Rejected); });

    // Activation runs once for the opening request; the boxes then show what it set.
    m_logica.Form_Activate(m_tag);
    refletir();
    CentralizaJanela(*this);
}

// Copies the boxes and lists into the logic and has to run before a logic method that uses them.
// It mirrors refletir: a field missing here would have its typed text overwritten by the old value
// at the next refresh.
void frmProdutoEdit::lerCaixas() {
    EdicaoProduto& l = m_logica;
    l.txtCodigo = txtCodigo->text();
    l.txtDescricao = txtDescricao->text();
    l.Txt_NCM = Txt_NCM->text();
    l.Txt_CST = Txt_CST->text();
    l.Text1 = Text1->text();
    l.Txt_UN_Entrada = Txt_UN_Entrada->text();
    l.Txt_QD_Embalagem = Txt_QD_Embalagem->text();
    l.Combo4 = Combo4->currentText();
    l.Combo2 = Combo2->currentText();
    l.Combo3 = Combo3->currentText();
    l.Txt_Codigo_IPI = Txt_Codigo_IPI->text();
    l.Txt_Codigo_TIPE = Txt_Codigo_TIPE->text();
    l.Txt_Codigo_Genero = Txt_Codigo_Genero->text();
    l.Txt_Codigo_Fornecedor = Txt_Codigo_Fornecedor->text();
    l.txtAbreviacao = txtAbreviacao->text();
    l.TxtUN = TxtUN->text();
    l.txtST = txtST->text();
    l.txtDEP = txtDEP->text();
    l.Combo1 = Combo1->currentText();
    l.Txt_VL_UltimaCompra = Txt_VL_UltimaCompra->text();
    l.txtUnitario = txtUnitario->text();
    l.Txt_Estoque_Ideal = Txt_Estoque_Ideal->text();
    // Drops a focus request left from before, so that the next refletir obeys just what the coming
    // call asks for.
    l.foco.clear();
}

// Writes the logic's state into the widgets. It never closes the dialog; the callers decide that.
void frmProdutoEdit::refletir() {
    // Disabling or moving away from a focused box raises FocusOut, and without this flag the
    // filter would take it for the user leaving the box and call the logic again in the middle of
    // the refresh.
    m_refletindo = true;
    const EdicaoProduto& l = m_logica;
    LbAcao->setText(l.LbAcao);
    const std::pair<QLineEdit*, const QString*> caixas[] = {
        {txtCodigo, &l.txtCodigo},
        {txtDescricao, &l.txtDescricao},
        {Txt_NCM, &l.Txt_NCM},
        {Txt_CST, &l.Txt_CST},
        {Text1, &l.Text1},
        {Txt_UN_Entrada, &l.Txt_UN_Entrada},
        {Txt_QD_Embalagem, &l.Txt_QD_Embalagem},
        {Txt_Codigo_IPI, &l.Txt_Codigo_IPI},
        {Txt_Codigo_TIPE, &l.Txt_Codigo_TIPE},
        {Txt_Codigo_Genero, &l.Txt_Codigo_Genero},
        {Txt_Codigo_Fornecedor, &l.Txt_Codigo_Fornecedor},
        {txtAbreviacao, &l.txtAbreviacao},
        {TxtUN, &l.TxtUN},
        {txtST, &l.txtST},
        {txtDEP, &l.txtDEP},
        {Txt_VL_UltimaCompra, &l.Txt_VL_UltimaCompra},
        {txtUnitario, &l.txtUnitario},
        {Txt_Estoque_Ideal, &l.Txt_Estoque_Ideal},
    };
    for (const auto& [c, t] : caixas)
        poeTexto(c, *t);
    poeLista(Combo1, l.Combo1);
    poeLista(Combo2, l.Combo2);
    poeLista(Combo3, l.Combo3);
    poeLista(Combo4, l.Combo4);
    Txt_Ret_Est->setText(l.Txt_Ret_Est);
    // The enabled states are set before the focus, because setFocus has no effect on a disabled
    // widget.
    txtCodigo->setEnabled(l.txtCodigoHabilitado);
    cmdExcluir->setEnabled(l.cmdExcluirHabilitado);
    cmdEstoque->setEnabled(l.cmdEstoqueHabilitado);
    if (m_logica.tabPendente) {
        // The Tab the activation sends after putting the focus on the supplier's code.
        m_logica.tabPendente = false;
        // The box after Txt_Codigo_Fornecedor in the tab order. It replaces whatever focus the
        // activation asked for, and the flag is cleared so it happens once.
        m_logica.foco = QStringLiteral("txtAbreviacao");
    }
    if (!m_logica.foco.isEmpty()) {
        // foco holds an object name, such as txtAbreviacao. A name that matches no child is
        // dropped without moving the focus.
        if (auto* w = findChild<QWidget*>(m_logica.foco))
            w->setFocus(Qt::OtherFocusReason);
        m_logica.foco.clear();
    }
    m_refletindo = false;
}

// The dialog stays open whatever the logic did, showing its state and the box it wants focused.
void frmProdutoEdit::ok() {
    lerCaixas();
    m_logica.cmdOK_Click();
    refletir();
}

// Opens the stock window for the current product. The logic may refuse, in which case the editor
// is refreshed and stays.
void frmProdutoEdit::estoque() {
    lerCaixas();
    if (!m_logica.cmdEstoque_Click()) {
        refletir();
        return;
    }
    // Lives on the stack for the whole visit, so the modal window can use it and gravou can still
    // be read after that window is gone. MostraProduto fills it before it is shown.
    ManutencaoEstoque manutencao(m_logica.contexto(), m_logica);
    manutencao.MostraProduto();
    if (mostraManutencao)
        mostraManutencao(manutencao);
    // Stored: the editor closes with it. Left with "Sai&r": back to the editor as it was typed.
    if (manutencao.gravou) {
        QDialog::done(QDialog::Accepted);
        return;
    }
    refletir();
}

// Runs from the event loop after the focus has left the purchase unit, checks the unit and, if it
// isn't registered, offers the registration.
void frmProdutoEdit::unidadeDeCompraDeixada() {
    // The call was queued, so the dialog may have been closed in the meantime; nothing should then
    // be checked or opened.
    if (!isVisible())
        return;
    lerCaixas();
    const EdicaoProduto::UnidadeCompra r = m_logica.Txt_UN_Entrada_LostFocus();
    // Comes before the registration window so that the editor behind it already shows the outcome
    // of the check.
    refletir();
    if (r == EdicaoProduto::UnidadeCompra::NaoCadastrada && mostraUnidades) {
        // Without a returned sigla the typed unit stays as it is. With one, logic and box are set
        // together, so the next read or refresh doesn't bring the old unit back.
        if (const std::optional<QString> sigla = mostraUnidades(m_logica.Txt_UN_Entrada.trimmed())) {
            m_logica.Txt_UN_Entrada = *sigla;
            poeTexto(Txt_UN_Entrada, *sigla);
        }
    }
}

// Here the way out can be refused: a false answer from the logic keeps the dialog open and shows
// the state it left behind.
void frmProdutoEdit::reject() {
    lerCaixas();
    if (m_logica.cmdLimpar_Click()) {
        QDialog::reject();
        return;
    }
    refletir();
}

// Replaces QDialog's handling, which would call reject and with it cmdLimpar_Click.
void frmProdutoEdit::closeEvent(QCloseEvent* evento) {
    // The close box closes without clearing or asking.
    evento->accept();
    QDialog::done(QDialog::Rejected);
}

bool frmProdutoEdit::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && qobject_cast<QComboBox*>(alvo)) {
        // A list's value is chosen from the list, never typed.
        const auto* k = static_cast<QKeyEvent*>(evento);
        // A letter, digit or space is swallowed. Arrow and function keys carry no text, and Tab or
        // Enter carry a control character, so those still reach the list.
        if (!k->text().isEmpty() && k->text().at(0).isPrint())
            return true;
    }
    // The event is not consumed, so the box still gets its normal focus handling after this.
    if (evento->type() == QEvent::FocusOut && !m_refletindo) {
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        // Switching to another window or opening a popup, such as the box's context menu, doesn't
        // count as leaving; the user comes back to the same box.
        const bool saiu = razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason;
        if (saiu && alvo == txtDescricao) {
            // Just the two texts this step works with are exchanged, so it can run inside the
            // focus change without a full refresh moving the focus.
            m_logica.txtDescricao = txtDescricao->text();
            m_logica.txtAbreviacao = txtAbreviacao->text();
            m_logica.txtDescricao_LostFocus();
            poeTexto(txtAbreviacao, m_logica.txtAbreviacao);
        } else if (saiu && alvo == Txt_UN_Entrada) {
            // After the focus has moved: the check may bring it back or open the registration.
            QTimer::singleShot(0, this, &frmProdutoEdit::unidadeDeCompraDeixada);
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
