#include "nfce/AcumulaFinalizadoras.h"

#include "base/Contexto.h"

namespace lumivo::Funcoes_Genericas {

// The cash-turn totals come with the NFC-e cash turn; until then no note closes (see
// Emite_NFCe), so there is nothing to add.
void AcumulaFinalizadoras(Contexto& ctx) { (void)ctx; }

} // namespace lumivo::Funcoes_Genericas
