#pragma once
// A pre-sale order (DAV) billed on the sale screen: its items go one by one through the normal
// item road (lookup and registration, with the order's price, no wait banner and no stock
// check), and once the receipt has closed the order and its bills are marked billed on the
// server with the receipt's own number.
//
// An item that did not reach the receipt (product not found, registration refused) keeps the
// order open: the close then marks nothing and names the codes left out, so the order can be
// found and billed again. A mark the server could not take waits in the local queue
// Tb_Prevenda_Baixa, which the next copy to the server applies.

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

// A billed mark the server could not take at the close, queued in the local file for the next
// copy of the sales to the server; false when the file could not take it either.
bool EnfileiraBaixa(Contexto& ctx, qint64 pedido, qint64 numero);

class PedidoVenda {
public:
    PedidoVenda(Contexto& ctx, VendaItem& tela);

    // The item road of the sale screen.
    std::function<bool(QString&)> MostraProduto;
    std::function<QString()> RegistraItem;

    // One order item (CodigoItemPrevenda, QuantidadeItemPrevenda, PrecoItemPrevenda) onto the
    // receipt; the order search calls it per item.
    void Venda_Pedido();
    // After the receipt closed: the order (CodigoPrevenda) billed and its bills given the
    // receipt's number, in one server transaction; CodigoPrevenda back to 0.
    void BaixaPreVenda();

    // The number of the document that billed the order: the note's own number in NFC-e mode,
    // the receipt's CCF on a fiscal printer.
    static qint64 NumeroDocumento(const EstadoGlobal& g);

private:
    Contexto& m_ctx;
    VendaItem& m_tela;
};

} // namespace lumivo
