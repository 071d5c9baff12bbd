#pragma once
// How the fiscal-day rows read the printer's fixed-position answers and shape their columns.

#include <QString>
#include <optional>

namespace lumivo::Sintegra {

// How every message of a Z whose rows were not recorded begins: the day stays pending.
inline const QString PrefixoReducaoPendente = QStringLiteral("Redução Z pendente: ");

// A field of digits (blanks around allowed) as its integer: amounts with implied decimals stay
// exact. Nothing when the field holds anything else or nothing.
std::optional<qint64> digitos(const QString& campo);

// The printer's user number as the fiscal rows carry it: "01" when unknown, else two digits.
QString usuarioECF(const QString& numeroUsuario);

// Characters `inicio` (1-based) to `inicio + n - 1` of a record, as its layout counts them.
inline QString posicao(const QString& registro, int inicio, int n) { return registro.mid(inicio - 1, n); }

} // namespace lumivo::Sintegra
