#pragma once
// The way out of a signed note: its transmission to the tax authority on-line with the record
// of the answer on the receipt row, the refusal undone, the contingency DANFE, the later
// transmission of a contingency note, and the consultation of a note whose outcome is unknown.

#include "nfce/EmissaoNFCe.h"

#include <QDate>
#include <QList>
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

// A key set aside that the authority has now answered about.
struct NFCePendenteResolvida {
    QString chave, serie;
    qint64 numero = 0;
    QString situacao; // "CANCELAR", "INUTILIZAR" or "DENEGADA"
    QString protocolo, digVal, dataEntrega, motivo;
    QDate data; // of the query window's row: the day the key was set aside
};

// The keys set aside (Tb_NFCePendente, 'PENDENTE') are consulted. Found authorised, the note is
// a second one of its sale (or of a cancelled sale): a server Tb_Cupom row of its own is written
// (no value, no items) so the NFC-e query window lists it and its cancellation reaches it, and
// the entry is flagged "CANCELAR"; found absent (217) "INUTILIZAR" (its number to be voided);
// denied in its own protocol "DENEGADA". Any other answer leaves it pending. Answers the entries
// flagged by this run, for the supervisor to be told once.
QList<NFCePendenteResolvida> Consulta_Pendentes(Contexto& ctx);

// A handled entry leaves Tb_NFCePendente: the note of `chave` cancelled (or, for "DENEGADA",
// told); and the "INUTILIZAR" entries of series `serie` whose numbers were voided.
void Limpa_Pendente(Contexto& ctx, const QString& chave);
void Limpa_Pendentes_Inutilizadas(Contexto& ctx, const QString& serie, qint64 inicial, qint64 final_);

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
