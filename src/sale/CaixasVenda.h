#pragma once
// The rules that live in the sale screen's boxes, as plain functions of their texts: the
// leading-number reading, the formatting of the amount boxes, the item total, the quantity
// multiplier and the clock. Texts are in the Brazilian forms whatever the machine's locale.

#include "base/LimitesVenda.h"
#include "base/NumeroBrasil.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumivo::CaixasVenda {

// Reads the number a text starts with: blanks skipped, a sign, digits and at most one decimal
// point; the first other character (a comma included) ends it. Nothing readable gives 0.
// "-1,50" gives -1, "1.234,50" gives 1.234.
Decimal LeituraInicial(QStringView texto);

// The change rule of the item total and subtotal boxes: a text whose leading number is below 0
// becomes "0"; a text that is a number becomes it with two decimals and grouping ("1234,5" ->
// "1.234,50"); any other text stays as it is.
QString RegraValor(const QString& texto);

// The item total from the quantity and unit price boxes: each read as a number (0 when it is
// none), multiplied exactly and brought to the nearest cent, halves away from zero.
Dinheiro TotalItem(const QString& quantidade, const QString& preco);

// The quantity box after the multiplier (X or *) on the code box's text: points become commas
// and a number is written with three decimals ("1.5" -> "1,500"); any other text is copied
// as it is ("1,2,3").
QString QuantidadeMultiplicador(const QString& codigo);

// The largest item every device and the sale screen's boxes hold without cutting a digit: the
// quantity field of the printers (7 digits, 3 decimals, the 8-character quantity box), their
// unit price (8 digits, 3 decimals), the item total box (13 characters) and a receipt total the
// payment dialog's amount box can still take.
inline constexpr qint64 QuantidadeMaximaMilesimos = 9999999;   // 9.999,999
inline constexpr qint64 PrecoMaximoCentavos = LimitesVenda::PrecoMaximoCentavos; // 99.999,99
inline constexpr qint64 TotalItemMaximoCentavos = 999999999;   // 9.999.999,99
inline constexpr qint64 TotalCupomMaximoCentavos = 9999999999; // 99.999.999,99

// Why an item of this quantity and unit price cannot be sold on a receipt already at
// `subtotal`: the first limit it passes, named with the limit; empty when it fits.
QString ItemForaDosLimites(const Decimal& quantidade, const Decimal& preco, Dinheiro subtotal);
// The same for a quantity alone (the multiplier).
QString QuantidadeForaDoLimite(const Decimal& quantidade);

// The status-bar clock: the date "dd/MM/yyyy" and the time "hh:mm".
QString DataRelogio(const QDateTime& agora);
QString HoraRelogio(const QDateTime& agora);

} // namespace lumivo::CaixasVenda
