/*
 * Runs the outside updater, or acknowledges its last run, according to what atualizador.ini holds.
 * update() needs the folder first, since the ini and the executable are both taken from it. It
 * then reads WHO and DONE before writing, because the request it writes replaces both. The ini is
 * the only state carried from one call to the next; nothing is kept in memory here.
 */
#include "console/Atualizador.h"

#include "base/Arq_INI.h"
#include "base/Contexto.h"
#include "base/ExecCmd.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumivo::Atualizador {

namespace {

const QString Programa = QStringLiteral("Atualizador.exe");
const QString Ini = QStringLiteral("atualizador.ini");
const QString Secao = QStringLiteral("MODULO");

// An empty folder is refused first: QDir would take it as the current directory and accept an
// updater lying there.
bool temAtualizador(const QString& pasta) {
    return !pasta.isEmpty() && QFileInfo(QDir(pasta).filePath(Programa)).isFile();
}

// The program file the updater replaces: the running program when known.
QString arquivoPrograma(const Contexto& ctx) {
    if (!ctx.amb->executavel.isEmpty())
        return QDir::toNativeSeparators(ctx.amb->executavel);
    return QDir::toNativeSeparators(QDir(ctx.amb->pastaPrograma).filePath(QStringLiteral("Lumivo.exe")));
}

} // namespace

QString PastaAtualizador(const Contexto& ctx) {
    if (temAtualizador(ctx.amb->pastaPrograma))
        return ctx.amb->pastaPrograma;
    const QString concentrador = ctx.amb->caminhoWindows(QStringLiteral("C:\\Concentrador"));
    if (temAtualizador(concentrador))
        return concentrador;
    return {};
}

bool CriaAtualizadorIni(const QString& pasta) {
    QFile f(QDir(pasta).filePath(Ini));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The bytes go out as they stand, since the file is not opened in text mode. The flush counts
    // too: a full disk may show only when the buffer is written.
    const QByteArray texto("[MODULO]\r\nWHO=\r\nDONE=0\r\nPATH=\r\nVERSION=");
    return f.write(texto) == texto.size() && f.flush();
}

Resultado update(Contexto& ctx, const QString& versao, std::chrono::milliseconds limite) {
    const QString pasta = PastaAtualizador(ctx);
    if (pasta.isEmpty()) {
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("[LUMIVO] Atualizador.exe não localizado"));
        return Resultado::NaoLocalizado;
    }
    const QString ini = QDir(pasta).filePath(Ini);
    if (!QFileInfo::exists(ini))
        CriaAtualizadorIni(pasta);

    EstadoGlobal& g = *ctx.g;
    bool numero = false;
    const int done = Arq_INI::LeINI(g, ini, Secao, QStringLiteral("DONE")).trimmed().toInt(&numero);
    const QString who = Arq_INI::LeINI(g, ini, Secao, QStringLiteral("WHO"));

    // A DONE that is not a number is no acknowledgement: the updater runs.
    if (numero && done == 1 && who == QLatin1String("LUMIVO")) {
        // With WHO empty and DONE 0 the next call does not enter this branch again, so one answer
        // is acknowledged once.
        Arq_INI::GravaINI(g, ini, Secao, QStringLiteral("WHO"), QString());
        Arq_INI::GravaINI(g, ini, Secao, QStringLiteral("PATH"), QString());
        Arq_INI::GravaINI(g, ini, Secao, QStringLiteral("DONE"), QStringLiteral("0"));
        Arq_INI::GravaINI(g, ini, Secao, QStringLiteral("VERSION"), QString());
        return Resultado::Confirmado;
    }

    // The request is complete before the updater starts. DONE goes back to 0 too, so a 1 left
    // beside another WHO is not later taken for an answer to this request.
    Arq_INI::GravaINI(g, ini, Secao, QStringLiteral("WHO"), QStringLiteral("LUMIVO"));
    Arq_INI::GravaINI(g, ini, Secao, QStringLiteral("PATH"), arquivoPrograma(ctx));
    Arq_INI::GravaINI(g, ini, Secao, QStringLiteral("DONE"), QStringLiteral("0"));
    Arq_INI::GravaINI(g, ini, Secao, QStringLiteral("VERSION"), versao);

    const ExecCmd::Resultado r = ExecCmd::ExecutaEAguarda(QDir(pasta).filePath(Programa), {}, limite, pasta);
    switch (r.situacao) {
    case ExecCmd::Situacao::Concluido:
        // This tells only that the process ended; DONE is left for the next call to read.
        return Resultado::Executado;
    case ExecCmd::Situacao::NaoIniciado:
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("[LUMIVO] Atualizador.exe não pôde ser executado"));
        return Resultado::NaoIniciado;
    case ExecCmd::Situacao::TempoEsgotado:
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("[LUMIVO] ") + r.mensagem());
        if (ctx.msg)
            ctx.msg->aviso(r.mensagem(), g.TituloSistema, Icone::Exclamacao);
        return Resultado::TempoEsgotado;
    }
    return Resultado::NaoIniciado;
}

} // namespace lumivo::Atualizador
