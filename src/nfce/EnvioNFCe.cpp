#include "nfce/EnvioNFCe.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"

namespace lumivo::Funcoes_NFCe {

// Until the transmission is in the program nothing leaves the terminal: the number goes back
// and the sale stays on screen, never counted as issued.
EmissaoNFCe Transmite_NFCe(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.MotivoRetornoNFCe.clear();
    (void)DevolveNumeroNFCe(ctx);
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e %1 assinada e não transmitida: transmissão indisponível")
                                         .arg(g.ChaveNFCe));
    ctx.msg->erro(QStringLiteral("NFC-e não transmitida: transmissão à Sefaz indisponível nesta versão."),
                  g.TituloSistema);
    return EmissaoNFCe::NaoEmitida;
}

// The note is stored and its row marked; its DANFE comes with the contingency print.
EmissaoNFCe Imprime_Danfe_Contingencia(Contexto& ctx) {
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e %1 em contingência: DANFE não impresso")
                                         .arg(ctx.g->ChaveNFCe));
    return EmissaoNFCe::Contingencia;
}

} // namespace lumivo::Funcoes_NFCe
