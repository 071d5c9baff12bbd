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

} // namespace Sintegra
} // namespace lumivo
