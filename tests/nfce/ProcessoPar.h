#pragma once
// A peer of the NFC-e tests in its own process: it prints "PORTA <n>" once it listens on
// loopback, and ends when its standard input closes (so a dying test takes it along).

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lumivo::teste {

// Starts the peer; an empty text once it told its port, otherwise what went wrong.
inline QString IniciaPar(QProcess& p, const QString& programa, const QStringList& argumentos, quint16* porta) {
    const QString nome = QFileInfo(programa).fileName();
    p.setProgram(programa);
    p.setArguments(argumentos);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    if (!p.waitForStarted(10000))
        return nome + QStringLiteral(" não iniciou: ") + p.errorString();
    QByteArray linha;
    while (!linha.contains('\n') && p.waitForReadyRead(20000))
        linha += p.readAllStandardOutput();
    if (!linha.startsWith("PORTA "))
        return nome + QStringLiteral(" não informou a porta: ") + QString::fromLocal8Bit(linha);
    *porta = static_cast<quint16>(linha.mid(6).trimmed().toUInt());
    return {};
}

inline void ParaPar(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.closeWriteChannel();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace lumivo::teste
