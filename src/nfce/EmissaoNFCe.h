#pragma once
// Issue of the NFC-e of a paid receipt: what the receipt close calls, and what it answers.

#include <QtGlobal>

namespace lumivo {

struct Contexto;

namespace Funcoes_NFCe {

// How the issue ended. Only an authorised note and a note issued in contingency close the sale;
// a note not issued (refused, or never sent) leaves the sale on screen for a new payment; an
// outcome not yet known keeps its number and payments until it is consulted.
enum class EmissaoNFCe { Autorizada, Contingencia, NaoEmitida, Indefinida };

// Builds, signs and sends (or, in contingency, prints) the note of the receipt being closed, on
// the given series, leaving the authority's reason text in MotivoRetornoNFCe. A rejection is
// handled inside (its box, the number given back where the authority holds no note of it, the
// receipt's payment rows removed).
EmissaoNFCe Emite_NFCe(Contexto& ctx, qint16& serie);

} // namespace Funcoes_NFCe
} // namespace lumivo
