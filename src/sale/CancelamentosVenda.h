#pragma once
// The sale screen's cancellation keys: E (the item sold last), I (the item selected in the
// receipt on screen), U (the last receipt, Yanco only) and C (the sale in progress). Each asks
// the cashier, hands the cancellation to the fiscal printer layer, and writes what the screen
// shows after it. The key handler asks the cancellation right (or an authorisation) first.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;
class VendaItem;

class CancelamentosVenda {
public:
    CancelamentosVenda(Contexto& ctx, VendaItem& tela);

    void CancelaItemAnterior();
    void CancelaItemSelecionado();
    void CancelaUltimoCupom();
    void CancelaVenda();

    // The printer layer's operations; tests may put their own.
    std::function<QString(Contexto&)> cancelaItemAnterior;
    std::function<QString(Contexto&, qint16, const QString&, const QString&, const QString&, const QString&)>
        cancelaItemGenerico;
    std::function<QString(Contexto&)> cancelaUltimoCupom;
    std::function<QString(Contexto&)> cancelaCupomAtual;

private:
    void mostraSubTotal();
    void novoCupom();

    Contexto& m_ctx;
    VendaItem& m_tela;
};

} // namespace lumivo
