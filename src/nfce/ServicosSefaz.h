#pragma once
// The tax authority's services as the NFC-e windows use them: the component's configuration,
// the service status, the consultation of a note by its key, the voiding of a range of numbers,
// and the record of an authorisation on the server's receipt row. Results and answers travel
// in the shared state (ChaveNFCe, MotivoRetornoNFCe, ProtocoloInutilizacao, ...).

#include "base/Contexto.h"

namespace lumivo::Funcoes_NFCe {

// The component the sale screen loaded; ErroComponenteNFCe when there is none.
spdNFe& ComponenteCarregado(Contexto& ctx);

// The component's environment from AmbienteNFCe, set before every call to the authority.
void DefineAmbienteSefaz(Contexto& ctx);

// Hands the component nfceconfig.ini of the program folder and the certificate's PIN (memory
// only). The component's errors (missing file, a certificate kind other than a PKCS#12 file)
// pass to the caller.
void Carrega_Config_Componente(Contexto& ctx);

// True when the authority answers its service in operation (cStat 107).
[[nodiscard]] bool Status_Servico(Contexto& ctx);

// Consults ChaveNFCe; an authorisation found (100 or 150 for that key) is recorded on the
// server row of NumeroNFCe and NumeroSerieECF.
void Consulta_NFCe(Contexto& ctx);

// Voids NumeroInicialInutilizar..NumeroFinalInutilizar of SerieNFCe with that justification
// (15 to 255 characters, the caller's to check); true on cStat 102.
[[nodiscard]] bool Inutiliza_Numeracao(Contexto& ctx,
                                       const QString& justificativa = QStringLiteral("Numero nao sera utilizado"));

// Writes the authorisation of the shared state on the server's Tb_Cupom row of NumeroNFCe and
// NumeroSerieECF when exactly one such row exists. False when nothing was written; `erro` then
// holds a database failure (empty when the row was missing or not unique). Ocorrencia takes
// `ocorrencia` when given, MotivoRetornoNFCe otherwise.
bool Atualiza_Cupom_Autorizado(Contexto& ctx, QString* erro = nullptr, const QString& ocorrencia = {});

// digVal, nProt and dhRecbto ("dd/mm/yyyy") of an authorisation answer into DigValNFCe,
// ProtocoloNFCe and DataEntregaNFCe.
void LeDadosAutorizacao(EstadoGlobal& g, const QString& resposta);

// The text of the first element of that name, trimmed: an answer's own status, before the
// groups it carries. Empty when absent.
QString PrimeiraTagXml(const QString& tag, const QString& xml);
// The last group of that name, start tag to end tag; empty when absent.
QString GrupoXml(const QString& tag, const QString& xml);

} // namespace lumivo::Funcoes_NFCe
