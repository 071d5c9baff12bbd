#pragma once
// Start of the fiscal day on a printer (Bematech, Daruma, Yanco, NCR): every day of sales has
// one Tb_Z row, the row of the reduction that will close it, created here unclosed (COO_Fin and
// Data_Mov Null) and closed by a Z capture.

#include <QString>

namespace lumivo {

struct Contexto;

namespace Sintegra {

// Reads the printer's counters, completes a reduction the printer made but that was never
// captured, adds the Tb_Z row of the next reduction (z + 1) unless the device already has a row
// for it, and in network mode uploads the closed days not yet sent. Ends with "OK" in the status
// box, or with what went wrong (the printer check's failure, a counter not read, a capture left
// pending, an upload that did not finish); no row is written from a reading that failed.
void Inicio_Dia(Contexto& ctx);

// Completes the pending reduction by the printer model (ModeloECF, exact text): the detail-memory
// capture for the six models that have it, the return-file capture for every other one. Empty
// when the capture ran, else what kept the reduction pending.
QString Grava_Z_Pendente(Contexto& ctx);

} // namespace Sintegra

} // namespace lumivo
