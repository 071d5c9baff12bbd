#pragma once
// The sale screen as the product search reaches it (origin 1): the network box, the wait
// banner's text, and the chosen product handed back once the search has closed: the code into
// the code box, the price kind to the next item only, and the item road's Enter, once.

#include "products/PesquisaProdutos.h"

#include <optional>

namespace lumivo {

class VendaItem;
class ItemVenda;

class PesquisaNaVenda : public TelaVendaPesquisa {
public:
    PesquisaNaVenda(VendaItem& tela, ItemVenda* item) : m_tela(tela), m_item(item) {}

    void Txt_Rede(const QString& texto) override;
    void AguardeOn(const QString& texto) override;
    void produtoEscolhido(const QString& codigo, const QString& tipoPreco) override;

    // After the search closed: sells the chosen product through the item road, when one was
    // chosen. True when it was.
    bool entregar();

private:
    VendaItem& m_tela;
    ItemVenda* m_item;
    std::optional<std::pair<QString, QString>> m_escolha;
};

} // namespace lumivo
