#pragma once
// What the NFC-e arithmetic shares about the local receipt rows: the receipt in progress found
// by its CCF, and how an item is named in a message.

#include "base/Contexto.h"
#include "base/Cursor.h"
#include "base/ResultadoOperacao.h"

#include <cmath>
#include <optional>

namespace lumivo::Funcoes_NFCe::cupom_local {

inline FonteDados arquivoLocal(const Contexto& ctx) { return FonteDados::local(ctx.amb->pastaPrograma); }

inline qint64 ccfAtual(const Contexto& ctx) { return std::llround(ctx.g->ContadorCCF); }

// "Item 3 (ARROZ 5KG)": the item number within the receipt and its description.
inline QString nomeItem(const Cursor& item) {
    return QStringLiteral("Item %1 (%2)")
        .arg(item.texto(QStringLiteral("Id_Item")).trimmed(), item.texto(QStringLiteral("Descricao")).trimmed());
}

inline ResultadoOperacao erroBanco(const QString& texto, const Cursor& c) {
    return ResultadoOperacao::recusa(texto + c.erro().descricao);
}

} // namespace lumivo::Funcoes_NFCe::cupom_local
