/*
 * Starts an outside program in a process group of its own, waits up to a limit and reports how it
 * went. The command-line overload only splits its text and passes the pieces to the list overload,
 * which does the work. The result starts as not started and moves on only after the process has
 * really run.
 */
#include "base/ExecCmd.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace lumivo::ExecCmd {

QString Resultado::mensagem() const {
    if (situacao != Situacao::TempoEsgotado)
        return {};
    // Rounds up to whole seconds, at least one: 1500 ms gives 2499 / 1000 = 2, and 0 ms gives 1.
    const qint64 segundos = qMax<qint64>(1, (limite.count() + 999) / 1000);
    return QStringLiteral("O programa %1 não terminou em %2 %3 e foi encerrado.")
        .arg(QFileInfo(programa).fileName())
        .arg(segundos)
        .arg(segundos == 1 ? QStringLiteral("segundo") : QStringLiteral("segundos"));
}

Resultado ExecutaEAguarda(const QString& programa, const QStringList& argumentos, std::chrono::milliseconds limite,
                          const QString& pasta) {
    Resultado r;
    r.programa = programa;
    r.limite = limite;
    if (programa.trimmed().isEmpty())
        return r;

    QProcess p;
    p.setProgram(programa);
    p.setArguments(argumentos);
    if (!pasta.isEmpty())
        p.setWorkingDirectory(pasta);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // Its own process group, so that an overrun ends whatever it started as well.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start();
    if (!p.waitForStarted(-1))
        return r;
    // It reads nothing from us: a program waiting on input sees its end at once.
    p.closeWriteChannel();

    // Clamped because waitForFinished takes an int and reads a negative one as no limit.
    const int ms = static_cast<int>(std::clamp<qint64>(limite.count(), 0, std::numeric_limits<int>::max()));
    // The state is asked too, since the wait also returns false for a process that has already
    // ended.
    if (p.waitForFinished(ms) || p.state() == QProcess::NotRunning) {
        r.situacao = Situacao::Concluido;
        // A program killed by a signal has no exit code of its own and reports -1.
        r.codigoSaida = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return r;
    }
    const qint64 pid = p.processId();
    // A negative number signals the whole group; zero would mean our own group, hence the test.
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    p.kill();
    // Collects the killed process before `p` is destroyed, giving it five seconds at most.
    p.waitForFinished(5000);
    r.situacao = Situacao::TempoEsgotado;
    return r;
}

Resultado ExecutaEAguarda(const QString& linhaComando, std::chrono::milliseconds limite) {
    QStringList partes = QProcess::splitCommand(linhaComando);
    if (partes.isEmpty()) {
        Resultado r;
        r.limite = limite;
        return r;
    }
    const QString programa = partes.takeFirst();
    return ExecutaEAguarda(programa, partes, limite);
}

} // namespace lumivo::ExecCmd
