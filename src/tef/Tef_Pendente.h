#pragma once
// The card-payment routines the printer initialisation calls to clear what a card transaction
// left behind: Verifica_Pendente, Ativa_Gerenciador_TecBan, Mostra_Cancelamento and
// Nao_Confirma_Transacao, declared with the rest of the module.

#include "tef/Tef.h"
