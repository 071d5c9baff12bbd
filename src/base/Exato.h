#pragma once
// Exact decimal amounts: money and quantities are integers of a fixed number of decimal places
// (hundredths of money, thousandths of a quantity). Texts enter and leave here, at one boundary,
// so no amount passes through a binary fraction on its way to a device, a row or a file.

#include <QString>
#include <QVariant>
#include <optional>

namespace lumivo::Exato {

// A decimal text as an integer of 10^-casas: "1,37" (2) -> 137, "2,700" (3) -> 2700,
// "1.234,50" (2) -> 123450, "3.699" (3) -> 3699. A comma is the decimal mark when there is one
// (dots are then digit grouping); otherwise a dot is. Digits past `casas` are rounded half away
// from zero. Nothing when the text is not a number.
std::optional<qint64> ler(const QString& texto, int casas);

// The value as text with `casas` decimals: texto(369, 2) -> "3,69"; banco() uses a point, the
// form a NUMERIC column takes in both engines.
QString texto(qint64 valor, int casas, QChar separador = u',');
inline QString banco(qint64 valor, int casas) { return texto(valor, casas, u'.'); }

// From `de` to `para` decimals. More decimals: exact. Fewer: rounded half away from zero, or cut.
qint64 arredonda(qint64 valor, int de, int para);
qint64 trunca(qint64 valor, int de, int para);

// A NUMERIC column as read back: SQLite gives a double or an integer, PostgreSQL a text; the
// value is taken to `casas` decimals (rounded, so a stored 3.699 reads as 3699 at 3 places).
qint64 doBanco(const QVariant& valor, int casas);

} // namespace lumivo::Exato
