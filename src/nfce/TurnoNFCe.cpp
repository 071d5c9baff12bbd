#include "nfce/TurnoNFCe.h"

namespace lumivo::Funcoes_Genericas {

// The NFC-e cash turn is not built yet. Until it is, no turn opens or closes, and both answer
// that nothing was done, so the start and end of day never report a turn that is not there.
bool AbreTurno(Contexto&) { return false; }
void ImprimeFechamentoTurno(Contexto&) {}
bool GravaAberturaTurno(Contexto&) { return false; }
bool GravaFechamentoTurno(Contexto&) { return false; }

} // namespace lumivo::Funcoes_Genericas
