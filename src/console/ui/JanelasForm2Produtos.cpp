// The console's product list (stand-alone mode, over the local file) and its product query
// (origin 3): the product search over the sale screen's network box and banner; "&Confirmar"
// only shows its notice there.

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "products/ui/frmMostraProdutos.h"
#include "products/ui/frmProdutos.h"
#include "sale/PesquisaVenda.h"
#include "sale/ui/frmVendaItem.h"

namespace lumivo {

void JanelasForm2::frmMostraProdutos() {
    std::optional<PesquisaNaVenda> venda;
    if (vendaItem)
        venda.emplace(vendaItem->logica(), nullptr);
    PesquisaProdutos pesquisa(m_form.contexto(), venda ? &*venda : nullptr);
    mostrarFrmMostraProdutos(pesquisa, &m_form);
}

void JanelasForm2::frmProdutos() {
    ListaProdutos lista(m_form.contexto());
    mostrarFrmProdutos(lista, &m_form);
}

} // namespace lumivo
