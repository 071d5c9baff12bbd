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
// leaves the file, its day's sum (its own day, product, tax code and device) loses the quantity
// and the price times quantity it added, and its stock goes back where the sale took it
// (Movimento, or the server stock for an item of a billed pre-sale order). ItemCancelado tells
// whether an item was taken off; BaseDescontoSubTotal then holds its net value.
[[nodiscard]] bool Cancela_Item(Contexto& ctx);
// The same for the last live item of the receipt in progress.
[[nodiscard]] bool Cancela_Item_Anterior(Contexto& ctx);

// The receipt in progress (NumeroSerieECF, ContadorCCF), when the file holds it exactly once:
// receipt and items cancelled, their day's sums and stock movement taken back, each payment
// marked reversed with its own amount.
[[nodiscard]] bool Cancela_Cupom_Atual(Contexto& ctx);

// The last receipt (NumeroSerieECF, NumeroCOO, ContadorCCF). Its local rows, while the file still
// holds them, are cancelled as for the receipt in progress. When the server answers the ping and
// holds the receipt once, its copy is cancelled there and its stock given back; otherwise the
// cancellation is queued once in Tb_Cancela_CF for the copy to replay.
[[nodiscard]] bool Cancela_Ultimo_Cupom(Contexto& ctx);

// What a cancellation owes the local file for a receipt already copied (its local rows gone):
// the day's sums (Tb_60D) its live items added, read from the server's receipt codCupom before
// it is cancelled there, taken back on `local` in the caller's transaction. The on-line
// cancellation and the replay of a queued one both use it, so they leave the same rows.
ErroBanco Desfaz_Dia_Copiado(QSqlDatabase servidor, const QVariant& codCupom, QSqlDatabase local);

// A sale in progress that never became a fiscal document (an NFC-e receipt with no issued note),
// by its local key: what its live items added to the day's sums and to Movimento is taken back,
// then its items, its payments and the receipt itself leave the file, in one transaction. Nothing
// is shown; the error comes back (ok when done).
ErroBanco Remove_Venda_Em_Andamento(QSqlDatabase db, const QVariant& codCupom);

} // namespace Sintegra
} // namespace lumivo
