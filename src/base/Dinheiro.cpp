/*
 * Exact decimal arithmetic for amounts, rates and quantities, held as a 128-bit integer mantissa
 * plus a count of decimals, so that 12.5 is 125 with one decimal. Doubles, texts and database
 * values are parsed into that pair, and the constructor normalizes it before anything else sees
 * it. Sums align both operands to the same scale first, while products add the scales. Rounding to
 * a chosen number of decimals happens on the way out, as a scaled 64-bit integer or a text. The
 * money type keeps whole cents and goes through the decimal type for conversions and percentages.
 */
#include "base/Dinheiro.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace lumivo {

namespace {

using i128 = __int128;

// More decimals than any rate or amount carries; beyond them a value is rounded, which keeps
// every product of two stored values exact.
constexpr int MaxCasas = 18;

// Gives 1 for zero or a negative n. The result fits in 128 bits up to n = 38, so callers must keep
// the exponent within that.
i128 potencia10(int n) {
    i128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

i128 absoluto(i128 v) { return v < 0 ? -v : v; }

// m / 10^n, halves away from zero.
i128 divideArredondando(i128 m, int n) {
    if (n <= 0)
        return m;
    const i128 p = potencia10(n);
    // Integer division truncates towards zero and the remainder takes the sign of m, hence the
    // absolute value below. With m = -25 and n = 1, q is -2 and r is 5, so the half pushes q to
    // -3.
    i128 q = m / p;
    const i128 r = absoluto(m % p);
    if (2 * r >= p)
        q += m < 0 ? -1 : 1;
    return q;
}

// m x 10^n, or nothing when it does not fit.
std::optional<i128> multiplica10(i128 m, int n) {
    // Multiplying one step at a time lets the overflow be caught at the exact step where it
    // occurs.
    i128 r = m;
    for (int i = 0; i < n; ++i)
        if (__builtin_mul_overflow(r, static_cast<i128>(10), &r))
            return std::nullopt;
    return r;
}

QString digitos(i128 v) {
    // The loop below yields no digits for zero, so it needs its own answer. The sign is dropped
    // here and comPonto puts it back.
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    i128 a = absoluto(v);
    while (a > 0) {
        s.prepend(QChar(u'0' + static_cast<int>(a % 10)));
        a /= 10;
    }
    return s;
}

// Two values brought to the same number of decimals; the finer one gives up its last digits
// when the alignment would not fit (far beyond any value the program handles).
struct Alinhados {
    i128 a, b;
    int casas;
};
Alinhados alinhar(i128 ma, int ca, i128 mb, int cb) {
    // 1.5 and 0.25 arrive as (15, 1) and (25, 2) and leave as 150 and 25 with 2 decimals. When
    // scaling up overflows, the finer side loses one decimal per pass, so the scales draw together
    // and the loop ends.
    while (ca != cb) {
        if (ca < cb) {
            if (auto r = multiplica10(ma, cb - ca))
                return {*r, mb, cb};
            mb = divideArredondando(mb, 1);
            --cb;
        } else {
            if (auto r = multiplica10(mb, ca - cb))
                return {ma, *r, ca};
            ma = divideArredondando(ma, 1);
            --ca;
        }
    }
    return {ma, mb, ca};
}

} // namespace

Decimal::Decimal(__int128 mantissa, int casas) : m_mantissa(mantissa), m_casas(casas) { normalizar(); }

void Decimal::normalizar() {
    // A negative scale means trailing zeros left out of the mantissa: 5 with -2 decimals becomes
    // 500 with none. deDouble produces such scales for large values.
    if (m_casas < 0) {
        m_mantissa *= potencia10(-m_casas);
        m_casas = 0;
    }
    if (m_casas > MaxCasas) {
        m_mantissa = divideArredondando(m_mantissa, m_casas - MaxCasas);
        m_casas = MaxCasas;
    }
    // The generic parameter lets one loop run on either integer width. 1500 with 3 decimals
    // becomes 15 with 1; zeros left of the point stay, since the loop stops at scale 0.
    const auto semZeros = [this](auto m) {
        while (m_casas > 0 && m % 10 == 0) {
            m /= 10;
            --m_casas;
        }
        m_mantissa = m;
    };
    // Trailing zeros off, in 64 bits while the value fits there (every amount, rate and
    // quantity): a 128-bit division costs several times more.
    if (m_mantissa >= std::numeric_limits<qint64>::min() && m_mantissa <= std::numeric_limits<qint64>::max())
        semZeros(static_cast<qint64>(m_mantissa));
    else
        semZeros(m_mantissa);
    if (m_mantissa == 0)
        m_casas = 0;
}

Decimal Decimal::inteiro(qint64 valor) { return Decimal(valor, 0); }

Decimal Decimal::escalado(qint64 valor, int casas) { return Decimal(valor, casas); }

std::optional<Decimal> Decimal::deDouble(double valor) {
    // The magnitude limit also keeps the exponent small enough for the constructor to scale 15
    // digits up without overflow.
    if (!std::isfinite(valor) || std::fabs(valor) >= 1e20)
        return std::nullopt;
    // "d.dddddddddddddde+xx": the 15 significant digits the value shows, as printf's "%.14e"
    // writes them (to_chars gives the same characters, several times faster).
    char buf[40];
    // Keeping 15 digits drops binary noise: 0.30000000000000004 is read as 0.3. The last byte of
    // the buffer is held back for the terminator that atoi needs.
    const std::to_chars_result fim = std::to_chars(buf, buf + sizeof buf - 1, valor, std::chars_format::scientific, 14);
    *fim.ptr = '\0';
    const char* p = buf;
    const bool negativo = *p == '-';
    if (negativo)
        ++p;
    i128 m = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            m = m * 10 + (*p - '0');
    const int expoente = *p == 'e' ? std::atoi(p + 1) : 0;
    // The digits were gathered without their point, which stood 14 places from the end. 12.5 is
    // written 1.25000000000000e+01, so the scale is 14 - 1 = 13, and normalizing leaves 125 with 1
    // decimal.
    return Decimal(negativo ? -m : m, 14 - expoente);
}

std::optional<Decimal> Decimal::deTexto(const QString& texto) {
    // Point and comma both count as the decimal separator, and just one may appear: "1.234,56" is
    // refused, while "1.234" is a little over one. ".5" and "5." are accepted.
    const QString t = texto.trimmed();
    int i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negativo = t[i] == u'-';
        ++i;
    }
    i128 m = 0;
    int casas = 0, algarismos = 0;
    bool separador = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' || c == u',') {
            if (separador)
                return std::nullopt;
            separador = true;
        } else if (c >= u'0' && c <= u'9') {
            // Leading zeros count too. The cap keeps the mantissa below 10^36, so the accumulation
            // needs no overflow check.
            if (++algarismos > 36)
                return std::nullopt;
            m = m * 10 + (c.unicode() - u'0');
            if (separador)
                ++casas;
        } else {
            return std::nullopt;
        }
    }
    if (algarismos == 0)
        return std::nullopt;
    return Decimal(negativo ? -m : m, casas);
}

std::optional<Decimal> Decimal::deVariant(const QVariant& valor) {
    // A database null gives no value rather than zero, so callers can tell the two apart.
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return deDouble(valor.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return inteiro(valor.toLongLong());
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong v = valor.toLongLong(&ok);
        return ok ? std::optional<Decimal>(inteiro(v)) : std::nullopt;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return deTexto(valor.toString());
    default:
        return std::nullopt;
    }
}

Decimal Decimal::operator+(const Decimal& o) const {
    const Alinhados x = alinhar(m_mantissa, m_casas, o.m_mantissa, o.m_casas);
    return Decimal(x.a + x.b, x.casas);
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator-() const { return Decimal(-m_mantissa, m_casas); }

Decimal Decimal::operator*(const Decimal& o) const {
    i128 a = m_mantissa, b = o.m_mantissa;
    int ca = m_casas, cb = o.m_casas;
    i128 r;
    // A product too long for 128 bits drops the finest digits of the finer factor first.
    while (__builtin_mul_overflow(a, b, &r)) {
        // Both factors integral and still overflowing leaves no digit to give up, and qFatal ends
        // the program.
        if (ca >= cb && ca > 0) {
            a = divideArredondando(a, 1);
            --ca;
        } else if (cb > 0) {
            b = divideArredondando(b, 1);
            --cb;
        } else {
            qFatal("Decimal: produto fora do alcance");
        }
    }
    // The summed scale may pass MaxCasas; the constructor then rounds it back.
    return Decimal(r, ca + cb);
}

// Moves the point n places to the left by raising the scale, so it divides by 10^n: 12.5 with n =
// 2 gives 0.125.
Decimal Decimal::porDezElevado(int n) const { return Decimal(m_mantissa, m_casas + n); }

qint64 Decimal::arredondado(int casas) const {
    // No digits are lost here, only zeros added: 1.5 at 2 decimals returns 150. The result counts
    // units of the last decimal asked for and must fit in 64 bits.
    if (casas >= m_casas)
        return static_cast<qint64>(m_mantissa * potencia10(casas - m_casas));
    return static_cast<qint64>(divideArredondando(m_mantissa, m_casas - casas));
}

qint64 Decimal::arredondadoPar(int casas) const {
    if (casas >= m_casas)
        return static_cast<qint64>(m_mantissa * potencia10(casas - m_casas));
    const i128 p = potencia10(m_casas - casas);
    // 0.125 at 2 decimals gives q = 12 with exactly half left and stays 12, being even; 0.135
    // gives 13 and goes to 14.
    i128 q = m_mantissa / p;
    const i128 r = absoluto(m_mantissa % p);
    // Above the half, or exactly the half with an odd digit left: away from zero.
    if (2 * r > p || (2 * r == p && q % 2 != 0))
        q += m_mantissa < 0 ? -1 : 1;
    return static_cast<qint64>(q);
}

qint64 Decimal::piso(int casas) const {
    if (casas >= m_casas)
        return static_cast<qint64>(m_mantissa * potencia10(casas - m_casas));
    const i128 p = potencia10(m_casas - casas);
    i128 q = m_mantissa / p;
    // Truncation already rounds positive values down; a negative one with a remainder needs one
    // more step, so -1.5 at 0 decimals gives -2.
    if (m_mantissa % p != 0 && m_mantissa < 0)
        --q;
    return static_cast<qint64>(q);
}

std::optional<Decimal> Decimal::dividido(const Decimal& a, const Decimal& b, int casas) {
    if (b.m_mantissa == 0)
        return std::nullopt;
    // a / b = (ma x 10^cb) / (mb x 10^ca); scaled by 10^casas before the integer division.
    for (int c = casas; c >= 0; --c) {
        // For 2 / 3 at 2 decimals, n is 200 and d is 3: q = 66, r = 2, and 4 >= 3 rounds to 0.67.
        // If either scaling overflows, the next pass tries one decimal fewer.
        const auto n = multiplica10(a.m_mantissa, b.m_casas + c);
        const auto d = multiplica10(b.m_mantissa, a.m_casas);
        if (!n || !d)
            continue;
        i128 q = *n / *d;
        const i128 r = absoluto(*n % *d);
        // The sign comes from the operands because q may be 0 and carry none: -2 / 3 at 0 decimals
        // must become -1.
        if (2 * r >= absoluto(*d))
            q += ((*n < 0) != (*d < 0)) ? -1 : 1;
        return Decimal(q, c);
    }
    return std::nullopt;
}

// Cuts towards zero, so -1.5 at 0 decimals gives -1 where piso gives -2.
qint64 Decimal::truncado(int casas) const {
    if (casas >= m_casas)
        return static_cast<qint64>(m_mantissa * potencia10(casas - m_casas));
    return static_cast<qint64>(m_mantissa / potencia10(m_casas - casas));
}

// Going through the text yields the double nearest to the decimal value, without the error of a
// floating-point division.
double Decimal::paraDouble() const { return textoExato().toDouble(); }

namespace {
QString comPonto(i128 escalado, int casas, QChar separador) {
    QString s = digitos(escalado);
    if (casas > 0) {
        // Pads so that one digit remains before the point: 5 with 2 decimals becomes "005", then
        // "0.05".
        if (s.size() <= casas)
            s = QString(casas - s.size() + 1, QLatin1Char('0')) + s;
        s.insert(s.size() - casas, separador);
    }
    if (escalado < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}
} // namespace

QString Decimal::texto(int casas, QChar separador) const {
    return comPonto(arredondado(casas), casas, separador);
}

QString Decimal::textoExato() const { return comPonto(m_mantissa, m_casas, QLatin1Char('.')); }

std::strong_ordering Decimal::operator<=>(const Decimal& o) const {
    // Compares by value, through the aligned difference, so operands of different scales need no
    // separate handling.
    const int s = (*this - o).sinal();
    return s < 0 ? std::strong_ordering::less
                 : (s > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

std::optional<Dinheiro> Dinheiro::deReais(double reais) {
    const auto d = Decimal::deDouble(reais);
    return d ? std::optional<Dinheiro>(arredondado(*d)) : std::nullopt;
}

std::optional<Dinheiro> Dinheiro::deVariant(const QVariant& valor) {
    const auto d = Decimal::deVariant(valor);
    return d ? std::optional<Dinheiro>(arredondado(*d)) : std::nullopt;
}

std::optional<Dinheiro> Dinheiro::deTexto(const QString& texto) {
    const auto d = Decimal::deTexto(texto);
    return d ? std::optional<Dinheiro>(arredondado(*d)) : std::nullopt;
}

QString Dinheiro::texto(QChar separador) const { return comPonto(m_centavos, 2, separador); }

Dinheiro Dinheiro::percentual(const Decimal& pct) const {
    // Shifting the percentage two places keeps it exact, and the cents are rounded once, on the
    // product: 12.5 percent of 200.00 is 200 x 0.125 = 25.00.
    return arredondado(decimal() * pct.porDezElevado(2));
}

} // namespace lumivo
