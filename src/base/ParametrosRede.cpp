#include "base/ParametrosRede.h"

namespace lumivo::Funcoes_Genericas {

void LeParametrosBDRede(Contexto& ctx)
{
    (void)ctx;
}

} // namespace lumivo::Funcoes_Genericas
