/*
 * Turns text into exact decimals and scaled integers back into text, without passing through a
 * double. Both readers share one parser and differ only in the decimal mark and in whether a
 * grouping character is allowed.
 */
#include "base/ValorExato.h"

namespace lumivo {

namespace {

// Eighteen digits stay below 10^18, inside qint64, so the mantissa can't overflow while it is
// built or when it is negated.
constexpr int MaxDigitos = 18;

qint64 potencia10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

std::optional<Decimal> ler(QStringView texto, QChar marca, QChar grupo) {
    const QStringView t = texto.trimmed();
    qint64 mantissa = 0;
    int escala = 0;
    bool negativo = false;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negativo = t[i] == u'-';
        ++i;
    }
    int digitos = 0;
    bool temDigito = false;
    bool decimais = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            temDigito = true;
            // Skipped zeros still count as a digit seen, so "0" is a number. Zeros after the mark
            // are kept because they set the scale: "0,05" becomes mantissa 5 with scale 2.
            if (digitos == 0 && c == u'0' && !decimais)
                continue; // leading zeros carry nothing
            if (++digitos > MaxDigitos)
                return std::nullopt;
            mantissa = mantissa * 10 + (c.unicode() - u'0');
            if (decimais)
                ++escala;
        } else if (c == marca && !decimais) {
            decimais = true;
        } else if (!grupo.isNull() && c == grupo && !decimais && temDigito) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!temDigito)
        return std::nullopt;
    return Decimal::escalado(negativo ? -mantissa : mantissa, escala);
}

} // namespace

std::optional<Decimal> lerDecimalBrasil(QStringView texto) { return ler(texto, u',', u'.'); }

std::optional<Decimal> lerDecimalPonto(QStringView texto) { return ler(texto, u'.', QChar()); }

QString textoDecimalBrasil(qint64 unidades, int casas, bool agrupar) {
    const bool negativo = unidades < 0;
    // Through the unsigned magnitude, so the smallest value has one too.
    const quint64 abs = negativo ? 0 - static_cast<quint64>(unidades) : static_cast<quint64>(unidades);
    const quint64 p = static_cast<quint64>(potencia10(casas));
    QString inteiro = QString::number(abs / p);
    if (agrupar)
        for (qsizetype pos = inteiro.size() - 3; pos > 0; pos -= 3)
            inteiro.insert(pos, QLatin1Char('.'));
    // The sign is added after the grouping, otherwise it would be counted as a digit place and
    // "-123" could gain a point.
    QString r = negativo ? QStringLiteral("-") + inteiro : inteiro;
    if (casas > 0)
        r += QLatin1Char(',') + QStringLiteral("%1").arg(abs % p, casas, 10, QLatin1Char('0'));
    return r;
}

Centavos TotalItem(Milesimos quantidade, Centavos preco) {
    // Rounded once, from the full product: 0,125 x 0,20 is 0,025, which gives 0,03.
    return Centavos::de(Decimal::escalado(quantidade.unidades(), 3) * Decimal::escalado(preco.unidades(), 2));
}

} // namespace lumivo
