// The last reduction's data as the library printers give it at fixed positions.

#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"

namespace lumivo::Comandos_Impressora {

// Hands back the library's text unparsed, so a caller must cut it by the layout of the printer in
// use: the buffers differ, 1279 characters for Bematech and 631 for Daruma. Only result 1 counts
// as a reading; any other result, and any other technology, answers nothing.
std::optional<QString> DadosUltimaReducao(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (driver::eh(ctx, "BEMATECH")) {
        BufferTexto b(1279);
        g.RetornoECF = driver::chamar(driver::bema(ctx), &BibliotecaBematech::Bematech_FI_DadosUltimaReducaoMFD, b.dados());
        if (g.RetornoECF.toInt() != 1)
            return std::nullopt;
        return b.texto();
    }
    if (driver::eh(ctx, "DARUMA")) {
        BufferTexto b(631);
        // The result goes to CodigoRetornoECF here, but to RetornoECF on the Bematech path.
        g.CodigoRetornoECF = static_cast<qint16>(
            driver::chamar(driver::daruma(ctx), &BibliotecaDaruma::Daruma_FI_DadosUltimaReducao, b.dados()));
        if (g.CodigoRetornoECF != 1)
            return std::nullopt;
        return b.texto();
    }
    return std::nullopt;
}

} // namespace lumivo::Comandos_Impressora
