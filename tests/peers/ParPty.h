#pragma once
// A serial link made of two pseudo-terminals joined by socat: the program opens one end as its
// serial port, a printer simulator the other.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace lumivo::pares {

class ParPty {
public:
    ParPty();
    ~ParPty();
    ParPty(const ParPty&) = delete;
    ParPty& operator=(const ParPty&) = delete;

    bool ok() const { return m_ok; }
    QString erro() const { return m_erro; }
    QString ladoPrograma() const { return m_dir.filePath(QStringLiteral("ecf")); }
    QString ladoSimulador() const { return m_dir.filePath(QStringLiteral("simulador")); }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    bool m_ok = false;
    QString m_erro;
};

} // namespace lumivo::pares
