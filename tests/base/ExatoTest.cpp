// Exact decimal amounts: the texts the sale screen, the devices and the databases give, read to
// integers of a fixed number of places and written back; rounding and cutting between places.
#include "base/Exato.h"

#include <gtest/gtest.h>

using namespace lumivo;

TEST(Exato, LeTextosDeValor) {
    struct Caso {
        const char* texto;
        int casas;
        std::optional<qint64> esperado;
    };
    const Caso casos[] = {
        {"1,37", 2, 137},          {"2,700", 3, 2700},      {"1.234,50", 2, 123450}, {"3.699", 3, 3699},
        {"12,5", 2, 1250},         {" 7 ", 2, 700},         {"0,125", 2, 13},        {"-1,005", 2, -101},
        {"00001370", 0, 1370},     {",5", 2, 50},           {"", 2, std::nullopt},   {"1,2,3", 2, std::nullopt},
        {"12a", 2, std::nullopt},  {"R$ 1", 2, std::nullopt}, {",", 2, std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Exato::ler(QString::fromLatin1(c.texto), c.casas), c.esperado) << c.texto;
}

TEST(Exato, EscreveArredondaECorta) {
    EXPECT_EQ(Exato::texto(369, 2), "3,69");
    EXPECT_EQ(Exato::texto(-5, 2), "-0,05");
    EXPECT_EQ(Exato::banco(3699, 3), "3.699");
    EXPECT_EQ(Exato::texto(7, 0), "7");
    // 1,37 x 2,700 in millionths: rounded to thousandths then cut to cents, or rounded to cents.
    EXPECT_EQ(Exato::trunca(Exato::arredonda(3699000, 6, 3), 3, 2), 369);
    EXPECT_EQ(Exato::arredonda(3699000, 6, 2), 370);
    EXPECT_EQ(Exato::arredonda(-125, 3, 2), -13);
    EXPECT_EQ(Exato::arredonda(5, 2, 3), 50);
    EXPECT_EQ(Exato::doBanco(QVariant(3.699), 3), 3699);
    EXPECT_EQ(Exato::doBanco(QVariant(QStringLiteral("3.699000")), 6), 3699000);
    EXPECT_EQ(Exato::doBanco(QVariant(qint64(4)), 2), 400);
    EXPECT_EQ(Exato::doBanco(QVariant(), 2), 0);
}
