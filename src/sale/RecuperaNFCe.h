#pragma once
// Brings an interrupted sale back on the sale screen from its local receipt rows. The sale
// front end gives it its body; until then nothing can be recovered and the answer is false.

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {
// True when the last open receipt and its live items are back on the sale screen.
bool RecuperaNFCe(Contexto& ctx);
} // namespace Funcoes_Genericas

} // namespace lumivo
