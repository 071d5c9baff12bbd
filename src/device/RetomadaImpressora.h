#pragma once
// What the start-up's resumption asks of a fiscal printer about the receipt a stop left open on
// it, beyond the receipt state: its number and the printer-only undo of an item the file never
// got.

#include <optional>

namespace lumivo {

struct Contexto;

namespace Comandos_Impressora {

// The printer's receipt counter (CCF) of the receipt it holds open, when this technology reads
// it (Bematech, Daruma); nothing otherwise. Leaves it in ContadorCCF too.
std::optional<qint64> CCFCupomAberto(Contexto& ctx);

// Takes the last item off the printer's open receipt and records nothing: the item a stop left
// sold on the printer before its row was written. Bematech only; false when the printer refused
// or the technology has no such call here.
bool CancelaItemNaoGravado(Contexto& ctx);

} // namespace Comandos_Impressora
} // namespace lumivo
