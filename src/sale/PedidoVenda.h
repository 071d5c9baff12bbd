#pragma once
// A pre-sale order (DAV) billed on the sale screen: its items go one by one through the normal
// item road (lookup and registration, with the order's price, no wait banner and no stock
// check), and once the receipt has closed the order and its bills are marked billed on the
// server with the receipt's own number.
//
// A receipt may bill several orders: its close marks every one of them billed, once (an order
// already billed is left as it is). Items that did not reach the receipt (product not found,
// registration refused) were not sold: the close names their codes, and the orders are marked
// all the same, since the rest of their goods were sold. A mark the server could not take waits
// in the local queue Tb_Prevenda_Baixa, which the next copy to the server applies.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;
class VendaItem;

// Sells one item as if typed: code and quantity into their boxes, the product lookup, and the
// registration when the lookup found the product; the description box is emptied afterwards.
// True when the item reached the receipt.
bool VendeComoDigitado(VendaItem& tela, const QString& codigo, const QString& quantidade,
                       const std::function<bool(QString&)>& MostraProduto, const std::function<QString()>& RegistraItem);

class PedidoVenda {
public:
    PedidoVenda(Contexto& ctx, VendaItem& tela);

    // The item road of the sale screen.
    std::function<bool(QString&)> MostraProduto;
    std::function<QString()> RegistraItem;

    // One order item (CodigoItemPrevenda, QuantidadeItemPrevenda, PrecoItemPrevenda) onto the
    // receipt; the order search calls it per item.
    void Venda_Pedido();
    // After the receipt closed: every order billed into it (its list and CodigoPrevenda) marked
    // billed and their bills given the receipt's number, in one server transaction, or queued;
    // CodigoPrevenda back to 0 and the receipt's list forgotten.
    void BaixaPreVenda();

    // The number of the document that billed the order: the note's own number in NFC-e mode,
    // the receipt's CCF on a fiscal printer.
    static qint64 NumeroDocumento(const EstadoGlobal& g);

private:
    Contexto& m_ctx;
    VendaItem& m_tela;
};

} // namespace lumivo
