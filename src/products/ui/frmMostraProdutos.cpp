/*
 * Builds the product search dialog, turns clicks and keys into calls on PesquisaProdutos and
 * redraws from what that object then holds. The usual path is a loop: a handler copies the typed
 * text the call needs, calls the logic and ends in refletir, which fills the widgets, obeys
 * one-shot focus requests and closes the dialog once the logic reports itself closed. m_refletindo
 * breaks the feedback that setting the grid's current row would cause. Esc, Command3 and the close
 * box leave through reject, which tells the logic first. Form_Load has to run before the dialog is
 * built.
 */
#include "products/ui/frmMostraProdutos.h"
#include "base/ui/Twips.h"

#include "base/ui/CentralizaJanela.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// The box is disabled, so the user can't edit it and its text comes from refletir alone.
QLineEdit* caixaSelecionado(const char* nome, QWidget* pai, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto* c = new QLineEdit(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEnabled(false);
    c->setAlignment(alinhamento);
    return c;
}

} // namespace

frmMostraProdutos::frmMostraProdutos(PesquisaProdutos& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("frmMostraProdutos"));
    setWindowTitle(QStringLiteral("Pesquisa de produtos"));
    setModal(true);
    QFont fonte(QStringLiteral("Calibri"));
    fonte.setPointSize(12);
    setFont(fonte);
    // A twip is 1/1440 inch, so the window is about 10.8 by 6.4 inches.
    setFixedSize(pxDeTwips(15615), pxDeTwips(9165));

    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), this);
    txtProduto = new QLineEdit(filtros);
    txtProduto->setObjectName(QStringLiteral("txtProduto"));
    txtProduto->setMaxLength(16);
    Txt_Referencia = new QLineEdit(filtros);
    Txt_Referencia->setObjectName(QStringLiteral("Txt_Referencia"));
    Txt_Referencia->setMaxLength(30);
    auto* lf = new QGridLayout(filtros);
    lf->addWidget(new QLabel(QStringLiteral("Código / Descrição"), filtros), 0, 0);
    lf->addWidget(txtProduto, 1, 0);
    lf->addWidget(new QLabel(QStringLiteral("Referência"), filtros), 0, 1);
    lf->addWidget(Txt_Referencia, 1, 1);

    auto* precos = new QGroupBox(QStringLiteral(" Tipo de preço "), this);
    Opt_varejo = new QRadioButton(QStringLiteral("Varejo"), precos);
    Opt_varejo->setObjectName(QStringLiteral("Opt_varejo"));
    Opt_atacado = new QRadioButton(QStringLiteral("Atacado"), precos);
    Opt_atacado->setObjectName(QStringLiteral("Opt_atacado"));
    auto* lp = new QVBoxLayout(precos);
    lp->addWidget(Opt_varejo);
    lp->addWidget(Opt_atacado);

    auto* controles = new QGroupBox(QStringLiteral(" Controles "), this);
    auto botao = [controles](const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(QString::fromUtf8(texto), controles);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(QString::fromUtf8(dica));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a box
        // could then click one of them.
        b->setAutoDefault(false);
        return b;
    };
    Command1 = botao("Command1", "&Pesquisar", "Buscar descrição ou codigo");
    Cmd_Refresh = botao("Cmd_Refresh", "&Atualizar", "Atualiza listagem de produtos");
    btTransferir = botao("btTransferir", "&Confirmar", "Enviar para NFCe item selecionado");
    Command3 = botao("Command3", "&Sair", "Sair da pesquisa");
    auto* lc = new QHBoxLayout(controles);
    for (QPushButton* b : {Command1, Cmd_Refresh, btTransferir, Command3})
        lc->addWidget(b);

    auto* selecionado = new QGroupBox(QStringLiteral(" Produto selecionado "), this);
    COD = caixaSelecionado("COD", selecionado);
    DESC = caixaSelecionado("DESC", selecionado);
    VALOR = caixaSelecionado("VALOR", selecionado, Qt::AlignHCenter);
    Txt_Estoque = caixaSelecionado("Txt_Estoque", selecionado, Qt::AlignHCenter);
    auto* ls = new QGridLayout(selecionado);
    const std::pair<const char*, QLineEdit*> caixas[] = {
        {"Código:", COD}, {"Descrição:", DESC}, {"Valor:", VALOR}, {"Estoque:", Txt_Estoque}};
    int coluna = 0;
    for (const auto& [rotulo, caixa] : caixas) {
        ls->addWidget(new QLabel(QString::fromUtf8(rotulo), selecionado), 0, coluna);
        ls->addWidget(caixa, 1, coluna);
        // DESC takes 3 of the 6 stretch shares, half of the spare width; the other three boxes
        // take one share each.
        ls->setColumnStretch(coluna, caixa == DESC ? 3 : 1);
        ++coluna;
    }

    legendaGrade = new QLabel(this);
    legendaGrade->setObjectName(QStringLiteral("legendaGrade"));
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // The model goes in before the widths, the hidden columns and the currentChanged connection:
    // the header ignores columns it doesn't have yet, and setModel replaces the selection model.
    DataGrid1->setModel(&m_logica.lista());
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers); // read-only: no data errors arise
    DataGrid1->setWordWrap(true);
    DataGrid1->verticalHeader()->setVisible(false);
    // The layout's widths in twips; ST is wider than its 735 so that "T03,00" fits the Calibri 12 text.
    const int larguras[] = {2145, 5145, 4005, 2370, 0, 1050, 1110, 1215, 1935, 735, 945};
    for (int i = 0; i < 11; ++i)
        DataGrid1->setColumnWidth(i, pxDeTwips(larguras[i]));
    for (int oculta : {2, 4, 9, 10})
        DataGrid1->setColumnHidden(oculta, true);

    auto* topo = new QHBoxLayout;
    topo->addWidget(filtros, 3);
    topo->addWidget(precos, 1);
    topo->addWidget(controles, 4);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addWidget(selecionado);
    raiz->addWidget(legendaGrade);
    raiz->addWidget(DataGrid1, 1);

    // Only the product text is copied here; the reference text reaches the logic when Enter is
    // pressed in its own box.
    connect(Command1, &QPushButton::clicked, this, [this] {
        m_logica.txtProduto = txtProduto->text();
        m_logica.Command1_Click();
        refletir();
    });
    connect(Cmd_Refresh, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Refresh_Click();
        refletir();
    });
    connect(btTransferir, &QPushButton::clicked, this, [this] {
        m_logica.btTransferir_Click();
        refletir();
    });
    connect(Command3, &QPushButton::clicked, this, &frmMostraProdutos::reject);
    // clicked fires for the user's choice but not for setChecked, so refletir can set the radio
    // buttons without calling the logic again.
    connect(Opt_varejo, &QRadioButton::clicked, this, [this] {
        m_logica.Opt_varejo_Click();
        refletir();
    });
    connect(Opt_atacado, &QRadioButton::clicked, this, [this] {
        m_logica.Opt_atacado_Click();
        refletir();
    });
    // Typed characters turn upper case as they are typed.
    for (QLineEdit* caixa : {txtProduto, Txt_Referencia})
        connect(caixa, &QLineEdit::textEdited, this, [caixa](const QString& t) {
            // setText moves the cursor to the end, so its place is put back. Typing b between A
            // and C gives AbC with the cursor at 2; without this the next letter would land after
            // the C. setText emits no textEdited, so the handler doesn't call itself.
            const int pos = caixa->cursorPosition();
            caixa->setText(t.toUpper());
            caixa->setCursorPosition(pos);
        });
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) {
                // Row changes made by refletir itself are ignored, as is the loss of a current row
                // when the list empties or reloads.
                if (m_refletindo || !atual.isValid())
                    return;
                m_logica.DataGrid1_RowColChange(atual.row());
                refletir();
            });
    for (QWidget* w : {static_cast<QWidget*>(txtProduto), static_cast<QWidget*>(Txt_Referencia),
                       static_cast<QWidget*>(DataGrid1)})
        w->installEventFilter(this);

    // The first fill may use up a focus request from the logic; the setFocus below comes later and
    // wins, so the dialog opens on the product box.
    refletir();
    CentralizaJanela(*this);
    txtProduto->setFocus();
}

// Copies the logic's state to the widgets, then handles focus and closing. The two search boxes
// are not written, so what the user typed in them stays.
void frmMostraProdutos::refletir() {
    m_refletindo = true;
    legendaGrade->setText(m_logica.legenda());
    COD->setText(m_logica.COD);
    DESC->setText(m_logica.DESC);
    VALOR->setText(m_logica.VALOR);
    Txt_Estoque->setText(m_logica.Txt_Estoque);
    Opt_atacado->setEnabled(m_logica.Opt_atacado_Habilitado);
    (m_logica.atacado() ? Opt_atacado : Opt_varejo)->setChecked(true);
    // Column 6 is the one grid column whose visibility follows the logic; the other hidden columns
    // are fixed in the constructor.
    DataGrid1->setColumnHidden(6, !m_logica.colunaUnidadeVisivel());
    const int atual = m_logica.lista().atual();
    // A negative row means the list has no current one, and the grid's selection and scroll
    // position are then left alone.
    if (atual >= 0) {
        const QModelIndex i = m_logica.lista().index(atual, 0);
        DataGrid1->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        DataGrid1->scrollTo(i, QAbstractItemView::PositionAtTop);
    }
    // Cleared before the focus moves and the possible close, so later row changes by the user
    // reach the logic again.
    m_refletindo = false;
    if (m_logica.focoNaPesquisa) {
        // Each focus request is cleared as it is served; left set, it would pull the focus back at
        // every later refresh. If both are set, the grid wins because it comes last.
        m_logica.focoNaPesquisa = false;
        txtProduto->setFocus();
        txtProduto->selectAll();
    }
    if (m_logica.focoNaGrade) {
        m_logica.focoNaGrade = false;
        DataGrid1->setFocus();
    }
    if (m_logica.fechada())
        accept();
}

// QDialog also calls this for the close box, so the logic hears of that way out too. The accept in
// refletir doesn't pass here, since the logic is already closed by then.
void frmMostraProdutos::reject() {
    m_logica.Command3_Click();
    QDialog::reject();
}

// Sees the keys of the two search boxes and the grid before they do. Returning true keeps a key
// from the widget; the base call lets it through.
bool frmMostraProdutos::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(alvo, evento);
    const auto* k = static_cast<QKeyEvent*>(evento);
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    using T = PesquisaProdutos::Tecla;
    if (alvo == txtProduto) {
        T tecla = T::Outra;
        switch (k->key()) {
        case Qt::Key_PageUp:
            tecla = T::PageUp;
            break;
        case Qt::Key_PageDown:
            tecla = T::PageDown;
            break;
        case Qt::Key_Home:
            tecla = T::Home;
            break;
        case Qt::Key_End:
            tecla = T::End;
            break;
        case Qt::Key_Escape:
            tecla = T::Esc;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            tecla = T::Enter;
            break;
        case Qt::Key_Down:
            tecla = T::Baixo;
            break;
        case Qt::Key_T:
            // A plain T stays Outra and is typed as a letter; with Ctrl it becomes a command.
            tecla = ctrl ? T::CtrlT : T::Outra;
            break;
        default:
            break;
        }
        if (tecla == T::Outra)
            return QDialog::eventFilter(alvo, evento);
        // The logic gets the typed text on Enter; for the other keys it works with the text it had
        // before.
        if (tecla == T::Enter)
            m_logica.txtProduto = txtProduto->text();
        if (tecla == T::Esc) {
            reject();
            return true;
        }
        const bool consumida = m_logica.txtProduto_KeyDown(tecla);
        refletir();
        // Enter is swallowed whatever the logic answers, so it never travels on to the dialog.
        // Keys such as Home or End still move the cursor in the box when the logic leaves them
        // unused.
        return consumida || tecla == T::Enter;
    }
    if (alvo == Txt_Referencia) {
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            m_logica.Txt_Referencia = Txt_Referencia->text();
            m_logica.Txt_Referencia_Enter();
            refletir();
            return true;
        }
        // Down just moves into the grid, without a call to the logic.
        if (k->key() == Qt::Key_Down) {
            DataGrid1->setFocus();
            return true;
        }
        return QDialog::eventFilter(alvo, evento);
    }
    // Enter or Ctrl+T on a row does the same as btTransferir.
    if (alvo == DataGrid1 &&
        (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || (ctrl && k->key() == Qt::Key_T))) {
        m_logica.btTransferir_Click();
        refletir();
        return true;
    }
    return QDialog::eventFilter(alvo, evento);
}

void mostrarFrmMostraProdutos(PesquisaProdutos& logica, QWidget* pai) {
    // Loads first because the constructor already binds the list and shows the logic's state.
    logica.Form_Load();
    frmMostraProdutos janela(logica, pai);
    // If loading closed the search, the constructor's refletir has already called accept, but that
    // would not stop a later exec from showing the window, hence the test.
    if (!logica.fechada())
        janela.exec();
}

} // namespace lumivo
