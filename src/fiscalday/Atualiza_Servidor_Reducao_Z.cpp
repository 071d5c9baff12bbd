#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"

namespace lumivo::PAF {

void Atualiza_Servidor_Reducao_Z(Contexto&) {}

} // namespace lumivo::PAF
