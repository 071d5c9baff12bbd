#include "nfce/MovimentoCaixa.h"

#include "base/Contexto.h"

namespace lumivo::Funcoes_Genericas {

// The movement row, its voucher and its copy are not built yet: the title of the movement is
// set, no row is written, nothing is printed or copied.
bool GravaMovimentoCaixa(Contexto& ctx) {
    ctx.g->TituloOperacaoCaixa = ctx.g->TipoOperacaoNaoFiscal == QLatin1String("01") ? QStringLiteral("SANGRIA")
                                                                                      : QStringLiteral("FUNDO DE CAIXA");
    return true;
}
void ImprimeMovimentoCaixa(Contexto&) {}
void EnviaMovimentoCaixaServidor(Contexto&) {}

} // namespace lumivo::Funcoes_Genericas
