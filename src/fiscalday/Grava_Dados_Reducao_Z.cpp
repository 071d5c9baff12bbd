#include "fiscalday/Grava_Dados_Reducao_Z.h"

namespace lumivo::Sintegra {

// Not built yet: the reduction stays pending, and the next start of day offers it again.
void Grava_Dados_Reducao_Z(Contexto&) {}

} // namespace lumivo::Sintegra
