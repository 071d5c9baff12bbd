#pragma once
// The text of a PDF report as pdftotext reads it, its runs of white space made single blanks; or
// line by line with its columns kept (for reports laid out in a fixed-pitch font).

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

// The lines of a PDF in layout mode: page breaks and trailing blanks dropped, and the indent that
// every line from `desde` on shares removed, so that a line's first column is the report's
// leftmost character (lines before `desde`, such as a title in another font, lose their blanks).
inline QStringList linhasPdf(const QString& pdf, qsizetype desde = 0) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {QStringLiteral("pdftotext não terminou")};
    QStringList linhas;
    for (QString l : QString::fromUtf8(p.readAllStandardOutput()).remove(u'\f').split(u'\n')) {
        while (!l.isEmpty() && l.back().isSpace())
            l.chop(1);
        linhas << l;
    }
    while (!linhas.isEmpty() && linhas.back().isEmpty())
        linhas.removeLast();
    qsizetype recuo = -1;
    for (qsizetype n = desde; n < linhas.size(); ++n) {
        const QString& l = linhas.at(n);
        if (l.isEmpty())
            continue;
        qsizetype i = 0;
        while (i < l.size() && l.at(i) == u' ')
            ++i;
        recuo = recuo < 0 ? i : qMin(recuo, i);
    }
    for (qsizetype n = 0; n < linhas.size(); ++n)
        linhas[n] = n < desde ? linhas[n].trimmed() : linhas[n].mid(qMax<qsizetype>(0, recuo));
    return linhas;
}

} // namespace lumivo::teste
