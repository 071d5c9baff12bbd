#pragma once
// The invoice lists of the purchase queries, read a page at a time (ListaPaginada) and kept as the
// grid shows them: the first page at a search, the next ones as the grid reaches its end.

#include "base/ListaPaginada.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace lumivo {

// One row of the list as its grid shows it.
using FormatoNota = std::function<QStringList(const ListaPaginada&, int)>;

// The rows of `lista` that `linhas` does not hold yet, appended in the list's order.
inline void copiaNotas(const ListaPaginada& lista, QList<QStringList>& linhas, const FormatoNota& formato) {
    for (int i = static_cast<int>(linhas.size()); i < lista.linhas(); ++i)
        linhas.append(formato(lista, i));
}

// The page after the rows held, appended; false when reading it failed (lista.erro() says why).
inline bool paginaSeguinte(ListaPaginada& lista, QList<QStringList>& linhas, const FormatoNota& formato) {
    if (!lista.canFetchMore({}))
        return true;
    const int antes = lista.linhas();
    lista.fetchMore({});
    if (lista.linhas() == antes && !lista.erro().ok())
        return false;
    copiaNotas(lista, linhas, formato);
    return true;
}

} // namespace lumivo
