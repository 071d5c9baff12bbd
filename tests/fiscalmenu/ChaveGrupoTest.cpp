// The period reader's group key, held in place: it orders and matches as a list of numbers does,
// element by element, a key that starts a longer one coming first.
#include "fiscalmenu/LeituraPeriodo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lumivo::ArquivoFiscal::Chave;

TEST(ChaveGrupo, OrdenaComoListaDeNumeros) {
    const std::vector<std::vector<qint64>> listas{
        {}, {0}, {1}, {-5}, {1, 2}, {1, 3}, {2, 1}, {1, 2, 3}, {2459000, 42}, {2459000, 7}, {9223372036854775807LL},
        {-9223372036854775807LL - 1, 0}, {1, 2, 3, 4, 5, 6}};
    const auto chave = [](const std::vector<qint64>& l) {
        switch (l.size()) {
        case 0:
            return Chave{};
        case 1:
            return Chave{l[0]};
        case 2:
            return Chave{l[0], l[1]};
        case 3:
            return Chave{l[0], l[1], l[2]};
        default:
            return Chave{l[0], l[1], l[2], l[3], l[4], l[5]};
        }
    };
    for (const auto& a : listas)
        for (const auto& b : listas) {
            EXPECT_EQ(chave(a) < chave(b), a < b);
            EXPECT_EQ(chave(a) == chave(b), a == b);
            EXPECT_EQ(chave(a) != chave(b), a != b);
        }
    EXPECT_EQ(Chave({2459000, 42})[1], 42);
    EXPECT_EQ(Chave({2459000, 42}).size(), 2);
}

} // namespace
