#pragma once
// Brings an interrupted sale back on the sale screen from its local receipt rows: the newest
// sale in progress (no issued note), its live items in their stored order and numbers, its own
// subtotal and its subtotal discount. No server is needed. Payments taken before the stop are
// dropped: the cashier takes them again.

namespace lumivo {

struct Contexto;
class VendaItem;

namespace Funcoes_Genericas {
// True when the sale is back on `tela`; false after "Erro ao Recuperar NFC-e" was shown.
bool RecuperaNFCe(Contexto& ctx, VendaItem& tela);
// The start-up's call: the sale screen the window registered for this context (false when none).
// On a fiscal printer only the receipt the printer holds open in its item phase comes back, as
// the printer has it: a closing already begun, a receipt whose row is not the printer's, or
// items the two do not agree on fail, and the start cancels the receipt. An item the printer
// sold before its row was written (never shown) is taken off the printer.
bool RecuperaNFCe(Contexto& ctx);
// The sale screen that RecuperaNFCe(ctx) fills; null forgets it.
void RegistraTelaRecuperacao(const Contexto& ctx, VendaItem* tela);
} // namespace Funcoes_Genericas

} // namespace lumivo
