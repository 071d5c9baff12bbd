#pragma once
// Issue of the NFC-e of a paid receipt: what the receipt close calls, and what it answers.

#include "base/ResultadoOperacao.h"

#include <QtGlobal>

namespace lumivo {

struct Contexto;

namespace Funcoes_NFCe {

// How the issue ended. Only an authorised note and a note issued in contingency close the sale;
// a note not issued (refused, or never sent) leaves the sale on screen for a new payment; an
// outcome not yet known keeps its number and payments until it is consulted.
enum class EmissaoNFCe { Autorizada, Contingencia, NaoEmitida, Indefinida };

// Builds, signs and sends (or, in contingency, stores and prints) the note of the receipt being
// closed (Tb_Cupom.CCF = ContadorCCF), leaving the authority's reason text in
// MotivoRetornoNFCe, the signed note in XMLNFCe and its key in ChaveNFCe. The note takes the
// next number of the NFC-e counter; a failure before anything left the terminal (the receipt,
// the build, the signature, the contingency file) shows one critical box with its description,
// gives the number back and answers NaoEmitida, on-line and in contingency alike. The series
// travels for the caller's sake: the note takes SerieNFCe.
EmissaoNFCe Emite_NFCe(Contexto& ctx, qint16& serie);

// The note built and signed, without the box or its way out: converter and component prepared,
// the contingency stamped (off-line), the number taken, the groups, XMLNFCe and ChaveNFCe, the
// signature and, off-line, the contingency file. A failure gives the number back, empties
// XMLNFCe and answers its description.
ResultadoOperacao Gera_NFCe(Contexto& ctx);

// Signs XMLNFCe in place (the component's signature, QR group and schema check); in contingency
// the signed note is stored as its contingency file at once. Throws ErroComponenteNFCe.
void Assina_Xml(Contexto& ctx);

// Gives the number of the note just built (NumeroNFCe) back to the counter, when the counter
// still stands right after it; a later note's number is never taken back. When later numbers
// are used, the note's key (ChaveNFCe) goes to Tb_NFCePendente as "INUTILIZAR": its number is
// to be voided.
ResultadoOperacao DevolveNumeroNFCe(Contexto& ctx);

} // namespace Funcoes_NFCe
} // namespace lumivo
