#pragma once
// The fiscal operations: each runs its command on the device (device/Comandos_Impressora.h) and
// then records what the device did, in the sale records (salerecord/), the NFC-e (nfce/) or the
// fiscal day (fiscalday/). Results keep each operation's own texts, as the device's do.

#include <QString>
#include <QVariant>
#include <optional>

namespace lumivo {

struct Contexto;

namespace Comandos_Impressora {

// ---- receipt opening and item sale ----

// Sells one item: opens the receipt first when none is open, and records the item (and, for the
// first item on Yanco and the opening on NCR, the receipt) once the device accepted it. The texts
// are the sale screen's boxes: code, description, quantity "1,000", unit price "0,00", total,
// tax situation ("01".."13" a rate slot, "14", "15", "16"), three-digit flag (Yanco). "OK" when
// sold and recorded; otherwise the failure text or an empty answer, and nothing is recorded.
QString VendeItem(Contexto& ctx, const QString& codigo, const QString& descricao, const QString& quantidade,
                  const QString& precoUnitario, const QString& total, const QString& situacao,
                  const QString& tresDigitos);
// Opens the receipt on Bematech, Daruma and NFC-e and records its row: true when both were done;
// false when the printer did not report an open receipt afterwards; nothing when it refused
// before or the device refused the opening.
std::optional<bool> AbreCupom(Contexto& ctx);
// Yanco: the customer's identification ("31"): document, name and five address lines.
QString IdentificaConsumidor(Contexto& ctx, const QString& documento, const QString& nome,
                             const QString& linha3, const QString& linha4, const QString& linha5,
                             const QString& linha6, const QString& linha7);

// ---- discounts, surcharges and payments ----
// Kind 0 is an amount of money, any other a percentage. Amounts are texts with a decimal comma.

// Surcharge on the subtotal: "OK" when the device accepted it and it was recorded; empty
// otherwise, with nothing recorded.
QString AcrescimoSubTotal(Contexto& ctx, const QString& valor, int tipo);
// Discount on the subtotal: "OK", "ERRO" or the exchange's text; recorded only when "OK". For a
// percentage, `valorEmDinheiro` is its money value where the caller worked it out (the NCR
// command carries it; NFC-e records it); empty means DescontoSubTotalValor.
QString DescontoSubTotal(Contexto& ctx, const QString& valor, int tipo, const QString& valorEmDinheiro = {});
// On the last item (Yanco, NCR): the exchange's text, and once the printer took it the item's
// row records it (Grava_Ajuste_Item); empty elsewhere, with nothing sent.
QString DescontoItem(Contexto& ctx, const QString& valor, int tipo);
QString AcrescimoItem(Contexto& ctx, const QString& valor, int tipo);
// One payment of the running receipt (code "01".."07"): "OK", a failure text, or on the Daruma
// card road the library's integer. The payment row is written only once the device accepted
// the payment; card ("05") and cheque ("07") on the printers go to the card-payment client,
// which registers them later through this same operation with PagamentoTEF 1.
QVariant Finalizadora(Contexto& ctx, const QString& valor, const QString& codigo, bool totalizaPrimeiro);

// ---- fiscal day ----
// Opens the day (NFC-e: the cash turn); "OK", a failure text, or Empty (null) after a notice.
// Sets DiaNaoIniciado and, on the printers, has the fiscal day prepare the next reduction's row.
QString InicioDia(Contexto& ctx, const QString& nomeSupervisor);
// Closes the day with a Z reduction (NFC-e: the turn): "OK" or "ERRO". Only an accepted
// reduction is captured and leaves "Caixa Fechado" in the status box.
QString ReducaoZ(Contexto& ctx, const QString& texto = {});
// The X reading that opens a Bematech or Daruma day: "OK" or "ERRO".
QString LeituraXInicioDia(Contexto& ctx);

// ---- close and cancellations ----

// Closes the paid receipt with its closing lines; "OK" once the device (in NFC-e mode the
// authority, or the contingency) took it, and only then are its net totals recorded and the
// sale copied. Otherwise "Erro" or the exchange's text. The flag reaches only the NCR command.
QString FechaCupom(Contexto& ctx, bool flag);
// The item sold last, and an item by its number (with its description, product code, value and
// tax code, as the receipt on screen shows them). A cancellation the device took is recorded
// (ItemCancelado, BaseDescontoSubTotal); a refused one records nothing.
QString CancelaItemAnterior(Contexto& ctx);
QString CancelaItemGenerico(Contexto& ctx, qint16 numero, const QString& descricao, const QString& codigo,
                            const QString& valor, const QString& tributo);
// The last receipt, already closed; the receipt in progress. Recorded only when the device took
// the cancellation; neither ends the program.
QString CancelaUltimoCupom(Contexto& ctx);
QString CancelaCupomAtual(Contexto& ctx);

} // namespace Comandos_Impressora
} // namespace lumivo
