#pragma once
// Recording the sale on screen as a pre-sale order (DAV): the order row, its items, their stock
// written off and, on revolving credit, its bill, in one transaction on the server; after that
// commit the local receipt leaves the file in one local transaction. The order tables are reached
// on the server connection whatever the network mode.
//
// A recording that fails on the server has written nothing there and leaves the local receipt
// whole. One whose local part fails after the server committed keeps the order's key on the local
// receipt (Tb_Cupom.ID_Pedido), so recording that receipt again writes over the same order.

#include "base/Dinheiro.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;

// What the finishing dialog gives the recording and the print: its controls as they stand.
struct DialogoDAV {
    QString Lbl_FormaPagamento; // "DINHEIRO", "CHEQUE", "REC. DIVERSOS", "OUTROS", "CREDITO ROTATIVO"
    QString Txt_Identificacao;
    QString Cmb_Vendedor;       // a seller's name or "NÃO IDENTIFICADO"
    QString Txt_ValorPago;      // as shown
    QString Lbl_Troco;          // as shown
};

// One item as the order holds it: quantity in thousandths, unit price in cents, line total (price
// times quantity, unrounded) in millionths.
struct ItemDAV {
    qint64 Codigo = 0;
    QString Descricao;
    qint64 QD = 0;
    qint64 Valor_Unitario = 0;
    qint64 Valor_Total = 0;
};

// The order just recorded, as the print needs it.
struct PedidoDAV {
    qint64 ID_Prevenda = 0;
    Dinheiro Total_NF;
    QList<ItemDAV> itens;
};

inline const QString FormaCreditoRotativo = QStringLiteral("CREDITO ROTATIVO");

class GravacaoDAV {
public:
    explicit GravacaoDAV(Contexto& ctx);

    // Frm_Finalizadora_DAV.GravaDAV: the receipt CodigoCupom as an order. The order on success;
    // otherwise nothing, after a message box saying why.
    std::optional<PedidoDAV> GravaDAV(const DialogoDAV& dialogo);

    // Called with the name of each step of the server transaction ("pedido", "itens", "estoque",
    // "duplicata", "confirma"), before it runs; tests stop the server there.
    std::function<void(const QString& etapa)> aoEtapa;

private:
    Contexto& m_ctx;
};

// The refusal of a recording while a fiscal printer holds an open receipt, saying what to do;
// nothing in NFC-e mode or with no receipt open.
std::optional<QString> RecusaImpressoraFiscal(const EstadoGlobal& g);

// One calendar month after `dia`; the month's last day when it has no such day (31 January gives
// the last day of February).
QDate UmMesDepois(const QDate& dia);

} // namespace lumivo
