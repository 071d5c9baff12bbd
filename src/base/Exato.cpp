/*
 * Keeps decimal numbers as qint64 integers with implied decimals: 12,34 at two decimals is 1234.
 * ler and doBanco bring text and column values to that scale, arredonda and trunca change it, and
 * texto prints it. The value does not carry its number of decimals, so callers must pass the
 * matching one each time.
 */
#include "base/Exato.h"

#include <cmath>

namespace lumivo::Exato {

namespace {
qint64 potencia(int n) {
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}
} // namespace

std::optional<qint64> ler(const QString& entrada, int casas) {
    QString t = entrada.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negativo = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negativo = t.startsWith(u'-');
        t.remove(0, 1);
    }
    // With a comma present, points are grouping: "1.234,56" is 1234,56. Without one the point is
    // the decimal mark, so "1.234" is just above 1.
    const QChar marca = t.contains(u',') ? u',' : u'.';
    if (marca == u',')
        t.remove(u'.');
    const qsizetype pos = t.indexOf(marca);
    if (pos >= 0 && t.indexOf(marca, pos + 1) >= 0)
        return std::nullopt;
    const QString inteira = pos < 0 ? t : t.left(pos);
    const QString fracao = pos < 0 ? QString() : t.mid(pos + 1);
    if (inteira.isEmpty() && fracao.isEmpty())
        return std::nullopt;
    if (inteira.size() > 15)
        return std::nullopt;
    qint64 v = 0;
    for (QChar c : inteira) {
        if (!c.isDigit())
            return std::nullopt;
        v = v * 10 + c.digitValue();
    }
    for (QChar c : fracao)
        if (!c.isDigit())
            return std::nullopt;
    v *= potencia(casas);
    // Missing digits count as zeros: "1,5" at three decimals gives 1500.
    for (int i = 0; i < casas; ++i)
        if (i < fracao.size())
            v += fracao.at(i).digitValue() * potencia(casas - 1 - i);
    // The first dropped digit decides. The sign is applied afterwards, so halves go away from
    // zero: "-1,235" at two decimals gives -124.
    if (fracao.size() > casas && fracao.at(casas).digitValue() >= 5)
        v += 1;
    return negativo ? -v : v;
}

QString texto(qint64 valor, int casas, QChar separador) {
    const bool negativo = valor < 0;
    const quint64 a = negativo ? quint64(-valor) : quint64(valor);
    const quint64 p = quint64(potencia(casas));
    QString r = QString::number(a / p);
    // Padding keeps the zeros after the separator: 5 at two decimals is 0.05, not 0.5.
    if (casas > 0)
        r += separador + QString::number(a % p).rightJustified(casas, u'0');
    return negativo ? u'-' + r : r;
}

qint64 arredonda(qint64 valor, int de, int para) {
    if (para >= de)
        return valor * potencia(para - de);
    const qint64 p = potencia(de - para);
    const qint64 meio = p / 2;
    // Integer division cuts toward zero, so negatives are rounded as positives and negated: from
    // three decimals to two, -1235 gives -124.
    return valor >= 0 ? (valor + meio) / p : -((-valor + meio) / p);
}

qint64 trunca(qint64 valor, int de, int para) {
    if (para >= de)
        return valor * potencia(para - de);
    // Cuts toward zero on both sides: from three decimals to two, -1239 gives -123.
    return valor / potencia(de - para);
}

qint64 doBanco(const QVariant& valor, int casas) {
    if (valor.isNull() || !valor.isValid())
        return 0;
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return std::llround(valor.toDouble() * double(potencia(casas)));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // An integer column holds whole units, so 3 at two decimals becomes 300.
        return valor.toLongLong() * potencia(casas);
    default:
        // Unreadable text gives 0, just as Null does; a caller that must tell them apart needs
        // ler.
        return ler(valor.toString(), casas).value_or(0);
    }
}

} // namespace lumivo::Exato
