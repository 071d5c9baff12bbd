#pragma once
// Block C of the COTEP period file: C001 to C990 (purchase and outgoing invoices, model-2
// invoices, each fiscal device's reductions, receipts and items of the period).
//
// Where each family is read:
//   - purchase invoices and their items (C100, C170, C190): the purchase windows' file, the data
//     folder's if.db in network mode and the program folder's stand-alone, one query for all;
//   - model-2 invoices (C350, C370, C390): the server when network mode is on and it answers,
//     else the local file (the data folder's in network mode);
//   - devices (C400): this terminal's Tb_ECF; reductions, totals, receipts and items (C405 to
//     C490): the period reader, the server's rows merged with the local ones not yet uploaded,
//     streamed.

#include <QDate>

namespace lumivo {

struct Contexto;

namespace ArquivoFiscal {
struct OrigemPeriodo;
}

namespace Cotep {

class EscritaEfd;

// Writes block C of [inicio, fim] from C001 to C990 into `efd`, after 0990 and before D001. With
// nothing in the period: "|C001|1|" and "|C990|2|". False when the file must stop (a value a
// register cannot hold, a database error): efd.erro() says why and the file is given up.
[[nodiscard]] bool escreveBlocoC(Contexto& ctx, EscritaEfd& efd, const QDate& inicio, const QDate& fim);
// The same with the period's databases already chosen (ArquivoFiscal::origemPeriodo).
[[nodiscard]] bool escreveBlocoC(Contexto& ctx, EscritaEfd& efd, const QDate& inicio, const QDate& fim,
                                 const ArquivoFiscal::OrigemPeriodo& origem);

} // namespace Cotep
} // namespace lumivo
