// Operations of the receipt and the fiscal day that the driver does not carry out yet. Until
// their own work lands they refuse, in the failure text of the technology, and record nothing.
// Everything below this line is a placeholder to be replaced as a whole.

#include "ecf/Comandos_Impressora.h"

#include "base/Contexto.h"

namespace lumivo::Comandos_Impressora {

namespace {
// The serial branches fail with "Erro", the libraries and NFC-e with "ERRO".
QString recusa(Contexto& ctx) {
    const QString& t = ctx.g->TecnologiaECF;
    return (t == QLatin1String("YANCO") || t == QLatin1String("NCR")) ? QStringLiteral("Erro")
                                                                        : QStringLiteral("ERRO");
}
} // namespace

QString CancelaCupomAtual(Contexto& ctx) { return recusa(ctx); }
QString CancelaUltimoCupom(Contexto& ctx) { return recusa(ctx); }

} // namespace lumivo::Comandos_Impressora
