/*
 * Runs socat to create two joined pseudo-terminals and reports ok only once both link names exist;
 * otherwise erro tells which step failed.
 */
#include "ParPty.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace lumivo::pares {

ParPty::ParPty() {
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        m_erro = QStringLiteral("socat não encontrado (scripts/setup.sh instala)");
        return;
    }
    m_socat.setProgram(socat);
    m_socat.setArguments({QStringLiteral("pty,raw,echo=0,link=") + ladoPrograma(),
                          QStringLiteral("pty,raw,echo=0,link=") + ladoSimulador()});
    m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_socat.start();
    if (!m_socat.waitForStarted(5000)) {
        m_erro = m_socat.errorString();
        return;
    }
    // A started socat may not have made its links yet, so both are looked for every 10 ms, for up
    // to 10 s.
    QDeadlineTimer prazo(10000);
    while (!prazo.hasExpired()) {
        if (QFileInfo::exists(ladoPrograma()) && QFileInfo::exists(ladoSimulador())) {
            m_ok = true;
            return;
        }
        QThread::msleep(10);
    }
    m_erro = QStringLiteral("socat não criou os terminais a tempo");
}

// Stops socat before the members go, so it has ended or been killed by the time its temporary
// folder is removed.
ParPty::~ParPty() {
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(3000)) {
            m_socat.kill();
            m_socat.waitForFinished(3000);
        }
    }
}

} // namespace lumivo::pares
