#pragma once
// What the cash turn and the cash movements share: the local file they write in, and how a
// write they could not make is told.

#include "base/Banco.h"

#include <optional>

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

// The local file through the connection the shared local cursor uses, so a write joins a
// transaction its caller holds there.
QSqlDatabase BancoLocalCaixa(Contexto& ctx, ErroBanco* erro);

// The local file, or nothing after FalhaGravacaoCaixa with `textoFalha` when it cannot be opened.
std::optional<QSqlDatabase> AbreBancoCaixa(Contexto& ctx, const QString& textoFalha);

// A box with the routine's text and, on its own line, the database's reason; both logged.
void FalhaGravacaoCaixa(Contexto& ctx, const QString& texto, const ErroBanco& erro);

} // namespace Funcoes_Genericas
} // namespace lumivo
