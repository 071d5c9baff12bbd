// Discounts and surcharges on the subtotal and on the last item. The amount and its kind arrive
// as arguments (0 money, anything else a percentage); a subtotal discount or surcharge is
// recorded on the receipt row only after the device accepted it, with its money value.

#include "base/Exato.h"
#include "base/Utilidades.h"
#include "device/EnvioSerial.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/Grava_Cupom.h"
#include "salerecord/Grava_Item.h"

namespace lumivo::Comandos_Impressora {

using driver::bema;
using driver::chamar;
using driver::daruma;
using driver::eh;
using driver::ncrComStatus;
using driver::yanco;

namespace {

// The Yanco amount fields: the value in thousandths (13 digits on the subtotal, 12 on the item)
// for money, the percentage in hundredths (4 digits) otherwise; the last character tells the
// operation (0/1 discount, 2/3 surcharge, by value or percentage).
QString camposYanco(const QString& valor, int tipo, int digitosValor, bool acrescimo) {
    const bool percentual = tipo != 0;
    const qint64 v = Exato::ler(valor, percentual ? 2 : 3).value_or(0);
    const QString campoValor = percentual ? Funcoes_Genericas::zerosEsquerda(0, digitosValor) : Funcoes_Genericas::zerosEsquerda(v, digitosValor);
    const QString campoPercentual = percentual ? Funcoes_Genericas::zerosEsquerda(v, 4) : QStringLiteral("0000");
    return campoValor + campoPercentual + QString::number((acrescimo ? 2 : 0) + (percentual ? 1 : 0));
}

// The library amounts: 14 digits of cents for money, 4 of hundredths for a percentage.
QByteArray valorBiblioteca(const QString& valor, int tipo) {
    const qint64 v = Exato::ler(valor, 2).value_or(0);
    return (tipo == 0 ? Funcoes_Genericas::zerosEsquerda(v, 14) : Funcoes_Genericas::zerosEsquerda(v, 4)).toLatin1();
}

// Money value of a percentage of the subtotal just read, in cents.
qint64 percentualDoSubTotal(const EstadoGlobal& g, const QString& percentual) {
    const qint64 p = Exato::ler(percentual, 2).value_or(0);
    return Exato::arredonda(qRound64(g.SubTotalECF * 100.0) * p, 4, 0);
}

// The subtotal before the first discount or surcharge is recorded once per receipt (on every
// technology: Yanco and NCR receipts have their row too), and only once the device took the
// adjustment: a refused one leaves the receipt untotalised, so it may be tried again.
void registraSubTotal(Contexto& ctx) { (void)PAF::Grava_Total_Cupom(ctx); }

} // namespace

QString AcrescimoSubTotal(Contexto& ctx, const QString& valor, int tipo) {
    EstadoGlobal& g = *ctx.g;
    const bool conhecida = eh(ctx, "YANCO") || eh(ctx, "NCR") || eh(ctx, "BEMATECH") || eh(ctx, "DARUMA") || eh(ctx, "NFC-e");
    if (!conhecida)
        return {};
    (void)SubTotal(ctx);
    QString r;
    if (eh(ctx, "YANCO")) {
        r = yanco(ctx, QStringLiteral("1B") + camposYanco(valor, tipo, 13, true), 10, 1, false);
    } else if (eh(ctx, "NCR")) {
        // The NCR command takes money: a percentage goes as its value on the subtotal.
        const qint64 c = tipo == 0 ? Exato::ler(valor, 2).value_or(0) : percentualDoSubTotal(g, valor);
        r = ncrComStatus(ctx, QStringLiteral("24") + QString::number(c), 2, 1, 4);
    } else if (eh(ctx, "BEMATECH")) {
        const QByteArray a = valorBiblioteca(valor, tipo);
        const QByteArray zero = tipo == 0 ? QByteArray(14, '0') : QByteArray("0000");
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_IniciaFechamentoCupomMFD, "A",
                              tipo == 0 ? "$" : "%", a.constData(), zero.constData());
        r = g.RetornoECF.toInt() == 1 ? QStringLiteral("OK") : QStringLiteral("Erro");
    } else if (eh(ctx, "DARUMA")) {
        const QByteArray v = valor.toLatin1();
        const int d = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_IniciaFechamentoCupom, "A", tipo == 0 ? "$" : "%",
                             v.constData());
        r = d == 1 ? QStringLiteral("OK") : QStringLiteral("ERRO");
    } else {
        r = QStringLiteral("OK");
        g.OperacaoAceitaECF = 0;
    }
    if (r != QLatin1String("OK"))
        return {};
    registraSubTotal(ctx);
    g.DescontoSubTotalTexto = valor;
    g.TipoDescontoSubTotal = tipo == 0 ? QStringLiteral("V") : QStringLiteral("P");
    if (!Sintegra::Grava_Acrescimo_SubTotal(ctx))
        return {};
    return QStringLiteral("OK");
}

QString DescontoSubTotal(Contexto& ctx, const QString& valor, int tipo, const QString& valorEmDinheiro) {
    EstadoGlobal& g = *ctx.g;
    const bool conhecida = eh(ctx, "YANCO") || eh(ctx, "NCR") || eh(ctx, "BEMATECH") || eh(ctx, "DARUMA") || eh(ctx, "NFC-e");
    if (!conhecida)
        return {};
    (void)SubTotal(ctx);
    // The money value of a percentage: the caller's, else the one kept, else worked out here.
    qint64 dinheiro = Exato::ler(valor, 2).value_or(0);
    if (tipo != 0) {
        dinheiro = Exato::ler(valorEmDinheiro, 2).value_or(qRound64(g.DescontoSubTotalValor * 100.0));
        if (dinheiro == 0)
            dinheiro = percentualDoSubTotal(g, valor);
    }
    QString r;
    QString registrado = valor;
    if (eh(ctx, "YANCO")) {
        r = yanco(ctx, QStringLiteral("1B") + camposYanco(valor, tipo, 13, false), 10, 1, false);
    } else if (eh(ctx, "NCR")) {
        r = ncrComStatus(ctx, QStringLiteral("13") + QString::number(dinheiro), 2, 1, 4);
    } else if (eh(ctx, "BEMATECH")) {
        const QByteArray d = valorBiblioteca(valor, tipo);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_IniciaFechamentoCupomMFD, "D",
                              tipo == 0 ? "$" : "%", "0", d.constData());
        r = g.RetornoECF.toInt() == 1 ? QStringLiteral("OK") : QStringLiteral("ERRO");
    } else if (eh(ctx, "DARUMA")) {
        const QByteArray v = valor.toLatin1();
        const int d = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_IniciaFechamentoCupom, "D", tipo == 0 ? "$" : "%",
                             v.constData());
        r = d == 1 ? QStringLiteral("OK") : QStringLiteral("ERRO");
    } else {
        r = QStringLiteral("OK");
        g.OperacaoAceitaECF = 0;
        // NFC-e records a percentage as the money it takes off.
        if (tipo != 0)
            registrado = Exato::texto(dinheiro, 2);
    }
    if (r != QLatin1String("OK"))
        return r;
    registraSubTotal(ctx);
    g.DescontoSubTotalTexto = registrado;
    g.DescontoSubTotalEnviado = double(Exato::ler(registrado, 2).value_or(0)) / 100.0;
    g.TipoDescontoSubTotal = tipo == 0 ? QStringLiteral("V") : QStringLiteral("P");
    if (tipo != 0)
        g.DescontoSubTotalValor = double(dinheiro) / 100.0;
    g.OperacaoAceitaECF = 1;
    if (!Sintegra::Grava_Desconto_SubTotal(ctx))
        return QStringLiteral("Erro ao Gravar Desconto do Cupom Fiscal!");
    return r;
}

namespace {

// The item adjustment the printer took, recorded on the item's row. NCR takes money only (a
// percentage arrives as its money); Yanco takes a percentage as such. A row not written has
// told the cashier and the log already; the printer holds the adjustment, so the screen still
// follows it.
QString registraAjusteItem(Contexto& ctx, const QString& resposta, const QString& valor, int tipo, bool acrescimo) {
    if (resposta != QLatin1String("OK"))
        return resposta;
    const bool percentual = tipo != 0 && eh(ctx, "YANCO");
    (void)Sintegra::Grava_Ajuste_Item(ctx, Exato::ler(valor, 2).value_or(0), percentual, acrescimo);
    return resposta;
}

} // namespace

QString DescontoItem(Contexto& ctx, const QString& valor, int tipo) {
    if (eh(ctx, "YANCO"))
        return registraAjusteItem(ctx, yanco(ctx, QStringLiteral("18") + camposYanco(valor, tipo, 12, false), 10, 1, false), valor, tipo,
                            false);
    if (eh(ctx, "NCR"))
        return registraAjusteItem(
            ctx, ncrComStatus(ctx, QStringLiteral("12") + QString::number(Exato::ler(valor, 2).value_or(0)), 2, 1, 3), valor, tipo,
            false);
    // Bematech, Daruma and NFC-e have no discount on an item: nothing is sent.
    return {};
}

QString AcrescimoItem(Contexto& ctx, const QString& valor, int tipo) {
    if (eh(ctx, "YANCO"))
        return registraAjusteItem(ctx, yanco(ctx, QStringLiteral("18") + camposYanco(valor, tipo, 12, true), 10, 1, false), valor, tipo,
                            true);
    if (eh(ctx, "NCR"))
        return registraAjusteItem(
            ctx, ncrComStatus(ctx, QStringLiteral("23") + QString::number(Exato::ler(valor, 2).value_or(0)), 2, 1, 3), valor, tipo,
            true);
    return {};
}

} // namespace lumivo::Comandos_Impressora
