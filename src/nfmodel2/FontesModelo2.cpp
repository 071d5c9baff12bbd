/*
 * Chooses the database each reader of model-2 data opens, from the network mode, a server check or
 * a source already chosen by the caller.
 */
#include "nfmodel2/FontesModelo2.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mod_ICMP.h"
#include "fiscalmenu/LeituraPeriodo.h"

namespace lumivo::Sintegra {

std::optional<FonteDados> FonteNotasModelo2(Contexto& ctx) {
    if (ctx.g->ModoRede) {
        Mod_ICMP::VerificaServidor(ctx);
        if (ctx.g->StatusServidor == Mod_ICMP::IP_SUCCESS)
            return Funcoes_Genericas::FonteServidor(ctx);
        // No fallback to the local file: the caller must handle the empty result.
        return std::nullopt;
    }
    return Funcoes_Genericas::FonteLocal(ctx);
}

FonteDados FonteNotasModelo2(const ArquivoFiscal::OrigemPeriodo& origem) {
    // Copies the chosen source, with no new ping.
    return origem.servidor ? *origem.servidor : origem.local;
}

FonteDados FonteTb61Manual(const Contexto& ctx) {
    return ctx.g->ModoRede ? Funcoes_Genericas::FontePastaDados(ctx) : Funcoes_Genericas::FonteLocal(ctx);
}

} // namespace lumivo::Sintegra
