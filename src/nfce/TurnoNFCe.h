#pragma once
// The NFC-e cash turn as the start and end of day run it in NFC-e mode; the NFC-e subsystem gives
// these their bodies. The turn lives in Tb_Finalizadoras (its running totals) and Tb_Z.

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

// Creates the turn's payment-total rows when Tb_Finalizadoras holds none: true; false when rows
// already exist or they could not be written (nothing written).
[[nodiscard]] bool AbreTurno(Contexto& ctx);
// Prints the turn report (opening or closing).
void ImprimeFechamentoTurno(Contexto& ctx);
// Adds the Tb_Z row of the new turn; false when it could not be saved.
[[nodiscard]] bool GravaAberturaTurno(Contexto& ctx);
// Closes the turn's Tb_Z row and advances the pseudo-reduction counter; false when it could not
// be saved (after its own message).
[[nodiscard]] bool GravaFechamentoTurno(Contexto& ctx);

} // namespace Funcoes_Genericas
} // namespace lumivo
