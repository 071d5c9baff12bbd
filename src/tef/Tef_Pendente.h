#pragma once
// The card-payment routines the printer initialisation calls to clear what a card transaction
// left behind. The card-payment subsystem gives them their bodies; until then they leave the
// TEF state as it is.

namespace lumivo {

struct Contexto;

namespace Tef {
// Undoes a card transaction left pending; sets CancelamentoTEFPendente to 1 when it started
// such a cancellation.
void Verifica_Pendente(Contexto& ctx);
// Activates the TecBan manager; GerenciadorTEFAtivo is "1" when it answered.
void Ativa_Gerenciador_TecBan(Contexto& ctx);
// Tells the operator which transaction was cancelled.
void Mostra_Cancelamento(Contexto& ctx);
// Writes the do-not-confirm request of the pending transaction.
void Nao_Confirma_Transacao(Contexto& ctx);
} // namespace Tef

} // namespace lumivo
