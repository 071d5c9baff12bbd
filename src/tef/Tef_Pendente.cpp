/*
 * Routines with empty bodies: a call returns at once and leaves the context unchanged.
 */
#include "tef/Tef_Pendente.h"

namespace lumivo::Tef {

void Verifica_Pendente(Contexto&) {}
void Ativa_Gerenciador_TecBan(Contexto&) {}
void Mostra_Cancelamento(Contexto&) {}
void Nao_Confirma_Transacao(Contexto&) {}

} // namespace lumivo::Tef
