// The sale screen's on-screen receipt and its clearing: a new receipt, one sold item's lines,
// and the per-receipt state the screen drops after a close or a cancellation.

#include "base/Consumidor.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "sale/VendaItem.h"

namespace lumivo {

// Starts the receipt's figures and list afresh; the customer, pre-sale and payment state is
// dropped by LimpaTela instead. Anything appended to the list before this call is lost, so it has
// to run ahead of the first AdicionaItemCupomTela.
void VendaItem::IniciaCupomTela() {
    EstadoGlobal& g = *m_ctx.g;
    definirTexto(QStringLiteral("txtDescricao"), QString());
    definirTexto(QStringLiteral("txtAguarde"), QStringLiteral("Aguarde..."));
    g.ValorPago = {};
    g.ClienteCupom[0].clear();
    g.QuantidadeItens = 0;
    g.SubTotalCupom = {};
    g.ValorUltimoItem = {};
    g.ValorDesconto = {};
    g.CupomAberto = false;
    // Goes through definirTexto, so the subtotal box's change rule passes this plain 0 through
    // RegraValor.
    definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("0"));
    m_lstCupom.clear();
    for (const QString& linha : CupomTela::Cabecalho())
        m_lstCupom << LinhaCupom{linha, 0};
    m_lstSelecionada = -1;
    mudou(QStringLiteral("lstCupom"));
    g.NumeroItem = QStringLiteral("0");
}

// Adds the lines of one sold item and selects the last of them. When LinhasItem gives nothing
// back, a box is shown and neither the list nor the count changes.
void VendaItem::AdicionaItemCupomTela(const CupomTela::ItemCodificado& item) {
    EstadoGlobal& g = *m_ctx.g;
    // The item is numbered one ahead, but the count moves only once its lines exist. With 2 items
    // on the receipt the next is built as number 3; if it is refused the count stays 2 and the
    // following item is 3 again, leaving no gap.
    const auto linhas = CupomTela::LinhasItem(g.QuantidadeItens + 1, item, g);
    if (!linhas) {
        m_ctx.msg->mostrar({g.TituloSistema, QStringLiteral("Valor da Operação é igual a Zero"), Icone::Nenhum,
                            Botoes::Ok, 1});
        return;
    }
    ++g.QuantidadeItens;
    m_lstCupom << *linhas;
    m_lstSelecionada = static_cast<int>(m_lstCupom.size()) - 1;
    mudou(QStringLiteral("lstCupom"));
}

void VendaItem::AdicionaLinhasCupom(const QList<LinhaCupom>& linhas) {
    m_lstCupom << linhas;
    // On an empty list with no lines to add this gives 0 - 1 = -1, which means no selection.
    m_lstSelecionada = static_cast<int>(m_lstCupom.size()) - 1;
    mudou(QStringLiteral("lstCupom"));
}

void VendaItem::SelecionaLinhaCupom(int indice) {
    // An index outside the list becomes -1: with 5 lines, 4 is kept while 5 selects nothing.
    m_lstSelecionada = indice >= 0 && indice < m_lstCupom.size() ? indice : -1;
    mudou(QStringLiteral("lstCupom"));
}

// Clears the entry boxes and the state that belongs to one receipt. It does not itself touch the
// receipt's list, item count or subtotal, which IniciaCupomTela resets.
void VendaItem::LimpaTela() {
    EstadoGlobal& g = *m_ctx.g;
    definirTexto(QStringLiteral("txtCodigo"), QString());
    definirTexto(QStringLiteral("txtDescricao"), QString());
    definirTexto(QStringLiteral("Txt_UN"), QString());
    // Writing the quantity recalculates the item total with the old price; the price written next
    // recalculates it, so the total ends on 1,000 times 0,00.
    definirTexto(QStringLiteral("txtQuantidade"), QStringLiteral("1,000"));
    definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("0,00"));

    // The customer block empties its lines; every other field of the customer goes too (its
    // e-mail would be the next anonymous receipt's Email_Danfe).
    MostraCli(0);
    Variaveis_Globais::LimpaConsumidor(g);

    g.CodigoPrevenda = 0;
    g.PrecoItemPrevenda.clear();
    ForaPedido = {};
    g.CupomTotalizado = 0;

    g.BaseDescontoSubTotal = {};
    g.DescontoSubTotalValor = {};
    g.DescontoSubTotalPercentual = {};
    g.DescontoRateado = {};
    g.DescontoSubTotalEnviado = 0;

    g.CodigoClienteCupom = 0;
    g.CupomIniciado = 0;
    g.VendedorSelecionado = 0;
    g.VendedorCupom.clear();
    g.PagamentosCupom.clear();
    g.QtdPagamentosCupom = 0;
    g.XMLNFCe.clear();
}

} // namespace lumivo
