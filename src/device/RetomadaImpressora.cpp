/*
 * Asks the printer's library for the number of the open receipt or to cancel its last item, after
 * checking that the technology supports the request.
 */
#include "device/RetomadaImpressora.h"

#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"

#include <cmath>

namespace lumivo::Comandos_Impressora {

using driver::bema;
using driver::chamar;
using driver::eh;

std::optional<qint64> CCFCupomAberto(Contexto& ctx) {
    // NFC-e hands out a new number on every reading: not a printer question.
    if (!eh(ctx, "BEMATECH") && !eh(ctx, "DARUMA"))
        return std::nullopt;
    // A counter of zero or less counts as no answer, even when the reading itself succeeded.
    if (!ContadorCupomFiscal(ctx) || ctx.g->ContadorCCF <= 0)
        return std::nullopt;
    return std::llround(ctx.g->ContadorCCF);
}

bool CancelaItemNaoGravado(Contexto& ctx) {
    if (!eh(ctx, "BEMATECH"))
        return false;
    ctx.g->RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_CancelaItemAnterior);
    return ctx.g->RetornoECF.toInt() == 1;
}

} // namespace lumivo::Comandos_Impressora
