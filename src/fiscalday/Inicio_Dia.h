#pragma once
// Start of the fiscal day on a printer: the fiscal-day subsystem gives it its body (counters,
// a pending Z reduction, the Tb_Z row of the next reduction, the upload of closed days).

namespace lumivo {

struct Contexto;

namespace Sintegra {
void Inicio_Dia(Contexto& ctx);
} // namespace Sintegra

} // namespace lumivo
