#pragma once
// The way out of a signed note: its transmission to the tax authority on-line with the record
// of the answer on the receipt row, the refusal undone, the contingency DANFE, the later
// transmission of a contingency note, and the consultation of a note whose outcome is unknown.

#include "nfce/EmissaoNFCe.h"

#include <QString>

#include <optional>

namespace lumivo::Funcoes_NFCe {

// The state text readers filter on for an authorised note (cStat 100 or 150).
inline const QString OcorrenciaAutorizada = QStringLiteral("Autorizado o uso da NF-e");

// Sends XMLNFCe (signed) for ChaveNFCe; Form2.Ado_NFCe stands on the receipt row. The key (on
// the row) and the signed bytes (DiretorioXml + key + "-env.xml") are kept before anything is
// sent. 100/150: the authorisation is written on the row in one transaction, then the DANFE is
// printed (asked first with ConfirmaImpressaoFiscal); a print error is reported apart. A
// refusal shows its two boxes and runs Trata_Rejeicao. No final answer (time-out, connection
// lost after sending, no cStat, 204): the note is consulted by its key before anything else;
// an answer to the consultation that is not about the note (108, 109, 656, ...) leaves the
// outcome unknown, the key on the row and the number taken.
EmissaoNFCe Transmite_NFCe(Contexto& ctx);

// Undoes what a note not issued consumed: the number goes back when the authority holds no note
// of it (`devolveNumero`), this receipt's payment rows and PagamentosCupom are removed, XMLNFCe
// emptied, and the row loses the key (Ocorrencia keeps `ocorrencia`: a denial's text, or Null).
// One local transaction.
ResultadoOperacao Trata_Rejeicao(Contexto& ctx, bool devolveNumero, const QString& ocorrencia = {});

// The receipt being closed (Tb_Cupom.CCF = ContadorCCF) holds the key of a note sent without a
// final answer: consults it first. Answers nullopt when there is none, else the outcome: the
// authorisation recorded as at issue, a refusal handled as the transmission's, or Indefinida
// while the authority cannot be reached. In contingency an unreachable authority moves the key
// to Tb_NFCePendente and answers nullopt, so that a contingency note can be issued (the pending
// key is consulted later by Consulta_Pendentes).
std::optional<EmissaoNFCe> Consulta_Pendente(Contexto& ctx);

// The sale-cancel key on receipt `ccf`, in progress, whose row holds `chave`: a note sent without
// a final answer, consulted before any row goes. `desfecho` tells Autorizada (the authorisation
// recorded on the row: the receipt is an issued note now and stays for the copy), NaoEmitida
// (217: the authority holds nothing, the number goes back; or denied: the number is spent; the
// key leaves the row) or Indefinida (the key moved to Tb_NFCePendente, off the row, to be
// consulted later). ContadorCCF is left on `ccf`. A database error comes back refused.
ResultadoOperacao Consulta_Antes_Do_Cancelamento(Contexto& ctx, qint64 ccf, const QString& chave,
                                                EmissaoNFCe* desfecho);

// The keys left pending by sales issued otherwise: each is consulted; found authorised it is
// flagged "CANCELAR" (a second note of a sale), found absent "INUTILIZAR" (its number unused).
// Answers how many were settled.
int Consulta_Pendentes(Contexto& ctx);

// Prints the DANFE of ChaveNFCe from its contingency file. The receipt row was marked when
// the file was written, so neither the print nor a reprint (`reimpressao`, the query window's)
// touches a row. A missing file or a print error is shown; the note stays issued.
EmissaoNFCe Imprime_Danfe_Contingencia(Contexto& ctx, bool reimpressao = false);

// Loads the contingency file of ChaveNFCe into XMLNFCe, whole, as the UTF-8 bytes signed.
[[nodiscard]] bool Le_Xml_Contingencia(Contexto& ctx);

// Sends a stored contingency note (ChaveNFCe, NumeroNFCe and NumeroSerieECF set by the query
// window) and records an authorisation, or a duplicity consulted by key, on the server's row
// with Mod_Emissao 1. True when an authorisation was recorded. `desfecho`, when given, tells
// Autorizada (recorded or not), NaoEmitida (the note itself refused: the authority holds nothing
// of its number) or Indefinida (anything else: unreachable, denied, number already used).
bool Transmite_Contingencia(Contexto& ctx, EmissaoNFCe* desfecho = nullptr);

} // namespace lumivo::Funcoes_NFCe
