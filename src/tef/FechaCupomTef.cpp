// The receipt close of an approved card or cheque payment. The driver's full close (closing
// texts, net totals, server copy) replaces this once it is built; until then the library printers
// get the bare close command, and the serial ones are not closed from here.

#include "base/Contexto.h"
#include "ecf/BibliotecaECF.h"
#include "ecf/DriverECF.h"
#include "tef/TefInterno.h"

namespace lumivo::Tef::interno {

QString FechaCupomTef(Contexto& ctx) {
    const QString& tec = ctx.g->TecnologiaECF;
    const DriverECF* d = ctx.driverECF;
    int r = 0;
    if (tec == QLatin1String("BEMATECH") && d && d->bematech && d->bematech->Bematech_FI_TerminaFechamentoCupom)
        r = d->bematech->Bematech_FI_TerminaFechamentoCupom("");
    else if (tec == QLatin1String("DARUMA") && d && d->daruma && d->daruma->Daruma_FI_TerminaFechamentoCupom)
        r = d->daruma->Daruma_FI_TerminaFechamentoCupom("");
    ctx.g->RetornoECF = r;
    return r > 0 ? QStringLiteral("OK") : QStringLiteral("Erro");
}

} // namespace lumivo::Tef::interno
