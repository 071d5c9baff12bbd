#pragma once
// Exact amounts as the sale screen's boxes show them: money in hundredths of a real, quantities in
// thousandths. Text turns into an amount and back at one boundary, in the Brazilian number forms
// (1.234,56) whatever the machine's locale; rounding is named where it happens and sends halves
// away from zero, as the amount formats of the system do (Decimal's rule).

#include "base/Dinheiro.h"

#include <QString>
#include <QStringView>
#include <compare>
#include <optional>
#include <ostream>

namespace lumivo {

// Reads "1.234,56", "-0,5", "3", " 12 ": blanks around, a sign, digits grouped by points, one
// comma and its decimals. Anything else, or no digit at all, is no number. Up to 18 digits.
std::optional<Decimal> lerDecimalBrasil(QStringView texto);
// The same with a decimal point and no grouping ("12.50", "-3"), as devices and files write.
std::optional<Decimal> lerDecimalPonto(QStringView texto);

// `unidades` / 10^casas written with a decimal comma, `casas` decimals, and points grouping the
// thousands when `agrupar` (1234567 at 2 -> "12.345,67").
QString textoDecimalBrasil(qint64 unidades, int casas, bool agrupar = true);

template <int Casas>
class ValorExato {
public:
    static constexpr int casas = Casas;
    constexpr ValorExato() = default;
    static constexpr ValorExato deUnidades(qint64 u) {
        ValorExato e;
        e.m_u = u;
        return e;
    }
    static ValorExato de(const Decimal& d) { return deUnidades(d.arredondado(Casas)); }
    // Brazilian text (rounded to the type's decimals); nullopt when it is no number.
    static std::optional<ValorExato> deTexto(QStringView texto) {
        const auto d = lerDecimalBrasil(texto);
        return d ? std::optional<ValorExato>(de(*d)) : std::nullopt;
    }
    static std::optional<ValorExato> dePonto(QStringView texto) {
        const auto d = lerDecimalPonto(texto);
        return d ? std::optional<ValorExato>(de(*d)) : std::nullopt;
    }

    constexpr qint64 unidades() const { return m_u; }
    constexpr bool zero() const { return m_u == 0; }
    // "1.234,50"; without grouping "1234,50".
    QString texto(bool agrupar = true) const { return textoDecimalBrasil(m_u, Casas, agrupar); }

    constexpr auto operator<=>(const ValorExato&) const = default;
    constexpr ValorExato operator+(ValorExato o) const { return deUnidades(m_u + o.m_u); }
    constexpr ValorExato operator-(ValorExato o) const { return deUnidades(m_u - o.m_u); }
    constexpr ValorExato& operator+=(ValorExato o) {
        m_u += o.m_u;
        return *this;
    }
    constexpr ValorExato& operator-=(ValorExato o) {
        m_u -= o.m_u;
        return *this;
    }

private:
    qint64 m_u = 0;
};

// Test failures print the amount as it is shown.
template <int Casas>
void PrintTo(const ValorExato<Casas>& e, std::ostream* os) {
    *os << e.texto().toStdString();
}

using Centavos = ValorExato<2>;
using Milesimos = ValorExato<3>;

// Quantity × unit price to the nearest cent, halves away from zero (0,333 × 3,00 = 1,00).
Centavos TotalItem(Milesimos quantidade, Centavos preco);

} // namespace lumivo
