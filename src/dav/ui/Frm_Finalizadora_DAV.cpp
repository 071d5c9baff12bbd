#include "dav/ui/Frm_Finalizadora_DAV.h"
#include "base/ui/Twips.h"

#include "dav/ui/ImprimeDAV.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumivo {

namespace {

QFont calibriFinalizadora(double pontos, bool negrito) {
    QFont f;
    f.setFamilies({QStringLiteral("Carlito"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// A label clicked like a key: the payment-form labels.
class RotuloClicavel : public QLabel {
public:
    RotuloClicavel(const QString& texto, QWidget* pai, std::function<void()> clique)
        : QLabel(texto, pai), m_clique(std::move(clique)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { m_clique(); }

private:
    std::function<void()> m_clique;
};

} // namespace

Frm_Finalizadora_DAV::Frm_Finalizadora_DAV(FinalizacaoDAV& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Finalizadora_DAV"));
    setWindowTitle(QStringLiteral(" Pedido de Venda  << DAV >>  Consumidor Exija a Nota Fiscal"));
    setModal(true);
    setFont(calibriFinalizadora(15.75, true));
    setFixedSize(retanguloDeTwips(0, 0, 10545, 7500).size());

    auto* painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("Frame1"));
    painel->setGeometry(retanguloDeTwips(45, 0, 10455, 4335));
    painel->setAutoFillBackground(true);
    QPalette fundo = painel->palette();
    fundo.setColor(QPalette::Window, QColor(0, 192, 192));
    fundo.setColor(QPalette::Base, QColor(0, 192, 192));
    painel->setPalette(fundo);

    const QFont grande = calibriFinalizadora(26.25, true);
    auto legenda = [&](const QString& nome, const QString& texto, int esquerda, int topo) {
        auto* l = new QLabel(texto, painel);
        l->setObjectName(nome);
        l->setFont(grande);
        l->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
        l->move(esquerda / 15, topo / 15);
        l->adjustSize();
        return l;
    };
    auto valor = [&](const QString& nome, const QRect& r) {
        auto* l = new QLabel(painel);
        l->setObjectName(nome);
        l->setFont(grande);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(r);
        return l;
    };
    legenda(QStringLiteral("Label1"), QStringLiteral("SubTotal:"), 2940, 120);
    Lbl_SubTotal = valor(QStringLiteral("Lbl_SubTotal"), retanguloDeTwips(5430, 120, 4095, 615));
    legenda(QStringLiteral("Label2"), QStringLiteral("Desconto:"), 2805, 720);
    Lbl_Desconto = valor(QStringLiteral("Lbl_Desconto"), retanguloDeTwips(5430, 720, 4095, 615));
    legenda(QStringLiteral("Label17"), QStringLiteral("Valor Total do Pedido:"), 120, 1440);
    Lbl_Total = valor(QStringLiteral("Lbl_Total"), retanguloDeTwips(5430, 1440, 4095, 615));
    legenda(QStringLiteral("Label16"), QStringLiteral("Forma de Pagamento:"), 210, 2160);
    Lbl_FormaPagamento =
        valor(QStringLiteral("Lbl_FormaPagamento"), retanguloDeTwips(5190, 2160, 4335, 615));
    legenda(QStringLiteral("Label15"), QStringLiteral("Valor Pago:"), 2505, 2880);
    Txt_ValorPago = new QLineEdit(painel);
    Txt_ValorPago->setObjectName(QStringLiteral("Txt_ValorPago"));
    Txt_ValorPago->setFont(grande);
    Txt_ValorPago->setFrame(false);
    Txt_ValorPago->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Txt_ValorPago->setGeometry(retanguloDeTwips(5430, 2880, 4095, 630));
    legenda(QStringLiteral("Label13"), QStringLiteral("Troco:"), 3645, 3600);
    Lbl_Troco = valor(QStringLiteral("Lbl_Troco"), retanguloDeTwips(5430, 3600, 4095, 615));

    const QFont quadros = calibriFinalizadora(12, true);
    auto* vendedor = new QGroupBox(QStringLiteral(" Vendedor "), this);
    vendedor->setFont(quadros);
    vendedor->setGeometry(retanguloDeTwips(45, 4395, 10455, 975));
    Cmb_Vendedor = new QComboBox(vendedor);
    Cmb_Vendedor->setObjectName(QStringLiteral("Cmb_Vendedor"));
    Cmb_Vendedor->setGeometry(retanguloDeTwips(120, 360, 10095, 510));
    // The seller is chosen from the list only.
    Cmb_Vendedor->setEditable(false);

    auto* formas = new QGroupBox(QStringLiteral("Formas de Pagamento:"), this);
    formas->setFont(quadros);
    formas->setGeometry(retanguloDeTwips(45, 5430, 10455, 975));
    const struct {
        const char* nome;
        const char* texto;
        int esquerda;
        int tecla;
    } rotulos[] = {{"Label6", "F1 - DINHEIRO", 120, 112},   {"Label7", "F2 - CHEQUE", 1920, 113},
                   {"Label8", "F3 - REC. DIVERSOS", 3720, 114}, {"Label9", "F4 - OUTROS", 6120, 115},
                   {"Label3", "F6 - CREDITO ROTATIVO", 7800, 117}};
    for (const auto& r : rotulos) {
        const int tecla = r.tecla;
        auto* l = new RotuloClicavel(QString::fromUtf8(r.texto), formas, [this, tecla] {
            if (m_logica.Label_Click(tecla))
                formaEscolhida(tecla);
            refletir();
        });
        l->setObjectName(QString::fromLatin1(r.nome));
        l->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
        l->move(r.esquerda / 15, 480 / 15);
        l->adjustSize();
    }

    auto* identificacao = new QGroupBox(QStringLiteral(" Identificação "), this);
    identificacao->setFont(quadros);
    identificacao->setGeometry(retanguloDeTwips(45, 6465, 6015, 975));
    Txt_Identificacao = new QLineEdit(identificacao);
    Txt_Identificacao->setObjectName(QStringLiteral("Txt_Identificacao"));
    Txt_Identificacao->setGeometry(retanguloDeTwips(120, 360, 5775, 510));
    Txt_Identificacao->setMaxLength(255);

    Cmd_OK = new QPushButton(QStringLiteral("&OK"), this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK->setGeometry(retanguloDeTwips(6360, 6645, 1935, 615));
    Cmd_OK->setDefault(true);
    Cmd_Fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    Cmd_Fechar->setObjectName(QStringLiteral("Cmd_Fechar"));
    Cmd_Fechar->setGeometry(retanguloDeTwips(8520, 6645, 1935, 615));

    setTabOrder(Txt_ValorPago, Cmb_Vendedor);
    setTabOrder(Cmb_Vendedor, Txt_Identificacao);
    setTabOrder(Txt_Identificacao, Cmd_OK);
    setTabOrder(Cmd_OK, Cmd_Fechar);

    connect(Txt_Identificacao, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = Txt_Identificacao->cursorPosition();
        m_logica.Txt_Identificacao_Change(t);
        Txt_Identificacao->setText(m_logica.Txt_Identificacao);
        Txt_Identificacao->setCursorPosition(cursor);
    });
    connect(Cmb_Vendedor, &QComboBox::activated, this, [this](int i) {
        m_logica.Cmb_Vendedor_Click(Cmb_Vendedor->itemText(i));
        refletir();
    });
    connect(Cmd_OK, &QPushButton::clicked, this, [this] {
        m_logica.Txt_Identificacao = Txt_Identificacao->text();
        const bool fecha = m_logica.Cmd_Ok_Click();
        if (fecha) {
            accept();
            return;
        }
        refletir();
    });
    connect(Cmd_Fechar, &QPushButton::clicked, this, &QDialog::reject);

    // The window sees every key release before its controls: the payment-form keys work
    // wherever the focus is.
    for (QWidget* filho : findChildren<QWidget*>())
        filho->installEventFilter(this);

    Cmb_Vendedor->addItems(m_logica.Cmb_Vendedor_Lista);
    Txt_Identificacao->setText(m_logica.Txt_Identificacao);
    refletir();
    Txt_ValorPago->setFocus();
    Txt_ValorPago->selectAll();
}

void Frm_Finalizadora_DAV::refletir() {
    Lbl_SubTotal->setText(m_logica.Lbl_SubTotal);
    Lbl_Desconto->setText(m_logica.Lbl_Desconto);
    Lbl_Total->setText(m_logica.Lbl_Total);
    Lbl_FormaPagamento->setText(m_logica.Lbl_FormaPagamento);
    Txt_ValorPago->setText(m_logica.Txt_ValorPago);
    if (m_logica.valorSelecionado() && Txt_ValorPago->hasFocus())
        Txt_ValorPago->selectAll();
    else
        Txt_ValorPago->setCursorPosition(static_cast<int>(m_logica.Txt_ValorPago.size()));
    Lbl_Troco->setText(m_logica.Lbl_Troco);
    const int i = Cmb_Vendedor->findText(m_logica.Cmb_Vendedor);
    if (i >= 0) {
        Cmb_Vendedor->setCurrentIndex(i);
    } else {
        Cmb_Vendedor->addItem(m_logica.Cmb_Vendedor);
        Cmb_Vendedor->setCurrentIndex(Cmb_Vendedor->count() - 1);
    }
    Cmb_Vendedor->setEnabled(m_logica.Cmb_Vendedor_Habilitado);
    Cmd_OK->setEnabled(m_logica.Cmd_OK_Habilitado);
}

void Frm_Finalizadora_DAV::formaEscolhida(int) {
    Txt_ValorPago->setFocus();
    m_logica.Txt_ValorPago_GotFocus();
    Txt_ValorPago->selectAll();
}

void Frm_Finalizadora_DAV::keyReleaseEvent(QKeyEvent* evento) {
    static const QHash<int, int> codigos{
        {Qt::Key_F1, 112}, {Qt::Key_F2, 113}, {Qt::Key_F3, 114}, {Qt::Key_F4, 115}, {Qt::Key_F6, 117}};
    const int tecla = codigos.value(evento->key(), 0);
    if (tecla != 0 && !evento->isAutoRepeat()) {
        if (m_logica.Form_KeyUp(tecla))
            formaEscolhida(tecla);
        refletir();
        return;
    }
    QDialog::keyReleaseEvent(evento);
}

bool Frm_Finalizadora_DAV::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const int k = tecla->key();
        if (k == Qt::Key_F1 || k == Qt::Key_F2 || k == Qt::Key_F3 || k == Qt::Key_F4 || k == Qt::Key_F6) {
            keyReleaseEvent(tecla);
            return true;
        }
    }
    if (alvo == Txt_ValorPago) {
        if (evento->type() == QEvent::FocusIn) {
            m_logica.Txt_ValorPago_GotFocus();
            Txt_ValorPago->selectAll();
        } else if (evento->type() == QEvent::KeyPress) {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            const QString t = tecla->text();
            // Digits and Backspace fill the amount; other characters are dropped; the keys that
            // move the focus or answer the dialog go on.
            if (tecla->key() == Qt::Key_Backspace || (!t.isEmpty() && t.at(0).isDigit())) {
                m_logica.Txt_ValorPago_Tecla(tecla->key() == Qt::Key_Backspace ? QChar(u'\b') : t.at(0));
                refletir();
                return true;
            }
            if (!t.isEmpty() && t.at(0).isPrint())
                return true;
            if (tecla->key() == Qt::Key_Delete)
                return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void Frm_Finalizadora_DAV::mostrar(Contexto& ctx, TelaVendaDAV& tela, QWidget* pai) {
    FinalizacaoDAV logica(ctx, tela);
    logica.FinalizaDAV = [](Contexto& c, const DialogoDAV& d) { return Funcoes_Genericas::FinalizaDAV(c, d); };
    logica.Form_Load();
    Frm_Finalizadora_DAV janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
