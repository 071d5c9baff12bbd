#include "fiscalday/Grava_Finalizadoras.h"

namespace lumivo::PAF {

// Not built yet: no totals row is written, and the Z reduction goes on as before it.
void Grava_Finalizadoras(Contexto&) {}

} // namespace lumivo::PAF
