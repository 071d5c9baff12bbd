#include "nfce/Le_Tag_Xml.h"

namespace lumivo::Funcoes_NFCe {

QString Le_Tag_Xml(const QString& tag, const QString& xml) {
    if (tag.isEmpty())
        return {};
    const qsizetype inicio = std::max({xml.lastIndexOf(QLatin1Char('<') + tag + QLatin1Char('>')),
                                       xml.lastIndexOf(QLatin1Char('<') + tag + QLatin1Char(' ')),
                                       xml.lastIndexOf(QLatin1Char('<') + tag + QLatin1Char('/'))});
    if (inicio < 0)
        return {};
    const qsizetype abre = xml.indexOf(QLatin1Char('>'), inicio);
    const qsizetype fim = xml.lastIndexOf(QStringLiteral("</") + tag + QLatin1Char('>'));
    if (abre < 0 || fim <= abre || xml[abre - 1] == QLatin1Char('/'))
        return {};
    return xml.mid(abre + 1, fim - abre - 1);
}

} // namespace lumivo::Funcoes_NFCe
