#pragma once
// The day's totals per payment form as the printer reports them, stored in Tb_Finalizadoras
// before the Bematech and Daruma Z reduction and before the payment-means report.
//
// One set per (printer serial, reduction that will close the day = counter + 1): the rows of
// that set are replaced whole, in one local transaction, by one row per programmed slot in slot
// order (Tp_Doc "TEF" for a form named exactly "CARTAO" or allowing a linked receipt, else
// "CUPOM FISCAL"; Data the date of the printer's last document; Z in the fiscal-day counter
// form). A reading of the date, the payment forms or the counter that failed writes nothing and
// keeps the earlier set, since stale or empty totals would replace good ones; the failure is
// logged and the caller (the day end) goes on. NumeroReducao is "0" afterwards: whoever needs
// the counter reads it again.

namespace lumivo {

struct Contexto;

namespace PAF {
// True when the set was written.
bool Grava_Finalizadoras(Contexto& ctx);
} // namespace PAF

} // namespace lumivo
