#include "sale/ui/frmVendaItem.h"

#include "products/ui/frmMostraProdutos.h"
#include "sale/PesquisaVenda.h"

#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "console/Ativacao.h"
#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "device/Balanca.h"
#include "dav/ui/Frm_Consulta_Pedido.h"
#include "dav/ui/Frm_Finalizadora_DAV.h"
#include "device/DriverECF.h"
#include "nfce/AcoesNFCe.h"
#include "nfce/ui/Frm_Consultas_NFCe.h"
#include "nfce/ui/Frm_Danfe_Email.h"
#include "nfce/ui/Frm_NFCeStatus.h"
#include "sale/RecuperaNFCe.h"
#include "sale/ui/AjustesClienteQt.h"
#include "sale/ui/Frm_Vendedor.h"
#include "sale/ui/TeclasVendaQt.h"
#include "sale/ui/frmValorPosto.h"
#include "tef/TipoTef.h"
#include "tef/ui/Frm_Tipo_Tef.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

namespace lumivo {

// ---- the console's calls to the sale screen ----

void JanelasForm2::frmVendaItem() {
    if (vendaItem)
        vendaItem->mostrar();
}

void JanelasForm2::frmVendaItem_LimpaTela() {
    if (vendaItem)
        vendaItem->logica().LimpaTela();
}

void JanelasForm2::IniciaCupomTela() {
    if (vendaItem)
        vendaItem->logica().IniciaCupomTela();
}

void JanelasForm2::frmVendaItem_Txt_Rede(const QString& texto) {
    if (vendaItem)
        vendaItem->logica().definirTexto(QStringLiteral("Txt_Rede"), texto);
}

namespace {

// The windows the sale screen reaches, on real widgets.
class JanelasVendaQt : public JanelasVenda {
public:
    JanelasVendaQt(frmVendaItem& tela, Contexto& ctx) : m_tela(tela), m_ctx(ctx) {}
    void frmAjuda() override { mostrarFrmAjuda(m_ctx, &m_tela); }
    std::optional<int> DlgCores(int atual) override {
        const QColor cor = QColorDialog::getColor(QColor::fromRgb(static_cast<QRgb>(atual)), &m_tela);
        if (!cor.isValid())
            return std::nullopt;
        return static_cast<int>(cor.rgb() & 0xFFFFFF);
    }
    void HabilitaConsole() override {
        if (habilitaConsole)
            habilitaConsole();
    }
    void BD_Error(const ErroBanco& erro) override {
        if (m_tela.erroBanco)
            m_tela.erroBanco(erro);
    }
    std::function<void()> habilitaConsole;

private:
    frmVendaItem& m_tela;
    Contexto& m_ctx;
};

// A rounded panel filled and bordered in one colour.
class FormaVenda : public QWidget {
public:
    using QWidget::QWidget;
    QColor cor;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(cor);
        p.setBrush(cor);
        const qreal raio = qMin(width(), height()) / 8.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), raio, raio);
    }
};

// The fixed picture under the customer block.
QPixmap figuraLumivo() {
    QPixmap px(400, 70);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x3A, 0x60));
    p.drawRoundedRect(QRectF(0, 0, 400, 70), 12, 12);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    f.setPixelSize(34);
    p.setFont(f);
    p.setPen(QColor(0xFF, 0xD7, 0x00));
    p.drawText(QRectF(18, 0, 200, 70), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("LUMIVO"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(200, 0, 185, 70), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Frente de Caixa"));
    return px;
}

// Debian's fonts in place of the designed ones; the mono one keeps the receipt's columns.
QStringList familias(const QString& desenho) {
    if (desenho == QLatin1String("Courier New"))
        return {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")};
    if (desenho == QLatin1String("Calibri"))
        return {QStringLiteral("Carlito"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")};
}

QFont fonteDe(const ControleVenda& c) {
    QFont f;
    f.setFamilies(familias(c.fonte));
    f.setStyleHint(c.fonte == QLatin1String("Courier New") ? QFont::TypeWriter : QFont::SansSerif);
    f.setPointSizeF(qMax(1.0, c.tamanhoFonte));
    f.setBold(c.negrito);
    return f;
}

Qt::Alignment alinhamento(Alinhamento a) {
    switch (a) {
    case Alinhamento::Centro:
        return Qt::AlignCenter;
    case Alinhamento::Direita:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool graficoLeve(TipoControle t) {
    return t == TipoControle::Rotulo || t == TipoControle::Forma || t == TipoControle::Figura;
}

} // namespace

frmVendaItem::frmVendaItem(Contexto& ctx, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx), m_logica(ctx) {
    setObjectName(QStringLiteral("frmVendaItem"));
    m_ctx.vendaItem = &m_cursores;
    Funcoes_Genericas::RegistraTelaRecuperacao(m_ctx, &m_logica);
    setModal(true);
    m_janelas = std::make_unique<JanelasVendaQt>(*this, m_ctx);
    m_logica.definirJanelas(m_janelas.get());
    m_logica.metrica() = metricaDaTela(screen() ? screen() : QGuiApplication::primaryScreen());

    tmrTempo.setObjectName(QStringLiteral("tmrTempo"));
    tmrTempo.setInterval(20000);
    connect(&tmrTempo, &QTimer::timeout, this, [this] {
        m_logica.tmrTempo_Timer(m_ctx.relogio ? m_ctx.relogio->agora() : QDateTime::currentDateTime());
    });
    // The card-payment timers: their states are the logic's, their ticks the TEF client's.
    Tmp_Tef.setObjectName(QStringLiteral("Tmp_Tef"));
    Tmp_Tef.setInterval(3000);
    Tmp_Checa_Retorno.setObjectName(QStringLiteral("Tmp_Checa_Retorno"));
    Tmp_Checa_Retorno.setInterval(2000);
    Tmp_Gerenciador.setObjectName(QStringLiteral("Tmp_Gerenciador"));
    Tmp_Gerenciador.setInterval(1000);
    connect(&Tmp_Tef, &QTimer::timeout, this, [this] { m_tef.Tmp_Tef_Timer(); });
    connect(&Tmp_Checa_Retorno, &QTimer::timeout, this, [this] { m_tef.Tmp_Checa_Retorno_Timer(); });
    connect(&Tmp_Gerenciador, &QTimer::timeout, this, [this] { m_tef.Tmp_Gerenciador_Timer(); });
    m_tef.Frm_Tipo_Tef = [this](TipoTef& l) { MostraFrm_Tipo_Tef(l, this); };

    montar();
    m_logica.aoMudar = [this](const QString& nome) { refletir(nome); };
    m_logica.focar = [this](const QString& nome) {
        if (QWidget* w = m_widgets.value(nome))
            w->setFocus();
    };
    refletir(QString());

    if (DriverECF* d = m_ctx.driverECF) {
        d->vendaVisivel = [this] { return m_logica.visivel(); };
        d->subTotalVenda = [this] { return m_logica.texto(QStringLiteral("txtSubTotal")); };
        d->txtQuantidade = [this](const QString& q) { m_logica.definirTexto(QStringLiteral("txtQuantidade"), q); };
        d->AguardeOff = [this] { m_logica.AguardeOff(); };
    }
    m_item.janelas.frmValorPosto = [this](ValorPosto& l) {
        lumivo::frmValorPosto janela(l, this);
        janela.exec();
    };
    m_item.janelas.Frm_Vendedor = [this](Vendedor& l) {
        if (!l.Form_Load())
            return;
        lumivo::Frm_Vendedor janela(l, this);
        janela.exec();
    };
    ligarTeclasVenda(m_teclas, m_ctx, this);
    ligarAjustesCliente(m_teclas, m_logica, m_ctx, this);
    // S: the service status and contingency window, over this screen's status box and Txt_Rede.
    m_teclas.janelas.Frm_NFCeStatus = [this] {
        Funcoes_NFCe::TelaVendaStatus tela;
        tela.AguardeOn = [this] { m_logica.AguardeOn(); };
        tela.AguardeOff = [this] { m_logica.AguardeOff(); };
        tela.visivel = [this] { return m_logica.visivel(); };
        tela.Txt_Rede = [this](const QString& texto, bool verde) {
            m_logica.definirTexto(QStringLiteral("Txt_Rede"), texto);
            m_logica.definirCorFrente(QStringLiteral("Txt_Rede"), verde ? 0x008000 : 0xFF0000);
        };
        MostraNFCeStatus(m_ctx, tela, this);
    };
    // V: this till's notes on the server and the actions on them.
    m_teclas.janelas.Frm_Consultas_NFCe = [this] {
        // The actions ask for a supervisor as the sale keys do; the address dialog sits over the query window.
        AcoesNFCe acoes(m_ctx, {m_teclas.janelas.Frm_Login,
                                [this] { MostraDanfeEmail(*m_ctx.g, QApplication::activeModalWidget()); }});
        MostraConsultasNFCe(m_ctx, &acoes, this);
    };
    // P: the product search (origin 1); the chosen product is sold once it has closed.
    m_teclas.janelas.frmMostraProdutos = [this] {
        PesquisaNaVenda venda(m_logica, &m_item);
        PesquisaProdutos pesquisa(m_ctx, &venda);
        mostrarFrmMostraProdutos(pesquisa, this);
        venda.entregar();
    };
    // F9 and O: the pre-sale order finished from this sale, and an open order billed into it.
    m_teclas.janelas.Frm_Finalizadora_DAV = [this] { Frm_Finalizadora_DAV::mostrar(m_ctx, m_telaPedido, this); };
    m_teclas.janelas.Frm_Consulta_Pedido = [this] { Frm_Consulta_Pedido::mostrar(m_ctx, m_telaPedido, this); };
    // The item road behind Enter and the scale behind B.
    m_teclas.rotinas.Enter = [this] { (void)m_item.TeclaEnter(); };
    m_teclas.rotinas.LePesoBalanca = [this] { Funcoes_Genericas::LePesoBalanca(m_ctx); };
    m_teclas.MostraProduto = [this](QString& codigo) { return m_item.MostraProduto(codigo); };
    m_teclas.RegistraItem = [this] { return m_item.RegistraItem(); };
}

frmVendaItem::~frmVendaItem() {
    Funcoes_Genericas::RegistraTelaRecuperacao(m_ctx, nullptr);
    m_logica.aoMudar = nullptr;
    m_logica.focar = nullptr;
    m_logica.definirJanelas(nullptr);
    if (DriverECF* d = m_ctx.driverECF) {
        d->vendaVisivel = nullptr;
        d->subTotalVenda = nullptr;
        d->txtQuantidade = nullptr;
        d->AguardeOff = nullptr;
    }
    desligarTeclasVenda(m_ctx);
    if (m_ctx.vendaItem == &m_cursores)
        m_ctx.vendaItem = nullptr;
}

MetricaTela frmVendaItem::metricaDaTela(const QScreen* tela) {
    if (!tela)
        return {};
    const double dpi = tela->logicalDotsPerInchX() > 0 ? tela->logicalDotsPerInchX() : 96;
    const double dpiY = tela->logicalDotsPerInchY() > 0 ? tela->logicalDotsPerInchY() : 96;
    const QSize s = tela->geometry().size();
    return {s.width() * 1440.0 / dpi, s.height() * 1440.0 / dpiY, 1440.0 / dpi, 1440.0 / dpiY};
}

void frmVendaItem::montar() {
    const QList<ControleVenda>& cs = m_logica.controles();
    // Graphical controls lie beneath the boxes, buttons and lists; within each layer the ones
    // declared first are on top.
    auto criar = [this](const ControleVenda& c, QWidget* pai) {
        QWidget* w = nullptr;
        switch (c.tipo) {
        case TipoControle::Rotulo:
            w = new QLabel(pai);
            break;
        case TipoControle::CaixaTexto: {
            auto* e = new QLineEdit(pai);
            // What the cashier types reaches the logic; the other boxes are only written.
            if (c.nome == QLatin1String("txtCodigo"))
                connect(e, &QLineEdit::textEdited, this,
                        [this](const QString& t) { m_logica.definirTexto(QStringLiteral("txtCodigo"), t); });
            w = e;
            break;
        }
        case TipoControle::Botao: {
            auto* b = new QPushButton(pai);
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus);
            w = b;
            break;
        }
        case TipoControle::Forma:
            w = new FormaVenda(pai);
            break;
        case TipoControle::Quadro: {
            auto* q = new QFrame(pai);
            q->setFrameShape(QFrame::NoFrame);
            w = q;
            break;
        }
        case TipoControle::Lista:
            m_lista = new QListWidget(pai);
            m_lista->setFocusPolicy(Qt::NoFocus);
            m_lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The rules of the header run to the edge; a line is never shortened with an ellipsis.
            m_lista->setTextElideMode(Qt::ElideNone);
            connect(m_lista->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
                if (!m_refletindo)
                    m_logica.lstCupom_Scroll();
            });
            // The line the cashier clicks is the one key I cancels: the list's selection is the logic's.
            connect(m_lista, &QListWidget::currentRowChanged, this, [this](int linha) {
                if (!m_refletindo)
                    m_logica.lstCupom_Click(linha);
            });
            w = m_lista;
            break;
        case TipoControle::Figura: {
            auto* l = new QLabel(pai);
            l->setScaledContents(true);
            if (c.nome == QLatin1String("Image1"))
                l->setPixmap(figuraLumivo());
            w = l;
            break;
        }
        case TipoControle::Outro:
            return;
        }
        w->setObjectName(c.nome);
        w->installEventFilter(this);
        m_widgets.insert(c.nome, w);
    };
    for (const bool leves : {true, false}) {
        for (qsizetype i = cs.size() - 1; i >= 0; --i) {
            const ControleVenda& c = cs[i];
            if (!c.temGeometria || !c.container.isEmpty() || graficoLeve(c.tipo) != leves)
                continue;
            criar(c, this);
        }
    }
    // The frame's own controls, after the frame exists.
    for (const bool leves : {true, false})
        for (qsizetype i = cs.size() - 1; i >= 0; --i) {
            const ControleVenda& c = cs[i];
            if (c.temGeometria && !c.container.isEmpty() && graficoLeve(c.tipo) == leves)
                criar(c, m_widgets.value(c.container));
        }

    auto botao = [this](const char* nome, void (VendaItem::*acao)()) {
        if (auto* b = qobject_cast<QPushButton*>(m_widgets.value(QLatin1String(nome))))
            connect(b, &QPushButton::clicked, this, [this, acao] { (m_logica.*acao)(); });
    };
    botao("Command1", &VendaItem::Command1_Click);
    botao("Command2", &VendaItem::Command2_Click);
    botao("btAtualiza", &VendaItem::btAtualiza_Click);
    botao("Cmd_Cores", &VendaItem::Cmd_Cores_Click);
    // The window previews every key: with no control focused (the code box disabled after a
    // refusal) keys come to the window itself, and must still reach the key handler.
    installEventFilter(this);
    if (QWidget* codigo = m_widgets.value(QStringLiteral("txtCodigo")))
        codigo->setFocus();
}

QRect frmVendaItem::geometria(const ControleVenda& c) const {
    const MetricaTela& m = const_cast<VendaItem&>(m_logica).metrica();
    const bool naTela = c.container.isEmpty();
    const double ux = naTela ? TwipsPorUnidadeX : 1.0;
    const double uy = naTela ? TwipsPorUnidadeY : 1.0;
    // Pixels within what a widget can take, whatever the resolution check multiplied.
    auto px = [](double v) { return qRound(std::clamp(v, -1e6, 1e6)); };
    const int x = px(c.left * ux / m.tx());
    const int y = px(c.top * uy / m.ty());
    const int r = px((c.left + c.width) * ux / m.tx());
    const int b = px((c.top + c.height) * uy / m.ty());
    return {x, y, qMax(0, r - x), qMax(0, b - y)};
}

void frmVendaItem::refletir(const QString& nome) {
    m_refletindo = true;
    if (nome.isEmpty()) {
        refletirJanela();
        for (const ControleVenda& c : m_logica.controles())
            refletirControle(c);
        refletirLista();
    } else if (nome == QLatin1String("lstCupom")) {
        refletirLista();
    } else if (nome.startsWith(QLatin1String("Tmp_"))) {
        refletirTimers();
    } else {
        refletirControle(m_logica.controle(nome));
    }
    m_refletindo = false;
}

void frmVendaItem::refletirJanela() {
    const JanelaVenda& j = m_logica.janela();
    const MetricaTela& m = m_logica.metrica();
    setWindowTitle(m_logica.legenda());
    const QSize tamanho(qRound(j.width / m.tx()), qRound(j.height / m.ty()));
    setFixedSize(tamanho);
    move(qRound(j.left / m.tx()), qRound(j.top / m.ty()));
    QPalette p = QApplication::palette(this);
    if (m_logica.corFundo() != CorSistema)
        p.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(m_logica.corFundo())));
    setPalette(p);
    setAutoFillBackground(true);

    refletirTimers();
    if (!m_logica.visivel() && isVisible())
        QDialog::hide();
}

void frmVendaItem::refletirTimers() {
    const TimersVenda& t = m_logica.timers();
    const std::pair<QTimer*, bool> timers[] = {
        {&tmrTempo, t.tmrTempo}, {&Tmp_Tef, t.Tmp_Tef}, {&Tmp_Checa_Retorno, t.Tmp_Checa_Retorno},
        {&Tmp_Gerenciador, t.Tmp_Gerenciador}};
    for (const auto& [timer, ligado] : timers) {
        if (ligado && !timer->isActive())
            timer->start();
        else if (!ligado)
            timer->stop();
    }
}

void frmVendaItem::refletirControle(const ControleVenda& c) {
    QWidget* w = m_widgets.value(c.nome);
    if (!w)
        return;
    QRect r = geometria(c);
    QPalette p = w->palette();
    const QColor fundo = QColor::fromRgb(static_cast<QRgb>(c.fundo));
    const QColor frente = QColor::fromRgb(static_cast<QRgb>(c.frente));
    if (c.temFonte)
        w->setFont(fonteDe(c));
    if (auto* l = qobject_cast<QLabel*>(w); l && c.tipo == TipoControle::Rotulo) {
        l->setText(c.texto);
        l->setAlignment(alinhamento(c.alinhamento));
        l->setWordWrap(c.nome == QLatin1String("lbEmpresa"));
        // Labels grow to their text rather than cut it, as the ones sized to their text do.
        const int largura = QFontMetrics(l->font()).horizontalAdvance(c.texto) + 4;
        if (!l->wordWrap() && largura > r.width()) {
            if (c.alinhamento == Alinhamento::Centro)
                r.translate(-(largura - r.width()) / 2, 0);
            r.setWidth(largura);
        }
        const int altura = QFontMetrics(l->font()).height();
        if (altura > r.height())
            r.setHeight(altura);
        if (c.fundo != CorSistema)
            p.setColor(QPalette::Window, fundo);
        if (c.frente != CorSistema)
            p.setColor(QPalette::WindowText, frente);
        l->setAutoFillBackground(!c.transparente && c.fundo != CorSistema);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != c.texto)
            e->setText(c.texto);
        e->setAlignment(alinhamento(c.alinhamento));
        e->setReadOnly(c.somenteLeitura);
        e->setFrame(c.borda);
        e->setMaxLength(c.maxLength > 0 ? qMax(c.maxLength, static_cast<int>(c.texto.size())) : 32767);
        e->setFocusPolicy(c.nome == QLatin1String("txtCodigo") ? Qt::StrongFocus : Qt::NoFocus);
        if (c.fundo != CorSistema)
            p.setColor(QPalette::Base, fundo);
        if (c.frente != CorSistema)
            p.setColor(QPalette::Text, frente);
        e->setTextMargins(0, 0, 0, 0);
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        b->setText(c.texto);
        if (c.fundo != CorSistema)
            p.setColor(QPalette::Button, fundo);
    } else if (auto* f = dynamic_cast<FormaVenda*>(w)) {
        f->cor = fundo;
        f->update();
    } else if (c.tipo == TipoControle::Lista) {
        if (c.fundo != CorSistema)
            p.setColor(QPalette::Base, fundo);
    }
    w->setPalette(p);
    w->setGeometry(r);
    w->setEnabled(c.habilitado);
    w->setVisible(c.visivel);
    // A box the program fills shows its text from the start, whatever width it had when the text
    // came (F11 moves the description into a narrower panel); only the code box is typed in.
    if (auto* e = qobject_cast<QLineEdit*>(w); e && c.nome != QLatin1String("txtCodigo"))
        e->setCursorPosition(0);
}

void frmVendaItem::refletirLista() {
    if (!m_lista)
        return;
    const QList<LinhaCupom>& linhas = m_logica.lstCupom();
    m_lista->clear();
    for (const LinhaCupom& l : linhas) {
        auto* item = new QListWidgetItem(l.texto, m_lista);
        item->setData(Qt::UserRole, l.dado);
    }
    const int sel = m_logica.lstCupomSelecionada();
    if (sel >= 0 && sel < m_lista->count()) {
        m_lista->setCurrentRow(sel);
        m_lista->scrollToItem(m_lista->item(sel));
    }
}

void frmVendaItem::mostrar() {
    if (!m_logica.carregado())
        m_logica.Form_Load();
    m_logica.definirVisivel(true);
    exec();
    if (m_logica.visivel())
        m_logica.definirVisivel(false);
}

void frmVendaItem::ligarConsole(Form2& console) {
    console.janelas().vendaItem = this;
    console.ativacao().tela = telaAtivacao();
    static_cast<JanelasVendaQt*>(m_janelas.get())->habilitaConsole = [&console] {
        console.console().menus().habilitar(QStringLiteral("btAtualizaSistema"));
        console.setEnabled(true);
    };
}

TelaVendaAtivacao frmVendaItem::telaAtivacao() {
    auto caixa = [this](const char* nome) {
        return [this, nome](const QString& t) { m_logica.definirTexto(QLatin1String(nome), t); };
    };
    return {caixa("txtSubTotal"), caixa("txtLoja"), caixa("txtCaixa")};
}

bool frmVendaItem::event(QEvent* evento) {
    if (evento->type() == QEvent::WindowActivate)
        m_logica.Form_Activate();
    return QDialog::event(evento);
}

void frmVendaItem::reject() { m_logica.Command1_Click(); }

bool frmVendaItem::teclaCodigo(QKeyEvent* tecla) {
    const QString texto = tecla->text();
    if (texto.isEmpty())
        return false;
    QChar c = texto.at(0);
    if (c == u'\b' || c == u'\t')
        return false; // the box edits and moves on as usual
    const QChar digitado = c;
    if (!m_logica.txtCodigo_KeyPress(c))
        return true;
    if (c != digitado) {
        if (auto* e = qobject_cast<QLineEdit*>(m_widgets.value(QStringLiteral("txtCodigo"))))
            e->insert(QString(c));
        return true;
    }
    return false;
}

namespace {

// Tells the sale screen that a window has opened (over it, while keys wait).
class VigiaJanelas : public QObject {
public:
    explicit VigiaJanelas(std::function<void()> abriu) : m_abriu(std::move(abriu)) {}
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::Show && alvo->isWidgetType() && static_cast<QWidget*>(alvo)->isWindow())
            m_abriu();
        return false;
    }

private:
    std::function<void()> m_abriu;
};

} // namespace

bool frmVendaItem::eventFilter(QObject* alvo, QEvent* evento) {
    // A key goes first to the focused control, or to the window when none has the focus; one the
    // control left goes on to its parents. It is handled once, where it first arrives.
    QObject* primeiro = focusWidget() ? static_cast<QObject*>(focusWidget()) : this;
    const bool solta = evento->type() == QEvent::KeyRelease;
    if ((evento->type() != QEvent::KeyPress && !solta) || alvo != primeiro)
        return QDialog::eventFilter(alvo, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    // A scanner types a whole code and its Enter at once: a key arriving while another is still
    // being handled, or behind keys already waiting, waits its turn. Its release waits with it:
    // a window the key in hand opens takes both, as the keyboard would have given them.
    if (m_teclasEmCurso > 0 || (!m_teclasAdiadas.empty() && !m_repetindoTecla)) {
        adiaTecla(tecla);
        return true;
    }
    if (solta)
        return QDialog::eventFilter(alvo, evento);
    m_repetindoTecla = false;
    ++m_teclasEmCurso;
    const bool consumida = trataTecla(alvo, tecla);
    --m_teclasEmCurso;
    if (m_teclasEmCurso == 0 && !m_teclasAdiadas.empty())
        QMetaObject::invokeMethod(this, &frmVendaItem::repeteTeclasAdiadas, Qt::QueuedConnection);
    return consumida;
}

void frmVendaItem::adiaTecla(QKeyEvent* tecla) {
    m_teclasAdiadas.emplace_back(static_cast<QKeyEvent*>(tecla->clone()));
    if (!m_vigia) {
        m_vigia = std::make_unique<VigiaJanelas>(
            [this] { QMetaObject::invokeMethod(this, &frmVendaItem::repeteTeclasAdiadas, Qt::QueuedConnection); });
        qApp->installEventFilter(m_vigia.get());
    }
    // The window may have opened before this key came.
    if (janelaSobreATela())
        QMetaObject::invokeMethod(this, &frmVendaItem::repeteTeclasAdiadas, Qt::QueuedConnection);
}

void frmVendaItem::esqueceTeclasAdiadas() {
    m_teclasAdiadas.clear();
    m_vigia.reset();
}

QWidget* frmVendaItem::janelaSobreATela() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this && modal->isVisible() && modal->windowHandle() ? modal : nullptr;
}

void frmVendaItem::repeteTeclasAdiadas() {
    if (m_teclasAdiadas.empty())
        return;
    // A window open over the screen (the payment dialog F1 opened, the box Esc asks) holds the
    // keyboard: the keys typed after the one that opened it are its own. Otherwise they wait for
    // the key in hand, then go to the screen.
    QWidget* janela = janelaSobreATela();
    if (!janela && m_teclasEmCurso > 0)
        return;
    std::unique_ptr<QKeyEvent> tecla = std::move(m_teclasAdiadas.front());
    m_teclasAdiadas.pop_front();
    if (m_teclasAdiadas.empty())
        m_vigia.reset();
    if (janela) {
        // Through the window, which hands it to its focused control.
        QCoreApplication::sendEvent(janela->windowHandle(), tecla.get());
    } else {
        // To the control that holds the focus now, as the keyboard would have given it.
        QObject* alvo = focusWidget() ? static_cast<QObject*>(focusWidget()) : this;
        m_repetindoTecla = true;
        QCoreApplication::sendEvent(alvo, tecla.get());
        m_repetindoTecla = false;
    }
    if (!m_teclasAdiadas.empty() && (m_teclasEmCurso == 0 || janelaSobreATela()))
        QMetaObject::invokeMethod(this, &frmVendaItem::repeteTeclasAdiadas, Qt::QueuedConnection);
}

void frmVendaItem::hideEvent(QHideEvent* evento) {
    // Keys typed for a screen that has closed go nowhere.
    esqueceTeclasAdiadas();
    QDialog::hideEvent(evento);
}

bool frmVendaItem::trataTecla(QObject* alvo, QKeyEvent* tecla) {
    // The screen sees every key before its controls: the key handler first, with the key's
    // Windows code; a key it consumed does not reach the focused box.
    const Qt::KeyboardModifiers m = tecla->modifiers();
    const int shift = (m.testFlag(Qt::ShiftModifier) ? CodigosTecla::Shift : 0) |
                      (m.testFlag(Qt::ControlModifier) ? CodigosTecla::Ctrl : 0) |
                      (m.testFlag(Qt::AltModifier) ? CodigosTecla::Alt : 0);
    int codigo = codigoTecla(tecla->key(), m.testFlag(Qt::KeypadModifier));
    if (codigo != 0) {
        const bool esc = codigo == CodigosTecla::Esc;
        m_teclas.Form_KeyDown(codigo, shift);
        // Esc then reaches the cancel button Command1: the exit.
        if (esc) {
            m_logica.Command1_Click();
            return true;
        }
        if (codigo == 0)
            return true;
    }
    if (alvo == m_widgets.value(QStringLiteral("txtCodigo")))
        return teclaCodigo(tecla);
    return QDialog::eventFilter(alvo, tecla);
}

} // namespace lumivo
