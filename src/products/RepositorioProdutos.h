#pragma once
// The product records as the product windows, the pre-sale orders and the purchases read them:
// the lists of the product search (local file or server, the server's joined with its stock),
// the tax-situation text of an index, and one product read by its code.

#include "base/Banco.h"
#include "base/ListaPaginada.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace lumivo {
class Cursor;
struct EstadoGlobal;
}

namespace lumivo::Produtos {

// The tax-situation text of an index, from the terminal's rate table, the one the sale charges
// by: a slot 01 to 13 gives its type and rate ("01" with ALIQUOTA1 T18,00 -> "T18,00"), 14 to 16
// "F1", "I1", "N1"; nullopt for an index that names no programmed slot ("1", an empty slot),
// whose row then keeps what it has.
std::optional<QString> SituacaoTributaria(const EstadoGlobal& g, const QString& st);

// The product list in description order: the local file's products, or the server's products
// that have a stock row (their stock column is Tb_Estoque's). `referencia` filters by any part
// of the reference, as typed.
ConsultaLista ListaLocal(const FonteDados& fonte);
ConsultaLista ListaServidor(const FonteDados& fonte, const QString& referencia = {});
ConsultaLista ListaLocalPorReferencia(const FonteDados& fonte, const QString& referencia);

// The list's ordering expression and key (the search index's columns).
QString OrdemLista();
QString ChaveLista();

// One product by its code, every column of the row keyed by its name in upper case (the engines
// report names in different cases); a Null column is a null QVariant. `produto` is nullopt when
// no row has that code. False when the database failed, with its error in `erro`.
[[nodiscard]] bool LeProduto(const QSqlDatabase& db, qint64 codigo, std::optional<QVariantMap>& produto,
                             ErroBanco* erro = nullptr);
// The same read through a cursor pointed at the database, for a window that reads product after
// product: the cursor keeps the statement prepared, so on the server each read is one exchange
// instead of a statement made, run and dropped (three).
[[nodiscard]] bool LeProduto(Cursor& cursor, qint64 codigo, std::optional<QVariantMap>& produto,
                             ErroBanco* erro = nullptr);
// The products whose own code is `codigo` or whose supplier code is its digits ("123" for 000123),
// each row as LeProduto gives it, in description order and then by code; read through `cursor` as
// above.
[[nodiscard]] bool LeProdutosPorCodigo(Cursor& cursor, qint64 codigo, QList<QVariantMap>& produtos,
                                       ErroBanco* erro = nullptr);

// A new row with these columns (name in any case -> value); the others take the table's
// defaults. Amounts go as exact text with a point ("1234.56", Exato::banco), never as doubles.
// A name that is not a column of PRODUTOS is refused before anything is written, and so is a
// code already registered (the database's own refusal).
[[nodiscard]] bool InsereProduto(const QSqlDatabase& db, const QVariantMap& colunas, ErroBanco* erro = nullptr);

// Writes these columns, and only these, into the row of `codigo`; a column left out keeps what
// it holds (the stock among them). False, with nothing written, when no row has that code.
[[nodiscard]] bool AtualizaProduto(const QSqlDatabase& db, qint64 codigo, const QVariantMap& colunas,
                                   ErroBanco* erro = nullptr);

// Deletes the row of `codigo`. False when no row has that code.
[[nodiscard]] bool ExcluiProduto(const QSqlDatabase& db, qint64 codigo, ErroBanco* erro = nullptr);

// Adds `movimento` thousandths (negative for an exit) to the stock QD of `codigo`, summed by the
// database on the row itself and kept at three decimals; the stock may go below zero. False when
// no row has that code.
[[nodiscard]] bool MovimentaEstoque(const QSqlDatabase& db, qint64 codigo, qint64 movimento,
                                    ErroBanco* erro = nullptr);

} // namespace lumivo::Produtos
