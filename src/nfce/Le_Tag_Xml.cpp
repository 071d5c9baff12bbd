#include "nfce/Le_Tag_Xml.h"

namespace lumivo::Funcoes_NFCe {

// Only the bare start tag counts: an element of the same name that carries attributes (a
// group's "versao" or "Id") is another thing to the callers, who read plain value tags.
QString Le_Tag_Xml(const QString& tag, const QString& xml) {
    if (tag.isEmpty())
        return {};
    const QString abre = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype inicio = xml.lastIndexOf(abre);
    const qsizetype fim = xml.lastIndexOf(QStringLiteral("</") + tag + QLatin1Char('>'));
    if (inicio < 0 || fim < 0)
        return {};
    const qsizetype dados = inicio + abre.size();
    if (fim <= dados)
        return {};
    return xml.mid(dados, fim - dados);
}

} // namespace lumivo::Funcoes_NFCe
