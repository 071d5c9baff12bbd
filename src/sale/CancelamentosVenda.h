#pragma once
// The sale screen's cancellation keys: E (the item sold last), I (the item selected in the
// receipt on screen), U (the last receipt, Yanco only) and C (the sale in progress). Each asks
// the cashier, hands the cancellation to the fiscal printer layer, and writes what the screen
// shows after it. Without the cancellation right each guarded key asks for an authorisation
// once the cashier has confirmed it.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;
class VendaItem;

class CancelamentosVenda {
public:
    CancelamentosVenda(Contexto& ctx, VendaItem& tela);

    // True when the key goes on to the handler's common ending; false when it stopped (question
    // not confirmed, authorisation refused, nothing to cancel, a refusal shown).
    bool CancelaItemAnterior();
    bool CancelaItemSelecionado();
    bool CancelaUltimoCupom();
    bool CancelaVenda();

    // The authorisation of a cancellation by a holder of the right ("bCancelamento"); the flag
    // asks for AutorizacaoConcedida to be cleared first. Unset: refused.
    std::function<bool(bool zeraAntes)> autoriza;

    // The printer layer's operations; tests may put their own.
    std::function<QString(Contexto&)> cancelaItemAnterior;
    std::function<QString(Contexto&, qint16, const QString&, const QString&, const QString&, const QString&)>
        cancelaItemGenerico;
    std::function<QString(Contexto&)> cancelaUltimoCupom;
    std::function<QString(Contexto&)> cancelaCupomAtual;

private:
    bool autorizado(bool zeraAntes);
    void mostraSubTotal();
    void novoCupom();

    Contexto& m_ctx;
    VendaItem& m_tela;
};

} // namespace lumivo
