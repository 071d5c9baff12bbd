#pragma once
// The way out of a signed note: its transmission to the tax authority on-line, its DANFE in
// contingency. The emission calls them last, with XMLNFCe signed, ChaveNFCe set and Form2.Ado_NFCe
// on the receipt row.

#include "nfce/EmissaoNFCe.h"

namespace lumivo::Funcoes_NFCe {

EmissaoNFCe Transmite_NFCe(Contexto& ctx);
EmissaoNFCe Imprime_Danfe_Contingencia(Contexto& ctx);

} // namespace lumivo::Funcoes_NFCe
