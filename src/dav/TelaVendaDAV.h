#pragma once
// What the pre-sale order windows (the finishing dialog and the order search) need of the sale
// screen. The sale implements it; the order windows lie beside the sale's back office and do
// not include the sale screen.

#include "base/Dinheiro.h"

#include <QString>

namespace lumivo {

class TelaVendaDAV {
public:
    virtual ~TelaVendaDAV() = default;

    virtual bool visivel() const = 0;
    // frmVendaItem.txtSubTotal as shown, and set.
    virtual QString txtSubTotal() const = 0;
    virtual void definirSubTotal(const QString& texto) = 0;
    // After an order was finished: PosFechamentoCupom, IniciaCupomTela, LimpaTela and AguardeOff,
    // the screen ready for a new sale.
    virtual void NovaVenda() = 0;
    // frmVendaItem.Venda_Pedido: the order item held in the shared state (CodigoItemPrevenda,
    // QuantidadeItemPrevenda, PrecoItemPrevenda) sold through the item road. True when it
    // reached the receipt; otherwise the sale screen keeps its code as left out of the order.
    virtual bool Venda_Pedido() = 0;
    // The subtotal discount's two lines on the on-screen receipt, the second selected.
    virtual void LinhasDescontoSubTotal(Dinheiro desconto) = 0;
    // frmVendaItem.MostraCli: the seven customer lines (flag 1 shows them).
    virtual void MostraCli(int flag) = 0;
    // The item boxes as for a new item: no code, "1,000", "0,00", "0,00", "UN".
    virtual void LimpaCaixasItem() = 0;
};

} // namespace lumivo
