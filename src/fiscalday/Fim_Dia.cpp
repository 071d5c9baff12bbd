#include "fiscalday/Fim_Dia.h"

namespace lumivo::Sintegra {

// The Z capture is not built yet: the reduction stays in the printer's memory, where the capture
// reads it when it comes.
void Fim_Dia(Contexto&) {}

} // namespace lumivo::Sintegra
