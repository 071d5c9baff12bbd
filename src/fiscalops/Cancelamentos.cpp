// Cancellations on the fiscal device: the item sold last, an item by its number, the last
// receipt and the receipt in progress. What the device took is recorded in the sale tables
// right after its answer; what it refused leaves every row as it was. No cancellation ends the
// program: the receipt in progress is cancelled, recorded, copied when the server answers, and
// the operation returns.

#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/EnvioSerial.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/RotinasVenda.h"
#include "salerecord/Cancela_Cupom.h"
#include "salerecord/Grava_Cupom.h"

#include <type_traits>

namespace lumivo::Comandos_Impressora {

using driver::bema;
using driver::caixaCritica;
using driver::chamar;
using driver::daruma;
using driver::eh;
using driver::ncrComStatus;
using driver::numero;
using driver::yanco;

namespace {

const QString OK = QStringLiteral("OK");

template <class T>
qint64 emCentavos(const T& v) {
    if constexpr (std::is_arithmetic_v<T>)
        return qRound64(v * 100.0);
    else if constexpr (requires { v.emCentavos(); })
        return v.emCentavos();
    else
        return v.unidades();
}

// The COO and CCF of the receipt about to be cancelled, as they were recorded: on Yanco the
// local count of its receipts (a receipt the printer holds open and the count has not seen is
// counted now), on NCR the printer's counters. A serial printer's reading that failed gives its
// reason: the rows of another receipt must not be marked cancelled.
std::optional<QString> identificaCupom(Contexto& ctx, Sintegra::CupomSerial qual) {
    if (eh(ctx, "YANCO") || eh(ctx, "NCR"))
        return Sintegra::IdentificaCupomSerial(ctx, qual);
    (void)NumeroCupom(ctx);
    (void)ContadorCupomFiscal(ctx);
    return std::nullopt;
}

// A cancellation whose receipt could not be identified is not sent: the printer and the rows
// stay as they are.
QString naoIdentificado(Contexto& ctx, const QString& motivo) {
    caixaCritica(ctx, QStringLiteral("Cupom não cancelado: ") + motivo);
    return QStringLiteral("Erro");
}

// The item the device took off is taken off the receipt's rows too.
void registraItem(Contexto& ctx, bool aceito, bool anterior) {
    ctx.g->ItemCancelado = false;
    if (!aceito)
        return;
    if (anterior)
        (void)Sintegra::Cancela_Item_Anterior(ctx);
    else
        (void)Sintegra::Cancela_Item(ctx);
}

} // namespace

QString CancelaItemAnterior(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    QString r;
    if (eh(ctx, "YANCO")) {
        r = yanco(ctx, QStringLiteral("1A"), 10, 1, false);
    } else if (eh(ctx, "NCR")) {
        r = ncrComStatus(ctx, QStringLiteral("15") + QString::number(emCentavos(g.ValorUltimoItem)), 2, 1, 3);
    } else if (eh(ctx, "BEMATECH")) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_CancelaItemAnterior);
        r = g.RetornoECF.toInt() == 1 ? OK : QStringLiteral("ERRO");
    } else {
        return {};
    }
    registraItem(ctx, r == OK, true);
    return r;
}

QString CancelaItemGenerico(Contexto& ctx, qint16 numero, const QString& descricao, const QString& codigo,
                            const QString& valor, const QString& tributo) {
    EstadoGlobal& g = *ctx.g;
    QString r;
    if (eh(ctx, "YANCO")) {
        r = yanco(ctx, QStringLiteral("35") + QString::number(numero).rightJustified(3, u'0') + descricao, 10, 1,
                  false);
    } else if (eh(ctx, "NCR")) {
        QString t = tributo;
        if (t.size() == 3) {
            const QString fim = t.right(2);
            if (fim == QLatin1String("14"))
                t = QStringLiteral("F");
            else if (fim == QLatin1String("15"))
                t = QStringLiteral("I");
            else if (fim == QLatin1String("16"))
                t = QStringLiteral("N");
        }
        // The printer knows the item by the code and description it was sold under.
        bool numerico = false;
        const qint64 cod = codigo.trimmed().toLongLong(&numerico);
        const QString c = numerico ? QString::number(cod).rightJustified(14, u'0') : codigo;
        r = ncrComStatus(ctx, QStringLiteral("22") + c + u'\\' + descricao.leftJustified(20, u' ', true) + u'\\' + valor +
                         u'\\' + t, 2, 1, 3);
    } else if (eh(ctx, "BEMATECH")) {
        g.FechamentoIniciadoECF = 0;
        (void)StatusCupom(ctx);
        if (g.FechamentoIniciadoECF == 1) {
            caixaCritica(ctx, QStringLiteral("Cupom Fiscal Totalizado!"));
            g.FechamentoIniciadoECF = 0;
            g.ItemCancelado = false;
            return QStringLiteral("ERRO");
        }
        const QByteArray n = QString::number(numero).rightJustified(3, u'0').toLatin1();
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_CancelaItemGenerico, n.constData());
        r = g.RetornoECF.toInt() == 1 ? OK : QStringLiteral("ERRO");
    } else if (eh(ctx, "DARUMA")) {
        const QByteArray n = QString::number(numero).rightJustified(4, u'0').toLatin1();
        r = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_CancelaItemGenerico, n.constData()) == 1 ? OK
                                                                                                       : QStringLiteral("ERRO");
    } else if (eh(ctx, "NFC-e")) {
        g.OperacaoAceitaECF = 0;
        r = OK;
    } else {
        return {};
    }
    g.ItemCancelamento = numero;
    registraItem(ctx, r == OK, false);
    return r;
}

QString CancelaUltimoCupom(Contexto& ctx) { return CancelaUltimoCupom(ctx, RotinasVenda::padrao()); }

QString CancelaUltimoCupom(Contexto& ctx, const RotinasVenda&) {
    EstadoGlobal& g = *ctx.g;
    // An NFC-e is cancelled by the authority's event, from the NFC-e query: marking its rows
    // here would show as cancelled a note the authority still holds as valid.
    if (eh(ctx, "NFC-e")) {
        caixaCritica(ctx, QStringLiteral("NFC-e não cancelada: use a consulta de NFC-e para cancelar a nota."));
        return QStringLiteral("Erro");
    }
    if (!eh(ctx, "YANCO") && !eh(ctx, "NCR") && !eh(ctx, "BEMATECH") && !eh(ctx, "DARUMA"))
        return {};
    (void)SubTotal(ctx);
    if (const auto motivo = identificaCupom(ctx, Sintegra::CupomSerial::Ultimo))
        return naoIdentificado(ctx, *motivo);
    QString r;
    bool aceito = false;
    if (eh(ctx, "YANCO")) {
        r = yanco(ctx, QStringLiteral("1E"), 10, 1, false);
        aceito = r == OK;
    } else if (eh(ctx, "NCR")) {
        r = ncrComStatus(ctx, QStringLiteral("02") + g.TotalUltimoCupom, 2, 1, 3);
        aceito = r == OK;
    } else if (eh(ctx, "BEMATECH")) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_CancelaCupom);
        aceito = g.RetornoECF.toInt() == 1;
        r = aceito ? OK : QString();
        g.CupomTotalizado = 0;
    } else {
        const int d = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_CancelaCupom);
        aceito = d == 1;
        r = QString::number(d);
        g.CupomTotalizado = 0;
    }
    if (aceito)
        (void)Sintegra::Cancela_Ultimo_Cupom(ctx);
    g.NumeroItem = QStringLiteral("1");
    return r;
}

QString CancelaCupomAtual(Contexto& ctx) { return CancelaCupomAtual(ctx, RotinasVenda::padrao()); }

QString CancelaCupomAtual(Contexto& ctx, const RotinasVenda& rotinas) {
    EstadoGlobal& g = *ctx.g;
    bool emAndamento = false;
    // Yanco: the receipt in progress is a fiscal one (open, finishing, finished, subtotal
    // discount), not a non-fiscal document (32).
    bool fiscalYanco = false;
    if (eh(ctx, "YANCO")) {
        emAndamento = Funcoes_Genericas::LeStatusYanco(ctx) && g.StatusCupomECF.trimmed() != QLatin1String("1");
        fiscalYanco = (g.StatusCupomECF.trimmed().toInt() & (2 | 4 | 8 | 16)) != 0;
    } else {
        const QVariant estado = StatusCupom(ctx);
        if (eh(ctx, "BEMATECH") || eh(ctx, "NCR") || eh(ctx, "NFC-e"))
            emAndamento = estado.toInt() == 2;
        else if (eh(ctx, "DARUMA"))
            emAndamento = estado.toString() == QLatin1String("1");
    }
    if (!emAndamento)
        return {};

    if (eh(ctx, "NFC-e")) {
        g.CupomTotalizado = 0;
        const ResultadoOperacao r = rotinas.Cancela_Venda_NFCe(ctx);
        if (!r.ok()) {
            caixaCritica(ctx, r.mensagem);
            return QStringLiteral("ERRO");
        }
        g.NumeroItem = QStringLiteral("0");
        return OK;
    }

    (void)SubTotal(ctx);
    if (const auto motivo =
            identificaCupom(ctx, fiscalYanco ? Sintegra::CupomSerial::Aberto : Sintegra::CupomSerial::Ultimo))
        return naoIdentificado(ctx, *motivo);
    (void)PAF::Grava_Total_Cupom(ctx);

    QString r;
    bool aceito = false;
    if (eh(ctx, "YANCO")) {
        r = yanco(ctx, QStringLiteral("1D"), 10, 1, false);
        aceito = r == OK;
    } else if (eh(ctx, "NCR")) {
        r = ncrComStatus(ctx, QStringLiteral("18"), 2, 1, 3);
        aceito = r == OK;
    } else if (eh(ctx, "BEMATECH")) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_CancelaCupom);
        aceito = g.RetornoECF.toInt() == 1;
        g.CupomTotalizado = 0;
        if (aceito)
            r = OK;
        else
            caixaCritica(ctx, QStringLiteral("Erro ao cancelar cupom fiscal!"));
    } else {
        const int d = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_CancelaCupom);
        aceito = d == 1;
        r = QString::number(d);
        g.CupomTotalizado = 0;
    }
    // A refused cancellation leaves the receipt running, with its rows and its item numbers.
    if (!aceito)
        return r;
    (void)Sintegra::Cancela_Cupom_Atual(ctx);
    g.CupomAberto = false;
    // The cancelled sale goes to the server (the copy pings first), except a pre-sale order
    // billed without stock write-off.
    if (!(g.FaturandoPrevenda == 1 && g.BaixaEstoqueAtiva != 1))
        rotinas.Sincroniza_Rede(ctx);
    g.NumeroItem = QStringLiteral("1");
    return r;
}

} // namespace lumivo::Comandos_Impressora
