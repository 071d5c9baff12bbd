#include "base/Contexto.h"
#include "CaminhosCompilacao.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace lumivo {

Ambiente Ambiente::padrao(const QString& pastaPrograma) {
    Ambiente a;
    a.pastaPrograma = QDir::cleanPath(pastaPrograma);
    a.raizWindows = QDir(a.pastaPrograma).filePath(QStringLiteral("C"));
    a.pastaPlataforma = QString::fromUtf8(LUMIVO_PLATFORM_DIR);
    return a;
}

namespace {

// Follows `relativo` down from `base` one component at a time, taking the entry of each folder
// whose name matches in any case (an exact match first). A component that does not exist yet
// keeps the caller's spelling, and so does everything below it. ".." never climbs above `base`.
QString resolveSemCaixa(const QString& base, const QString& relativo) {
    QString atual = QDir::cleanPath(base);
    QStringList partes;
    for (const QString& p : relativo.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (!partes.isEmpty())
                partes.removeLast();
            continue;
        }
        partes << p;
    }
    bool existe = QFileInfo(atual).isDir();
    for (const QString& p : partes) {
        QString nome = p;
        if (existe && !QFileInfo::exists(QDir(atual).filePath(p))) {
            const QStringList entradas =
                QDir(atual).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& e : entradas) {
                if (e.compare(p, Qt::CaseInsensitive) == 0) {
                    nome = e;
                    break;
                }
            }
        }
        atual = QDir(atual).filePath(nome);
        existe = existe && QFileInfo(atual).isDir();
    }
    return atual;
}

// `caminho` below `pasta` (or `pasta` itself): the part under it, else nullopt.
std::optional<QString> abaixoDe(const QString& caminho, const QString& pasta) {
    if (pasta.isEmpty())
        return std::nullopt;
    const QString p = QDir::cleanPath(pasta);
    if (caminho == p)
        return QString();
    if (caminho.startsWith(p + QLatin1Char('/')))
        return caminho.mid(p.size() + 1);
    return std::nullopt;
}

} // namespace

QString Ambiente::caminhoWindows(const QString& caminho) const {
    QString c = caminho;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive letter maps under the root, where Windows would not tell cases apart either.
    if (c.size() >= 2 && c.at(1) == QLatin1Char(':') && c.at(0).isLetter())
        return resolveSemCaixa(raizWindows, c.mid(2));
    if (QDir::isAbsolutePath(c)) {
        // Already mapped (a folder value set at start-up): still any case below the root.
        const QString limpo = QDir::cleanPath(c);
        if (const auto resto = abaixoDe(limpo, raizWindows))
            return resolveSemCaixa(raizWindows, *resto);
        return limpo;
    }
    return resolveSemCaixa(pastaPrograma, c);
}

} // namespace lumivo
