#pragma once
// The product records as the product windows, the pre-sale orders and the purchases read them:
// the lists of the product search (local file or server, the server's joined with its stock),
// the tax-situation text of an index, and one product read by its code.

#include "base/Banco.h"
#include "base/ListaPaginada.h"

#include <QString>
#include <optional>

namespace lumivo::Produtos {

// The tax-situation text of an index ("01" -> "T03,00", "14" -> "F1"); nullopt for an index the
// table does not hold ("1", "07"), whose row then keeps what it has.
std::optional<QString> SituacaoTributaria(const QString& st);

// The product list in description order: the local file's products, or the server's products
// that have a stock row (their stock column is Tb_Estoque's). `referencia` filters by any part
// of the reference, as typed.
ConsultaLista ListaLocal(const FonteDados& fonte);
ConsultaLista ListaServidor(const FonteDados& fonte, const QString& referencia = {});
ConsultaLista ListaLocalPorReferencia(const FonteDados& fonte, const QString& referencia);

// The list's ordering expression and key (the search index's columns).
QString OrdemLista();
QString ChaveLista();

} // namespace lumivo::Produtos
