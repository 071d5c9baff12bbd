// Block H of the COTEP period file: the inventory of the period's products with stock, valued
// at their retail price.

#include "cotep/BlocosCotep.h"

#include "cotep/EscritaEfd.h"

#include <vector>

namespace lumivo::Cotep {

using ArquivoFiscal::LayoutDelimitado;
using ArquivoFiscal::TipoCampo;

namespace {
using T = ArquivoFiscal::TipoCampo;
const LayoutDelimitado kH001{"H001", {{"IND_MOV", T::Texto}}};
const LayoutDelimitado kH005{"H005", {{"DT_INV", T::Data}, {"VL_INV", T::Dinheiro, 2}}};
// escreveBlocoH fills these fields by position, so a field moved here must move there too. The
// decimals of QTD and VL_UNIT match the thousandths and millionths the inventory holds.
const LayoutDelimitado kH010{"H010",
                             {{"COD_ITEM", T::Texto},
                              {"UNID", T::Texto},
                              {"QTD", T::Quantidade, 3},
                              {"VL_UNIT", T::Quantidade, 6},
                              {"VL_ITEM", T::Dinheiro, 2},
                              {"IND_PROP", T::Texto},
                              {"COD_PART", T::Texto},
                              {"TXT_COMPL", T::Texto},
                              {"COD_CTA", T::Texto}}};
const LayoutDelimitado kH990{"H990", {{"QTD_LIN_H", T::Contador}}};
} // namespace

// A price of 2.50 (2,500,000) times 1.5 units (1,500) is 3,750,000,000, and dividing by 10^7 gives
// 375 cents.
Dinheiro valorInventario(const ItemInventario& item) {
    // Millionths of a real times thousandths of a unit: 10^-9 reais, to cents halves away from zero.
    using i128 = __int128;
    // Widened before multiplying: in 64 bits the product would overflow above about 9.2 billion
    // reais.
    const i128 produto = i128(item.precoMilionesimos) * item.quantidadeMilesimos;
    const i128 metade = 5'000'000;
    // Integer division truncates toward zero, so a negative product is rounded by its magnitude:
    // 1.005 reais becomes 101 cents and -1.005 becomes -101.
    const i128 centavos = produto >= 0 ? (produto + metade) / 10'000'000 : -((-produto + metade) / 10'000'000);
    return Dinheiro::centavos(static_cast<qint64>(centavos));
}

bool escreveBlocoH(EscritaEfd& efd, const ResumoProdutos& resumo, const QDate& fim) {
    // The && writes H001 before the block is counted, so H990 reports 1 + 1 = 2, itself included.
    if (resumo.inventario.empty())
        return efd.escrever(kH001, {QStringLiteral("1")}) && efd.escrever(kH990, {efd.linhasDoBloco('H') + 1});
    // H005 is the sum of the H010 lines as written.
    std::vector<Dinheiro> valores;
    valores.reserve(resumo.inventario.size());
    Dinheiro total;
    // Valued ahead of the writing because H005 goes out before the items; valores keeps the
    // inventory's order, so valores[i] belongs to item i.
    for (const ItemInventario& item : resumo.inventario)
        total += valores.emplace_back(valorInventario(item));
    if (!efd.escrever(kH001, {QStringLiteral("0")}) || !efd.escrever(kH005, {fim, total}))
        return false;
    for (size_t i = 0; i < resumo.inventario.size(); ++i) {
        const ItemInventario& item = resumo.inventario[i];
        if (!efd.escrever(kH010, {codigoItem(item.codigo), textoEfd(item.unidade),
                                  Decimal::escalado(item.quantidadeMilesimos, 3),
                                  Decimal::escalado(item.precoMilionesimos, 6), valores[i], QStringLiteral("0"),
                                  std::monostate{}, std::monostate{}, std::monostate{}}))
            return false;
    }
    // Three products give H001, H005 and three H010, five lines counted, so H990 reports 6.
    return efd.escrever(kH990, {efd.linhasDoBloco('H') + 1});
}

} // namespace lumivo::Cotep
