// The printer start-up parameter readers: the open routine of each technology fills the printer
// parameters of the shared state (store, till, currency, rate slots, payment forms, header,
// date and time, counters).

#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "device/ContadorCCF.h"
#include "device/DriverInterno.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"

namespace lumivo {

using driver::caixaCritica;
using driver::consulta;
using driver::daruma;
using driver::dataDePares;
using driver::eh;
using driver::formato;
using driver::horaDePares;
using driver::meio;
using driver::numero;

using Funcoes_Genericas::brancosDireita;

namespace {

const QString kSemAliquota = QStringLiteral("-0000");

// Field k (1-based) of an NCR reply: the text between the (k - 1)-th and the k-th "\".
std::optional<QString> campo(const QString& resposta, int k) {
    const QStringList partes = resposta.split(QLatin1Char('\\'));
    // The k-th "\" must be there: a field without its end cannot be cut.
    if (partes.size() <= k)
        return std::nullopt;
    return partes[k - 1];
}

// Date-time answer of the getter ("date time") as the two parts joined by "-".
QString dataHoraParametro(const QString& dataHora) {
    const int branco = dataHora.indexOf(QLatin1Char(' '));
    if (branco < 0)
        return dataHora;
    return dataHora.left(branco) + u'-' + dataHora.mid(branco + 1);
}

void aliquotasDesconhecidas(EstadoGlobal& g, int de) {
    for (int i = de; i <= 15; ++i)
        g.AliquotasECF[static_cast<size_t>(i)] = kSemAliquota;
}

// Steps shared by the Bematech (and NFC-e) and Daruma readers once the printer answered.
bool leituraPorGetters(Contexto& ctx, bool daruma) {
    EstadoGlobal& g = *ctx.g;
    // A getter's failure text: "ERRO" from the Daruma and NFC-e branches, "Erro" otherwise.
    auto falhou = [](const QString& v) {
        return v == QLatin1String("Erro") || v == QLatin1String("ERRO");
    };
    g.NumeroLoja = Comandos_Impressora::NumeroLoja(ctx);
    if (daruma && (g.NumeroLoja.trimmed().isEmpty() || g.NumeroLoja == QLatin1String("0000")))
        g.NumeroLoja = Comandos_Impressora::NumeroLoja(ctx);
    if (falhou(g.NumeroLoja))
        return false;
    g.NumeroCaixa = Comandos_Impressora::NumeroCaixa(ctx);
    if (falhou(g.NumeroCaixa))
        return false;
    g.SimboloMoeda = Comandos_Impressora::SimboloMoeda(ctx);
    if (falhou(g.SimboloMoeda))
        return false;
    g.CasasDecimais = 2;
    aliquotasDesconhecidas(g, 0);
    const QString cliche = Comandos_Impressora::ClicheProprietario(ctx);
    if (falhou(cliche))
        return false;
    g.CabecalhoECF1 = brancosDireita(cliche, 42);
    const QString dataHora = Comandos_Impressora::DataHoraImpressora(ctx);
    if (falhou(dataHora) || dataHora.isEmpty())
        return false;
    g.DataHoraParametroECF = dataHoraParametro(dataHora);
    g.OrdemOperacaoParametroECF = QStringLiteral("0");
    g.ReiniciosParametroECF = QStringLiteral("0");
    g.ReducoesParametroECF = QStringLiteral("0");
    (void)Comandos_Impressora::NumeroSerie(ctx);
    return true;
}

// Yanco and NCR have no serial-number, model or user reading in this driver, and the console
// refuses a device without a serial: the serial, the model and the user number are the ones
// registered in this terminal's device row (Tb_ECF), the user "01" when the row has none, as the
// registration writes it. The till is the printer's own (NumeroCaixa).
void serieRegistrada(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.NumeroCaixaECF = formato(g.NumeroCaixa, 4);
    Cursor& c = ctx.form2->Ado_Totais;
    if (!consulta(ctx, c, QStringLiteral("SELECT Serie_IF, Modelo, Usuario FROM Tb_ECF")) || c.vazio())
        return;
    c.primeiro();
    if (g.NumeroSerieECF.trimmed().isEmpty())
        g.NumeroSerieECF = c.texto(QStringLiteral("Serie_IF")).trimmed();
    if (g.RetornoModeloECF.trimmed().isEmpty())
        g.RetornoModeloECF = c.texto(QStringLiteral("Modelo")).trimmed();
    const QString usuario = c.texto(QStringLiteral("Usuario")).trimmed();
    g.NumeroUsuarioECF = usuario.isEmpty() ? QStringLiteral("1") : usuario;
}

} // namespace

namespace Comandos_Impressora {

QString LeParametrosECF(Contexto& ctx) {
    if (!eh(ctx, "YANCO"))
        return {};
    if (!ctx.MSComm1)
        return QStringLiteral("Impressora não responde");
    const QByteArray pacote = Funcoes_Genericas::MontaPacoteYanco(*ctx.g, QStringLiteral("2E"));
    return Funcoes_Genericas::EnviaComandoYanco(*ctx.g, *ctx.MSComm1, pacote, 20, 1, true);
}

} // namespace Comandos_Impressora

namespace Funcoes_Genericas {

bool LeParametrosYanco(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString b = Comandos_Impressora::LeParametrosECF(ctx);
    if (b.size() < 700)
        return false;
    // The number of decimals must be a digit; a block without it is not taken at all.
    const QString decimais = meio(b, 86, 1);
    if (decimais.size() != 1 || !decimais[0].isDigit())
        return false;
    for (int i = 0; i < 16; ++i)
        g.AliquotasECF[static_cast<size_t>(i)] = brancosDireita(meio(b, 1 + 5 * i, 5), 5);
    QString simbolo = meio(b, 82, 4);
    while (simbolo.endsWith(QLatin1Char(' ')))
        simbolo.chop(1);
    g.SimboloMoeda = simbolo;
    g.CasasDecimais = decimais[0].digitValue();
    g.VersaoECF = meio(b, 88, 2);
    g.NumeroLoja = meio(b, 91, 3);
    g.NumeroCaixa = meio(b, 94, 3);
    for (int n = 0; n < 30; ++n)
        g.FormasPagamento[static_cast<size_t>(n)] = meio(b, 98 + 15 * n, 15);
    g.CabecalhoECF1 = brancosDireita(meio(b, 549, 42), 42);
    g.CabecalhoECF2 = brancosDireita(meio(b, 591, 42), 42);
    g.CabecalhoECF3 = brancosDireita(meio(b, 633, 42), 42);
    g.CabecalhoECF4 = brancosDireita(meio(b, 675, 42), 42);
    g.DataHoraParametroECF = meio(b, 734, 6) + u'-' + meio(b, 741, 8);
    g.ReiniciosParametroECF = meio(b, 750, 4);
    g.ReducoesParametroECF = meio(b, 755, 4);
    g.OrdemOperacaoParametroECF = meio(b, 760, 4);
    serieRegistrada(ctx);
    // The printer reports no CCF: the count of its receipts starts at the first open routine,
    // before the day's first document.
    Sintegra::IniciaContadorCCF(ctx, g.OrdemOperacaoParametroECF);
    return true;
}

bool LeParametrosNCR(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!ctx.MSComm1)
        return false;
    auto comando = [&ctx](const char* cmd, int espera) {
        return EnviaComandoSerial(ctx, *ctx.MSComm1, QLatin1String(cmd), espera, 1, true);
    };
    auto erro = [](const QString& r) { return r == QLatin1String("Erro"); };

    const QString r37 = comando("37", 6);
    const auto loja = campo(r37, 1), caixa = campo(r37, 2);
    if (erro(r37) || !loja || !caixa)
        return false;
    g.NumeroLoja = *loja;
    g.NumeroCaixa = *caixa;

    const QString r43 = comando("43", 5);
    const auto simbolo = campo(r43, 1), casas = campo(r43, 2);
    if (erro(r43) || !simbolo || !casas)
        return false;
    const auto nCasas = numero(*casas);
    if (!nCasas)
        return false;
    g.SimboloMoeda = simbolo->trimmed();
    g.CasasDecimais = static_cast<int>(*nCasas);

    const QString r40 = comando("40", 5);
    if (erro(r40))
        return false;
    const QString a40 = r40 + u'\\';
    for (int k = 1; k <= 9; ++k) {
        const auto v = campo(a40, k);
        if (!v)
            return false;
        g.AliquotasECF[static_cast<size_t>(k - 1)] = brancosDireita(*v, 5);
    }
    aliquotasDesconhecidas(g, 9);

    const QString r48 = comando("48", 5);
    if (erro(r48))
        return false;
    const QString a48 = r48 + u'\\';
    for (int k = 1; k <= 15; ++k) {
        const auto v = campo(a48, k);
        if (!v)
            return false;
        g.FormasPagamento[static_cast<size_t>(k - 1)] = *v;
    }

    const QString r34 = comando("34", 5);
    if (erro(r34))
        return false;
    QString* linhas[] = {&g.CabecalhoECF1, &g.CabecalhoECF2, &g.CabecalhoECF3, &g.CabecalhoECF4};
    for (int k = 1; k <= 4; ++k) {
        const auto v = campo(r34, k);
        if (!v)
            return false;
        *linhas[k - 1] = brancosDireita(*v, 42);
    }

    // Date and time as ddMMyy and HHmmss; anything else is a broken exchange, not a clock reading.
    const QString r33 = comando("33", 5);
    if (erro(r33) || !dataDePares(meio(r33, 1, 6)) || !horaDePares(meio(r33, 7, 6)))
        return false;
    g.DataHoraParametroECF = meio(r33, 1, 6) + u'-' + meio(r33, 7, 6);

    const QString r38 = comando("38", 10);
    const auto ordem = campo(r38, 2), reinicios = campo(r38, 5);
    if (erro(r38) || !ordem || !reinicios)
        return false;
    g.OrdemOperacaoParametroECF = *ordem;
    g.ReiniciosParametroECF = *reinicios;

    const QString r39 = comando("39", 10);
    const auto reducoes = campo(r39, 1);
    if (erro(r39) || !reducoes)
        return false;
    g.ReducoesParametroECF = *reducoes;
    serieRegistrada(ctx);
    return true;
}

bool LeParametrosBematech(Contexto& ctx) {
    if (ctx.status)
        ctx.status->mostrar(QStringLiteral("Aguarde... Inicializando Sistema\r\nLendo Parâmetros do ECF..."));
    if (Comandos_Impressora::VerificaImpressora(ctx) == QLatin1String("ERRO")) {
        caixaCritica(ctx, QStringLiteral("Erro de comunicação com a impressora fiscal!\r\n"
                                         "01 - Verificar se a impressora fiscal está ligada\r\n"
                                         "02 - Verificar cabo de comunicação entre a impressora fiscal e o computador"));
        return false;
    }
    return leituraPorGetters(ctx, false);
}

bool LeParametrosDaruma(Contexto& ctx) { return leituraPorGetters(ctx, true); }

} // namespace Funcoes_Genericas
} // namespace lumivo
