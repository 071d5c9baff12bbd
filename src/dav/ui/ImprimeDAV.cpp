/*
 * An order is recorded first and printed second. FinalizaDAV hands the dialog to GravacaoDAV, and
 * only an order that came back is laid out by MontaRelatorioDAV and given to ImprimeDAV, whose
 * result it drops. ImprimeDAV calls ImprimeRelatorio once per copy and reports how the run ended.
 */
#include "dav/ui/ImprimeDAV.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "base/ui/ImprimeRelatorio.h"

#include <QPrinter>

namespace lumivo::Funcoes_Genericas {

ResultadoImpressaoDAV ImprimeDAV(Contexto& ctx, const RelatorioDAV& relatorio) {
    const EstadoGlobal& g = *ctx.g;
    for (int via = 1; via <= g.NumeroViasDAV; ++via) {
        if (g.ConfirmaImpressaoNaoFiscal &&
            !ctx.msg->pergunta(QStringLiteral("Deseja imprimir?"), g.TituloSistema, 2))
            return ResultadoImpressaoDAV::Recusado;
        // The drawing lambda returns nothing, so its success comes out through this flag, set anew
        // for each copy.
        bool desenhado = true;
        const ResultadoImpressao r = ImprimeRelatorio(
            ctx, g.ImpressoraNaoFiscal.trimmed(),
            [&relatorio, &desenhado](QPrinter& p) {
                PaginaRoloNaoFiscal(p);
                desenhado = DesenhaRelatorioDAV(p, relatorio);
            },
            ModoImprimir);
        // Having no printer does not end the run: the next copy is still tried.
        if (r == ResultadoImpressao::SemImpressora)
            continue;
        if (r != ResultadoImpressao::Impresso || !desenhado) {
            ctx.msg->erro(QStringLiteral("Não foi possível imprimir o DAV na impressora \"%1\".\r\n"
                                         "A pré-venda está gravada.")
                              .arg(g.ImpressoraNaoFiscal.trimmed()),
                          g.TituloSistema);
            return ResultadoImpressaoDAV::Falhou;
        }
    }
    // With NumeroViasDAV at 0 the loop is skipped and the answer is Impresso, even when no printer
    // is named.
    return g.ImpressoraNaoFiscal.trimmed().isEmpty() && g.NumeroViasDAV > 0 ? ResultadoImpressaoDAV::SemImpressora
                                                                           : ResultadoImpressaoDAV::Impresso;
}

std::optional<PedidoDAV> FinalizaDAV(Contexto& ctx, const DialogoDAV& dialogo) {
    GravacaoDAV gravacao(ctx);
    std::optional<PedidoDAV> pedido = gravacao.GravaDAV(dialogo);
    if (!pedido)
        return std::nullopt;
    const QDateTime agora = ctx.relogio ? ctx.relogio->agora() : QDateTime::currentDateTime();
    (void)ImprimeDAV(ctx, MontaRelatorioDAV(ctx, *pedido, dialogo, agora));
    return pedido;
}

} // namespace lumivo::Funcoes_Genericas
