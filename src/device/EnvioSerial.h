#pragma once
// One command to a serial printer as the day, report and mechanics operations send it: a Yanco
// packet, or an NCR frame optionally followed by the NCR status read that tells how the command
// went. Without a serial port the exchange answers as a printer that does not answer.

#include <QString>

namespace lumivo {

struct Contexto;

namespace driver {

// Yanco packet of `comando`; the exchange's answer ("OK", the data part, or a failure text).
QString yanco(Contexto& ctx, const QString& comando, int tempoSegundos, int tentativas, bool dadosEsperados);

// NCR frame of `comando`; "OK", the data, or "Erro".
QString ncr(Contexto& ctx, const QString& comando, int espera, int tentativas, bool dadosEsperados);

// NCR command without data, and when the printer took it ("OK") its status read with
// `esperaStatus`: the last answer.
QString ncrComStatus(Contexto& ctx, const QString& comando, int espera, int tentativas, int esperaStatus);

} // namespace driver
} // namespace lumivo
