// Exact money: stored doubles read as they show, one rounding rule (halves away from zero, as
// "#0.00"), truncation where a format cuts, and the text forms.
#include "base/Dinheiro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace lumivo;

namespace {

// Checks decimal money arithmetic: doubles and text are read into Decimal or Dinheiro, combined,
// rounded or cut to cents, and written out again. The helpers dec and din dereference the parsed
// optional without a check, so they must be given only text that parses; malformed text goes to
// Decimal::deTexto directly. Most tests use small tables or single values with known results,
// while two cover wide ranges, one against the digits printf shows and one by a round trip through
// double.
Decimal dec(const char* texto) { return *Decimal::deTexto(QString::fromLatin1(texto)); }
// Reading into Dinheiro already rounds to cents: "+0,005" becomes 1 cent.
Dinheiro din(const char* texto) { return *Dinheiro::deTexto(QString::fromLatin1(texto)); }

TEST(Dinheiro, DoubleGuardadoViraCentavosComoFormatoMostra) {
    struct Caso {
        double reais;
        qint64 centavos;
    };
    // Each of these doubles lies just below its decimal value in binary; read as it shows, the
    // half still goes away from zero.
    const Caso casos[] = {
        {0.125, 13},   {0.0875, 9},    {1.005, 101},  {2.675, 268},   {-0.125, -13},
        {-1.005, -101}, {0.1 + 0.2, 30}, {0.004, 0},  {0.005, 1},     {123456.785, 12345679},
        {10.0, 1000},  {0.0, 0},       {1e-9, 0},     {99999999.99, 9999999999},
    };
    for (const auto& c : casos) {
        // Multiplying the double 1.005 by 100 gives slightly less than 100.5 and would round to
        // 100. Read first to 15 significant digits it is exactly 1.005, and the half goes up to
        // 101. In the same way 0.1 + 0.2 reads as 0.3 and gives 30.
        const auto d = Dinheiro::deReais(c.reais);
        ASSERT_TRUE(d.has_value()) << c.reais;
        EXPECT_EQ(d->emCentavos(), c.centavos) << "reais " << c.reais;
    }
    // NaN has no amount, and 1e300 is far beyond a 64-bit count of cents, so both give an empty
    // optional instead of a wrapped number.
    EXPECT_FALSE(Dinheiro::deReais(std::nan("")).has_value());
    EXPECT_FALSE(Dinheiro::deReais(1e300).has_value());
}

// The 15 significant digits printf's "%.14e" shows, placed as plain decimal text.
QString comoPrintfMostra(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    const QString t = QString::fromLatin1(buf);
    const qsizetype e = t.indexOf(u'e');
    const bool negativo = t.startsWith(u'-');
    QString digitos = t.left(e).remove(u'-').remove(u'.');
    // The exponent counts from the first digit, so the point falls one place after it. For
    // 0.000125 printf gives 1.25000000000000e-04 and ponto is -3: three zeros go in front and the
    // text becomes ".000125000000000".
    int ponto = 1 + t.mid(e + 1).toInt();
    if (ponto <= 0) {
        digitos.prepend(QString(-ponto, u'0'));
        ponto = 0;
    }
    // Large values need zeros up to the point: 1e19 has 15 digits and ponto 20, so five are added
    // and the text ends in a bare point. The parser must therefore accept a point with no digits
    // on one side.
    if (ponto > digitos.size())
        digitos.append(QString(ponto - digitos.size(), u'0'));
    return (negativo ? QStringLiteral("-") : QString()) + digitos.left(ponto) + u'.' + digitos.mid(ponto);
}

TEST(Dinheiro, DoubleLidoComOsAlgarismosQuePrintfMostra) {
    std::vector<double> valores{0.0,    -0.0,     1.0 / 3, 2.0 / 3,  0.1 + 0.2, 1.005,  2.675, 1e-15,
                                1e-7,   0.000125, 1e19,    -9.99e18, 12345678.9, 0.5,   1.5,   2.5,
                                1e15 + 0.5, 123456789012345.6};
    std::mt19937_64 g(2026);
    // Each round draws raw bits, which spread over the whole exponent range and are kept only if
    // finite and within the limits, and then a whole number below 100 million divided by a power
    // of two, whose binary fraction is exact.
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = g();
        double v;
        // Copying the bytes is the defined way to view an integer's bits as a double; a pointer
        // cast would break the aliasing rules.
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v) && std::fabs(v) >= 1e-15 && std::fabs(v) < 1e19)
            valores.push_back(v);
        valores.push_back(std::ldexp(static_cast<double>(g() % 100000000), -static_cast<int>(g() % 40)));
    }
    for (const double v : valores) {
        const std::optional<Decimal> esperado = Decimal::deTexto(comoPrintfMostra(v));
        // Needed before the comparison: two empty optionals compare equal, so a text that failed
        // to parse could otherwise pass unnoticed.
        ASSERT_TRUE(esperado.has_value()) << comoPrintfMostra(v).toStdString();
        ASSERT_EQ(Decimal::deDouble(v), esperado) << comoPrintfMostra(v).toStdString();
    }
}

TEST(Dinheiro, VoltaAoMesmoValorPeloDoubleDaColuna) {
    // The range runs from -1000.00 to 1000.00. A step of 7 shares no factor with 100, so every
    // cents ending still comes up.
    for (qint64 c = -100000; c <= 100000; c += 7) {
        const auto d = Dinheiro::centavos(c);
        ASSERT_EQ(Dinheiro::deReais(d.reais()), d) << c;
        ASSERT_EQ(Decimal::deDouble(d.reais()), d.decimal()) << c;
    }
}

TEST(Dinheiro, PercentualDoValorEmCentavos) {
    struct Caso {
        const char* valor;
        const char* percentual;
        const char* esperado;
    };
    const Caso casos[] = {
        {"10.00", "61.11", "6.11"}, {"6.11", "18", "1.10"},   {"10.00", "100", "10.00"},
        {"10.00", "18", "1.80"},    {"0.50", "25", "0.13"},   {"1.25", "7", "0.09"},
        {"1.25", "100", "1.25"},    {"3.33", "0", "0.00"},    {"-0.50", "25", "-0.13"},
        {"10.00", "3.33333333333333", "0.33"}, {"15.00", "3.33333333333333", "0.50"},
        {"99.99", "1.65", "1.65"},  {"99.99", "7.6", "7.60"}, {"0.01", "50", "0.01"},
        {"0.01", "49.99", "0.00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(din(c.valor).percentual(dec(c.percentual)), din(c.esperado))
            << c.valor << " x " << c.percentual << "%";
}

TEST(Dinheiro, ArredondaOuTrunca) {
    const Decimal produto = dec("1.37") * dec("2.700");
    EXPECT_EQ(produto.textoExato(), QStringLiteral("3.699"));
    EXPECT_EQ(Dinheiro::arredondado(produto), din("3.70"));
    EXPECT_EQ(Dinheiro::truncado(produto), din("3.69"));
    // Cutting goes toward zero, so -3.699 becomes -3.69 and not -3.70.
    EXPECT_EQ(Dinheiro::truncado(-produto), din("-3.69"));
    EXPECT_EQ(dec("2.5").arredondado(0), 3);
    EXPECT_EQ(dec("-2.5").arredondado(0), -3);
    EXPECT_EQ(dec("2.4999").arredondado(0), 2);
    // The result is a whole number scaled by the places asked for: 1.2345 to three places is
    // 1234.5 thousandths, which rounds to 1235 and is cut to 1234.
    EXPECT_EQ(dec("1.2345").arredondado(3), 1235);
    EXPECT_EQ(dec("1.2345").truncado(3), 1234);
}

TEST(Dinheiro, Textos) {
    EXPECT_EQ(Dinheiro::centavos(5).texto(), QStringLiteral("0.05"));
    EXPECT_EQ(Dinheiro::centavos(-5).texto(), QStringLiteral("-0.05"));
    EXPECT_EQ(Dinheiro::centavos(0).texto(), QStringLiteral("0.00"));
    EXPECT_EQ(Dinheiro::centavos(123456).texto(QLatin1Char(',')), QStringLiteral("1234,56"));
    EXPECT_EQ(dec("0.0875").texto(2), QStringLiteral("0.09"));
    EXPECT_EQ(dec("2.7").texto(3), QStringLiteral("2.700"));
    // A negative value that rounds to nothing loses its sign, so "-0.00" is never shown here.
    EXPECT_EQ(dec("-0.004").texto(2), QStringLiteral("0.00"));
    EXPECT_EQ(dec("1234.5").texto(5, QLatin1Char(',')), QStringLiteral("1234,50000"));
    EXPECT_EQ(Decimal::deDouble(1.0 / 3)->textoExato(), QStringLiteral("0.333333333333333"));
    // The exact text uses no exponent and drops trailing zeros, even for very small values.
    EXPECT_EQ(Decimal::deDouble(1e-5)->textoExato(), QStringLiteral("0.00001"));
    EXPECT_EQ(Decimal::deDouble(-1250.0)->textoExato(), QStringLiteral("-1250"));
}

TEST(Dinheiro, LeituraDeTextoEColuna) {
    EXPECT_EQ(din("12,5"), Dinheiro::centavos(1250));
    EXPECT_EQ(din(" -3.4 "), Dinheiro::centavos(-340));
    EXPECT_EQ(din("+0,005"), Dinheiro::centavos(1));
    // Comma or point may mark the decimals, but only once, so a thousands separator is refused, as
    // are exponents, inner blanks and a sign or point without digits.
    for (const char* ruim : {"", " ", "abc", "1.234,56", "1,2,3", "-", ".", "1e5", "12 3"})
        EXPECT_FALSE(Decimal::deTexto(QString::fromLatin1(ruim)).has_value()) << '"' << ruim << '"';

    EXPECT_FALSE(Dinheiro::deVariant(QVariant()).has_value());
    EXPECT_FALSE(Dinheiro::deVariant(QVariant(QMetaType(QMetaType::Double))).has_value()); // a Null
    // A whole number in a column counts reais, not cents: 7 becomes 700 cents.
    EXPECT_EQ(Dinheiro::deVariant(QVariant(qlonglong(7))), Dinheiro::centavos(700));
    EXPECT_EQ(Dinheiro::deVariant(QVariant(0.0875)), Dinheiro::centavos(9));
    EXPECT_EQ(Dinheiro::deVariant(QVariant(QStringLiteral("12.50"))), Dinheiro::centavos(1250));
    EXPECT_FALSE(Dinheiro::deVariant(QVariant(QStringLiteral("doze"))).has_value());
}

TEST(Decimal, ContaExataEComparacao) {
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    // Equality goes by value, not by how many decimals were written, so 1.10 less 1.1 is plain
    // zero.
    EXPECT_EQ(dec("1.10") - dec("1.1"), dec("0"));
    // Moves the point two places to the left, which turns a percentage into a factor.
    EXPECT_EQ(dec("61.11").porDezElevado(2), dec("0.6111"));
    EXPECT_LT(dec("0.0999"), dec("0.1"));
    EXPECT_GT(dec("-0.0999"), dec("-0.1"));
    EXPECT_EQ(dec("2.50"), dec("2.5"));
    // Products of long factors stay exact to the last decimal kept.
    EXPECT_EQ((dec("123456789.123456") * dec("3.33333333333333")).texto(2), QStringLiteral("411522630.41"));
    EXPECT_DOUBLE_EQ(dec("0.0875").paraDouble(), 0.0875);
}

} // namespace
