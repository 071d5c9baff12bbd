#include "fiscalday/Inicio_Dia.h"

namespace lumivo::Sintegra {

void Inicio_Dia(Contexto&) {}

} // namespace lumivo::Sintegra
