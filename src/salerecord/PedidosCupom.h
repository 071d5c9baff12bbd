#pragma once
// The pre-sale orders billed into the receipt in progress. Billing takes an order on the server
// (Status EmFaturamento, so no other billing takes it) and lists it against the local receipt
// (Tb_CupomXPedido), so that the receipt's close marks every one of them billed, a receipt that
// will not close gives every one back, and a receipt resumed after a stop knows them again.
//
// A give-back waits in the billed-mark queue (Tb_Prevenda_Baixa, document number 0) in the same
// local transaction that removes or cancels the receipt; the copy to the server applies it when
// the sale screen could not at once.

#include "base/Banco.h"

#include <QDate>
#include <QList>
#include <QVariant>

namespace lumivo {

struct Contexto;

namespace PedidosCupom {

// Tb_Prevenda.Status.
constexpr int Aberto = 0, Faturado = 1, EmFaturamento = 2;

// The queue's document number of a give-back: no document billed the order.
constexpr qint64 NumeroDevolucao = 0;

// The orders of local receipt `codCupom`, in the order they were billed; empty with `erro` set
// when the file could not be read.
QList<qint64> Lista(QSqlDatabase local, const QVariant& codCupom, ErroBanco* erro = nullptr);
// Lists order `pedido` against receipt `codCupom` (once).
ErroBanco Acrescenta(QSqlDatabase local, const QVariant& codCupom, qint64 pedido);
// Forgets the orders of receipt `codCupom`, in the caller's transaction when there is one.
ErroBanco Esquece(QSqlDatabase local, const QVariant& codCupom);
// The receipt `codCupom` will not close: each of its orders queued to be given back and the list
// forgotten, in the caller's transaction when there is one.
ErroBanco Devolve(QSqlDatabase local, const QVariant& codCupom, const QDate& data);

// A mark for the server queued in the local file: billed by document `numero`, or given back
// (NumeroDevolucao). A later mark of the same order takes the place of an earlier one.
ErroBanco Enfileira(QSqlDatabase local, qint64 pedido, qint64 numero, const QDate& data);

// The give-backs queued for `pedidos` applied on the server now (each order open again while it
// is still being billed) and taken off the queue; false when the server did not take them, which
// leaves them queued for the copy.
bool AplicaDevolucoes(Contexto& ctx, const QList<qint64>& pedidos);

// The give-backs waiting in the queue, applied on the server now as above.
bool AplicaDevolucoesPendentes(Contexto& ctx);

// "40, 41".
QString Texto(const QList<qint64>& pedidos);

} // namespace PedidosCupom
} // namespace lumivo
