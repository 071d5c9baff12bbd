// Brazilian number texts: read without loss, halves sent away from zero when a value is brought
// to the cent, and written back with grouping.

#include "base/NumeroBrasil.h"

#include <gtest/gtest.h>

namespace lumivo {
namespace {

// Checks the conversion between Brazilian texts, with a comma for decimals and points for
// grouping, and exact amounts in cents, in both directions. Text that is not a number gives an
// empty optional instead of zero. The second test covers the calculator-style entry, where each
// key turns the text already in a field into the next one.
TEST(NumeroBrasil, LeituraEEscrita) {
    // 0,125 lies halfway between 12 and 13 cents and becomes 13, its negative -13, while 0,124
    // falls to 12. A point is always grouping, so "12.34" is 1234 units, or 123400 cents.
    const struct {
        const char* texto;
        std::optional<qint64> centavos;
    } casos[] = {
        {"1.234,56", 123456}, {"1234,5", 123450}, {"-0,5", -50}, {" 3 ", 300},     {"0,125", 13},
        {"-0,125", -13},      {"0,124", 12},      {"+7", 700},   {"1,2,3", {}},    {",", {}},
        {"", {}},             {"12a", {}},        {"-", {}},     {"1.000.000,00", 100000000},
        {"12.34", 123400},    {".5", {}},
    };
    for (const auto& c : casos) {
        const auto v = dinheiroBrasil(QString::fromLatin1(c.texto));
        // Stops the test on a mismatch, so both optionals are known to be filled when they are
        // dereferenced below.
        ASSERT_EQ(v.has_value(), c.centavos.has_value()) << c.texto;
        if (v) {
            EXPECT_EQ(v->emCentavos(), *c.centavos) << c.texto;
        }
    }
    EXPECT_EQ(textoBrasil(Dinheiro::centavos(123456)), "1.234,56");
    EXPECT_EQ(textoBrasil(Dinheiro::centavos(123456), false), "1234,56");
    EXPECT_EQ(textoBrasil(Dinheiro::centavos(-5)), "-0,05");
    EXPECT_EQ(textoBrasil(Dinheiro::centavos(100000000)), "1.000.000,00");
    // The integer counts units of the last decimal place: 1500 with three places is 1,500.
    EXPECT_EQ(textoDecimalBrasil(1500, 3), "1,500");
    EXPECT_EQ(lerDecimalBrasil(QStringLiteral("0,0875"))->texto(4), "0.0875");
    EXPECT_FALSE(dinheiroBrasil(QStringLiteral("1234567890123456789")).has_value()) << "beyond 18 digits";
}

TEST(NumeroBrasil, TeclaCalculadoraEnchePelaDireita) {
    // The field's digits are taken as one whole number and the key is appended: 123,45 and 6 give
    // 123456, shown as 1.234,56. Backspace drops the last digit. With the text selected a digit
    // starts again from zero and either erasing key clears the value; 0x7f without a selection
    // does nothing. A 13th digit is accepted.
    const struct {
        const char* antes;
        bool selecionada;
        char16_t tecla;
        int casas;
        const char* depois; // nullptr: the key changes nothing
    } casos[] = {
        {"0,00", false, u'5', 2, "0,05"},           {"0,05", false, u'0', 2, "0,50"},
        {"123,45", false, u'6', 2, "1.234,56"},     {"123,45", true, u'7', 2, "0,07"},
        {"0,05", false, u'\b', 2, "0,00"},          {"1.234,56", true, u'\b', 2, "0,00"},
        {"1.234,56", true, 0x7f, 2, "0,00"},        {"1.234,56", false, 0x7f, 2, nullptr},
        {"0,00", false, u'a', 2, nullptr},          {"0,00000", false, u'9', 5, "0,00009"},
        {"1.234.567.890,12", false, u'3', 2, "12.345.678.901,23"},
        {"12.345.678.901,23", false, u'4', 2, nullptr}, // a 14th digit
    };
    for (const auto& c : casos) {
        const auto r = TeclaCalculadora(QString::fromUtf8(c.antes), c.selecionada, QChar(c.tecla), c.casas);
        ASSERT_EQ(r.has_value(), c.depois != nullptr) << c.antes << " + " << int(c.tecla);
        if (r) {
            EXPECT_EQ(*r, QString::fromUtf8(c.depois)) << c.antes << " + " << int(c.tecla);
        }
    }
}

} // namespace
} // namespace lumivo
