// The manager's answer: read when complete, kept field by field, checked against the request it
// should answer, and decided on by a table of command, status and receipt lines.

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "tef/ArquivosTef.h"
#include "tef/Tef.h"
#include "tef/TefInterno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace lumivo::Tef {

namespace {


bool um(const QVariant& v) { return v.toString().trimmed() == QLatin1String("1"); }

bool algumHabilitado(const EstadoGlobal& g) { return um(g.UsaTefPadrao) || um(g.UsaTefTecBan) || um(g.UsaTefHiper); }

// An identification as a number: empty is 0, anything but digits is none.
std::optional<qulonglong> numeroId(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qulonglong n = t.toULongLong(&ok);
    return ok ? std::optional<qulonglong>(n) : std::nullopt;
}

void esvaziaCampos(EstadoGlobal& g) {
    g.IdentificacaoRespostaTEF.clear();
    g.ComandoRespostaTEF = QString();
    g.StatusRespostaTEF.clear();
    g.TipoTransacaoTEF.clear();
    g.LinhasComprovanteTEF.clear();
    g.MensagemOperadorTEF.clear();
}

// Clears command, status, lines and message once an answer was handled.
void limpaCSNM(EstadoGlobal& g) {
    g.ComandoRespostaTEF = QString();
    g.StatusRespostaTEF.clear();
    g.LinhasComprovanteTEF.clear();
    g.MensagemOperadorTEF.clear();
}

void mostraMensagem(Contexto& ctx, const QString& texto) {
    ctx.g->EntradaBloqueada = false;
    ctx.msg->aviso(texto, QStringLiteral("ATENÇÃO"));
}

// Reads the answer lying in the response folder in use into the kept fields. False when there
// is none to act on: no manager enabled, no file, or a file its manager is still writing.
// `de001` tells whether this answer carried an identification.
bool le(Contexto& ctx, bool& de001) {
    EstadoGlobal& g = *ctx.g;
    if (!algumHabilitado(g))
        return false;
    const QString arq = ArquivosTef::arquivo(ctx, g.PastaRespTef, ArquivosTef::ArquivoResposta);
    if (arq.isEmpty() || !QFileInfo(arq).isFile())
        return false;
    const auto linhas = ArquivosTef::linhas(arq);
    if (!linhas)
        return false;
    bool completa = false;
    for (const QByteArray& l : *linhas)
        completa = completa || l.startsWith("999-999");
    if (!completa)
        return false;

    const QString copia = ctx.amb->caminhoWindows(QStringLiteral("TEF_Log\\IntPos.001"));
    QDir().mkpath(QFileInfo(copia).path());
    QFile::remove(copia);
    (void)QFile::copy(arq, copia);

    de001 = false;
    for (const QByteArray& l : *linhas) {
        const QByteArray campo = l.left(3);
        const QString texto = ArquivosTef::decodifica(l);
        if (campo == "000")
            g.ComandoRespostaTEF = texto.mid(10, 3);
        else if (campo == "001") {
            g.IdentificacaoRespostaTEF = texto.mid(10, 10);
            de001 = true;
        } else if (campo == "009")
            g.StatusRespostaTEF = texto.mid(10, 3);
        else if (campo == "011")
            g.TipoTransacaoTEF = texto.mid(10, 3);
        else if (campo == "028")
            g.LinhasComprovanteTEF = texto.mid(10, 2);
        else if (campo == "030")
            g.MensagemOperadorTEF = texto.mid(10);
    }
    return true;
}

} // namespace

namespace interno {

AcoesResposta AcoesResposta::padrao() {
    return {Tef::Imprime_Comprovante, Tef::Imprime_Comprovante_ADM, registraSemComprovante};
}

void decide(Contexto& ctx, const AcoesResposta& acoes) {
    EstadoGlobal& g = *ctx.g;
    const QString comando = g.ComandoRespostaTEF.toString();
    const QString& status = g.StatusRespostaTEF;
    const bool aprovada = status.startsWith(QLatin1Char('0'));
    const bool p1 = status == QLatin1String("P1");
    const bool semLinhas = g.LinhasComprovanteTEF == QLatin1String("0");
    const bool comMensagem = !g.MensagemOperadorTEF.isEmpty();
    auto em = [&](std::initializer_list<const char*> lista) {
        for (const char* c : lista)
            if (comando == QLatin1String(c))
                return true;
        return false;
    };
    auto chama = [&](const std::function<void(Contexto&)>& f) {
        if (f)
            f(ctx);
    };

    if (em({"CRT", "ADM", "CNC"}) && !aprovada) {
        Tmp_Tef(ctx, false);
        // A declined card leaves no payment with the card client: a later "05" asks again.
        if (comando == QLatin1String("CRT"))
            g.PagamentoTEF = 0;
        if (comMensagem) {
            mostraMensagem(ctx, g.MensagemOperadorTEF);
            limpaCSNM(g);
            Tmp_Checa_Retorno(ctx, true);
        }
    } else if (comando == QLatin1String("CHQ") && (aprovada || p1) && !semLinhas) {
        Tmp_Tef(ctx, false);
        if (comMensagem) {
            chama(acoes.Imprime_Comprovante);
            if (ctx.telaVendaTef && ctx.telaVendaTef->MostraCli)
                ctx.telaVendaTef->MostraCli(0);
            Tmp_Checa_Retorno(ctx, true);
            limpaCSNM(g);
        }
    } else if (comando == QLatin1String("CHQ") && !aprovada && !p1) {
        // The refused cheque leaves the answer timer running.
        mostraMensagem(ctx, g.MensagemOperadorTEF + QStringLiteral(" - "));
        limpaCSNM(g);
        Tmp_Checa_Retorno(ctx, true);
    } else if (comando == QLatin1String("CRT") && aprovada && !semLinhas) {
        Tmp_Tef(ctx, false);
        chama(acoes.Imprime_Comprovante);
        limpaCSNM(g);
        Tmp_Checa_Retorno(ctx, true);
    } else if (em({"CRT", "CHQ"}) && aprovada && semLinhas) {
        Tmp_Tef(ctx, false);
        if (comMensagem)
            mostraMensagem(ctx, g.MensagemOperadorTEF);
        chama(acoes.RegistraSemComprovante);
        Tmp_Checa_Retorno(ctx, true);
        limpaCSNM(g);
    } else if (comando == QLatin1String("ADM") && aprovada && !semLinhas) {
        Tmp_Tef(ctx, false);
        g.CodigoFinalizadora = QStringLiteral("05");
        chama(acoes.Imprime_Comprovante_ADM);
        limpaCSNM(g);
        Tmp_Checa_Retorno(ctx, true);
    } else if (comando == QLatin1String("ADM") && aprovada && semLinhas) {
        Tmp_Tef(ctx, false);
        if (comMensagem) {
            mostraMensagem(ctx, g.MensagemOperadorTEF);
            limpaCSNM(g);
            Tmp_Checa_Retorno(ctx, true);
        }
    } else if (comando == QLatin1String("CNC") && aprovada && !semLinhas &&
               (g.TipoTransacaoTEF == QLatin1String("10") || g.TipoTransacaoTEF == QLatin1String("20") ||
                g.TipoTransacaoTEF == QLatin1String("40"))) {
        Tmp_Tef(ctx, false);
        chama(acoes.Imprime_Comprovante_ADM);
        limpaCSNM(g);
        g.TipoTransacaoTEF.clear();
        Tmp_Checa_Retorno(ctx, true);
    } else if (comando == QLatin1String("CNC") && aprovada && semLinhas) {
        Tmp_Tef(ctx, false);
        if (comMensagem) {
            mostraMensagem(ctx, g.MensagemOperadorTEF);
            // The status stays.
            g.ComandoRespostaTEF = QString();
            g.LinhasComprovanteTEF.clear();
            g.MensagemOperadorTEF.clear();
            Tmp_Checa_Retorno(ctx, true);
        }
    }
    // Any other combination: the fields and the file stay, and the answer timer goes on.
}

void leResposta(Contexto& ctx, const AcoesResposta& acoes) {
    EstadoGlobal& g = *ctx.g;
    bool de001 = false;
    const bool lida = le(ctx, de001);
    if (lida) {
        // An answer that names no request, or another one, is not this transaction's.
        const auto resposta = numeroId(g.IdentificacaoRespostaTEF);
        const auto pedido = numeroId(g.IdentificacaoTEF.toString());
        if (!de001 || g.IdentificacaoRespostaTEF.trimmed().isEmpty() || !resposta || !pedido || *resposta != *pedido) {
            esvaziaCampos(g);
            const QString arq = ArquivosTef::arquivo(ctx, g.PastaRespTef, ArquivosTef::ArquivoResposta);
            if (!arq.isEmpty() && QFileInfo(arq).isFile())
                QFile::remove(arq);
            return;
        }
    } else if (algumHabilitado(g) && ArquivosTef::existe(ctx, g.PastaRespTef, ArquivosTef::ArquivoResposta)) {
        // Still being written by its manager: the next tick reads it whole.
        return;
    }
    decide(ctx, acoes);
}

} // namespace interno

void Le_Resposta(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    interno::leResposta(ctx, interno::AcoesResposta::padrao());
}

} // namespace lumivo::Tef
