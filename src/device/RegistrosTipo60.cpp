// The Sintegra records of the last reduction, which older Bematech models give only through the
// library's return file.

#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"

namespace lumivo::Comandos_Impressora {

int RegistrosTipo60(Contexto& ctx) {
    if (!driver::eh(ctx, "BEMATECH"))
        return 0;
    const int r = driver::chamar(driver::bema(ctx), &BibliotecaBematech::Bematech_FI_RegistrosTipo60);
    ctx.g->RetornoECF = r;
    return r;
}

} // namespace lumivo::Comandos_Impressora
