#pragma once
// Capture of the last Z reduction from the printer's detail memory (Bematech and Daruma): the
// fiscal-day subsystem's reduction capture gives it its body.

namespace lumivo {

struct Contexto;

namespace Sintegra {
void Grava_Dados_Reducao_Z(Contexto& ctx);
} // namespace Sintegra

} // namespace lumivo
