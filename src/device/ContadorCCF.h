#pragma once
// The fiscal-receipt counter (CCF) of a Yanco printer. The printer prints a CCF on every fiscal
// receipt, but none of its readings reports it: the parameter block carries CRO, CRZ and COO,
// the status no counter, and the register reads give the subtotal. Its COO also moves for X
// readings, reports, linked receipts, non-fiscal vouchers and the cancellation of the last
// receipt, so the COO cannot stand for the CCF. The local file keeps the count instead
// (Tb_ContadorCCF, one row per device serial): the CCF of the last fiscal receipt the printer
// opened, with that receipt's COO.

#include "base/Banco.h"

#include <QString>

#include <optional>

namespace lumivo {

struct Contexto;

namespace Sintegra {

// What the printer's COO belongs to when its CCF is asked.
enum class CupomSerial {
    // The receipt the printer has just opened with the sale's first item. Counted like an open
    // one; and counted even when its COO could not be read (`coo` no number), since the printer
    // took a CCF for it all the same.
    Novo,
    // A fiscal receipt the printer holds open: one the counter has not seen yet (another COO)
    // takes the next CCF, and the counter moves to it.
    Aberto,
    // The last document, looked up only: the counter never moves.
    Ultimo,
};

// The CCF of the receipt whose COO (the parameter block's four digits) is `coo`, for the device
// NumeroSerieECF, committed on the local file before it answers. A device without a counter
// starts it here, once (see the source for what is assumed then). Nothing when the COO is no
// number or the file cannot be read or written (`erro` says why); an opening whose COO was not
// read is counted all the same and answers its CCF.
std::optional<qint64> CCFCupomYanco(Contexto& ctx, const QString& coo, CupomSerial qual, ErroBanco* erro = nullptr);

// Starts the counter of NumeroSerieECF from the printer's COO when it has none; a counter
// already kept is left as it is. The printer's open routine runs it, before the day's first
// document.
void IniciaContadorCCF(Contexto& ctx, const QString& coo);

} // namespace Sintegra
} // namespace lumivo
