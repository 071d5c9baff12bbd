#pragma once
// Schema upgrades of the local file and of the server database, run at every connect step.
// Tb_Usuario.Versao_Dados_Lumivo is their only memory: 0 (or unreadable) means the lists of that
// database still have to run, 1 that the column list has run, 2 that the fiscal-day counters and
// rates stored before have their one form too (base/FormaFiscal.h). Each step asks the database
// whether its column is already there or converts only what is not in form yet, so a list that
// runs again, on a half-upgraded file or on one whose Tb_Usuario has no row, changes nothing the
// second time. Both are silent. At every connect the local upgrade also mends item rows whose
// whole-number rate was recorded as hundredths ("0018" for 18 %), from the rates of their slots;
// rows already copied to the server are not touched.

#include "base/Contexto.h"

#include <functional>

namespace lumivo::Funcoes_Genericas {

// The version the lists bring a database to.
inline constexpr int VersaoAtualDados = 3;

// Upgrades if.db in the program folder through a connection of its own.
void AtualizaBDLocal(Contexto& ctx);
// Upgrades the server database of ServidorBD through a connection of its own. A server that is
// not configured, does not answer the ping or refuses the connection is left alone quickly.
void AtualizaBDServidor(Contexto& ctx);

// The version a database holds: 0 when it cannot be read, is Null, not a number or the table
// has no row.
int VersaoDados(const QSqlDatabase& db);

// Name of the operating system's default printer, given by the window layer (printing is not
// part of the logic library); empty when there is none, which skips the non-fiscal printer fill.
using ProvedorImpressoraPadrao = std::function<QString()>;
void definirImpressoraPadrao(ProvedorImpressoraPadrao provedor);
QString ImpressoraPadrao();

} // namespace lumivo::Funcoes_Genericas
