#include "salerecord/Sincroniza_Rede.h"

#include "base/Contexto.h"

namespace lumivo::Sintegra {

// The replication of the sale tables is not built yet: nothing is copied and the local rows
// stay where they are, so nothing is lost until it is.
void Sincroniza_Rede(Contexto& ctx) { (void)ctx; }

} // namespace lumivo::Sintegra
