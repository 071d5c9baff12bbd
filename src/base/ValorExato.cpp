#include "base/ValorExato.h"

namespace lumivo {

namespace {

constexpr int MaxDigitos = 18;

qint64 potencia10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Divides by 10^n, halves away from zero; the value is not negative.
__int128 divideArredondando(__int128 valor, int n) {
    if (n <= 0)
        return valor;
    __int128 divisor = 1;
    for (int i = 0; i < n; ++i)
        divisor *= 10;
    return (valor + divisor / 2) / divisor;
}

std::optional<Decimal> ler(QStringView texto, QChar marca, QChar grupo) {
    const QStringView t = texto.trimmed();
    Decimal d;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        d.negativo = t[i] == u'-';
        ++i;
    }
    int digitos = 0;
    bool temDigito = false;
    bool decimais = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            temDigito = true;
            if (digitos == 0 && c == u'0' && !decimais)
                continue; // leading zeros carry nothing
            if (++digitos > MaxDigitos)
                return std::nullopt;
            d.mantissa = d.mantissa * 10 + (c.unicode() - u'0');
            if (decimais)
                ++d.escala;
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
    if (d.mantissa == 0)
        d.negativo = false;
    return d;
}

} // namespace

qint64 Decimal::arredondado(int casas) const {
    __int128 v = mantissa;
    if (escala > casas)
        v = divideArredondando(v, escala - casas);
    else
        v *= potencia10(casas - escala);
    return static_cast<qint64>(negativo ? -v : v);
}

qint64 Decimal::produto(const Decimal& a, const Decimal& b, int casas) {
    __int128 v = static_cast<__int128>(a.mantissa) * b.mantissa;
    const int escala = a.escala + b.escala;
    if (escala > casas)
        v = divideArredondando(v, escala - casas);
    else
        v *= potencia10(casas - escala);
    return static_cast<qint64>(a.negativo != b.negativo ? -v : v);
}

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
    QString r = negativo ? QStringLiteral("-") + inteiro : inteiro;
    if (casas > 0)
        r += QLatin1Char(',') + QStringLiteral("%1").arg(abs % p, casas, 10, QLatin1Char('0'));
    return r;
}

Centavos TotalItem(Milesimos quantidade, Centavos preco) {
    const Decimal q{quantidade.unidades() < 0 ? -quantidade.unidades() : quantidade.unidades(), 3,
                    quantidade.unidades() < 0};
    const Decimal p{preco.unidades() < 0 ? -preco.unidades() : preco.unidades(), 2, preco.unidades() < 0};
    return Centavos::deUnidades(Decimal::produto(q, p, 2));
}

} // namespace lumivo
