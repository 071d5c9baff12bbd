// The close of a paid receipt: the closing lines each technology prints, the net totals recorded
// once the device (or, in NFC-e mode, the authority) took the close, and the copy to the server.

#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "base/TributosAproximados.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/RotinasVenda.h"
#include "nfce/AcumulaFinalizadoras.h"
#include "nfce/CalculoNFCe.h"
#include "nfce/CancelaVendaNFCe.h"
#include "nfce/EnvioNFCe.h"
#include "salerecord/Grava_Cupom.h"
#include "salerecord/Sincroniza_Rede.h"

#include <algorithm>

namespace lumivo {

RotinasVenda RotinasVenda::padrao() {
    RotinasVenda r;
    r.Calcula_Impostos = [](Contexto& ctx, Dinheiro subtotal) { return Funcoes_NFCe::Calcula_Impostos(ctx, subtotal); };
    r.Emite_NFCe = [](Contexto& ctx, qint16& serie) { return Funcoes_NFCe::Emite_NFCe(ctx, serie); };
    r.AcumulaFinalizadoras = [](Contexto& ctx) { Funcoes_Genericas::AcumulaFinalizadoras(ctx); };
    r.ImprimeCupomAdicional = [](Contexto& ctx) {
        if (ctx.driverECF && ctx.driverECF->ImprimeCupomAdicional)
            ctx.driverECF->ImprimeCupomAdicional();
    };
    r.Sincroniza_Rede = [](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx); };
    r.Cancela_Venda_NFCe = [](Contexto& ctx) { return Funcoes_NFCe::Cancela_Venda_NFCe(ctx); };
    return r;
}

namespace Comandos_Impressora {

using driver::bema;
using driver::caixaCritica;
using driver::chamar;
using driver::daruma;
using driver::eh;

namespace {

const QChar LF = u'\n';

// The block of keyboard and mouse a card payment may have left while its receipt prints is
// freed when the close starts and on every way out of it.
class LiberaEntrada {
public:
    explicit LiberaEntrada(Contexto& ctx) : m_ctx(ctx) { liberar(); }
    ~LiberaEntrada() { liberar(); }
    LiberaEntrada(const LiberaEntrada&) = delete;
    LiberaEntrada& operator=(const LiberaEntrada&) = delete;

private:
    void liberar() {
        m_ctx.g->EntradaBloqueada = false;
        if (m_ctx.driverECF && m_ctx.driverECF->BlockInput)
            m_ctx.driverECF->BlockInput(false);
    }
    Contexto& m_ctx;
};

QString linhaMD5(const EstadoGlobal& g) { return QStringLiteral("MD-5: ") + g.MD5Programa; }

// The approximate taxes, then the footer lines of the settings, as the library printers close
// (48 columns). Lines 3 and 4 of the footer only hold their start-up filler: no printer gets them.
QString tributosERodape(const EstadoGlobal& g) {
    return Funcoes_Genericas::LinhaTributosAproximados(g) + LF + u' ' + LF + g.RodapeCupom1 + LF + g.RodapeCupom2;
}

// The same closing lines for the serial printers' narrower rolls, one entry a line: the
// approximate-taxes line, wider than the roll, goes on two lines before the rate.
QStringList linhasTributosERodape(const EstadoGlobal& g, int largura) {
    const QString tributos = Funcoes_Genericas::LinhaTributosAproximados(g);
    const qsizetype taxa = tributos.lastIndexOf(u'(');
    QStringList linhas = tributos.size() > largura && taxa > 0 ? QStringList{tributos.left(taxa), tributos.mid(taxa)}
                                                                 : QStringList{tributos};
    linhas << g.RodapeCupom1 << g.RodapeCupom2;
    return linhas;
}

// A customer chosen for the receipt shows in its consumer lines; the sale screen marks an empty
// block as chosen when it loads.
bool temConsumidor(const EstadoGlobal& g) {
    return g.ClienteSelecionado != 0 &&
           std::any_of(g.ClienteCupom.begin(), g.ClienteCupom.end(), [](const QString& c) { return !c.isEmpty(); });
}

// The net totals of a receipt the device closed. A recording that fails has shown its box; the
// receipt is closed on the device all the same.
void registraFechamento(Contexto& ctx) {
    (void)SubTotal(ctx);
    (void)PAF::Grava_Total_Liquido_Cupom(ctx);
    ctx.g->CupomTotalizado = 0;
}

QString fechaYanco(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    // The printer takes the closing lines as fields of 42 columns, each printed as a line.
    QStringList linhas;
    if (!g.ClienteCupom[5].isEmpty())
        linhas << g.ClienteCupom[5] << g.ClienteCupom[6];
    linhas << linhaMD5(g) << linhasTributosERodape(g, LarguraCupom);
    QString comando = QStringLiteral("1600");
    for (const QString& l : linhas)
        comando += Funcoes_Genericas::brancosDireita(l, LarguraCupom);
    if (!ctx.MSComm1)
        return QStringLiteral("Impressora não responde");
    const QString r = Funcoes_Genericas::EnviaComandoYanco(
        *ctx.g, *ctx.MSComm1, Funcoes_Genericas::MontaPacoteYanco(*ctx.g, comando), 10, 1, false);
    if (r == QLatin1String("OK"))
        registraFechamento(ctx);
    return r;
}

QString fechaNCR(Contexto& ctx, int flag) {
    EstadoGlobal& g = *ctx.g;
    // "\" separates the fields of a command; each field of the close is a line.
    const int largura = 40;
    QString texto = QString(largura, u'-') + u'\\';
    for (const QString& c : g.ClienteCupom)
        if (!c.isEmpty())
            texto += u'\\' + c;
    texto += u'\\' + linhaMD5(g);
    if (!temConsumidor(g))
        for (const QString& l : linhasTributosERodape(g, largura))
            texto += u'\\' + Funcoes_Genericas::brancosDireita(l, largura);
    if (!ctx.MSComm1)
        return QStringLiteral("Erro");
    QString r = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, QStringLiteral("19") + QString::number(flag) + texto,
                                                      2, 1, false);
    if (r == QLatin1String("OK")) {
        int espera = 3;
        r = Funcoes_Genericas::StatusComandoSerial(ctx, *ctx.MSComm1, espera);
        g.ClienteSelecionado = 0;
        if (r == QLatin1String("OK"))
            registraFechamento(ctx);
    }
    return r;
}

QString fechaBematech(Contexto& ctx, const RotinasVenda& rotinas) {
    EstadoGlobal& g = *ctx.g;
    const QByteArray texto = (linhaMD5(g) + LF + u' ' + LF + tributosERodape(g)).toLatin1();
    g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_TerminaFechamentoCupom, texto.constData());
    // A refused close leaves the receipt open on the printer: nothing is recorded as closed.
    if (g.RetornoECF.toInt() != 1)
        return QStringLiteral("Erro");
    registraFechamento(ctx);
    if (g.ModoRede)
        rotinas.Sincroniza_Rede(ctx);
    return QStringLiteral("OK");
}

QString fechaDaruma(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    QString texto;
    for (const QString& c : g.ClienteCupom)
        if (!c.isEmpty())
            texto += c + LF;
    texto = texto.trimmed();
    // The library prints the MD-5 line itself on every receipt (the application lines the
    // console stores in its settings): the close does not repeat it.
    if (texto.isEmpty())
        texto = QString(48, u'-') + LF + tributosERodape(g);
    const QByteArray t = texto.toLatin1();
    // Only a positive answer is a close; 0 and the negative codes leave the receipt open.
    if (chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_TerminaFechamentoCupom, t.constData()) <= 0) {
        caixaCritica(ctx, QStringLiteral("Erro ao Fechar Cupom Fiscal"));
        return QStringLiteral("Erro");
    }
    registraFechamento(ctx);
    return QStringLiteral("OK");
}

QString fechaNFCe(Contexto& ctx, const RotinasVenda& rotinas) {
    EstadoGlobal& g = *ctx.g;
    g.OperacaoAceitaECF = 0;
    registraFechamento(ctx);
    const ResultadoOperacao impostos = rotinas.Calcula_Impostos(ctx, Dinheiro::deReais(g.SubTotalECF).value_or(Dinheiro()));
    if (!impostos.ok()) {
        caixaCritica(ctx, impostos.mensagem);
        // No note is made of this sale: its payments go, as after a refused note.
        if (const ResultadoOperacao r = Funcoes_NFCe::Trata_Rejeicao(ctx, false); !r.ok())
            caixaCritica(ctx, r.mensagem);
        g.ValorPago = {};
        return QStringLiteral("Erro");
    }
    qint16 serie = static_cast<qint16>(g.SerieNFCe.trimmed().toInt());
    switch (rotinas.Emite_NFCe(ctx, serie)) {
    case Funcoes_NFCe::EmissaoNFCe::Autorizada:
    case Funcoes_NFCe::EmissaoNFCe::Contingencia:
        (void)PAF::Grava_SubTotal_NFCe(ctx);
        break;
    case Funcoes_NFCe::EmissaoNFCe::NaoEmitida:
        // The issue removed the payments of a note not issued: the sale waits for new ones.
        g.ValorPago = {};
        return QStringLiteral("Erro");
    case Funcoes_NFCe::EmissaoNFCe::Indefinida:
        // Number and payments stay until the note is consulted.
        return QStringLiteral("Erro");
    }
    rotinas.AcumulaFinalizadoras(ctx);
    if (g.CupomAdicional == 1)
        rotinas.ImprimeCupomAdicional(ctx);
    if (g.ModoRede)
        rotinas.Sincroniza_Rede(ctx);
    return QStringLiteral("OK");
}

} // namespace

QString FechaCupom(Contexto& ctx, bool flag) { return FechaCupom(ctx, flag, RotinasVenda::padrao()); }

QString FechaCupom(Contexto& ctx, bool flag, const RotinasVenda& rotinas) {
    EstadoGlobal& g = *ctx.g;
    LiberaEntrada entrada(ctx);
    const int f = flag ? 1 : 0;
    Funcoes_Genericas::CalculaTributosAproximados(g);
    QString resultado;
    if (eh(ctx, "YANCO"))
        resultado = fechaYanco(ctx);
    else if (eh(ctx, "NCR"))
        resultado = fechaNCR(ctx, f);
    else if (eh(ctx, "BEMATECH"))
        resultado = fechaBematech(ctx, rotinas);
    else if (eh(ctx, "DARUMA"))
        resultado = fechaDaruma(ctx);
    else if (eh(ctx, "NFC-e"))
        resultado = fechaNFCe(ctx, rotinas);
    g.NumeroItem = QStringLiteral("1");
    return resultado;
}

} // namespace Comandos_Impressora
} // namespace lumivo
