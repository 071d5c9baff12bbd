/*
 * Checks the bytes of a written record-61 file and builds the lines a test expects in it. The
 * checker stops at the first fault and returns its text; accepted lines go, without CR LF, to the
 * caller's list, which tests compare with the builder's lines. Both spell out the same column
 * positions, so they must change together.
 */
#pragma once
// What the model-2 tests share: readable texts in failure output, and record 61 as the official
// layout reads it.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it must stay in QString's own global
// namespace.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace lumivo::teste {

// Record 61 read back from the official layout: 126 characters and CR LF, "61", blanks in 3-30,
// a valid date, model 02, blank series, every numeric field digits only, a blank at 126.
inline QString confereLinhasR61(const QByteArray& arquivo, QStringList& linhas) {
    if (!arquivo.isEmpty() && !arquivo.endsWith("\r\n"))
        return QStringLiteral("arquivo sem CR LF no fim");
    // The final LF leaves an empty last part, so the loop stops one short; an empty file yields no
    // lines and passes.
    const QList<QByteArray> partes = arquivo.split('\n');
    QDate anterior;
    for (int i = 0; i + 1 < partes.size(); ++i) {
        const QByteArray& p = partes[i];
        // The split removed the LF: 126 characters plus CR make 127, and the message adds the LF
        // back.
        if (!p.endsWith('\r') || p.size() != 127)
            return QStringLiteral("linha %1 com %2 bytes").arg(i + 1).arg(p.size() + 1);
        const QString l = QString::fromLatin1(p.left(126));
        auto campo = [&](int ini, int larg) { return l.mid(ini - 1, larg); };
        auto numerico = [&](int ini, int larg) {
            const QString c = campo(ini, larg);
            return std::all_of(c.begin(), c.end(), [](QChar ch) { return ch.isDigit(); });
        };
        const QDate dia = QDate::fromString(campo(31, 8), QStringLiteral("yyyyMMdd"));
        if (campo(1, 2) != QLatin1String("61") || !campo(3, 28).trimmed().isEmpty() || !dia.isValid() ||
            campo(39, 2) != QLatin1String("02") || !campo(41, 5).trimmed().isEmpty() || campo(126, 1) != QLatin1String(" "))
            return QStringLiteral("linha %1 fora do leiaute: %2").arg(i + 1).arg(l);
        // Pairs are 1-based start and width, covering 46 to 125 without gaps; a sign or blank
        // padding fails.
        for (const auto& [ini, larg] : std::vector<std::pair<int, int>>{
                 {46, 6}, {52, 6}, {58, 13}, {71, 13}, {84, 12}, {96, 13}, {109, 13}, {122, 4}})
            if (!numerico(ini, larg))
                return QStringLiteral("linha %1: campo %2 não numérico").arg(i + 1).arg(ini);
        // Equal dates pass, since a day has one line per rate.
        if (anterior.isValid() && dia < anterior)
            return QStringLiteral("linha %1 fora da ordem das datas").arg(i + 1);
        anterior = dia;
        linhas << l;
    }
    return {};
}

// Amounts are in cents: 1750 becomes 0000000001750. Numbers and rate are copied as given, so
// callers pass 6, 6 and 4 digits.
inline QString linhaR61(const char* dia, const char* ini, const char* fim, qint64 total, qint64 bc, qint64 icms, qint64 iff,
                 qint64 outras, const char* taxa) {
    // The width only pads; a longer value would shift the later columns.
    return QStringLiteral("61") + QString(28, u' ') + QLatin1String(dia) + QStringLiteral("02") + QString(5, u' ') +
           QLatin1String(ini) + QLatin1String(fim) + QStringLiteral("%1").arg(total, 13, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(bc, 13, 10, QLatin1Char('0')) + QStringLiteral("%1").arg(icms, 12, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(iff, 13, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(outras, 13, 10, QLatin1Char('0')) + QLatin1String(taxa) + QStringLiteral(" ");
}

} // namespace lumivo::teste
