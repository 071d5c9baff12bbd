// The X reading and the Bematech grand totals of the day: readings that record nothing.

#include "base/Mensagens.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/EnvioSerial.h"

namespace lumivo::Comandos_Impressora {

using driver::bema;
using driver::chamar;
using driver::daruma;
using driver::eh;
using driver::ncrComStatus;
using driver::statusConsole;
using driver::yanco;

namespace {

// Shared by the branches below, so a successful reading comes back as the same text for Bematech,
// Daruma and NFC-e.
const QString kLeituraOK = QStringLiteral("OK");

} // namespace

// The branch for the current brand fills r, which is both stored in g.RetornoOperacao and
// returned. A brand that matches no branch leaves it empty.
QString LeituraX(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    statusConsole(ctx, QStringLiteral("Aguarde..."));
    QString r;
    if (eh(ctx, "YANCO")) {
        r = yanco(ctx, QStringLiteral("241"), 20, 1, true);
    } else if (eh(ctx, "NCR")) {
        r = ncrComStatus(ctx, QStringLiteral("700"), 10, 1, 20);
    } else if (eh(ctx, "BEMATECH")) {
        // A result other than 1 leaves r empty here and the code stays in g.RetornoECF, whereas
        // Daruma returns its failing code as text.
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_LeituraX);
        if (g.RetornoECF.toInt() == 1)
            r = kLeituraOK;
    } else if (eh(ctx, "DARUMA")) {
        const int n = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_LeituraX);
        r = n == 1 ? kLeituraOK : QString::number(n);
    } else if (eh(ctx, "NFC-e")) {
        ctx.msg->aviso(QStringLiteral("Impressão Relatório X NFC-e"), g.TituloSistema);
        r = kLeituraOK;
    }
    g.RetornoOperacao = r;
    return r;
}

bool InicioFimGTs(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!eh(ctx, "BEMATECH"))
        return false;
    BufferTexto inicial(19), final_(19);
    g.RetornoECF =
        chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_InicioFimGTsMFD, inicial.dados(), final_.dados());
    // Totals in cents: 18 digits fit a 64-bit integer, so the difference is exact.
    bool ok1 = false, ok2 = false;
    // Blank or non-numeric text clears ok1, so an unreadable total ends in false and g.DiferencaGT
    // keeps its earlier value.
    const qint64 ini = inicial.texto().left(18).trimmed().toLongLong(&ok1);
    const qint64 fim = final_.texto().left(18).trimmed().toLongLong(&ok2);
    if (g.RetornoECF.toInt() != 1 || !ok1 || !ok2)
        return false;
    // With ini 1000 and fim 12550 the difference is 11550 cents, stored as 115.5.
    g.DiferencaGT = double(fim - ini) / 100.0;
    return true;
}

} // namespace lumivo::Comandos_Impressora
