#pragma once
// The server's copy of the terminal's fiscal-device rows (Tb_ECF), found there by the device
// serial Serie_IF.

namespace lumivo {

struct Contexto;

namespace PAF {

// Makes every server row equal to its local Tb_ECF row, adding the ones the server lacks.
// An unreachable server is reported and nothing is copied; a database failure during the copy
// stops it and locks the console (rows copied before stay copied).
void Atualiza_Tb_ECF_Servidor(Contexto& ctx);

} // namespace PAF
} // namespace lumivo
