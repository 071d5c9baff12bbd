#pragma once
// The DANFE of an authorised note on the DANFE printer, and the note by e-mail to the customer,
// as the NFC-e query window uses them.

#include "base/Contexto.h"

#include <functional>

namespace lumivo::Funcoes_NFCe {

// Prints the DANFE of ChaveNFCe from its kept "<key>-nfce.xml" on ImpressoraDANFe, with the logo
// LogoTipoNFCe. A missing file (or a key that names none) shows "Arquivo XML não localizado!";
// a failure of the component passes to the caller as ErroComponenteNFCe.
void Imprime_Danfe(Contexto& ctx);

// E-mails the note ChaveNFCe to ConsumidorEmail; `lbl_Informacao` is the query window's
// information label. Every failure shows "Falha no envio do e-Mail!" there and a box with the
// reason; nothing passes to the caller.
void Envia_Email(Contexto& ctx, const std::function<void(const QString&)>& lbl_Informacao);

// The message's subject and body for the note of the shared state.
QString AssuntoEmailNFCe(const EstadoGlobal& g);
QString CorpoEmailNFCe(const EstadoGlobal& g);

} // namespace lumivo::Funcoes_NFCe
