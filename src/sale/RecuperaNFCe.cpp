#include "sale/RecuperaNFCe.h"

namespace lumivo::Funcoes_Genericas {

bool RecuperaNFCe(Contexto&) { return false; }

} // namespace lumivo::Funcoes_Genericas
