// Fiscal-memory readings for the fiscal menu, and the daylight-saving switch.

#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/EnvioSerial.h"

namespace lumivo {

using driver::bema;
using driver::chamar;
using driver::eh;
using driver::ncr;
using driver::relogioImpressora;
using driver::yanco;

namespace {

const QString kNaoImplementado = QStringLiteral("Não implementado");

// A block's data start at the 4th character. A failed exchange has no data: its text comes
// back whole, so the fiscal menu can show it (a Yanco reply carries its code "00" first).
QString dadosBloco(const QString& resposta, bool falhou) { return falhou ? resposta : resposta.mid(3); }

void erroHorarioVerao(Contexto& ctx) {
    ctx.msg->erro(QStringLiteral("Erro ao enviar comando\r\nA Impressora só executará o comando antes do inicio do dia!"),
                  QStringLiteral("Atenção"));
}

} // namespace

namespace Comandos_Impressora {

QString LeituraMemoriaFiscalCompleta(Contexto& ctx, int bloco) {
    if (eh(ctx, "YANCO")) {
        if (bloco == 0) {
            const QString r = yanco(ctx, QStringLiteral("2D0"), 20, 1, true);
            if (r.isEmpty())
                return r;
            if (!r.startsWith(QLatin1String("00")))
                return r;
        }
        const QString r = yanco(ctx, QStringLiteral("2D1"), 3, 1, true);
        return dadosBloco(r, !r.startsWith(QLatin1String("00")));
    }
    if (eh(ctx, "NCR")) {
        const QString r = ncr(ctx, QStringLiteral("46") + QString::number(bloco), 2, 1, true);
        return dadosBloco(r, r == QLatin1String("Erro"));
    }
    if (eh(ctx, "BEMATECH")) {
        // The library prints or files the whole memory itself; only its result is kept.
        ctx.g->RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_LeituraMemoriaFiscalSerialData,
                                   "01/01/2000", "31/12/2099");
    }
    return QString(QLatin1String(""));
}

QString LeituraMemoriaFiscalYanco(Contexto& ctx, const QString& dataInicial, const QString& dataFinal) {
    if (!eh(ctx, "YANCO"))
        return kNaoImplementado;
    return yanco(ctx, QStringLiteral("28") + dataInicial + dataFinal + QStringLiteral("000000000"), 20, 1, false);
}

QString LeituraMemoriaFiscalNCR(Contexto& ctx, const QString& dataInicial, const QString& dataFinal) {
    if (!eh(ctx, "NCR"))
        return kNaoImplementado;
    return ncr(ctx, QStringLiteral("67") + dataInicial + u'\\' + dataFinal, 2, 1, false);
}

QString ProgramaHorarioVerao(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QDateTime antes = relogioImpressora(ctx);
    if (eh(ctx, "BEMATECH")) {
        if (chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_ProgramaHorarioVerao) != 1) {
            erroHorarioVerao(ctx);
            return {};
        }
        if (Funcoes_Genericas::HorarioVeraoExecutado(antes, relogioImpressora(ctx))) {
            ctx.msg->mostrar({g.TituloSistema, QStringLiteral("Comando Executado!"), Icone::Nenhum, Botoes::Ok, 1});
        } else {
            ctx.msg->erro(QStringLiteral("Comando não Executado!\r\n"
                                         "Após o Fim do Dia (Redução Z)\r\n"
                                         "aguardar 1:10h (uma hora e dez minutos) com o equipamento ligado\r\n"
                                         "e executar o comando novamente"),
                          g.TituloSistema);
        }
    } else if (eh(ctx, "YANCO")) {
        const QString r =
            yanco(ctx, QStringLiteral("08") + (g.HorarioVeraoYanco == 1 ? u'1' : u'0'), 10, 1, false);
        if (r == QLatin1String("OK"))
            ctx.msg->aviso(QStringLiteral("Comando executado"), QStringLiteral("Atenção"));
        else
            erroHorarioVerao(ctx);
    }
    return {};
}

} // namespace Comandos_Impressora

namespace Funcoes_Genericas {

// Entering summer time moves the clock an hour on, leaving it an hour back; the two readings
// themselves lie seconds apart, so a move within a few minutes of an hour either way is the
// switch. A clock that could not be read on either side shows no move.
bool HorarioVeraoExecutado(const QDateTime& antes, const QDateTime& depois) {
    if (!antes.isValid() || !depois.isValid())
        return false;
    constexpr qint64 hora = 60 * 60;
    constexpr qint64 folga = 5 * 60;
    return qAbs(qAbs(antes.secsTo(depois)) - hora) <= folga;
}

} // namespace Funcoes_Genericas
} // namespace lumivo
