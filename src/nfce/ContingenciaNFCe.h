#pragma once
// Off-line issue: the contingency stamp a note carries in dhCont, and the file its signed XML
// is kept in until it can be sent.

#include "base/ResultadoOperacao.h"

#include <QString>

namespace lumivo {

struct Contexto;

namespace Funcoes_NFCe {

// Contingency on (TipoEmissaoNFCe 1, Tb_Configuracao_NFCe.Tipo_Emissao 1) and stamped now:
// Data_Contingencia and Hora_Contingencia on the settings row, DataHoraContingencia
// ("2024-03-05T14:02:11-03:00", the clock's now in the zone FusoHorario names) and
// HoraContingencia, all in that zone.
ResultadoOperacao Entra_Contingencia(Contexto& ctx);

// On-line again (TipoEmissaoNFCe 0, Tipo_Emissao 0, both stamps Null, the texts emptied).
// Notes already issued in contingency stay to be sent from the query window.
ResultadoOperacao Sai_Contingencia(Contexto& ctx);

// The contingency file of ChaveNFCe: DiretorioXml + key + "-cont.xml".
QString ArquivoXmlContingencia(const Contexto& ctx);

// Writes XMLNFCe, trimmed, byte for byte as signed (UTF-8, no line end) to the note's
// contingency file, and marks the receipt row (Form2.Ado_NFCe) with the key and "CONTINGENCIA"
// before anything is printed. When the row cannot be marked the file is removed again, so a
// failure leaves neither.
ResultadoOperacao Grava_Xml_Contingencia(Contexto& ctx);

} // namespace Funcoes_NFCe
} // namespace lumivo
