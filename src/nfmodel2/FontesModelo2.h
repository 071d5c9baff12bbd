#pragma once
// Where the model-2 invoice tables live, for the model-2 windows and for the fiscal files that
// report them (Sintegra record 61, the period-sales files).

#include "base/Banco.h"

#include <optional>

namespace lumivo {

struct Contexto;

namespace ArquivoFiscal {
struct OrigemPeriodo;
}

namespace Sintegra {

// Where the model-2 invoices are read: in network mode the server, where the invoice window
// records them, once it answers a ping (none while it does not: no other table holds them);
// stand-alone the local file.
std::optional<FonteDados> FonteNotasModelo2(Contexto& ctx);
// Where a fiscal file's run reads them: the server its own check chose to read (the invoice window
// writes there), else the local file. No second check: a run has one source, and a failure of it
// stops the file.
FonteDados FonteNotasModelo2(const ArquivoFiscal::OrigemPeriodo& origem);
// Where the day rows typed by hand live: the data folder's if.db in network mode, the program
// folder's otherwise.
FonteDados FonteTb61Manual(const Contexto& ctx);

} // namespace Sintegra
} // namespace lumivo
