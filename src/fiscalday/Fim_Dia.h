#pragma once
// End of the fiscal day on a printer, after an accepted Z reduction: the fiscal-day subsystem
// gives it its body (capture of the reduction into the fiscal tables, day upload, Movimento por
// ECF file on Bematech and Daruma; nothing is captured on Yanco and NCR).

namespace lumivo {

struct Contexto;

namespace Sintegra {
void Fim_Dia(Contexto& ctx);
} // namespace Sintegra

} // namespace lumivo
