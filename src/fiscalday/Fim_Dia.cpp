/*
 * Routes the end of day by printer technology, either to the capture of the reduction's data or to
 * the close from counters. A technology in neither group does no work and leaves the failure text
 * empty, so it counts as done and still shows "OK".
 */
#include "fiscalday/Fim_Dia.h"

#include "base/Contexto.h"
#include "fiscalday/FechaDiaContadores.h"
#include "fiscalday/Grava_Dados_Reducao_Z.h"

namespace lumivo::Sintegra {

QString Fim_Dia(Contexto& ctx, const std::optional<Comandos_Impressora::TotaisDiaSerial>& totais,
                const QString& erroTotais) {
    EstadoGlobal& g = *ctx.g;
    if (ctx.status)
        ctx.status->mostrar(QStringLiteral("Aguarde..."));
    QString falha;
    if (g.TecnologiaECF == QLatin1String("BEMATECH") || g.TecnologiaECF == QLatin1String("DARUMA"))
        falha = Grava_Dados_Reducao_Z(ctx);
    else if (g.TecnologiaECF == QLatin1String("YANCO") || g.TecnologiaECF == QLatin1String("NCR"))
        falha = Fim_Dia_Contadores(ctx, totais, erroTotais);
    // A reduction left pending is not reported as done.
    if (falha.isEmpty() && ctx.status)
        ctx.status->mostrar(QStringLiteral("OK"));
    return falha;
}

} // namespace lumivo::Sintegra
