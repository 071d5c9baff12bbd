/*
 * Adapts the sale screen to the interface the order windows use, forwarding each call to the
 * screen or to the sale keys. It keeps no data of its own, only references that must outlive it.
 * Boxes are addressed by their names as strings.
 */
#include "sale/ui/TelaVendaPedido.h"

#include "base/Contexto.h"
#include "sale/CupomTela.h"
#include "sale/TeclasVenda.h"
#include "sale/VendaItem.h"

namespace lumivo {

bool TelaVendaPedido::visivel() const { return m_tela.visivel(); }

QString TelaVendaPedido::txtSubTotal() const { return m_tela.texto(QStringLiteral("txtSubTotal")); }

void TelaVendaPedido::definirSubTotal(const QString& texto) { m_tela.definirTexto(QStringLiteral("txtSubTotal"), texto); }

void TelaVendaPedido::NovaVenda() {
    Funcoes_Genericas::PosFechamentoCupom(m_ctx);
    m_tela.IniciaCupomTela();
    m_tela.LimpaTela();
    m_tela.AguardeOff();
}

// Success is judged by the shared item counter: 3 before and 4 after gives true, while a count
// still at 3 means no item was added and gives false.
bool TelaVendaPedido::Venda_Pedido() {
    const qint32 antes = m_ctx.g->QuantidadeItens;
    m_teclas.Venda_Pedido();
    return m_ctx.g->QuantidadeItens > antes;
}

void TelaVendaPedido::LinhasDescontoSubTotal(Dinheiro desconto) {
    m_tela.AdicionaLinhasCupom(CupomTela::LinhasDescontoSubTotal(desconto.emCentavos()));
}

void TelaVendaPedido::MostraCli(int flag) { m_tela.MostraCli(flag); }

void TelaVendaPedido::LimpaCaixasItem() {
    m_tela.definirTexto(QStringLiteral("txtCodigo"), QString());
    m_tela.definirTexto(QStringLiteral("txtQuantidade"), QStringLiteral("1,000"));
    m_tela.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("0,00"));
    m_tela.definirTexto(QStringLiteral("txtTotal"), QStringLiteral("0,00"));
    m_tela.definirTexto(QStringLiteral("Txt_UN"), QStringLiteral("UN"));
}

} // namespace lumivo
