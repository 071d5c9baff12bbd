#include "nfce/CancelaVendaNFCe.h"

#include "base/Contexto.h"

namespace lumivo::Funcoes_NFCe {

// The NFC-e sale cancellation comes with the interrupted-sale work; until then the sale in
// progress is kept as it is and the cancellation is not reported as done.
ResultadoOperacao Cancela_Venda_NFCe(Contexto& ctx) {
    (void)ctx;
    return ResultadoOperacao::recusa(QStringLiteral("Cancelamento de venda NFC-e indisponível nesta versão."));
}

} // namespace lumivo::Funcoes_NFCe
