#pragma once
// The pre-sale orders billed into the receipt in progress. Billing takes an order on the server
// (Status EmFaturamento, so no other billing takes it) and lists it against the local receipt
// (Tb_CupomXPedido) in the transaction that writes its first item's row, so that the receipt's
// close marks every one of them billed, a receipt that will not close gives every one back, and a
// receipt resumed after a stop knows them again. An order taken that no receipt lists (a stop
// before its first row) is given back by the start, or by the copy when the start found the
// server away.
//
// A give-back waits in the billed-mark queue (Tb_Prevenda_Baixa, document number 0) in the same
// local transaction that removes or cancels the receipt; the copy to the server applies it when
// the sale screen could not at once. The server knows the till that holds an order being billed
// (Serie_Faturamento, its device serial): only that till gives it back.
//
// Items of an order that did not reach the receipt are kept (Tb_PedidoItemFora) until the
// order's billed mark, which gives back on the server what they had written off: every item of
// the order from when the billing takes it, each leaving as its row is written in the receipt,
// so a stop between two items leaves the ones not sold there.

#include "base/Banco.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <functional>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;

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
// Takes order `pedido` off the list of receipt `codCupom`.
ErroBanco Retira(QSqlDatabase local, const QVariant& codCupom, qint64 pedido);
// Forgets the orders of receipt `codCupom`, in the caller's transaction when there is one.
ErroBanco Esquece(QSqlDatabase local, const QVariant& codCupom);
// The receipt `codCupom` will not close: each of its orders queued to be given back (keeping what
// it wrote off, which the receipt's items and their cancelled-stock rows no longer count) and the
// list forgotten, in the caller's transaction when there is one.
ErroBanco Devolve(QSqlDatabase local, const QVariant& codCupom, const QDate& data);
// The receipt `codCupom` closed as document `numero`: each of its orders queued to be marked
// billed and the list forgotten, in the caller's transaction when there is one.
ErroBanco Fatura(QSqlDatabase local, const QVariant& codCupom, qint64 numero, const QDate& data);

// The till's own name on the orders it bills: its device serial.
QString Serie(const EstadoGlobal& g);

// Order items `itens` (Tb_PrevendaXItem.ID) of order `pedido` did not reach the receipt billing it.
ErroBanco AcrescentaItensFora(QSqlDatabase local, qint64 pedido, const QList<qint64>& itens);
// Order item `item` of order `pedido` reached the receipt: no longer left out.
ErroBanco ItemVendido(QSqlDatabase local, qint64 pedido, qint64 item);
// The left-out items of `pedidos` forgotten, in the caller's transaction when there is one.
ErroBanco EsqueceItensFora(QSqlDatabase local, const QList<qint64>& pedidos);

// On `servidor`, in the caller's transaction: each of `pedidos` not yet billed is marked billed on
// `data`, its bills take document number `numero`, and what its left-out items had written off
// goes back to the stock (their Estoque_Baixado to 0). An order already billed is left as it is,
// so marking twice gives nothing back twice.
ErroBanco MarcaFaturados(QSqlDatabase servidor, QSqlDatabase local, const QList<qint64>& pedidos,
                         qint64 numero, const QDate& data);
// On `servidor`, in the caller's transaction: `pedido` open again, only while till `serie` holds it
// being billed.
ErroBanco DevolveNoServidor(QSqlDatabase servidor, qint64 pedido, const QString& serie);

// Every queued mark applied on `servidor`, each in its own server transaction and taken off the
// queue (with the order's left-out items) after its commit. False at the first mark the server
// did not take (told to `registra`), which leaves it and the later ones queued.
bool AplicaFila(QSqlDatabase servidor, QSqlDatabase local, const QString& serie,
                const std::function<void(const QString&)>& registra);

// Each order till `serie` holds being billed on `servidor` that it bills no more (in no receipt's
// list, not queued to be marked billed, not `naTela`, the order the sale screen is billing) is
// queued in the local file to be given back: a stop took it between its taking and its listing.
// Told to `registra` when a file could not be read or written.
void EnfileiraSoltos(QSqlDatabase servidor, QSqlDatabase local, const QString& serie, qint64 naTela,
                     const QDate& hoje, const std::function<void(const QString&)>& registra);

// The start, after the receipt left in progress was resumed or cancelled: the orders still listed
// against a closed receipt are queued to be marked billed with its number, those of a cancelled
// one to be given back; then, when the server answers, every order this till holds being billed
// that no receipt of it lists any more is given back (a stop before its receipt listed it), and
// the queue is applied. The orders of a receipt on screen or still in progress stay being billed.
void RetomaNaPartida(Contexto& ctx);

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
