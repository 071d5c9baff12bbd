#include "fiscalday/CamposReducao.h"

namespace lumivo::Sintegra {

std::optional<qint64> digitos(const QString& campo) {
    const QString t = campo.trimmed();
    // 18 digits still fit a 64-bit integer (the grand total's width).
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toLongLong();
}

QString usuarioECF(const QString& numeroUsuario) {
    const auto n = digitos(numeroUsuario);
    if (!n)
        return QStringLiteral("01");
    return QStringLiteral("%1").arg(*n, 2, 10, QLatin1Char('0'));
}

} // namespace lumivo::Sintegra
