// Block H of the COTEP period file: the inventory of the period's products with stock, valued
// at their retail price.

#include "cotep/BlocosCotep.h"

#include "cotep/EscritaEfd.h"

namespace lumivo::Cotep {

using namespace ArquivoFiscal;

namespace {
using T = TipoCampo;
const LayoutDelimitado kH001{"H001", {{"IND_MOV", T::Texto}}};
const LayoutDelimitado kH005{"H005", {{"DT_INV", T::Data}, {"VL_INV", T::Dinheiro, 2}}};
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

Dinheiro valorInventario(const ItemInventario& item) {
    return Dinheiro::arredondado(Decimal::escalado(item.precoMilionesimos, 6) *
                                 Decimal::escalado(item.quantidadeMilesimos, 3));
}

bool escreveBlocoH(EscritaEfd& efd, const ResumoProdutos& resumo, const QDate& fim) {
    if (resumo.inventario.empty())
        return efd.escrever(kH001, {QStringLiteral("1")}) && efd.escrever(kH990, {efd.linhasDoBloco('H') + 1});
    // H005 is the sum of the H010 lines as written.
    Dinheiro total;
    for (const ItemInventario& item : resumo.inventario)
        total += valorInventario(item);
    if (!efd.escrever(kH001, {QStringLiteral("0")}) || !efd.escrever(kH005, {fim, total}))
        return false;
    for (const ItemInventario& item : resumo.inventario)
        if (!efd.escrever(kH010, {codigoItem(item.codigo), textoEfd(item.unidade),
                                  Decimal::escalado(item.quantidadeMilesimos, 3),
                                  Decimal::escalado(item.precoMilionesimos, 6), valorInventario(item), QStringLiteral("0"),
                                  std::monostate{}, std::monostate{}, std::monostate{}}))
            return false;
    return efd.escrever(kH990, {efd.linhasDoBloco('H') + 1});
}

} // namespace lumivo::Cotep
