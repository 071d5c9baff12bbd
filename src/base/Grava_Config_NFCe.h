#pragma once
// nfceconfig.ini, the standing configuration of the NFC-e component, written from the settings
// loaded at each connect step. The e-mail password is never written here: the e-mail operation
// hands it to the component in memory.

#include "base/Contexto.h"

namespace lumivo::Funcoes_NFCe {

// Every key but NFCE/Ambiente (the NF-e settings reader writes that one).
void Grava_Config_NFCe(Contexto& ctx);
// One key into the file at CaminhoNfceConfig; the result stays in ResultadoGravaIni.
void Grava_Ini(Contexto& ctx, const QString& secao, const QString& chave, const QString& valor);
// TipoCertificado of the component for a certificate store code "0" to "4"; empty otherwise.
QString TipoCertificado(const QString& codigo);

} // namespace lumivo::Funcoes_NFCe
