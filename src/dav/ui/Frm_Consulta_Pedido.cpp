#include "dav/ui/Frm_Consulta_Pedido.h"
#include "base/ui/Twips.h"

#include "base/NumeroBrasil.h"

#include <QAbstractTableModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>

namespace lumivo {

namespace {

QFont calibri(double pontos, bool negrito = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Carlito"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

struct ColunaPedido {
    const char* titulo;
    int largura; // twips
};
const ColunaPedido ColunasPedido[] = {{"Código", 1230},         {"Data", 1335},     {"Identificação", 4155},
                                      {"Total Pedido", 1380},   {"Forma Pagamento", 1995}, {"Condição", 1365},
                                      {"Qd. Parc", 1020},       {"Vendedor", 3090}};

} // namespace

// The order list of the last search, fetched a page at a time as the grid scrolls.
class ModeloPedidos : public QAbstractTableModel {
public:
    explicit ModeloPedidos(ConsultaPedido& logica, QObject* pai) : QAbstractTableModel(pai), m_logica(logica) {}

    void recarrega() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : static_cast<int>(m_logica.pedidos().size());
    }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : 8; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < 8)
            return QString::fromUtf8(ColunasPedido[secao].titulo);
        return {};
    }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (!i.isValid() || i.row() >= m_logica.pedidos().size())
            return {};
        const PedidoListado& p = m_logica.pedidos().at(i.row());
        if (papel == Qt::TextAlignmentRole && (i.column() == 0 || i.column() == 3))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (papel != Qt::DisplayRole)
            return {};
        switch (i.column()) {
        case 0:
            return QString::number(p.ID_Prevenda);
        case 1:
            return p.Data.toString(QStringLiteral("dd/MM/yyyy"));
        case 2:
            return p.Identificacao;
        case 3:
            return textoBrasil(p.Total_NF, false);
        case 4:
            return p.Forma_Pgto;
        case 5:
            return p.Condicao_Pgto;
        case 6:
            return p.Parcelas_Pgto;
        default:
            return p.Vendedor;
        }
    }
    bool canFetchMore(const QModelIndex& pai) const override { return !pai.isValid() && m_logica.temMais(); }
    void fetchMore(const QModelIndex& pai) override {
        if (pai.isValid())
            return;
        const int antes = static_cast<int>(m_logica.pedidos().size());
        if (!m_logica.maisPedidos())
            return;
        const int depois = static_cast<int>(m_logica.pedidos().size());
        if (depois > antes) {
            beginInsertRows({}, antes, depois - 1);
            endInsertRows();
        }
    }

private:
    ConsultaPedido& m_logica;
};

Frm_Consulta_Pedido::Frm_Consulta_Pedido(ConsultaPedido& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Consulta_Pedido"));
    setWindowTitle(QStringLiteral("Consulta Pedido de Vendas"));
    setModal(true);
    setFont(calibri(12));
    setFixedSize(retanguloDeTwips(0, 0, 15615, 9165).size());

    auto* periodo = new QGroupBox(QStringLiteral(" Período "), this);
    periodo->setGeometry(retanguloDeTwips(120, 60, 4200, 1200));
    auto* lblInicial = new QLabel(QStringLiteral("Data Inicial"), periodo);
    lblInicial->setObjectName(QStringLiteral("Lbl_Dt_Inicial"));
    lblInicial->move(10, 24);
    auto* lblFinal = new QLabel(QStringLiteral("Data Final"), periodo);
    lblFinal->setObjectName(QStringLiteral("Lbl_Data_Final"));
    lblFinal->move(145, 24);
    auto caixaData = [&](const QString& nome, int x) {
        auto* e = new QLineEdit(periodo);
        e->setObjectName(nome);
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setGeometry(x, 46, 120, 28);
        e->installEventFilter(this);
        return e;
    };
    Msk_Dt_Inicial = caixaData(QStringLiteral("Msk_Dt_Inicial"), 10);
    Msk_Dt_Final = caixaData(QStringLiteral("Msk_Dt_Final"), 145);

    auto* quadroPesquisa = new QGroupBox(QStringLiteral(" Identificação "), this);
    quadroPesquisa->setObjectName(QStringLiteral("Frame_Pesquisar"));
    quadroPesquisa->setGeometry(retanguloDeTwips(4440, 60, 5400, 1200));
    Txt_Pesquisar = new QLineEdit(quadroPesquisa);
    Txt_Pesquisar->setObjectName(QStringLiteral("Txt_Pesquisar"));
    Txt_Pesquisar->setToolTip(QStringLiteral("Pesquisa Pedido de Venda por Identificação"));
    Txt_Pesquisar->setGeometry(10, 46, 5400 / 15 - 20, 28);
    Txt_Pesquisar->installEventFilter(this);

    auto* controles = new QGroupBox(QStringLiteral(" Controles "), this);
    controles->setGeometry(retanguloDeTwips(9960, 60, 5535, 1200));
    const QFont botoes = calibri(9.75);
    auto botao = [&](const QString& nome, const QString& texto, const QString& dica, QStyle::StandardPixmap figura, int x) {
        auto* b = new QPushButton(style()->standardIcon(figura), texto, controles);
        b->setObjectName(nome);
        b->setToolTip(dica);
        b->setFont(botoes);
        b->setGeometry(x, 30, 110, 40);
        b->setAutoDefault(false);
        return b;
    };
    Cmd_Pesquisar = botao(QStringLiteral("Cmd_Pesquisar"), QStringLiteral("&Pesquisar"), QStringLiteral("Pesquisar Pedido de Venda"),
                          QStyle::SP_FileDialogContentsView, 10);
    Cmd_Confirmar = botao(QStringLiteral("Cmd_Confirmar"), QStringLiteral("&Faturar"), QStringLiteral("Faturar Pedido de Venda"),
                          QStyle::SP_DialogApplyButton, 128);
    Cmd_Fechar = botao(QStringLiteral("Cmd_Fechar"), QStringLiteral("&Sair"), QStringLiteral("Sair da Consulta Pedido de Venda"),
                       QStyle::SP_DialogCloseButton, 246);
    Cmd_Pesquisar->setDefault(true);

    Dtg_Pedidos_Caption = new QLabel(this);
    Dtg_Pedidos_Caption->setObjectName(QStringLiteral("Dtg_Pedidos_Caption"));
    Dtg_Pedidos_Caption->setGeometry(retanguloDeTwips(120, 1320, 15375, 360));
    Dtg_Pedidos_Caption->setAlignment(Qt::AlignCenter);
    Dtg_Pedidos_Caption->setStyleSheet(QStringLiteral("background: rgb(0, 0, 128); color: white;"));
    Dtg_Pedidos = new QTableView(this);
    Dtg_Pedidos->setObjectName(QStringLiteral("Dtg_Pedidos"));
    Dtg_Pedidos->setGeometry(retanguloDeTwips(120, 1680, 15375, 6060));
    Dtg_Pedidos->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dtg_Pedidos->setSelectionMode(QAbstractItemView::SingleSelection);
    Dtg_Pedidos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dtg_Pedidos->verticalHeader()->setDefaultSectionSize(22);
    m_modelo = new ModeloPedidos(m_logica, this);
    Dtg_Pedidos->setModel(m_modelo);
    for (int c = 0; c < 8; ++c)
        Dtg_Pedidos->setColumnWidth(c, ColunasPedido[c].largura / 15);

    auto* quadroTotal = new QGroupBox(QStringLiteral(" Total "), this);
    quadroTotal->setGeometry(retanguloDeTwips(11160, 7800, 4335, 1000));
    Lbl_Total = new QLabel(quadroTotal);
    Lbl_Total->setObjectName(QStringLiteral("Lbl_Total"));
    Lbl_Total->setFont(calibri(15.75, true));
    Lbl_Total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lbl_Total->setGeometry(10, 24, 4335 / 15 - 20, 36);

    connect(Cmd_Pesquisar, &QPushButton::clicked, this, [this] { pesquisa(); });
    connect(Cmd_Confirmar, &QPushButton::clicked, this, [this] { fatura(); });
    connect(Cmd_Fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Dtg_Pedidos, &QTableView::doubleClicked, this, [this](const QModelIndex&) { fatura(); });
    connect(Txt_Pesquisar, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = Txt_Pesquisar->cursorPosition();
        m_logica.Txt_Pesquisar_Change(t);
        Txt_Pesquisar->setText(m_logica.Txt_Pesquisar);
        Txt_Pesquisar->setCursorPosition(cursor);
    });
    m_logica.focar = [this](const QString& nome) {
        QLineEdit* e = nome == QLatin1String("Msk_Dt_Final") ? Msk_Dt_Final : Msk_Dt_Inicial;
        e->setFocus();
        e->selectAll();
    };

    Msk_Dt_Inicial->setText(m_logica.Msk_Dt_Inicial);
    Msk_Dt_Final->setText(m_logica.Msk_Dt_Final);
    refletir();
    Msk_Dt_Inicial->setFocus();
}

Frm_Consulta_Pedido::~Frm_Consulta_Pedido() { m_logica.focar = nullptr; }

void Frm_Consulta_Pedido::refletir() {
    Lbl_Total->setText(m_logica.Lbl_Total);
    Dtg_Pedidos_Caption->setText(m_logica.Dtg_Pedidos_Caption);
}

void Frm_Consulta_Pedido::pesquisa() {
    m_logica.Msk_Dt_Inicial = Msk_Dt_Inicial->text();
    m_logica.Msk_Dt_Final = Msk_Dt_Final->text();
    m_logica.Txt_Pesquisar = Txt_Pesquisar->text();
    m_logica.Cmd_Pesquisar_Click();
    m_modelo->recarrega();
    if (!m_logica.pedidos().isEmpty())
        Dtg_Pedidos->selectRow(0);
    refletir();
}

void Frm_Consulta_Pedido::fatura() {
    const QModelIndex atual = Dtg_Pedidos->currentIndex();
    m_logica.linhaAtual = atual.isValid() ? atual.row() : 0;
    if (m_logica.Cmd_Confirmar_Click())
        accept();
}

bool Frm_Consulta_Pedido::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn && (alvo == Msk_Dt_Inicial || alvo == Msk_Dt_Final || alvo == Txt_Pesquisar)) {
        // Selecting on focus-in is undone by the click that gave the focus: select after it.
        auto* e = static_cast<QLineEdit*>(alvo);
        QTimer::singleShot(0, e, [e] { e->selectAll(); });
    }
    if (alvo == Txt_Pesquisar && evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            pesquisa();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void Frm_Consulta_Pedido::mostrar(Contexto& ctx, TelaVendaDAV& tela, QWidget* pai) {
    ConsultaPedido logica(ctx, tela);
    logica.Form_Load();
    Frm_Consulta_Pedido janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
