/*
 * Sends one command to a serial printer and passes back the text of the exchange. A missing port
 * gives a failure text as well, so callers have a single string to test. A Yanco command is
 * wrapped in a packet before it is sent, while an NCR command goes to its exchange as it is.
 */
#include "device/EnvioSerial.h"

#include "base/Contexto.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"

namespace lumivo::driver {

QString yanco(Contexto& ctx, const QString& comando, int tempoSegundos, int tentativas, bool dadosEsperados) {
    if (!ctx.MSComm1)
        return QStringLiteral("Impressora não responde");
    const QByteArray pacote = Funcoes_Genericas::MontaPacoteYanco(*ctx.g, comando);
    return Funcoes_Genericas::EnviaComandoYanco(*ctx.g, *ctx.MSComm1, pacote, tempoSegundos, tentativas,
                                                dadosEsperados);
}

QString ncr(Contexto& ctx, const QString& comando, int espera, int tentativas, bool dadosEsperados) {
    if (!ctx.MSComm1)
        return QStringLiteral("Erro");
    return Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, comando, espera, tentativas, dadosEsperados);
}

QString ncrComStatus(Contexto& ctx, const QString& comando, int espera, int tentativas, int esperaStatus) {
    const QString r = ncr(ctx, comando, espera, tentativas, false);
    // The status is read only after "OK". Any other answer goes back as it came, so a status reply
    // never hides a command that failed.
    if (r != QLatin1String("OK") || !ctx.MSComm1)
        return r;
    return Funcoes_Genericas::StatusComandoSerial(ctx, *ctx.MSComm1, esperaStatus);
}

} // namespace lumivo::driver
