/*
 * Reports the printer as not ready, whatever the context holds.
 */
#include "console/InicializacaoImpressora.h"

namespace lumivo::Form2Rotinas {

bool InicializaImpressora(Contexto& ctx) {
    (void)ctx;
    return false;
}

} // namespace lumivo::Form2Rotinas
