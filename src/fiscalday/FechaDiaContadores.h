#pragma once
// The fiscal day of the printers that give no reduction data (Yanco and NCR): their day row is
// closed from the printer's counters when the Z is accepted, and a row the printer has reduced
// but this program never closed (a stop right after the Z, or the days an earlier version left
// open) is closed at the next start of day, so that no day stays pending and no row piles up.

#include "device/TotaisDiaSerial.h"

#include <QDate>
#include <QString>

namespace lumivo {

struct Contexto;

namespace Sintegra {

struct DiasFechados {
    int quantos = 0;
    QString falha; // empty when the rows were written (or there were none)
};

// Closes, in one transaction, the device's open Tb_Z rows of the reductions the printer has made
// (Z up to `reducao`): COO_Fin is `coo` for the last one and, for a day left behind, the next
// row's first COO less one; CRO the printer's; Data_Mov the day's own date (Data_Z); Hora_Emissao
// the time now; Movimento 0, so the day upload takes it. With the day's totals read before the Z
// (`totais`), the row of reduction `reducao` takes its gross and net sales, cancellations and
// grand totals (and its till when it has none), and the day gets its Tb_60A and Tb_Totalizadores
// rows and its Tb_Finalizadoras set (one row per payment form, dated the day's own date); a day
// closed without them (left behind) keeps VB and GT Null.
DiasFechados FechaDiasContadores(Contexto& ctx, qint64 reducao, qint64 coo,
                                 const Comandos_Impressora::TotaisDiaSerial* totais = nullptr);

// After a Z the Yanco or NCR printer accepted, with the day's totals read just before it (or why
// they could not be): reads its counters, closes the day and, with a server configured, uploads
// it. Totals that could not be read leave the day open, pending, for the next start of day to
// close. Leaves the day's movement date (its row's date) in DataMovimentoECF. Empty when the day
// is done, else why it is pending.
QString Fim_Dia_Contadores(Contexto& ctx, const std::optional<Comandos_Impressora::TotaisDiaSerial>& totais,
                           const QString& erroTotais);

} // namespace Sintegra

} // namespace lumivo
