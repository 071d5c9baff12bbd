#pragma once
// End of the fiscal day on a printer, after an accepted Z reduction: on Bematech and Daruma the
// capture of the reduction into the fiscal tables, the day upload and the Movimento por ECF file;
// on Yanco and NCR the day closed from the printer's counters and the day's totals read before
// the Z, and its upload; nothing in NFC-e mode. Shows "Aguarde...", then "OK" unless the capture
// or its upload left the day pending: then answers why (shown on the status line and logged);
// empty when the day is done.

#include "device/TotaisDiaSerial.h"

#include <QString>

#include <optional>

namespace lumivo {

struct Contexto;

namespace Sintegra {
// Yanco and NCR close their day with the totals read before the Z (`totais`, or why they could
// not be read: the day then stays pending).
QString Fim_Dia(Contexto& ctx, const std::optional<Comandos_Impressora::TotaisDiaSerial>& totais = std::nullopt,
                const QString& erroTotais = {});
} // namespace Sintegra

} // namespace lumivo
