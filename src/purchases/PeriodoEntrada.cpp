/*
 * Checks the typed period and chooses and probes the database the purchase queries read. Nothing
 * is kept here: messages go out through ctx.msg, and the ping's outcome is read from ctx.g.
 */
#include "purchases/PeriodoEntrada.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "purchases/NotaEntrada.h"

namespace lumivo::PeriodoEntrada {

Resultado verifica(Contexto& ctx, const QString& inicial, const QString& final, QDate& de, QDate& ate) {
    const auto a = NotaEntrada::dataDigitada(inicial);
    const auto b = NotaEntrada::dataDigitada(final);
    if (!a || !b) {
        ctx.msg->erro(QStringLiteral("Datas Incorretas"), QString());
        return Resultado::Incorreto;
    }
    if (*a > *b) {
        ctx.msg->erro(QStringLiteral("Data Inicial maior que Data Final"), QString());
        return Resultado::Invertido;
    }
    // Written only once both dates parsed and are in order; on the other results the caller's
    // dates stay as they were.
    de = *a;
    ate = *b;
    return Resultado::Valido;
}

FonteDados fonteCompras(const Contexto& ctx) {
    return ctx.g->ModoRede ? Funcoes_Genericas::FontePastaDados(ctx) : Funcoes_Genericas::FonteLocal(ctx);
}

bool servidorResponde(Contexto& ctx, Mod_ICMP::Sonda* sonda) {
    if (sonda)
        Mod_ICMP::VerificaServidor(ctx, *sonda);
    else
        Mod_ICMP::VerificaServidor(ctx);
    // The ping leaves its status in the shared state, so this must be read after it.
    return ctx.g->StatusServidor == Mod_ICMP::IP_SUCCESS;
}

} // namespace lumivo::PeriodoEntrada
