// Exact amounts: Brazilian and point-decimal texts read without loss, halves sent away from
// zero when a value is brought to fewer decimals, and the text written back with grouping.

#include "base/ValorExato.h"

#include <gtest/gtest.h>

namespace lumivo {
namespace {

// Reading rounds once, at the third decimal: 0,125 is 12.5 cents and becomes 13, -0,125 becomes
// -13, and 0,124 drops to 12. Blanks around the text and a leading plus are accepted, while a
// second comma, a lone sign or an empty text gives no value.
TEST(ValorExato, LeituraEEscritaBrasileira) {
    const struct {
        const char* texto;
        std::optional<qint64> centavos;
    } casos[] = {
        {"1.234,56", 123456}, {"1234,5", 123450}, {"-0,5", -50}, {" 3 ", 300},     {"0,125", 13},
        {"-0,125", -13},      {"0,124", 12},      {"+7", 700},   {"1,2,3", {}},    {",", {}},
        {"", {}},             {"12a", {}},        {"-", {}},     {"1.000.000,00", 100000000},
    };
    for (const auto& c : casos) {
        const auto v = Centavos::deTexto(QString::fromLatin1(c.texto));
        // Both sides must agree on having a value before either is dereferenced, so the check
        // below can read the expected cents whenever v is set.
        ASSERT_EQ(v.has_value(), c.centavos.has_value()) << c.texto;
        if (v) {
            EXPECT_EQ(v->unidades(), *c.centavos) << c.texto;
        }
    }
    EXPECT_EQ(Centavos::deUnidades(123456).texto(), "1.234,56");
    EXPECT_EQ(Centavos::deUnidades(123456).texto(false), "1234,56");
    EXPECT_EQ(Centavos::deUnidades(-5).texto(), "-0,05");
    EXPECT_EQ(Centavos::deUnidades(100000000).texto(), "1.000.000,00");
    EXPECT_EQ(Milesimos::deUnidades(1500).texto(), "1,500");
    EXPECT_EQ(Centavos::dePonto(QStringLiteral("12.34"))->unidades(), 1234);
    EXPECT_FALSE(Centavos::dePonto(QStringLiteral("1.234,5")).has_value());
    EXPECT_FALSE(Centavos::deTexto(QStringLiteral("1234567890123456789")).has_value()) << "beyond 18 digits";
}

// Thousandths times cents, divided by 1000: 333 x 300 gives 99.9 and so 100, 5 x 100 gives 0.5 and
// so 1, and 1355 x 699 gives 947.145 and so 947.
TEST(ValorExato, TotalDoItemAoCentavo) {
    EXPECT_EQ(TotalItem(Milesimos::deUnidades(333), Centavos::deUnidades(300)), Centavos::deUnidades(100));
    EXPECT_EQ(TotalItem(Milesimos::deUnidades(2000), Centavos::deUnidades(299)), Centavos::deUnidades(598));
    EXPECT_EQ(TotalItem(Milesimos::deUnidades(5), Centavos::deUnidades(100)), Centavos::deUnidades(1));
    EXPECT_EQ(TotalItem(Milesimos::deUnidades(-5), Centavos::deUnidades(100)), Centavos::deUnidades(-1));
    EXPECT_EQ(TotalItem(Milesimos::deUnidades(1355), Centavos::deUnidades(699)), Centavos::deUnidades(947));
}

} // namespace
} // namespace lumivo
