#pragma once
// Cancellation of the NFC-e sale in progress: the local rows of receipts whose note was not
// issued are reversed and removed; issued notes go to the server copy.

#include "base/ResultadoOperacao.h"

#include <functional>

namespace lumivo {

struct Contexto;

namespace Funcoes_NFCe {

// Every sale in progress of the local file, newest first, has what its live items added to the
// day's sums and to Movimento taken back and its rows removed; then, when the file also holds
// issued notes not yet copied, the server copy runs once (`copia`, by default the network copy).
// An issued note stays in the file until a copy takes it. ContadorCCF ends on the lowest CCF
// handled. A sale in progress whose row holds the key of a note sent without a final answer is
// consulted first (Consulta_Antes_Do_Cancelamento): found authorised it stays as an issued note
// (the cashier is told how to cancel it), still unknown its key waits in Tb_NFCePendente.
// Done when no sale in progress is left; a database error comes back refused.
ResultadoOperacao Cancela_Venda_NFCe(Contexto& ctx);
ResultadoOperacao Cancela_Venda_NFCe(Contexto& ctx, const std::function<void(Contexto&)>& copia);

} // namespace Funcoes_NFCe
} // namespace lumivo
