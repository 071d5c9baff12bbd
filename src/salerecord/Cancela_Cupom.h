#pragma once
// Cancellations the fiscal device took, mirrored into the sale tables. Each writer runs only
// after the device accepted the cancellation, and writes each database in one transaction:
// the local rows (item, receipt, payments, the day's sums, the stock movement), then the
// server's. A database failure is rolled back, shown and logged, and the writer answers false.

#include "base/Banco.h"

#include <QVariant>

namespace lumivo {

struct Contexto;

namespace Sintegra {

// The tax code of the day's sum (Tb_60D.ST) an item sale added to, from the item's Tp_ST: F, I, N
// as they are, a rate slot without its type letter ("T01" -> "01").
QString SituacaoDoDia(const QString& tpST);

// The item ItemCancelamento of the receipt in progress (NumeroSerieECF, CodigoCupom): its row
// stays with Status 1 (the fiscal files list it, every total leaves it out), its day's sum (its
// own day, product, tax code and device) loses the quantity and the price times quantity it
// added, and its stock goes back where the sale took it (Movimento, or the server stock for an
// item of a billed pre-sale order: at once when the server takes it, else queued with the
// receipt in Tb_EstoqueDevolver for its copy, and the cashier told). ItemCancelado tells whether
// an item was taken off; BaseDescontoSubTotal then holds its net value.
[[nodiscard]] bool Cancela_Item(Contexto& ctx);
// The same for the last live item of the receipt in progress.
[[nodiscard]] bool Cancela_Item_Anterior(Contexto& ctx);

// The receipt in progress (NumeroSerieECF, ContadorCCF), when the file holds it exactly once:
// receipt and items cancelled, their day's sums and stock movement taken back, each payment
// marked reversed with its own amount.
[[nodiscard]] bool Cancela_Cupom_Atual(Contexto& ctx);

// The last receipt (NumeroSerieECF, NumeroCOO, ContadorCCF). Its local rows, while the file still
// holds them, are cancelled as for the receipt in progress, and the cancellation is queued once
// in Tb_Cancela_CF in the same transaction. When the server answers the ping and holds the
// receipt once, its copy is cancelled there and its stock given back, and the queue row goes;
// otherwise it waits for the copy to replay it.
[[nodiscard]] bool Cancela_Ultimo_Cupom(Contexto& ctx);

// A queued cancellation: its Tb_Cancela_CF row's key as stored, and whether the local day's sums
// were already taken back (Dia_Desfeito).
struct CancelamentoFila {
    QVariant serie, coo, ccf;
    bool diaDesfeito = false;
};

// The cancellation of the server's open receipt codCupom, inside the caller's server
// transaction: its live items' stock given back, the receipt and its items cancelled. When the
// queue row `fila` (which must be there) has not taken back the local day's sums (Tb_60D) the
// receipt's live items added, those still here go now in a local transaction that also marks
// the row, and commits before the server does; those a day upload already took go on the
// server, in the caller's transaction. The caller then commits the server and takes the row out of
// the queue (Sai_Da_Fila): stopped anywhere, the sums are taken back once. The on-line
// cancellation and the replay of a queued one both use it, so they leave the same rows.
ErroBanco Cancela_Copia_Servidor(QSqlDatabase servidor, const QVariant& codCupom, QSqlDatabase local,
                                  const CancelamentoFila& fila);
ErroBanco Sai_Da_Fila(QSqlDatabase local, const CancelamentoFila& fila);

// A sale in progress that never became a fiscal document (an NFC-e receipt with no issued note),
// by its local key: what its live items added to the day's sums and to Movimento is taken back
// (a row left at nothing is deleted), then its items, the stock its cancelled items left to give
// back, its payments and the receipt itself leave the file, in one transaction. Nothing
// is shown; the error comes back (ok when done).
ErroBanco Remove_Venda_Em_Andamento(QSqlDatabase db, const QVariant& codCupom);

} // namespace Sintegra
} // namespace lumivo
