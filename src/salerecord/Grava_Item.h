#pragma once
// The item row of an item the device accepted, with the day's sum of its product (Tb_60D) and
// the quantity still to take out of the server stock (Movimento), all in one transaction of
// the local file: either the three are written or none is. An item of an order being billed
// (EstoqueJaMovimentado 1, ItemPrevendaEmVenda) takes the order item's discount, net value and
// written-off stock in that transaction, which also lists the order against the receipt and
// takes the item off the order's left-out items.

namespace lumivo {

struct Contexto;

namespace Sintegra {

// Reads what the item sale left (ItemCodigo, ItemQuantidade, ItemPrecoUnitario in the form of
// the technology, CodigoSituacaoTributaria, EstoqueJaMovimentado, NumeroItem, CodigoCupom) and
// the product on which Form2.BD stands (looked up in the local products when BD stands
// elsewhere). Values are exact: the item's net value is cut to cents after rounding to
// thousandths on the printers, rounded to cents in NFC-e mode and kept whole on Daruma; the
// day's sum always takes price times quantity whole. False, after the box and the log, when
// the code is no number or the database refused; nothing is then written.
[[nodiscard]] bool Grava_Item(Contexto& ctx);

// A discount (or increase, `acrescimo`) the device took on the last item sold: the last live
// item row of the receipt in progress (CodigoCupom) adds it to its Desconto_Item (Acres_Item) and
// its net value loses (gains) it. `valor` is money (hundredths) or, with `percentual`, a
// percentage in hundredths of the item's value, the money then brought to cents with halves to
// the even cent, as the sale screen shows it. False, after the box and the log, when the row
// cannot be read or written; nothing is then written.
[[nodiscard]] bool Grava_Ajuste_Item(Contexto& ctx, qint64 valor, bool percentual, bool acrescimo);

} // namespace Sintegra
} // namespace lumivo
