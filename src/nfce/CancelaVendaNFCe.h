#pragma once
// Cancellation of the NFC-e sale in progress: the local rows of receipts whose note was not
// issued are reversed and removed; issued notes go to the server copy.

#include "base/ResultadoOperacao.h"

namespace lumivo {

struct Contexto;

namespace Funcoes_NFCe {

// Done when the sale is cancelled and the local sale tables hold no receipt in progress.
ResultadoOperacao Cancela_Venda_NFCe(Contexto& ctx);

} // namespace Funcoes_NFCe
} // namespace lumivo
