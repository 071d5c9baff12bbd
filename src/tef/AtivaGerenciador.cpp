/*
 * Finds out whether a TEF manager is running by delivering an ATV request and watching the
 * response folder for a sign of life, then records the outcome as "1" or "0" in
 * GerenciadorTEFAtivo. The folders in use, PastaReqTef and PastaRespTef, are shared state: they
 * say where to look and, compared with each manager's own folders, which manager is meant. The
 * common path may start the manager's program and wait a second time. The TecBan path has stricter
 * proof and starts nothing.
 */
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "tef/ArquivosTef.h"
#include "tef/Tef.h"
#include "tef/TefInterno.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace lumivo::Tef {

namespace {

// Its mere presence in the response folder counts as running, except on the TecBan path, which
// passes aceitaAtivo as false.
const QString kAtivo = QStringLiteral("ATIVO.001");
const QByteArray kATV = "000-000 = ATV\r\n001-000 = 0000000001\r\n999-999 = 0";

// Looks at the response folder in use until the manager shows it runs or the limit passes. The
// looks run back to back with a short sleep and let no event run.
bool aguarda(Contexto& ctx, const ArquivosTef::Marca& antes, std::chrono::milliseconds limite, bool aceitaAtivo) {
    const QString& resp = ctx.g->PastaRespTef;
    QElapsedTimer relogio;
    relogio.start();
    // The folder is looked at before the clock is tested, so even a limit of zero gets one look,
    // and an answer that arrived during the last sleep is still seen.
    for (;;) {
        if (aceitaAtivo && ArquivosTef::existe(ctx, resp, kAtivo))
            return true;
        if (antes.renovadoEm(ArquivosTef::arquivo(ctx, resp, ArquivosTef::ArquivoStatus)))
            return true;
        if (relogio.hasExpired(limite.count()))
            return false;
        QThread::msleep(10);
    }
}

// Starts a manager's program detached: the checkout never waits for it.
bool iniciaPrograma(Contexto& ctx, interno::Gerente gerente, QString& programa) {
    const ProgramaGerenciador p = Programa_Gerenciador(ctx, gerente == interno::Gerente::Hiper);
    // Filled in before the checks so that the caller can name the configured program when the
    // start fails.
    programa = p.configurado;
    if (p.programa.isEmpty() || !QFileInfo(p.programa).isFile())
        return false;
    // Runs in the program's own folder. True means that the process was launched, not that it
    // answers; the caller still has to wait for that.
    return QProcess::startDetached(p.programa, p.argumentos, QFileInfo(p.programa).absolutePath());
}

} // namespace

namespace interno {

// Compares request folders alone. If two managers share one, the first in this order wins, and an
// empty PastaReqTef matches none.
std::optional<Gerente> gerenteEmUso(const Contexto& ctx) {
    for (Gerente gr : {Gerente::Padrao, Gerente::Hiper, Gerente::TecBan}) {
        if (ArquivosTef::mesmaPasta(ctx, ctx.g->PastaReqTef, pastasDe(ctx, gr).req))
            return gr;
    }
    return std::nullopt;
}

Pastas pastasDe(const Contexto& ctx, Gerente gerente) {
    const EstadoGlobal& g = *ctx.g;
    // Each value falls back by itself: a blank request folder takes the fixed one even when the
    // response folder is configured.
    auto ou = [](const QString& valor, const char* fixo) {
        return valor.trimmed().isEmpty() ? QString::fromLatin1(fixo) : valor;
    };
    switch (gerente) {
    case Gerente::Padrao:
        return {ou(g.PastaReqTefPadrao, "C:\\TEF_DIAL\\REQ\\"), ou(g.PastaRespTefPadrao, "C:\\TEF_DIAL\\RESP\\")};
    case Gerente::TecBan:
        return {ou(g.PastaReqTefTecBan, "C:\\TEF_DISC\\Req\\"), ou(g.PastaRespTefTecBan, "C:\\TEF_DISC\\Resp\\")};
    case Gerente::Hiper:
        return {ou(g.PastaReqTefHiper, "C:\\HiperTEF\\req\\"), ou(g.PastaRespTefHiper, "C:\\HiperTEF\\resp\\")};
    }
    return {};
}

bool habilitado(const Contexto& ctx, Gerente gerente) {
    const EstadoGlobal& g = *ctx.g;
    const QVariant& flag = gerente == Gerente::Padrao ? g.UsaTefPadrao
                           : gerente == Gerente::TecBan ? g.UsaTefTecBan
                                                        : g.UsaTefHiper;
    // The flag is compared as text: " 1 " enables, while a null value, "0" or "true" does not.
    return flag.toString().trimmed() == QLatin1String("1");
}

// Both change together, because gerenteEmUso() identifies the manager by the request folder while
// the waits look in the response folder.
void usaPastas(Contexto& ctx, const Pastas& p) {
    ctx.g->PastaReqTef = p.req;
    ctx.g->PastaRespTef = p.resp;
}

// Returns whether the manager answered and keeps GerenciadorTEFAtivo in step. An ATIVO.001 already
// present ends it without a request; otherwise the flag stays "0" until an answer is seen.
bool ativaGerenciador(Contexto& ctx, bool avisaFalha) {
    EstadoGlobal& g = *ctx.g;
    if (ArquivosTef::existe(ctx, g.PastaRespTef, kAtivo)) {
        g.GerenciadorTEFAtivo = QStringLiteral("1");
        return true;
    }
    g.GerenciadorTEFAtivo = QStringLiteral("0");
    // An acknowledgement already lying there may be an old one: only one written after this
    // request proves that the manager runs.
    const auto antes = ArquivosTef::Marca::de(ArquivosTef::arquivo(ctx, g.PastaRespTef, ArquivosTef::ArquivoStatus));
    if (!entrega(ctx, kATV, true))
        return false;
    const auto lim = limite(ctx, ParametroLimiteAtivacao, LimiteAtivacaoPadrao);
    if (aguarda(ctx, antes, lim, true)) {
        g.GerenciadorTEFAtivo = QStringLiteral("1");
        return true;
    }

    // This text stands when no manager matches the folders, for TecBan, or when a started program
    // stays silent; a failed start replaces it.
    QString falha = QStringLiteral("O Gerenciador TEF não respondeu em ") + g.PastaRespTef + QLatin1Char('.');
    const auto gerente = interno::gerenteEmUso(ctx);
    // The TecBan manager has no program of its own to start.
    if (gerente && *gerente != Gerente::TecBan) {
        // Released before the message, which the operator has to answer.
        g.EntradaBloqueada = false;
        ctx.msg->mostrar({g.TituloSistema, QStringLiteral("O Gerenciador Padrão não ativo e será ativado automaticamente!"),
                          Icone::Nenhum, Botoes::Ok, 1});
        QString programa;
        // The second wait keeps the same `antes` and sends no new request, so an acknowledgement
        // written at any moment since the first delivery counts, even while the message was open.
        if (!iniciaPrograma(ctx, *gerente, programa)) {
            falha = QStringLiteral("Não foi possível iniciar o Gerenciador TEF (") + programa + QStringLiteral(").");
        } else if (aguarda(ctx, antes, limite(ctx, ParametroLimiteInicioGerenciador, lim), true)) {
            g.GerenciadorTEFAtivo = QStringLiteral("1");
            return true;
        }
    }
    // The log gets the failure in any case; avisaFalha decides just whether the operator is told
    // too.
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("TEF: ") + falha);
    if (avisaFalha)
        avisa(ctx, falha);
    return false;
}

} // namespace interno

ProgramaGerenciador Programa_Gerenciador(Contexto& ctx, bool hipercard) {
    ProgramaGerenciador p;
    p.configurado = interno::parametro(ctx, hipercard ? ParametroProgramaHiper : ParametroProgramaPadrao,
                                       hipercard ? ProgramaHiper : ProgramaPadrao);
    // splitCommand honours quotes, so "C:\A B\P.exe" /x gives one program and one argument.
    // takeFirst() removes the program from the list, and what is left are its arguments; an empty
    // setting leaves `programa` empty, which iniciaPrograma() refuses.
    p.argumentos = QProcess::splitCommand(p.configurado);
    if (!p.argumentos.isEmpty())
        p.programa = ctx.amb->caminhoWindows(p.argumentos.takeFirst());
    return p;
}

// The result can be dropped because callers find it in GerenciadorTEFAtivo. `rotina` is a named
// object so that it lasts for the whole call.
void Ativa_Gerenciador(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    (void)interno::ativaGerenciador(ctx, true);
}

void Ativa_Gerenciador_TecBan(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    EstadoGlobal& g = *ctx.g;
    g.GerenciadorTEFAtivo = QStringLiteral("0");
    // Its acknowledgement is asked afresh every time.
    const QString status = ArquivosTef::arquivo(ctx, g.PastaRespTef, ArquivosTef::ArquivoStatus);
    // True just when a file was there and was really removed. If it is back at the very next look,
    // something has rewritten it, and no request is needed.
    const bool apagado = !status.isEmpty() && QFileInfo(status).isFile() && QFile::remove(status);
    if (apagado && ArquivosTef::existe(ctx, g.PastaRespTef, ArquivosTef::ArquivoStatus)) {
        g.GerenciadorTEFAtivo = QStringLiteral("1");
        return;
    }
    // Taken after the removal: with the old file gone, the first one to appear is fresh. If it
    // could not be removed, its date and size are kept here and it has to change to count.
    const auto antes = ArquivosTef::Marca::de(ArquivosTef::arquivo(ctx, g.PastaRespTef, ArquivosTef::ArquivoStatus));
    if (!interno::entrega(ctx, kATV, true))
        return;
    if (aguarda(ctx, antes, interno::limite(ctx, ParametroLimiteAtivacao, LimiteAtivacaoPadrao), false)) {
        g.GerenciadorTEFAtivo = QStringLiteral("1");
        return;
    }
    g.EntradaBloqueada = false;
    ctx.msg->erro(QStringLiteral("O Gerencial Padrão TecBan se encontra INATIVO !"), QStringLiteral("Atenção"));
}

} // namespace lumivo::Tef
