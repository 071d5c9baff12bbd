#include "nfce/EmissaoNFCe.h"

#include "base/Contexto.h"
#include "base/Utilidades.h"

namespace lumivo::Funcoes_NFCe {

// The note builder and its transmission are not in this program yet: no note is issued, so the
// close never shows an un-issued sale as issued.
EmissaoNFCe Emite_NFCe(Contexto& ctx, qint16& serie) {
    ctx.g->MotivoRetornoNFCe.clear();
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e não emitida: emissão indisponível (série %1)").arg(serie));
    return EmissaoNFCe::NaoEmitida;
}

} // namespace lumivo::Funcoes_NFCe
