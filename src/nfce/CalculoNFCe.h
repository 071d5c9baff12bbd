#pragma once
// Arithmetic of an NFC-e on the local sale tables, before the note is built: each item's taxes in
// money with the receipt's totals, and the spreading of a subtotal discount over the items (a
// note carries discounts per item only). All money is exact hundredths, brought to cents with the
// one rule of base/Dinheiro.h, which the note builder uses as well.

#include "base/Dinheiro.h"
#include "base/ResultadoOperacao.h"

namespace lumivo {

struct Contexto;

namespace Funcoes_NFCe {

// Characters of the note's nature of the operation (natOp) and of Tb_Cupom.CFOP_Descricao.
inline constexpr int TamanhoNaturezaOperacao = 60;

// The receipt being closed (Tb_Cupom.CCF = ContadorCCF): per item, live or cancelled, and per
// tax (ICMS, ICMS-ST, IPI, PIS, Cofins) the base (base percentage of the item's Valor_Liquido)
// and the value (rate of that base), each brought to cents; on the receipt row the totals of its
// live items, Valor_Total_Tributos (ICMS-ST included), Valor_Total_NFCe (SubTotal, or
// subTotalECF when SubTotal is not above 0, plus the IPI) and CFOP_Descricao, the first 60
// characters of the description of its first live item's CFOP, which DescricaoCFOP takes too.
// A Null percentage or rate counts as 0. Rows of other receipts are never touched. Refused, with
// nothing written, when the receipt is not found exactly once or has no live item, when a live
// item has no Valor_Liquido, or when the CFOP is empty or not in Tb_CFOP.
ResultadoOperacao Calcula_Impostos(Contexto& ctx, Dinheiro subTotalECF);

// Spreads the subtotal discount of the receipt in progress (Tb_Cupom.CCF = ContadorCCF, with
// Tp_Desc set) over its live items in Código order, in proportion to DescontoSubTotalPercentual:
// each share brought to cents, a single item taking the receipt's Desconto_ST, the last the rest
// of ValorAuxiliar. No share is negative or above its item's value: a share stops at the
// discount left, and what the last item cannot take goes back to the earlier ones in order.
// Writes each item's Desconto_Item and lowers its Valor_Liquido; the receipt row is left as the
// discount recording wrote it. The four discount state values are 0 afterwards, whatever
// happened.
ResultadoOperacao Rateia_Desconto_SubTotal(Contexto& ctx);

// Spreads the subtotal increase of the receipt in progress (its Valor_Acrescimo) over its live
// items in Código order, in proportion to each item's value before it: each share cut to cents,
// the last item taking the rest, so that the items' Acres_Item add up to the receipt's increase.
// Writes each item's Acres_Item and its Valor_Liquido with its share; an increase given again
// replaces the earlier shares. Nothing to do when the receipt is not found exactly once or has no
// live item.
ResultadoOperacao Rateia_Acrescimo_SubTotal(Contexto& ctx);

} // namespace Funcoes_NFCe
} // namespace lumivo
