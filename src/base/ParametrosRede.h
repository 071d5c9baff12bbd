#pragma once
// Sale settings, company options and the accountant, read from the server when it answers and
// from the local copies otherwise; then the company record and the NF-e / NFC-e settings.

#include "base/Contexto.h"

namespace lumivo::Funcoes_Genericas {

// Last step of the connect step. Never throws; a failed read shows the settings error box and the
// start goes on with what was read.
void LeParametrosBDRede(Contexto& ctx);

} // namespace lumivo::Funcoes_Genericas
