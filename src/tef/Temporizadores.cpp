// The sale screen's TEF timers: the 3-second answer poll, the 2-second confirmation check and
// the activation timer nothing starts. The screen holds their states; these are their ticks and
// the switches the TEF routines throw.

#include "base/Contexto.h"
#include "tef/ArquivosTef.h"
#include "tef/Tef.h"
#include "tef/TefInterno.h"

#include <QFile>
#include <QFileInfo>

namespace lumivo::Tef {

namespace {

using Tef::interno::Gerente;

const QString kATVTemporizador = QStringLiteral("ATV");

constexpr Gerente kOrdem[] = {Gerente::Padrao, Gerente::TecBan, Gerente::Hiper};

// The command of an exchange file's first line (its characters 11 to 13) when it is one the
// check knows; empty otherwise.
QString comandoDe(const QString& caminho) {
    static const QStringList conhecidos{QStringLiteral("ATV"), QStringLiteral("ADM"), QStringLiteral("CHQ"),
                                        QStringLiteral("CRT"), QStringLiteral("CNC"), QStringLiteral("CNF"),
                                        QStringLiteral("NCN")};
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        return {};
    const auto linhas = ArquivosTef::linhas(caminho);
    if (!linhas || linhas->isEmpty())
        return {};
    const QString c = ArquivosTef::decodifica(linhas->first()).mid(10, 3);
    return conhecidos.contains(c) ? c : QString();
}

void apaga(const QString& caminho) {
    if (!caminho.isEmpty() && QFileInfo(caminho).isFile())
        QFile::remove(caminho);
}

QString chave(const Contexto& ctx, const QString& pastaResp) { return ArquivosTef::pasta(ctx, pastaResp); }

// One manager's part of the check. The dial-up manager acknowledges by its status file; the
// TecBan and Hipercard managers by their answer, or by their status file once they retired it
// (the manager that took the CNF or NCN). Only an acknowledgement of a handled answer clears
// anything, and only a handled answer is deleted: a newer one waits to be read. True when the
// check found its acknowledgement (the timer then stops).
bool checa(Contexto& ctx, Gerente gr, const QSet<QString>& tratadas) {
    const interno::Pastas p = interno::pastasDe(ctx, gr);
    const QString resp = ArquivosTef::arquivo(ctx, p.resp, ArquivosTef::ArquivoResposta);
    const QString sts = ArquivosTef::arquivo(ctx, p.resp, ArquivosTef::ArquivoStatus);
    const bool temResposta = !resp.isEmpty() && QFileInfo(resp).isFile();
    const bool respostaTratada = temResposta && tratadas.contains(interno::identificacao(resp));

    QString ComandoConfirmadoTEF;
    if (gr != Gerente::Padrao && temResposta) {
        const QString c = comandoDe(resp);
        if (c == kATVTemporizador || (respostaTratada && !c.isEmpty()))
            ComandoConfirmadoTEF = c;
    }
    if (ComandoConfirmadoTEF.isEmpty()) {
        const QString c = comandoDe(sts);
        const QString id = interno::identificacao(sts);
        if (!c.isEmpty() && c != kATVTemporizador && (id.isEmpty() || tratadas.contains(id)))
            ComandoConfirmadoTEF = c;
    }
    if (ComandoConfirmadoTEF.isEmpty())
        return false;
    // An activation's answer says nothing of the transaction: the check ends, nothing is cleared.
    if (ComandoConfirmadoTEF == kATVTemporizador)
        return true;

    if (respostaTratada)
        apaga(resp);
    apaga(ctx.amb->caminhoWindows(ArquivosTef::ArquivoResposta));
    apaga(ctx.amb->caminhoWindows(ArquivosTef::ArquivoImpressao));
    // The log copy goes with the dial-up manager's part of the check, whichever manager answered.
    if (interno::habilitado(ctx, Gerente::Padrao))
        apaga(ctx.amb->caminhoWindows(QStringLiteral("TEF_Log\\intpos.001")));
    // A handled confirmation or undo takes its acknowledgement with it, so that it never passes
    // for a manager that runs; TecBan's goes with every command.
    const bool fim = ComandoConfirmadoTEF == QLatin1String("CNF") || ComandoConfirmadoTEF == QLatin1String("NCN");
    if (fim || gr == Gerente::TecBan)
        apaga(sts);
    return true;
}

} // namespace

namespace interno {

QString normalizaIdentificacao(const QString& texto) {
    const QString t = texto.trimmed();
    bool ok = false;
    const qulonglong n = t.toULongLong(&ok);
    return ok ? QString::number(n) : t;
}

QString identificacao(const QString& caminho) {
    if (caminho.isEmpty())
        return {};
    const auto linhas = ArquivosTef::linhas(caminho);
    if (!linhas)
        return {};
    for (const QByteArray& l : *linhas) {
        if (l.startsWith("001"))
            return normalizaIdentificacao(ArquivosTef::valor(l));
    }
    return {};
}

void notaTratada(Contexto& ctx, const QString& id) {
    TemporizadoresTef* t = ctx.temporizadoresTef;
    if (t && !ctx.g->PastaRespTef.trimmed().isEmpty())
        t->respostasTratadas[chave(ctx, ctx.g->PastaRespTef)].insert(normalizaIdentificacao(id));
}

void Tmp_Tef(Contexto& ctx, bool ligado) {
    if (ctx.temporizadoresTef && ctx.temporizadoresTef->Tmp_Tef)
        ctx.temporizadoresTef->Tmp_Tef(ligado);
}

void Tmp_Checa_Retorno(Contexto& ctx, bool ligado) {
    TemporizadoresTef* t = ctx.temporizadoresTef;
    if (!t)
        return;
    if (ligado) {
        // The answer just handled: the one lying in the folder in use, and the one last read.
        const QString resp = ArquivosTef::arquivo(ctx, ctx.g->PastaRespTef, ArquivosTef::ArquivoResposta);
        if (!resp.isEmpty() && QFileInfo(resp).isFile())
            notaTratada(ctx, identificacao(resp));
        if (!ctx.g->IdentificacaoRespostaTEF.trimmed().isEmpty())
            notaTratada(ctx, ctx.g->IdentificacaoRespostaTEF);
    } else {
        t->respostasTratadas.clear();
    }
    if (t->Tmp_Checa_Retorno)
        t->Tmp_Checa_Retorno(ligado);
}

void Tmp_Gerenciador(Contexto& ctx, bool ligado) {
    if (ctx.temporizadoresTef && ctx.temporizadoresTef->Tmp_Gerenciador)
        ctx.temporizadoresTef->Tmp_Gerenciador(ligado);
}

RotinaTef::RotinaTef(Contexto& ctx) : m_ctx(ctx) {
    if (m_ctx.temporizadoresTef)
        ++m_ctx.temporizadoresTef->rotinasEmCurso;
}

RotinaTef::~RotinaTef() {
    if (m_ctx.temporizadoresTef)
        --m_ctx.temporizadoresTef->rotinasEmCurso;
}

bool RotinaTef::emCurso(const Contexto& ctx) {
    return ctx.temporizadoresTef && ctx.temporizadoresTef->rotinasEmCurso > 0;
}

} // namespace interno

namespace {

// A tick that visits the enabled managers in order, each on its own folders (left on the last).
void emCadaGerenciador(Contexto& ctx, const std::function<void(Gerente)>& rotina) {
    for (Gerente gr : kOrdem) {
        if (!interno::habilitado(ctx, gr))
            continue;
        interno::usaPastas(ctx, interno::pastasDe(ctx, gr));
        rotina(gr);
    }
}

} // namespace

void Tmp_Tef_Timer(Contexto& ctx) {
    if (interno::RotinaTef::emCurso(ctx))
        return;
    interno::RotinaTef rotina(ctx);
    emCadaGerenciador(ctx, [&ctx](Gerente) { Le_Resposta(ctx); });
}

void Tmp_Checa_Retorno_Timer(Contexto& ctx) {
    if (interno::RotinaTef::emCurso(ctx) || !ctx.temporizadoresTef)
        return;
    interno::RotinaTef rotina(ctx);
    const auto tratadas = ctx.temporizadoresTef->respostasTratadas;
    bool achou = false;
    for (Gerente gr : kOrdem) {
        if (interno::habilitado(ctx, gr))
            achou = checa(ctx, gr, tratadas.value(chave(ctx, interno::pastasDe(ctx, gr).resp))) || achou;
    }
    if (achou)
        interno::Tmp_Checa_Retorno(ctx, false);
}

void Tmp_Gerenciador_Timer(Contexto& ctx) {
    if (interno::RotinaTef::emCurso(ctx))
        return;
    interno::RotinaTef rotina(ctx);
    emCadaGerenciador(ctx, [&ctx](Gerente gr) {
        if (gr == Gerente::TecBan)
            Ativa_Gerenciador_TecBan(ctx);
        else
            Ativa_Gerenciador(ctx);
    });
    interno::Tmp_Gerenciador(ctx, false);
}

} // namespace lumivo::Tef
