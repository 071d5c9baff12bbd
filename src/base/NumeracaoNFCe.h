#pragma once
// The NFC-e number: the terminal gives its notes their numbers one after the other from the
// counter in its own device row (Tb_ECF.nNFCe, the number the next note takes).

#include "base/ResultadoOperacao.h"

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

// The highest number the nNF field of a note holds.
inline constexpr qint64 MaiorNumeroNFCe = 999999999;

// Takes the number of the note about to be built into NumeroNFCe (a counter at 0 gives 1) and
// stores the next one in the same transaction, before the note exists: a note that fails later
// still used its number unless the rejection handling gives it back. Without a device row, or
// with the counter beyond the last number, nothing changes and the note is not to be built.
ResultadoOperacao ProximoNumeroNFCe(Contexto& ctx);

} // namespace Funcoes_Genericas
} // namespace lumivo
