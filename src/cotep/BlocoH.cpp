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

bool temEstoque(const ProdutoCotep& p) { return p.quantidadeMilesimos > 0; }

Dinheiro valorInventario(const ProdutoCotep& p) {
    return Dinheiro::arredondado(Decimal::escalado(p.precoMilionesimos, 6) * Decimal::escalado(p.quantidadeMilesimos, 3));
}

bool escreveBlocoH(EscritaEfd& efd, const ProdutosCotep& produtos, const QDate& fim, QString& erro) {
    // H005 is the sum of the H010 lines, so the set is walked once for the sum, once for the lines.
    Dinheiro total;
    qint64 comEstoque = 0;
    if (!produtos.percorrer(
            [&](const ProdutoCotep& p) {
                if (temEstoque(p)) {
                    total += valorInventario(p);
                    ++comEstoque;
                }
                return true;
            },
            erro))
        return false;
    if (comEstoque == 0)
        return efd.escrever(kH001, {QStringLiteral("1")}) && efd.escrever(kH990, {efd.linhasDoBloco('H') + 1});
    if (!efd.escrever(kH001, {QStringLiteral("0")}) || !efd.escrever(kH005, {fim, total}))
        return false;
    if (!produtos.percorrer(
            [&](const ProdutoCotep& p) {
                if (!temEstoque(p))
                    return true;
                return efd.escrever(kH010, {codigoItem(p.codigo), textoEfd(p.unidade), Decimal::escalado(p.quantidadeMilesimos, 3),
                                            Decimal::escalado(p.precoMilionesimos, 6), valorInventario(p),
                                            QStringLiteral("0"), std::monostate{}, std::monostate{},
                                            std::monostate{}});
            },
            erro))
        return false;
    return efd.escrever(kH990, {efd.linhasDoBloco('H') + 1});
}

} // namespace lumivo::Cotep
