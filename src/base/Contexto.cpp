#include "base/Contexto.h"

#include <QDir>

namespace lumivo {

Ambiente Ambiente::padrao(const QString& pastaPrograma) {
    Ambiente a;
    a.pastaPrograma = QDir::cleanPath(pastaPrograma);
    a.raizWindows = QDir(a.pastaPrograma).filePath(QStringLiteral("C"));
    a.pastaPlataforma = QString::fromUtf8(LUMIVO_PLATFORM_DIR);
    return a;
}

QString Ambiente::caminhoWindows(const QString& caminho) const {
    QString c = caminho;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive letter maps under the root; the rest of the path keeps its own case.
    if (c.size() >= 2 && c.at(1) == QLatin1Char(':') && c.at(0).isLetter()) {
        c = c.mid(2);
        while (c.startsWith(QLatin1Char('/')))
            c.remove(0, 1);
        return QDir::cleanPath(QDir(raizWindows).filePath(c));
    }
    if (QDir::isAbsolutePath(c))
        return QDir::cleanPath(c);
    return QDir::cleanPath(QDir(pastaPrograma).filePath(c));
}

} // namespace lumivo
