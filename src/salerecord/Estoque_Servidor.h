#pragma once
// The server stock (Tb_Estoque) moved by the copy of the sales: a sold quantity taken out, a
// returned one given back. Quantities are exact millionths; the stock keeps thousandths. Each
// movement moves the product's own stock (PRODUTOS.QD) by the same quantity: that is the stock
// the inventory records and the stock lists read, which purchases and model-2 invoices move too.

#include "base/Banco.h"

#include <QDate>
#include <QMap>
#include <optional>

namespace lumivo::Sintegra {

// Takes `quantidade` (millionths, above 0) of the product out of the server stock: the new QD
// is rounded to three decimals (half away from zero) and Dt_Venda becomes `hoje`. A product
// without a stock row gets one, starting from 0. Runs inside the caller's server transaction.
[[nodiscard]] bool Baixa_Estoque(const QSqlDatabase& servidor, qint64 produto, qint64 quantidade, const QDate& hoje,
                                 ErroBanco* erro = nullptr);
// Gives `quantidade` back, the same way.
[[nodiscard]] bool Estorna_Estoque(const QSqlDatabase& servidor, qint64 produto, qint64 quantidade, const QDate& hoje,
                                   ErroBanco* erro = nullptr);

// Adds `variacao` (millionths, any sign) to the product's stock; Dt_Venda becomes `data` when
// one is given and is left alone otherwise (a cancelled receipt's stock coming back).
[[nodiscard]] bool MoveEstoque(const QSqlDatabase& servidor, qint64 produto, qint64 variacao,
                               const std::optional<QDate>& data, ErroBanco* erro = nullptr);

// Moves an existing stock row only, as MoveEstoque does with a date: a product without a stock row
// keeps none (`movido` false), so a pre-sale order knows which items it really wrote off.
[[nodiscard]] bool MoveEstoqueExistente(const QSqlDatabase& servidor, qint64 produto, qint64 variacao,
                                        const QDate& data, bool& movido, ErroBanco* erro = nullptr);

// Adds `milesimos` (thousandths, any sign) to the product's own stock PRODUTOS.QD in `db`, where
// the terminal's file holds the product master (stand-alone): a sale item takes it out, its
// undoing gives it back. A file without the product (network mode) has nothing to move.
[[nodiscard]] bool MoveEstoqueProduto(const QSqlDatabase& db, qint64 produto, qint64 milesimos, ErroBanco* erro = nullptr);

// Several products at once, in one transaction of the caller: their rows are locked in code
// order (two terminals never wait on each other in a circle), then moved as MoveEstoque does.
[[nodiscard]] bool MoveEstoques(const QSqlDatabase& servidor, const QMap<qint64, qint64>& variacoes,
                                const std::optional<QDate>& data, ErroBanco* erro = nullptr);

} // namespace lumivo::Sintegra
