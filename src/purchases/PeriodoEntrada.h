#pragma once
// The two date boxes of the back-office queries (typed ddmmyyyy behind a "##/##/####" mask) and
// their checks, the same in every query: "Datas Incorretas" for a date that is not complete or
// not a date, "Data Inicial maior que Data Final" for a start after the end; equal dates pass.
// Also the databases the queries read: the purchase tables where the purchase window keeps them,
// the sale tables and products in the program folder's file.

#include "base/Banco.h"

#include <QDate>
#include <QString>
#include <optional>

namespace lumivo {

struct Contexto;

namespace Mod_ICMP {
class Sonda;
}

namespace PeriodoEntrada {

enum class Resultado { Valido, Incorreto, Invertido };

// Checks the two boxes; shows the message (critical icon, no title) when they fail.
Resultado verifica(Contexto& ctx, const QString& inicial, const QString& final, QDate& de, QDate& ate);

// The purchase window's database: the data folder's file in network mode, the program folder's
// stand-alone.
FonteDados fonteCompras(const Contexto& ctx);

// The ping before the data folder's file is used (through `sonda` when given): true when the
// server answered.
bool servidorResponde(Contexto& ctx, Mod_ICMP::Sonda* sonda);

} // namespace PeriodoEntrada
} // namespace lumivo
