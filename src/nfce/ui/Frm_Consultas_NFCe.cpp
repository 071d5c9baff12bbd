/*
 * Builds the query window in code and joins it to m_logica, which holds the notes, the totals and
 * the current row. Clicks go to the logic through executa(); the logic answers through callbacks,
 * aoMudar repainting everything by reflete() and leCaixas fetching the typed filters by
 * copiaCaixas(). The grid keeps no rows of its own: its model asks the logic for each cell. The
 * widgets must exist before the callbacks are set and Form_Load() runs, and the callbacks are
 * cleared before the window is torn down. m_refletindo tells a row chosen by the cashier from one
 * set by a repaint.
 */
#include "nfce/ui/Frm_Consultas_NFCe.h"

#include "base/Utilidades.h"
#include "base/ui/CentralizaJanela.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

// The grid's rows as the logic lists them.
class ModeloNotasNFCe : public QAbstractTableModel {
public:
    explicit ModeloNotasNFCe(const ConsultasNFCe& logica, QObject* pai) : QAbstractTableModel(pai), m_logica(logica) {}
    // The table is flat: a valid parent is a cell, and cells have no children, so both counts are
    // 0 for it.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_logica.linhas(); }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : static_cast<int>(ConsultasNFCe::Colunas().size());
    }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (papel == Qt::DisplayRole)
            return m_logica.celula(i.row(), i.column());
        // The amount column is found by its field name, not its number, so the right alignment
        // follows it if the columns change order.
        if (papel == Qt::TextAlignmentRole && ConsultasNFCe::Colunas()[i.column()].campo == QLatin1String("Valor_Liquido"))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int papel) const override {
        // The range is checked before the column list is indexed; row headers and other roles take
        // the base class's answer.
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && s >= 0 && s < columnCount())
            return ConsultasNFCe::Colunas()[s].titulo;
        return QAbstractTableModel::headerData(s, o, papel);
    }
    // A full reset, because a new search can change the number of rows as well as their contents.
    // The view forgets its current row with it, which is why reflete() sets that row again
    // afterwards.
    void recarrega() {
        beginResetModel();
        endResetModel();
    }

private:
    const ConsultasNFCe& m_logica;
};

namespace {

QPushButton* botao(const QString& texto, const char* nome, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // Buttons in a dialog are auto-default unless told otherwise, and would take over Enter when
    // focused. With this off, Enter keeps meaning Cmd_Pesquisar, the one button made default.
    b->setAutoDefault(false);
    return b;
}

QLabel* total(const char* nome, const QColor& cor, QWidget* pai) {
    auto* l = new QLabel(QStringLiteral("R$ 0,00"), pai);
    l->setObjectName(QLatin1String(nome));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(150);
    // A default-built QColor is invalid and means the normal text colour; Lbl_Venda_Bruta is made
    // that way.
    if (cor.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, cor);
        l->setPalette(p);
    }
    return l;
}

} // namespace

Frm_Consultas_NFCe::Frm_Consultas_NFCe(Contexto& ctx, AcoesConsultaNFCe* acoes, QWidget* pai)
    : QDialog(pai), m_logica(ctx), m_acoes(acoes) {
    setObjectName(QStringLiteral("Frm_Consultas_NFCe"));
    setWindowTitle(QStringLiteral("Consulta NFCe emitidas"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(QFont(QStringLiteral("Calibri"), 12));
    // Comes before the callbacks and Form_Load(): until it has run the widget pointers are null,
    // and reflete() and copiaCaixas() use them unchecked.
    montar();
    m_logica.aoMudar = [this] { reflete(); };
    // The logic names a box by text and the window looks it up by objectName, so the names set in
    // montar() are part of the contract with the logic. A name that matches no widget moves no
    // focus.
    m_logica.focar = [this](const QString& nome) {
        if (auto* w = findChild<QWidget*>(nome))
            w->setFocus();
    };
    m_logica.pintar = [] { Funcoes_Genericas::DeixaEventos(); };
    m_logica.leCaixas = [this] { copiaCaixas(); };
    m_logica.Form_Load();
    // The boxes are the cashier's from here on; the logic reads them at each search.
    Msk_Dt_Inicial->setText(m_logica.Msk_Dt_Inicial);
    Msk_Dt_Final->setText(m_logica.Msk_Dt_Final);
    Cmb_Tipo_Emissao->setCurrentText(m_logica.Cmb_Tipo_Emissao);
}

// The callbacks capture this window. They are dropped first, because m_logica is destroyed right
// after this body and the child widgets only later, by the base class; no late notice can then
// reach a half-destroyed window.
Frm_Consultas_NFCe::~Frm_Consultas_NFCe() {
    m_logica.aoMudar = nullptr;
    m_logica.focar = nullptr;
    m_logica.pintar = nullptr;
    m_logica.leCaixas = nullptr;
}

void Frm_Consultas_NFCe::montar() {
    auto* v = new QVBoxLayout(this);

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("mnu_Suporte_Barra"));
    QMenu* suporte = menu->addMenu(QStringLiteral("Suporte Técnico"));
    suporte->setObjectName(QStringLiteral("mnu_Suporte"));
    QAction* lote = suporte->addAction(QStringLiteral("Contingência &Lote"));
    lote->setObjectName(QStringLiteral("mnu_Suporte_ContingenciaLote"));
    connect(lote, &QAction::triggered, this, [this] { acao(&AcoesConsultaNFCe::mnu_Suporte_ContingenciaLote_Click); });
    v->setMenuBar(menu);

    // Top: state, period, controls.
    auto* topo = new QHBoxLayout;
    auto* tipo = new QGroupBox(QStringLiteral(" Tipo de emissão "), this);
    Cmb_Tipo_Emissao = new QComboBox(tipo);
    Cmb_Tipo_Emissao->setObjectName(QStringLiteral("Cmb_Tipo_Emissao"));
    Cmb_Tipo_Emissao->addItems(ConsultasNFCe::TiposEmissao());
    Cmb_Tipo_Emissao->setEditable(false);
    Cmb_Tipo_Emissao->setMinimumWidth(250);
    // Sends the box's key presses through eventFilter(), which drops typed characters.
    Cmb_Tipo_Emissao->installEventFilter(this);
    (new QHBoxLayout(tipo))->addWidget(Cmb_Tipo_Emissao);
    topo->addWidget(tipo);

    auto* periodo = new QGroupBox(QStringLiteral(" Período "), this);
    auto* lp = new QHBoxLayout(periodo);
    // Makes a date box that takes digits only, with the slashes fixed. text() leaves out the
    // unfilled places but keeps the slashes, so an untouched box reads "//" and not an empty
    // string; whoever parses the period has to expect that.
    auto caixaData = [&](const char* nome) {
        auto* m = new QLineEdit(periodo);
        m->setObjectName(QLatin1String(nome));
        m->setInputMask(QStringLiteral("99/99/9999;_"));
        m->setFixedWidth(120);
        m->installEventFilter(this);
        return m;
    };
    lp->addWidget(new QLabel(QStringLiteral("Inicial"), periodo));
    Msk_Dt_Inicial = caixaData("Msk_Dt_Inicial");
    lp->addWidget(Msk_Dt_Inicial);
    lp->addSpacing(12);
    lp->addWidget(new QLabel(QStringLiteral("Final"), periodo));
    Msk_Dt_Final = caixaData("Msk_Dt_Final");
    lp->addWidget(Msk_Dt_Final);
    topo->addWidget(periodo);

    auto* controles = new QGroupBox(QStringLiteral(" Controles "), this);
    auto* lc = new QHBoxLayout(controles);
    Cmd_Pesquisar = botao(QStringLiteral("&Pesquisar"), "Cmd_Pesquisar", controles);
    Cmd_Pesquisar->setDefault(true);
    Cmd_Fechar = botao(QStringLiteral("&Sair"), "Cmd_Fechar", controles);
    lc->addWidget(Cmd_Pesquisar);
    lc->addWidget(Cmd_Fechar);
    topo->addWidget(controles);
    topo->addStretch();
    v->addLayout(topo);
    // The search runs inside executa(), as the total buttons and the actions do, so all of them
    // pass through one gate in the logic.
    connect(Cmd_Pesquisar, &QPushButton::clicked, this, [this] {
        m_logica.executa([this] { m_logica.pesquisar(); });
    });
    connect(Cmd_Fechar, &QPushButton::clicked, this, &QDialog::reject);

    // The grid under its caption.
    Lbl_Legenda = new QLabel(this);
    Lbl_Legenda->setObjectName(QStringLiteral("Dtg_NFCe_Legenda"));
    Lbl_Legenda->setAlignment(Qt::AlignCenter);
    Lbl_Legenda->setAutoFillBackground(true);
    {
        QPalette p = Lbl_Legenda->palette();
        p.setColor(QPalette::Window, QColor(0, 0, 128));
        p.setColor(QPalette::WindowText, Qt::white);
        Lbl_Legenda->setPalette(p);
    }
    v->addWidget(Lbl_Legenda);
    Dtg_NFCe = new QTableView(this);
    Dtg_NFCe->setObjectName(QStringLiteral("Dtg_NFCe"));
    // The model belongs to the grid and reads m_logica by reference; it takes no copy of the rows.
    m_modelo = new ModeloNotasNFCe(m_logica, Dtg_NFCe);
    Dtg_NFCe->setModel(m_modelo);
    Dtg_NFCe->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dtg_NFCe->setSelectionMode(QAbstractItemView::SingleSelection);
    Dtg_NFCe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dtg_NFCe->verticalHeader()->setDefaultSectionSize(24);
    Dtg_NFCe->verticalHeader()->hide();
    // Set before the width of column 4 is measured below, since that width comes from this font's
    // metrics.
    Dtg_NFCe->setFont(QFont(QStringLiteral("Calibri"), 10));
    Dtg_NFCe->horizontalHeader()->setFont(QFont(QStringLiteral("Calibri"), 10, QFont::Bold));
    // Widths go by position, so they must be kept in the order of ConsultasNFCe::Colunas(). The
    // 345 of column 4 is replaced just below by a measured width.
    const int larguras[] = {125, 105, 125, 100, 345, 190, 140, 140, 130, 100};
    for (int i = 0; i < static_cast<int>(std::size(larguras)); ++i)
        Dtg_NFCe->setColumnWidth(i, larguras[i]);
    // The access key whole: its 44 digits are what the cashier reads out.
    Dtg_NFCe->setColumnWidth(4, Dtg_NFCe->fontMetrics().horizontalAdvance(QString(44, QLatin1Char('0'))) + 16);
    v->addWidget(Dtg_NFCe, 1);
    // Connected after setModel(), which is what gives the view its selection model; replacing the
    // model later would need this connection made again.
    connect(Dtg_NFCe->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                // A repaint also changes the current row. Passing that back would make the logic
                // select a row it has just reported itself.
                if (!m_refletindo)
                    m_logica.selecionaLinha(atual.row());
            });

    // Totals: a button over each label, the discount between them.
    auto* totais = new QGroupBox(QStringLiteral(" Totais "), this);
    auto* lt = new QGridLayout(totais);
    const QColor vermelho(192, 0, 0);
    // One column of the totals frame. A null botao means a plain caption with nothing to click,
    // and then clique is null too; destino is the address of the window's label pointer, filled in
    // by the loop below.
    struct Total {
        const char* botao;
        const char* texto;
        const char* rotulo;
        QColor cor;
        QLabel** destino;
        void (ConsultasNFCe::*clique)();
    };
    const Total lista[] = {
        {"Cmd_Venda_Bruta", "Venda Bruta", "Lbl_Venda_Bruta", QColor(), &Lbl_Venda_Bruta, &ConsultasNFCe::Cmd_Venda_Bruta_Click},
        {"Cmd_Cancelamentos", "Cancelamentos", "Lbl_Cancelamento", vermelho, &Lbl_Cancelamento,
         &ConsultasNFCe::Cmd_Cancelamentos_Click},
        {nullptr, "Desconto", "Lbl_Desconto", vermelho, &Lbl_Desconto, nullptr},
        {"Cmd_Contingencia", "Contingência", "Lbl_Contingencia", vermelho, &Lbl_Contingencia,
         &ConsultasNFCe::Cmd_Contingencia_Click},
        {"Cmd_Venda_liquida", "Venda líquida", "Lbl_Venda_Liquida", QColor(0, 0, 192), &Lbl_Venda_Liquida,
         &ConsultasNFCe::Cmd_Venda_liquida_Click},
    };
    int coluna = 0;
    // Lays each entry out as one grid column, caption or button in row 0 and amount in row 1. The
    // third entry, Desconto, has no button, so its caption label goes to column 2, between
    // Cancelamentos and Contingência.
    for (const Total& t : lista) {
        QWidget* cabeca = nullptr;
        if (t.botao) {
            auto* b = botao(QString::fromUtf8(t.texto), t.botao, totais);
            // Copied out of the table because t refers to lista, a local that is gone by the time
            // the button is clicked.
            const auto clique = t.clique;
            connect(b, &QPushButton::clicked, this, [this, clique] { m_logica.executa([&] { (m_logica.*clique)(); }); });
            cabeca = b;
        } else {
            auto* l = new QLabel(QString::fromUtf8(t.texto), totais);
            l->setAlignment(Qt::AlignCenter);
            cabeca = l;
        }
        lt->addWidget(cabeca, 0, coluna);
        *t.destino = total(t.rotulo, t.cor, totais);
        lt->addWidget(*t.destino, 1, coluna);
        ++coluna;
    }
    v->addWidget(totais);

    // Bottom: the information label and the action frames.
    auto* baixo = new QHBoxLayout;
    auto* comunicacao = new QGroupBox(QStringLiteral(" Comunicação "), this);
    lbl_Informacao = new QLabel(comunicacao);
    lbl_Informacao->setObjectName(QStringLiteral("lbl_Informacao"));
    lbl_Informacao->setAlignment(Qt::AlignCenter);
    lbl_Informacao->setWordWrap(true);
    lbl_Informacao->setMinimumHeight(30);
    {
        QFont f = lbl_Informacao->font();
        f.setBold(true);
        lbl_Informacao->setFont(f);
        QPalette p = lbl_Informacao->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        lbl_Informacao->setPalette(p);
    }
    (new QVBoxLayout(comunicacao))->addWidget(lbl_Informacao);

    // Makes an action frame, disabled from the start; reflete() enables it once the logic says so.
    auto quadro = [&](const char* titulo, const char* nome) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo), this);
        g->setObjectName(QLatin1String(nome));
        g->setEnabled(false);
        // The layout installs itself on g when constructed, and acaoBotao fetches it again through
        // g->layout().
        new QHBoxLayout(g);
        baixo->addWidget(g);
        return g;
    };
    using Metodo = void (AcoesConsultaNFCe::*)(JanelaConsultaNFCe&);
    // Adds a button tied to one method of the actions. A click on Cmd_Cancelar_NFCe, for example,
    // calls acao() with Cmd_Cancelar_NFCe_Click, which runs that method on m_acoes inside
    // executa(). The method pointer is captured by value, as m ends with this call.
    auto acaoBotao = [&](QGroupBox* g, const char* texto, const char* nome, Metodo m) {
        auto* b = botao(QString::fromUtf8(texto), nome, g);
        connect(b, &QPushButton::clicked, this, [this, m] { acao(m); });
        g->layout()->addWidget(b);
    };
    Frm_Autorizadas = quadro(" Autorizadas ", "Frm_Autorizadas");
    acaoBotao(Frm_Autorizadas, "&Imprimir", "Cmd_Imprimir_NFCe", &AcoesConsultaNFCe::Cmd_Imprimir_NFCe_Click);
    acaoBotao(Frm_Autorizadas, "&Salvar PDF", "Cmd_salvar_pdf", &AcoesConsultaNFCe::Cmd_salvar_pdf_Click);
    acaoBotao(Frm_Autorizadas, "&e-mail", "Cmd_Enviar_Email", &AcoesConsultaNFCe::Cmd_Enviar_Email_Click);
    acaoBotao(Frm_Autorizadas, "&Cancelar", "Cmd_Cancelar_NFCe", &AcoesConsultaNFCe::Cmd_Cancelar_NFCe_Click);
    Frm_Consultar = quadro(" Status ", "Frm_Consultar");
    acaoBotao(Frm_Consultar, "C&onsultar", "Cmd_Consultar_NFCe", &AcoesConsultaNFCe::Cmd_Consultar_NFCe_Click);
    Frm_NAutorizadas = quadro(" Contingência ", "Frm_NAutorizadas");
    acaoBotao(Frm_NAutorizadas, "&Transmitir", "Cmd_Transmitir_Sefaz", &AcoesConsultaNFCe::Cmd_Transmitir_Sefaz_Click);
    acaoBotao(Frm_NAutorizadas, "I&nutilizar", "Cmd_Inutilizar", &AcoesConsultaNFCe::Cmd_Inutilizar_Click);
    baixo->addStretch();
    v->addLayout(baixo);
    // Built before the action frames but placed under them: the order of the add calls decides the
    // position.
    v->addWidget(comunicacao);

    setFixedSize(1000, 700);
}

// The only way from the boxes to the logic: typing changes nothing there until the logic calls
// leCaixas. The texts go over as they stand, unfinished dates included. reflete() never writes
// these three boxes, so a repaint can't undo what the cashier is typing.
void Frm_Consultas_NFCe::copiaCaixas() {
    m_logica.Msk_Dt_Inicial = Msk_Dt_Inicial->text();
    m_logica.Msk_Dt_Final = Msk_Dt_Final->text();
    m_logica.Cmb_Tipo_Emissao = Cmb_Tipo_Emissao->currentText();
}

// Without actions the click ends here, before executa() is entered. Otherwise the method receives
// m_logica as its JanelaConsultaNFCe, so an action works with the logic and not with these
// widgets.
void Frm_Consultas_NFCe::acao(void (AcoesConsultaNFCe::*metodo)(JanelaConsultaNFCe&)) {
    if (!m_acoes)
        return;
    m_logica.executa([&] { (m_acoes->*metodo)(m_logica); });
}

// Copies the logic's whole state to the widgets. The flag stays set from the first line to the
// last, so an early return added in between would leave it on and the cashier's row choices would
// be ignored from then on.
void Frm_Consultas_NFCe::reflete() {
    m_refletindo = true;
    Lbl_Legenda->setText(m_logica.legenda());
    m_modelo->recarrega();
    // Done after the reload, which clears the current row. A negative linhaAtual() means no row,
    // and the grid is then left without one.
    if (m_logica.linhaAtual() >= 0)
        Dtg_NFCe->setCurrentIndex(m_modelo->index(m_logica.linhaAtual(), 0));
    Lbl_Venda_Bruta->setText(m_logica.Lbl_Venda_Bruta());
    Lbl_Cancelamento->setText(m_logica.Lbl_Cancelamento());
    Lbl_Desconto->setText(m_logica.Lbl_Desconto());
    Lbl_Contingencia->setText(m_logica.Lbl_Contingencia());
    Lbl_Venda_Liquida->setText(m_logica.Lbl_Venda_Liquida());
    lbl_Informacao->setText(m_logica.textoInformacao());
    // One answer governs all three frames; they are enabled and disabled together.
    const bool habilitados = m_logica.framesHabilitados();
    Frm_Autorizadas->setEnabled(habilitados);
    Frm_Consultar->setEnabled(habilitados);
    Frm_NAutorizadas->setEnabled(habilitados);
    m_refletindo = false;
}

// Centred each time the window is shown, after the base class has handled the event.
void Frm_Consultas_NFCe::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    CentralizaJanela(*this);
}

bool Frm_Consultas_NFCe::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == Cmb_Tipo_Emissao && evento->type() == QEvent::KeyPress) {
        // The state is chosen from the list only: typed characters are dropped.
        auto* k = static_cast<QKeyEvent*>(evento);
        // Returning true swallows the key. Typing "a" is dropped, while Down carries no text and
        // Enter no printable one, so both still reach the box and the list can be worked from the
        // keyboard.
        if (!k->text().isEmpty() && k->text().at(0).isPrint())
            return true;
    }
    if ((alvo == Msk_Dt_Inicial || alvo == Msk_Dt_Final) && evento->type() == QEvent::FocusIn) {
        // Only the two date boxes get here, so the cast holds. The box is also the timer's context
        // object: if it is destroyed first, the pending selection is simply not run.
        auto* caixa = static_cast<QLineEdit*>(alvo);
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, caixa, [caixa] { caixa->selectAll(); });
    }
    return QDialog::eventFilter(alvo, evento);
}

// Returns only once the window is closed. The window holds on to ctx and acoes, so both must last
// that long.
void MostraConsultasNFCe(Contexto& ctx, AcoesConsultaNFCe* acoes, QWidget* pai) {
    Frm_Consultas_NFCe janela(ctx, acoes, pai);
    janela.exec();
}

} // namespace lumivo
