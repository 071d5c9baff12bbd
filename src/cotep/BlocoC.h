#pragma once
// Block C of the COTEP period file: C001 to C990 (purchase and outgoing invoices, model-2
// invoices, each fiscal device's reductions, receipts and items of the period).

#include <QDate>

namespace lumivo {

struct Contexto;

namespace Cotep {

class EscritaEfd;

// Writes block C of [inicio, fim] from C001 to C990 into `efd`, after 0990 and before D001. With
// nothing in the period: "|C001|1|" and "|C990|2|". False when the file must stop (a value a
// register cannot hold, a database error): efd.erro() says why and the file is given up.
[[nodiscard]] bool escreveBlocoC(Contexto& ctx, EscritaEfd& efd, const QDate& inicio, const QDate& fim);

} // namespace Cotep
} // namespace lumivo
