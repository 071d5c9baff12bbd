/*
 * Keeps three linked boxes as text and recomputes one of them after each key released. KeyUp first
 * rewrites the edited box from its bare digits, then derives the value from quantity and price, or
 * the quantity when the value was edited. Writing a derived box only notifies the window and
 * starts no further calculation, so the links cannot loop. The sale screen is read at load and
 * written only by the two closing buttons.
 */
#include "sale/ValorPosto.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "sale/VendaItem.h"

namespace lumivo {

namespace {

const QString Unitario = QStringLiteral("Txt_Unitario");
const QString Quantidade = QStringLiteral("Txt_Quantidade");
const QString Valor = QStringLiteral("txtValor");

// A box as a number, 0 when blank or no number.
Decimal numero(const QString& texto) { return lerDecimalBrasil(texto).value_or(Decimal()); }

} // namespace

ValorPosto::ValorPosto(Contexto& ctx, VendaItem& tela) : m_ctx(ctx), m_tela(tela) {}

// A name other than the two tested lands in the value box. The text is stored before aoMudar runs,
// so the listener reads the new content.
void ValorPosto::definir(const QString& caixa, const QString& texto) {
    QString& alvo = caixa == Unitario ? Txt_Unitario : caixa == Quantidade ? Txt_Quantidade : txtValor;
    alvo = texto;
    if (aoMudar)
        aoMudar(caixa);
}

void ValorPosto::Form_Load() {
    lbProduto = m_tela.texto(QStringLiteral("txtDescricao"));
    Txt_Unitario = m_tela.texto(QStringLiteral("txtPrUnitario"));
    Txt_Quantidade = QStringLiteral("1,000");
    txtValor = Txt_Unitario; // the value of one unit
}

// The comma is refused because KeyUp places it by counting digits.
bool ValorPosto::KeyPress(QChar tecla) { return tecla.isDigit() || tecla == u'\b'; }

// The digits are read as a whole number of the box's smallest unit, so they shift left as they are
// typed: a price of "4,50" followed by 9 arrives as "4,509", becomes 4509 and shows as 45,09.
void ValorPosto::KeyUp(const QString& caixa, const QString& texto) {
    const bool quantidade = caixa == Quantidade;
    const int casas = quantidade ? 3 : 2;
    QString digitos = texto;
    digitos.remove(u',');
    digitos.remove(u'.');
    qint64 n = 0;
    if (digitos.trimmed().isEmpty()) {
        // An emptied quantity returns to one unit, 1,000, while an emptied price or value becomes
        // zero.
        n = quantidade ? 1000 : 0;
    } else {
        bool ok = false;
        // Fifteen digits always fit in 64 bits; further ones are dropped from the right.
        n = digitos.trimmed().left(15).toLongLong(&ok);
        if (!ok)
            n = 0;
    }
    definir(caixa, textoDecimalBrasil(n, casas, true));
    if (caixa == Valor)
        calculaQuantidade();
    else
        calculaValor();
}

// Rounds once, after the full product: 1,234 × 4,59 = 5,66406 gives 5,66.
void ValorPosto::calculaValor() {
    const Decimal v = numero(Txt_Quantidade) * numero(Txt_Unitario);
    definir(Valor, textoBrasil(Dinheiro::arredondado(v), false));
}

void ValorPosto::calculaQuantidade() {
    const Dinheiro preco = Dinheiro::arredondado(numero(Txt_Unitario));
    const Dinheiro valor = Dinheiro::arredondado(numero(txtValor));
    // A zero price would divide by zero below, so the quantity box keeps its text.
    if (preco.zero()) {
        m_ctx.msg->erro(QStringLiteral("Favor informar Preço Unitário de Produto!"), m_ctx.g->TituloSistema);
        return;
    }
    // value / price to the nearest thousandth, halves away from zero
    const __int128 n = static_cast<__int128>(valor.emCentavos()) * 1000;
    const __int128 d = preco.emCentavos();
    const bool negativo = (n < 0) != (d < 0);
    const __int128 an = n < 0 ? -n : n, ad = d < 0 ? -d : d;
    // Adding half the divisor before the truncating division rounds to nearest; the sign was set
    // aside so that negatives round alike. For 50,00 at 4,50, n is 5000000 and d is 450, giving
    // 11111, shown as 11,111.
    const qint64 q = static_cast<qint64>((2 * an + ad) / (2 * ad));
    definir(Quantidade, textoDecimalBrasil(negativo ? -q : q, 3, false));
}

void ValorPosto::Cmd_Ok_Click() {
    const auto q = lerDecimalBrasil(Txt_Quantidade);
    const auto p = lerDecimalBrasil(Txt_Unitario);
    if (q && p) {
        if (q->sinal() > 0 && p->sinal() > 0) {
            m_tela.definirTexto(QStringLiteral("txtPrUnitario"), Txt_Unitario);
            m_tela.definirTexto(QStringLiteral("txtQuantidade"), Txt_Quantidade);
        } else {
            // A zero or negative figure in either box zeroes both on the sale screen.
            m_tela.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("0"));
            m_tela.definirTexto(QStringLiteral("txtQuantidade"), QStringLiteral("0"));
        }
    } else {
        // When either text is no number, only the quantity is handed over as typed and the
        // screen's price stays as it was.
        m_tela.definirTexto(QStringLiteral("txtQuantidade"), Txt_Quantidade);
    }
    fecha();
}

void ValorPosto::Cmd_Sair_Click() {
    m_tela.definirTexto(QStringLiteral("Txt_UN"), QStringLiteral("UN"));
    m_tela.definirTexto(QStringLiteral("txtQuantidade"), QStringLiteral("1,000"));
    m_tela.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("0,00"));
    m_tela.definirTexto(QStringLiteral("txtTotal"), QStringLiteral("0,00"));
    m_tela.definirTexto(QStringLiteral("txtCodigo"), QString());
    m_tela.definirTexto(QStringLiteral("txtDescricao"), QString());
    fecha();
}

void ValorPosto::fecha() {
    // Set before the callback, so that a handler asking fechado() already gets true.
    m_fechado = true;
    if (fechar)
        fechar();
}

} // namespace lumivo
