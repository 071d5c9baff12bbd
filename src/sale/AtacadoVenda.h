#pragma once
// Key F in NFC-e mode: wholesale prices over the receipt in progress. Each product whose summed
// quantity on the receipt (summed per description, as sold) reaches its wholesale threshold is
// re-priced at its wholesale price in every live item row of the receipt, and the day's sums (Tb_60D) lose what the rows lost, in
// one transaction. The wait banner names each product re-priced for a while, then states the
// sale's whole saving, which goes into the note's additional information; the screen is then
// rebuilt from the re-priced rows. Keys are refused while the banner shows.

#include "base/Dinheiro.h"

#include <QString>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;
class VendaItem;

namespace Funcoes_NFCe {

// The wholesale price of `codigo` in the sale's product list (Form2.BD), to the nearest cent,
// when the product may be sold at it from `quantidade` (thousandths) on: PDV_Atacado set,
// Preco_Atacado above 0 and QD_Atacado at most the quantity. A product the list does not hold,
// or a Null in one of the three columns, does not qualify.
std::optional<Dinheiro> PrecoAtacado(Contexto& ctx, const QString& codigo, qint64 quantidade);
inline bool Verifica_Atacado(Contexto& ctx, const QString& codigo, qint64 quantidade) {
    return PrecoAtacado(ctx, codigo, quantidade).has_value();
}

} // namespace Funcoes_NFCe

class AtacadoVenda {
public:
    AtacadoVenda(Contexto& ctx, VendaItem& tela);

    // How long each eligible product and the saving sentence stay on the banner.
    int esperaItemMs = 500;
    int esperaEconomiaMs = 1800;
    // Waits with the events running (the screen's timers go on, keys meet the banner); tests
    // may put their own.
    std::function<void(int ms)> espera;

    void Aplica_Preco_Atacado();

private:
    Contexto& m_ctx;
    VendaItem& m_tela;
};

} // namespace lumivo
