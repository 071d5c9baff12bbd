#include "sale/PesquisaVenda.h"

#include "sale/ItemVenda.h"
#include "sale/VendaItem.h"

namespace lumivo {

void PesquisaNaVenda::Txt_Rede(const QString& texto) {
    m_tela.definirTexto(QStringLiteral("Txt_Rede"), texto);
}

void PesquisaNaVenda::AguardeOn(const QString& texto) {
    m_tela.AguardeOn(texto);
}

void PesquisaNaVenda::produtoEscolhido(const QString& codigo, const QString& tipoPreco) {
    m_escolha = std::make_pair(codigo, tipoPreco);
}

bool PesquisaNaVenda::entregar() {
    if (!m_escolha || !m_item)
        return false;
    const auto [codigo, tipoPreco] = *m_escolha;
    m_escolha.reset();
    // The banner the search key raised comes down first: the item road takes no key under it.
    m_tela.AguardeOff();
    m_tela.definirTexto(QStringLiteral("txtCodigo"), codigo);
    m_item->TipoPreco = tipoPreco;
    (void)m_item->TeclaEnter();
    return true;
}

} // namespace lumivo
