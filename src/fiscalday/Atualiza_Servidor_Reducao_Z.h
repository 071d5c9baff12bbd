#pragma once
// Upload of the closed fiscal days (or NFC-e turns) of the local file to the server; the
// fiscal-day subsystem gives it its body.

namespace lumivo {

struct Contexto;

namespace PAF {
void Atualiza_Servidor_Reducao_Z(Contexto& ctx);
} // namespace PAF

} // namespace lumivo
