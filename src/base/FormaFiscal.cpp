/*
 * Brings fiscal counters and totalizer codes to one text form, so that values written in different
 * ways compare equal.
 */
#include "base/FormaFiscal.h"

#include <QRegularExpression>

namespace lumivo::FormaFiscal {

QString contador(qint64 numero) {
    return QStringLiteral("%1").arg(numero, LarguraContador, 10, QLatin1Char('0'));
}

std::optional<QString> contador(const QString& texto) {
    const QString t = texto.trimmed();
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow.
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // Dropping and refilling the zeros makes "42" and "00000042" both "000042".
    return contador(t.toLongLong());
}

QString situacao(const QString& stIf) {
    const QString t = stIf.trimmed();
    // A rate with its decimals marked ("18,00", "T05.00") or already in four digits.
    static const QRegularExpression taxa(QStringLiteral("^[TS]?(\\d{1,2})[,.](\\d{2})$"));
    // "T5,00" gives "05" and "00", hence "0500".
    if (const auto m = taxa.match(t); m.hasMatch())
        return m.captured(1).rightJustified(2, QLatin1Char('0')) + m.captured(2);
    static const QRegularExpression quatro(QStringLiteral("^[TS]?(\\d{4})$"));
    if (const auto m = quatro.match(t); m.hasMatch())
        return m.captured(1);
    return t;
}

} // namespace lumivo::FormaFiscal
