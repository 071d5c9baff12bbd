// One payment of the running receipt. The first payment starts the closing on the library
// printers (and sends the total on NCR); card and cheque on the printers go to the card-payment
// client; every payment the device accepted is recorded, and only then.

#include "base/Exato.h"
#include "base/Utilidades.h"
#include "base/Mensagens.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/PagamentoNaoGravado.h"
#include "salerecord/Grava_Cupom.h"
#include "salerecord/Grava_Finalizadora_Cupom.h"

#include <QHash>
#include <optional>

namespace lumivo::Comandos_Impressora {

using driver::bema;
using driver::chamar;
using driver::daruma;
using driver::eh;

namespace {

bool codigoIgual(const QString& codigo, int n) {
    bool ok = false;
    return codigo.trimmed().toInt(&ok) == n && ok;
}

void caixaSimples(Contexto& ctx, const QString& texto) {
    ctx.msg->mostrar({QString(), texto, Icone::Nenhum, Botoes::Ok, 1});
}

// The payment the device took and the file did not record, with the receipt it belongs to.
struct NaoGravado {
    QString serie;
    qint64 ccf = 0;
    QVariant cupom;
    QString codigo;
    qint64 centavos = 0;
};

QHash<const Contexto*, NaoGravado>& naoGravados() {
    static QHash<const Contexto*, NaoGravado> n;
    return n;
}

// The unrecorded payment of the receipt in progress; one of an earlier receipt is forgotten.
std::optional<NaoGravado> naoGravadoDoCupom(const Contexto& ctx) {
    const auto it = naoGravados().constFind(&ctx);
    if (it == naoGravados().cend())
        return std::nullopt;
    const EstadoGlobal& g = *ctx.g;
    if (it->serie != g.NumeroSerieECF || it->ccf != static_cast<qint64>(g.ContadorCCF) || it->cupom != g.CodigoCupom) {
        naoGravados().remove(&ctx);
        return std::nullopt;
    }
    return *it;
}

// The payment row of the amount the device accepted; the amount goes back to 0 with it. A row
// the file refused is kept for the retry.
bool registra(Contexto& ctx, qint64 centavos) {
    EstadoGlobal& g = *ctx.g;
    g.ValorAuxiliar = double(centavos) / 100.0;
    if (PAF::Grava_Finalizadora_Cupom(ctx)) {
        naoGravados().remove(&ctx);
        return true;
    }
    naoGravados().insert(&ctx, {g.NumeroSerieECF, static_cast<qint64>(g.ContadorCCF), g.CodigoCupom,
                                g.CodigoFinalizadora.trimmed(), centavos});
    return false;
}

// A payment the device took but the file did not record is not answered as done.
const QString ErroGravacao = QStringLiteral("Erro");

// Card and cheque on the fiscal printers belong to the card-payment client: it is started here
// and registers the payment later through Finalizadora with PagamentoTEF 1.
enum class Entrega { Nenhuma, Cartao, Cheque };
Entrega entregaTEF(Contexto& ctx, const QString& codigo, qint64 centavos, bool guardaValor) {
    EstadoGlobal& g = *ctx.g;
    if (g.PagamentoTEF == 1)
        return Entrega::Nenhuma;
    const DriverECF* d = ctx.driverECF;
    if (codigoIgual(codigo, 5)) {
        g.PagamentoTEF = 1;
        if (guardaValor)
            g.ValorAuxiliar = double(centavos) / 100.0;
        if (d && d->Frm_Tipo_Tef)
            d->Frm_Tipo_Tef();
        return Entrega::Cartao;
    }
    if (codigoIgual(codigo, 7)) {
        g.PagamentoTEF = 1;
        if (guardaValor)
            g.ValorAuxiliar = double(centavos) / 100.0;
        if (d && d->Solicita_CHQ)
            d->Solicita_CHQ();
        if (d && d->Tmp_Tef)
            d->Tmp_Tef();
        return Entrega::Cheque;
    }
    return Entrega::Nenhuma;
}

const QString ErroInicioFechamento = QStringLiteral("Erro no inicio do fechamento do Cupom.\nFunção: Finalizadora()");
const QString ErroPagamento = QStringLiteral("Erro ao efetuar forma de pagamento.");

// The amount an NFC-e payment registers: what the payment dialog allows, or the typed amount
// cut to what is left of the subtotal.
qint64 valorLimite(Contexto& ctx, qint64 digitado) {
    const DriverECF* d = ctx.driverECF;
    if (d && d->valorLimiteFinalizadora)
        return Exato::ler(d->valorLimiteFinalizadora(), 2).value_or(0);
    (void)SubTotal(ctx);
    const qint64 subtotal = qRound64(ctx.g->SubTotalECF * 100.0);
    const qint64 pago = ctx.g->ValorPago.emCentavos();
    return digitado + pago <= subtotal ? digitado : subtotal - pago;
}

} // namespace

bool TemPagamentoNaoGravado(const Contexto& ctx) { return naoGravadoDoCupom(ctx).has_value(); }

std::optional<PagamentoPendente> PagamentoNaoGravado(const Contexto& ctx) {
    const auto n = naoGravadoDoCupom(ctx);
    if (!n)
        return std::nullopt;
    return PagamentoPendente{n->codigo, n->centavos};
}

QVariant Finalizadora(Contexto& ctx, const QString& valor, const QString& codigoPedido, bool totalizaPrimeiro) {
    EstadoGlobal& g = *ctx.g;
    // A copy: callers pass CodigoFinalizadora itself, which the pending row's retry changes.
    const QString codigo = codigoPedido;
    // The device already holds a payment of this receipt that the file lacks: its row comes
    // first, and a retry of that payment sends nothing again (no second card transaction).
    // A payment of another form is then not the first: the device's closing is already begun.
    bool pendenteGravado = false;
    if (const auto pendente = naoGravadoDoCupom(ctx)) {
        g.CodigoFinalizadora = pendente->codigo;
        if (!registra(ctx, pendente->centavos))
            return ErroGravacao;
        pendenteGravado = true;
        if (pendente->codigo == codigo.trimmed()) {
            g.PagamentoTEF = 0;
            (void)SubTotal(ctx);
            g.TotalUltimoCupom = QString::number(qRound64(g.SubTotalECF * 100.0));
            (void)PAF::Grava_Total_Cupom(ctx);
            return QStringLiteral("OK");
        }
    }
    const qint64 centavos = Exato::ler(valor, 2).value_or(0);
    // The row takes the name of the code the device registered.
    g.CodigoFinalizadora = codigo.trimmed();
    const bool primeiro = g.ValorPago.zero() && !pendenteGravado;
    QVariant resultado;

    if (eh(ctx, "YANCO")) {
        resultado = QStringLiteral("OK");
        if (entregaTEF(ctx, codigo, centavos, false) == Entrega::Nenhuma) {
            const QString comando =
                QStringLiteral("15") + g.CodigoFinalizadora + Funcoes_Genericas::zerosEsquerda(centavos * 10, 13);
            resultado = ctx.MSComm1 ? Funcoes_Genericas::EnviaComandoYanco(g, *ctx.MSComm1,
                                                                           Funcoes_Genericas::MontaPacoteYanco(g, comando),
                                                                           10, 1, false)
                                    : QStringLiteral("Impressora não responde");
            g.OperacaoAceitaECF = 1;
            if (resultado.toString() == QLatin1String("OK") && !registra(ctx, centavos))
                resultado = ErroGravacao;
        }
    } else if (eh(ctx, "NCR")) {
        resultado = QStringLiteral("OK");
        if (primeiro && totalizaPrimeiro) {
            resultado = TotalizaCupom(ctx, g.SubTotalCupom.emCentavos());
            g.OperacaoAceitaECF = 0;
        }
        if (entregaTEF(ctx, codigo, centavos, false) == Entrega::Nenhuma) {
            QString r = QStringLiteral("Erro");
            if (ctx.MSComm1) {
                r = Funcoes_Genericas::EnviaComandoSerial(
                    ctx, *ctx.MSComm1, QStringLiteral("25") + g.CodigoFinalizadora + u'\\' + QString::number(centavos), 2, 1,
                    false);
                if (r == QLatin1String("OK")) {
                    int espera = 3;
                    r = Funcoes_Genericas::StatusComandoSerial(ctx, *ctx.MSComm1, espera);
                    g.OperacaoAceitaECF = 1;
                }
            }
            resultado = r;
            if (r == QLatin1String("OK") && !registra(ctx, centavos))
                resultado = ErroGravacao;
        }
    } else if (eh(ctx, "BEMATECH")) {
        QString r = QStringLiteral("OK");
        g.OperacaoAceitaECF = 0;
        // Only a receipt still in its sale phase: a closing that a discount, a surcharge or an
        // earlier payment began is not begun again.
        if (primeiro && StatusCupom(ctx).toInt() == 2 && g.FechamentoIniciadoECF == 0) {
            g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_IniciaFechamentoCupomMFD, "D", "%", "0000",
                                  "0000");
            if (g.RetornoECF.toInt() != 1) {
                caixaSimples(ctx, ErroInicioFechamento);
                r = QStringLiteral("Erro");
            }
        }
        bool gravou = true;
        auto efetua = [&](const QString& nomeCodigo) {
            bool ok = false;
            const int n = nomeCodigo.trimmed().toInt(&ok);
            const QString nome = ok && n >= 1 && n <= int(g.FormasPagamento.size())
                                     ? g.FormasPagamento[static_cast<size_t>(n - 1)].trimmed()
                                     : QString();
            const QByteArray nm = nome.toLatin1(), v = Funcoes_Genericas::zerosEsquerda(centavos, 14).toLatin1();
            g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_EfetuaFormaPagamento, nm.constData(),
                                  v.constData());
            g.OperacaoAceitaECF = 1;
            if (g.RetornoECF.toInt() == 1)
                gravou = registra(ctx, centavos);
        };
        const QString cod = g.CodigoFinalizadora;
        if (r == QLatin1String("OK") && cod >= QLatin1String("01") && cod <= QLatin1String("03")) {
            efetua(cod);
        } else if (entregaTEF(ctx, codigo, centavos, true) == Entrega::Nenhuma) {
            // The card-payment client's registration, any other code, and a payment after a
            // refused start of the closing: the row records the amount sent, once accepted.
            efetua(cod);
            g.PagamentoTEF = 0;
        }
        r = g.RetornoECF.toInt() == 1 ? QStringLiteral("OK") : QStringLiteral("Erro");
        if (r != QLatin1String("OK") && g.CodigoFinalizadora != QLatin1String("05"))
            caixaSimples(ctx, ErroPagamento);
        resultado = gravou ? r : ErroGravacao;
    } else if (eh(ctx, "DARUMA")) {
        QString r = QStringLiteral("OK");
        g.OperacaoAceitaECF = 0;
        if (primeiro && StatusCupom(ctx).toString() == QLatin1String("1")) {
            if (chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_IniciaFechamentoCupom, "D", "$", "0,00") != 1) {
                caixaSimples(ctx, ErroInicioFechamento);
                r = QStringLiteral("Erro");
            }
        }
        const QString cod = g.CodigoFinalizadora;
        resultado = r;
        if (r == QLatin1String("OK") && cod <= QLatin1String("04")) {
            static const char* const nomes[] = {"Dinheiro", "CHEQUE", "REC. DIVERSOS", "OUTROS"};
            bool ok = false;
            const int n = cod.toInt(&ok);
            const QByteArray nome = ok && n >= 1 && n <= 4 ? QByteArray(nomes[n - 1]) : QByteArray();
            const QByteArray v = valor.toLatin1();
            if (chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_EfetuaFormaPagamento, nome.constData(), v.constData()) == 1) {
                g.OperacaoAceitaECF = 1;
                if (!registra(ctx, centavos))
                    r = ErroGravacao;
            } else {
                r = QStringLiteral("ERRO");
            }
            if (r != QLatin1String("OK") && g.CodigoFinalizadora != QLatin1String("05")) {
                caixaSimples(ctx, ErroPagamento);
                r = QStringLiteral("Erro");
            }
            resultado = r;
        } else if (entregaTEF(ctx, codigo, centavos, true) == Entrega::Nenhuma) {
            // The card road answers the library's own integer, as its callers compare it.
            const QByteArray v = Funcoes_Genericas::zerosEsquerda(centavos, 14).toLatin1();
            const int d = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_EfetuaFormaPagamento, "Cart\xe3o", v.constData());
            resultado = d;
            if (d == 1 && !registra(ctx, centavos))
                resultado = 0;
            g.PagamentoTEF = 0;
            g.OperacaoAceitaECF = 1;
        }
    } else if (eh(ctx, "NFC-e")) {
        g.OperacaoAceitaECF = 0;
        const qint64 registrado = valorLimite(ctx, centavos);
        g.RetornoECF = 1;
        g.OperacaoAceitaECF = 1;
        resultado = registra(ctx, registrado) ? QStringLiteral("OK") : ErroGravacao;
    }

    // Common end: the subtotal now, and the receipt's totals once.
    (void)SubTotal(ctx);
    g.TotalUltimoCupom = QString::number(qRound64(g.SubTotalECF * 100.0));
    (void)PAF::Grava_Total_Cupom(ctx);
    return resultado;
}

} // namespace lumivo::Comandos_Impressora
