#pragma once
// The text of a PDF report as pdftotext reads it, its runs of white space made single blanks.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace lumivo::teste {

inline QString textoPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QStringLiteral("pdftotext não terminou");
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    return QString::fromUtf8(p.readAllStandardOutput()).replace(brancos, QStringLiteral(" ")).trimmed();
}

} // namespace lumivo::teste
