#pragma once
// Amounts as the sale screen's boxes show them, in the Brazilian number forms (1.234,56) whatever
// the machine's locale. Text turns into an exact Decimal or Dinheiro and back here; rounding is
// Decimal's rule, halves away from zero, as the amount formats of the system do.

#include "base/Dinheiro.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace lumivo {

// Reads "1.234,56", "-0,5", "3", " 12 ": blanks around, a sign, digits grouped by points, one
// comma and its decimals. Anything else, or no digit at all, is no number. Up to 18 digits.
std::optional<Decimal> lerDecimalBrasil(QStringView texto);

// `unidades` / 10^casas written with a decimal comma, `casas` decimals, and points grouping the
// thousands when `agrupar` (1234567 at 2 -> "12.345,67").
QString textoDecimalBrasil(qint64 unidades, int casas, bool agrupar = true);

// A whole number written with digits only (no sign, no blank), when it fits in 18 digits.
std::optional<qint64> digitosInteiro(QStringView texto);

// Money from Brazilian text, brought to the cent; nothing when the text is no number.
std::optional<Dinheiro> dinheiroBrasil(QStringView texto);
// "1.234,50"; without grouping "1234,50".
inline QString textoBrasil(Dinheiro valor, bool agrupar = true) {
    return textoDecimalBrasil(valor.emCentavos(), 2, agrupar);
}

// The calculator fill of an amount box: the digit typed joins the box's digits (none when its
// text is selected) and the amount is read from the right with two decimals ("0,05", "0,50",
// "5,00"); without grouping. Nothing when the result would pass `digitosMaximos` digits.
std::optional<QString> CalculadoraValor(const QString& figura, bool selecionada, QChar digito, int digitosMaximos = 13);

// The same fill over a whole box after a key (the registration windows' amount boxes): its
// digits, every other character dropped, read from the right with `casas` decimals and grouped
// ("123456" at 2 -> "1.234,56"); an emptied box shows zero ("0,00", "0,00000"). Digits past
// `digitosMaximos` are refused: the box keeps `anterior`.
QString CaixaValor(const QString& texto, int casas, const QString& anterior = {}, int digitosMaximos = 15);

// The calculator fill of a grouped amount box, key by key: a digit joins the box's digits (none
// when its text is selected), backspace drops the last one, Delete over a selected text empties
// it; the amount is read from the right with `casas` decimals and grouped ("1.234,56"), an
// emptied box showing zero. Nothing for any other key, or when the result would pass
// `digitosMaximos` digits: the box keeps its text.
std::optional<QString> TeclaCalculadora(const QString& texto, bool selecionada, QChar tecla, int casas,
                                        int digitosMaximos = 13);

} // namespace lumivo
