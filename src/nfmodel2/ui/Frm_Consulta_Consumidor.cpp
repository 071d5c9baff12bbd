/*
 * Puts a window over a ConsultaNF2, which holds the dates, the lists and the wanted focus. The two
 * search buttons copy the date boxes into the logic, run its click method and call refletir, which
 * writes the logic's state back to the widgets. The invoice grid is fed by the logic's own paged
 * model, while the day rows are copied cell by cell. The day rows open the day-summary window
 * through a callback that the constructor hands to the logic.
 */
#include "nfmodel2/ui/Frm_Consulta_Consumidor.h"

#include "base/NumeroBrasil.h"
#include "base/ui/CentralizaJanela.h"
#include "nfmodel2/ui/Frm_Consumidor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// With '_' as the mask's blank character, an empty box displays "__/__/____", the same text as
// ResumoDiario::MascaraVazia.
QLineEdit* caixaData(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    return e;
}

// Starts with no rows; refletir sizes and fills it. Single selection of whole rows lets currentRow
// stand for one day row.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& titulos) {
    auto* g = new QTableWidget(0, static_cast<int>(titulos.size()), pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return g;
}

// setItem takes ownership of the new item and deletes the one it replaces, so refilling a cell on
// each refresh leaks nothing.
void celula(QTableWidget* g, int linha, int coluna, const QString& texto, bool direita = false) {
    auto* item = new QTableWidgetItem(texto);
    if (direita)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(linha, coluna, item);
}

// A cleared box gives MascaraVazia again when lerDatas reads it, so "no date" survives the round
// trip.
void mostraData(QLineEdit* e, const QString& texto) {
    if (texto == QLatin1String(ResumoDiario::MascaraVazia))
        e->clear();
    else
        e->setText(texto);
}

} // namespace

// Keeps a reference to logica, which must outlive the window. The callback set below captures
// this, so AbreMovimento may use it only while the window exists.
Frm_Consulta_Consumidor::Frm_Consulta_Consumidor(ConsultaNF2& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Consulta_Consumidor"));
    setWindowTitle(QStringLiteral(" Consulta NF Consumidor Mod. 2"));
    setModal(true);
    resize(760, 560);

    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Menu Fiscal"));

    Msk_Dt_Inicial = caixaData(this, "Msk_Dt_Inicial");
    Msk_Dt_Final = caixaData(this, "Msk_Dt_Final");
    auto botao = [this](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(QString::fromLatin1(nome));
        // Without this, QDialog would let Enter in a date box press one of the buttons.
        b->setAutoDefault(false);
        return b;
    };
    Cmd_OK = botao("Cmd_OK", "&Pesquisar");
    Cmd_Todos = botao("Cmd_Todos", "&Todos");
    Command2 = botao("Command2", "&Sair");
    Cmd_Alterar = botao("Cmd_Alterar", "&Alterar Total Diário");
    Cmd_Novo = botao("Cmd_Novo", "&Novo Total Diário");

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // The view doesn't own the model. Changes in the list reach the grid through the model's
    // signals, which is why refletir leaves this grid alone.
    DataGrid1->setModel(&logica.notas());
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->setVisible(false);
    DataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grd_Totais = grade(this, "Grd_Totais",
                       {QStringLiteral("DATA MOV."), QStringLiteral("NF Inicial"), QStringLiteral("NF Final"),
                        QStringLiteral("Cupom"), QStringLiteral("Total"), QStringLiteral("Base ICMS"),
                        QStringLiteral("Alíquota"), QStringLiteral("ICMS"), QStringLiteral("Isento"),
                        QStringLiteral("Outras")});

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Data Inicial:"), this));
    topo->addWidget(Msk_Dt_Inicial);
    topo->addWidget(new QLabel(QStringLiteral("Data Final:"), this));
    topo->addWidget(Msk_Dt_Final);
    topo->addWidget(Cmd_OK);
    topo->addWidget(Cmd_Todos);
    topo->addStretch();
    auto* totais = new QHBoxLayout;
    totais->addWidget(new QLabel(QString::fromUtf8("Totais diários digitados:"), this));
    totais->addStretch();
    totais->addWidget(Cmd_Alterar);
    totais->addWidget(Cmd_Novo);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(Command2);
    auto* geral = new QVBoxLayout(this);
    geral->setMenuBar(menu);
    geral->addLayout(topo);
    geral->addWidget(DataGrid1, 3);
    geral->addLayout(totais);
    geral->addWidget(Grd_Totais, 2);
    geral->addLayout(rodape);

    // Command2 follows the search buttons in the tab order although it is laid out at the bottom.
    QWidget* ordem[] = {Msk_Dt_Inicial, Msk_Dt_Final, Cmd_OK, Cmd_Todos, Command2, DataGrid1, Grd_Totais,
                        Cmd_Alterar, Cmd_Novo};
    for (size_t i = 0; i + 1 < std::size(ordem); ++i)
        setTabOrder(ordem[i], ordem[i + 1]);

    // The old foco is dropped first, so refletir follows only a focus request made by this search.
    connect(Cmd_OK, &QPushButton::clicked, this, [this] {
        lerDatas();
        m_logica.foco.clear();
        m_logica.Cmd_OK_Click();
        refletir();
    });
    // The dates are read here too, because refletir writes the logic's copy back and would
    // otherwise replace what was just typed with older text.
    connect(Cmd_Todos, &QPushButton::clicked, this, [this] {
        lerDatas();
        m_logica.Cmd_Todos_Click();
        refletir();
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cmd_Alterar, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when no row is current; the check keeps that and any row beyond
        // totaisDia from indexing the vector.
        const int linha = Grd_Totais->currentRow();
        if (linha < 0 || linha >= static_cast<int>(m_logica.totaisDia.size()))
            return;
        // The row is copied into the optional argument, so it stays valid even if totaisDia is
        // read again during the call.
        m_logica.AbreMovimento(m_logica.totaisDia[static_cast<size_t>(linha)]);
        refletir();
    });
    connect(Cmd_Novo, &QPushButton::clicked, this, [this] {
        m_logica.AbreMovimento(std::nullopt);
        refletir();
    });
    // Must be in place before either day-total button is used. The answer tells AbreMovimento
    // whether to read the lists again.
    m_logica.mostraResumo = [this](ResumoDiario& r) { return mostrarFrm_Consumidor(r, this); };
    refletir();
    Msk_Dt_Inicial->setFocus();
    CentralizaJanela(*this);
}

// displayText keeps the blanks; text() would drop them and give "//" for an empty box, which
// doesn't equal MascaraVazia.
void Frm_Consulta_Consumidor::lerDatas() {
    m_logica.Msk_Dt_Inicial = Msk_Dt_Inicial->displayText();
    m_logica.Msk_Dt_Final = Msk_Dt_Final->displayText();
}

void Frm_Consulta_Consumidor::refletir() {
    mostraData(Msk_Dt_Inicial, m_logica.Msk_Dt_Inicial);
    mostraData(Msk_Dt_Final, m_logica.Msk_Dt_Final);
    for (QWidget* w : {static_cast<QWidget*>(Msk_Dt_Inicial), static_cast<QWidget*>(Msk_Dt_Final),
                       static_cast<QWidget*>(Cmd_OK), static_cast<QWidget*>(Cmd_Todos)})
        w->setEnabled(m_logica.pesquisaHabilitada);
    // Row i always shows totaisDia[i], with no sorting in between; Cmd_Alterar relies on this to
    // find the record.
    Grd_Totais->setRowCount(static_cast<int>(m_logica.totaisDia.size()));
    for (int i = 0; i < static_cast<int>(m_logica.totaisDia.size()); ++i) {
        const LinhaTb61& l = m_logica.totaisDia[static_cast<size_t>(i)];
        celula(Grd_Totais, i, 0, l.dia.toString(QStringLiteral("dd/MM/yyyy")));
        // Pads to six digits, so 42 shows as 000042; a longer number is shown whole.
        celula(Grd_Totais, i, 1, QStringLiteral("%1").arg(l.nfIni, 6, 10, QLatin1Char('0')), true);
        celula(Grd_Totais, i, 2, QStringLiteral("%1").arg(l.nfFim, 6, 10, QLatin1Char('0')), true);
        celula(Grd_Totais, i, 3, l.cf);
        celula(Grd_Totais, i, 4, textoBrasil(l.total), true);
        celula(Grd_Totais, i, 5, textoBrasil(l.bc), true);
        celula(Grd_Totais, i, 6, textoDecimalBrasil(l.st.arredondado(2), 2), true);
        celula(Grd_Totais, i, 7, textoBrasil(l.icms), true);
        celula(Grd_Totais, i, 8, textoBrasil(l.iff), true);
        celula(Grd_Totais, i, 9, textoBrasil(l.outras), true);
    }
    // Comes after the enabling above, since a disabled widget refuses the focus. The name is used
    // once and cleared, so a later refresh doesn't pull the focus back.
    if (!m_logica.foco.isEmpty()) {
        if (auto* w = findChild<QWidget*>(m_logica.foco))
            w->setFocus();
        m_logica.foco.clear();
    }
}

// Form_Load runs first because the window's constructor already copies the logic's state.
// Declaring logica before janela also makes it outlive the window. Blocks until the window closes.
void mostrarFrm_Consulta_Consumidor(Contexto& ctx, QWidget* pai) {
    ConsultaNF2 logica(ctx);
    logica.Form_Load();
    Frm_Consulta_Consumidor janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
