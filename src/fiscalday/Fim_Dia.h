#pragma once
// End of the fiscal day on a printer, after an accepted Z reduction: on Bematech and Daruma the
// capture of the reduction into the fiscal tables, the day upload and the Movimento por ECF file;
// on Yanco and NCR the day closed from the printer's counters and its upload; nothing in NFC-e
// mode. Shows "Aguarde...", then "OK" unless the
// capture or its upload left the day pending: then answers why (shown on the status line and
// logged); empty when the day is done.

#include <QString>

namespace lumivo {

struct Contexto;

namespace Sintegra {
QString Fim_Dia(Contexto& ctx);
} // namespace Sintegra

} // namespace lumivo
