// The subtotal of the running receipt as each technology reports it, the Yanco register read
// it uses and the NCR totalize command. SubTotalECF is always left in reais: the printers give
// hundredths (the libraries, Yanco register 72, NCR "30"), NFC-e the sale screen's box.

#include "base/Exato.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"

namespace lumivo::Comandos_Impressora {

using driver::bema;
using driver::chamar;
using driver::daruma;
using driver::eh;

namespace {

// A whole number of hundredths as text; nothing when it is not one.
std::optional<qint64> centesimos(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return Exato::ler(t, 0);
}

} // namespace

QString SubTotal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "YANCO")) {
        const QString r = LeRegistrador(ctx, 72);
        const auto v = centesimos(r);
        if (!v)
            return QStringLiteral("0");
        g.SubTotalECF = double(*v) / 100.0;
        return r;
    }
    if (eh(ctx, "NCR")) {
        if (!ctx.MSComm1)
            return QStringLiteral("0");
        const QString r = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, QStringLiteral("30"), 2, 1, true);
        const QStringList campos = r.split(u'\\');
        // "Erro", or an answer without its subtotal field between two "\", reads as 0.
        if (r == QLatin1String("Erro") || campos.size() < 3)
            return QStringLiteral("0");
        const QString campo = campos.at(1);
        const auto v = centesimos(campo);
        if (!v)
            return QStringLiteral("0");
        g.SubTotalECF = double(*v) / 100.0;
        return campo;
    }
    if (eh(ctx, "BEMATECH")) {
        BufferTexto b(15);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_SubTotal, b.dados());
        const QString r = b.texto().left(14);
        g.SubTotalECF = double(centesimos(r).value_or(0)) / 100.0;
        return r;
    }
    if (eh(ctx, "DARUMA")) {
        BufferTexto b(14);
        (void)chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_SubTotal, b.dados());
        const QString r = b.texto();
        g.SubTotalECF = double(centesimos(r).value_or(0)) / 100.0;
        return r;
    }
    if (eh(ctx, "NFC-e")) {
        const DriverECF* d = ctx.driverECF;
        const bool visivel = d && d->vendaVisivel && d->vendaVisivel();
        QString r = visivel && d->subTotalVenda ? d->subTotalVenda() : QString();
        if (r.trimmed().isEmpty())
            r = QStringLiteral("0");
        g.SubTotalECF = double(Exato::ler(r, 2).value_or(0)) / 100.0;
        return r;
    }
    return QStringLiteral("0");
}

QString LeRegistrador(Contexto& ctx, int registro) {
    if (!ctx.MSComm1)
        return QStringLiteral("Impressora não responde");
    const QString comando = QStringLiteral("34") + QString::number(registro).rightJustified(3, u'0');
    const QByteArray pacote = Funcoes_Genericas::MontaPacoteYanco(*ctx.g, comando);
    return Funcoes_Genericas::EnviaComandoYanco(*ctx.g, *ctx.MSComm1, pacote, 1, 1, true);
}

QString TotalizaCupom(Contexto& ctx, qint64 totalCentesimos) {
    if (!eh(ctx, "NCR"))
        return {};
    if (!ctx.MSComm1)
        return QStringLiteral("Erro");
    QString r = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1,
                                                      QStringLiteral("14") + QString::number(totalCentesimos), 2, 1, false);
    if (r == QLatin1String("OK")) {
        int espera = 3;
        r = Funcoes_Genericas::StatusComandoSerial(ctx, *ctx.MSComm1, espera);
    }
    return r;
}

} // namespace lumivo::Comandos_Impressora
