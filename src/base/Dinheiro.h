#pragma once
// Exact money and decimal arithmetic. Amounts are integer hundredths of a real; rates,
// percentages and quantities are exact decimals. A stored double is read as it shows with 15
// significant digits, as the system's number formats read it, so 0,0875 is 0,0875 and not the
// binary value just below it. Bringing a value to a number of decimals has one rule, halves away
// from zero, the rule of the "#0.00" format; truncation is named where a format cuts instead.

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <optional>
#include <ostream>

namespace lumivo {

// An exact decimal number: mantissa x 10^-casas.
class Decimal {
public:
    constexpr Decimal() = default;
    static Decimal inteiro(qint64 valor);
    // The integer `valor` read with `casas` implied decimals: (12345, 2) is 123,45.
    static Decimal escalado(qint64 valor, int casas);
    // A double as it shows with 15 significant digits; nothing for NaN, infinities and values
    // beyond 10^20, which no amount, rate or quantity reaches.
    static std::optional<Decimal> deDouble(double valor);
    // Text with "." or "," as the decimal separator, an optional sign and blanks around it;
    // no grouping. Nothing when it is not such a number.
    static std::optional<Decimal> deTexto(const QString& texto);
    // A column value: a database null, an invalid value or text that is no number gives nothing.
    static std::optional<Decimal> deVariant(const QVariant& valor);

    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    Decimal operator-() const;
    // Exact division by 10^n: porDezElevado(2) turns a percentage into a fraction.
    Decimal porDezElevado(int n) const;

    // The value at `casas` decimals as a scaled integer: halves away from zero, or cut.
    qint64 arredondado(int casas) const;
    qint64 truncado(int casas) const;
    // The value at `casas` decimals with halves going to the even digit (12,345 -> 12,34;
    // 12,355 -> 12,36), the rule of the tax cuts that first round to one decimal.
    qint64 arredondadoPar(int casas) const;
    // The largest value at `casas` decimals not above this one: negatives go down (-1,235 -> -1,24).
    qint64 piso(int casas) const;
    // a / b at `casas` decimals, halves away from zero; nothing when b is zero. The one exact
    // division of the program's amounts: unit costs, indices and shares, never through a double.
    static std::optional<Decimal> dividido(const Decimal& a, const Decimal& b, int casas);
    // The double nearest the value, for a double column.
    double paraDouble() const;
    // At least one integer digit, `casas` decimals (halves away from zero), no grouping.
    QString texto(int casas, QChar separador = QLatin1Char('.')) const;
    // Every significant digit, no trailing zeros ("0.0875", "-12", "3.33333333333333").
    QString textoExato() const;

    int sinal() const { return m_mantissa > 0 ? 1 : (m_mantissa < 0 ? -1 : 0); }
    bool zero() const { return m_mantissa == 0; }

    std::strong_ordering operator<=>(const Decimal& o) const;
    bool operator==(const Decimal& o) const { return (*this <=> o) == std::strong_ordering::equal; }

private:
    Decimal(__int128 mantissa, int casas);
    void normalizar();

    __int128 m_mantissa = 0;
    int m_casas = 0;
};

// Money in exact hundredths of a real.
class Dinheiro {
public:
    constexpr Dinheiro() = default;
    static constexpr Dinheiro centavos(qint64 c) { return Dinheiro(c); }
    // A decimal brought to cents: halves away from zero ("#0.00"), or cut.
    static Dinheiro arredondado(const Decimal& d) { return Dinheiro(d.arredondado(2)); }
    static Dinheiro truncado(const Decimal& d) { return Dinheiro(d.truncado(2)); }
    // A double in reais (a money column, a state value) brought to cents as "#0.00" shows it.
    static std::optional<Dinheiro> deReais(double reais);
    static std::optional<Dinheiro> deVariant(const QVariant& valor);
    static std::optional<Dinheiro> deTexto(const QString& texto);

    constexpr qint64 emCentavos() const { return m_centavos; }
    Decimal decimal() const { return Decimal::escalado(m_centavos, 2); }
    // The double nearest the amount, for a double column or state value; reading it back with
    // deReais gives the same amount.
    double reais() const { return static_cast<double>(m_centavos) / 100.0; }
    // "#0.00" with the given decimal separator.
    QString texto(QChar separador = QLatin1Char('.')) const;

    // `percentual` percent of this amount, brought to cents.
    Dinheiro percentual(const Decimal& percentual) const;

    constexpr Dinheiro operator+(Dinheiro o) const { return Dinheiro(m_centavos + o.m_centavos); }
    constexpr Dinheiro operator-(Dinheiro o) const { return Dinheiro(m_centavos - o.m_centavos); }
    constexpr Dinheiro operator-() const { return Dinheiro(-m_centavos); }
    constexpr Dinheiro& operator+=(Dinheiro o) {
        m_centavos += o.m_centavos;
        return *this;
    }
    constexpr Dinheiro& operator-=(Dinheiro o) {
        m_centavos -= o.m_centavos;
        return *this;
    }
    constexpr auto operator<=>(const Dinheiro&) const = default;
    constexpr bool zero() const { return m_centavos == 0; }

private:
    constexpr explicit Dinheiro(qint64 c) : m_centavos(c) {}
    qint64 m_centavos = 0;
};

// Readable values in test failure output.
inline void PrintTo(const Dinheiro& d, std::ostream* os) { *os << d.texto().toStdString(); }
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.textoExato().toStdString(); }

} // namespace lumivo
