#pragma once
// What the NFC-e arithmetic shares about the local receipt rows: the receipt in progress found
// by its CCF, and how an item is named in a message.

#include "base/Contexto.h"
#include "base/CupomEmAndamento.h"
#include "base/Cursor.h"
#include "base/FormaFiscal.h"
#include "base/ResultadoOperacao.h"

#include <cmath>
#include <optional>

namespace lumivo::Funcoes_NFCe::cupom_local {

inline FonteDados arquivoLocal(const Contexto& ctx) { return FonteDados::local(ctx.amb->pastaPrograma); }

inline qint64 ccfAtual(const Contexto& ctx) { return std::llround(ctx.g->ContadorCCF); }

// The rows of Tb_Cupom that are a sale in progress (base/CupomEmAndamento.h).
inline QString condicaoEmAndamento(bool nfce) { return CupomEmAndamento::condicao(nfce); }

// "Item 3 (ARROZ 5KG)": the item number within the receipt and its description.
inline QString nomeItem(const Cursor& item) {
    return QStringLiteral("Item %1 (%2)")
        .arg(item.texto(QStringLiteral("Id_Item")).trimmed(), item.texto(QStringLiteral("Descricao")).trimmed());
}

// A note is built from exactly one receipt row of the CCF being closed; the refusal otherwise.
inline ResultadoOperacao exigeCupomUnico(const Cursor& cupom, qint64 ccf) {
    const QString naoEmitida = QStringLiteral(": NFC-e não emitida!");
    if (cupom.contagem() == 1)
        return ResultadoOperacao::feito();
    return ResultadoOperacao::recusa(
        cupom.vazio() ? QStringLiteral("Cupom %1 não encontrado").arg(ccf) + naoEmitida
                      : QStringLiteral("Há %1 cupons com o número %2").arg(cupom.contagem()).arg(ccf) + naoEmitida);
}

inline ResultadoOperacao erroBanco(const QString& texto, const Cursor& c) {
    return ResultadoOperacao::recusa(texto + c.erro().descricao);
}

// A note's number, from its access key.
inline qint64 numeroDaChave(const QString& chave) { return chave.trimmed().mid(25, 9).toLongLong(); }

// The receipt's document number is its note's, as a printer's receipt carries its COO: the row on
// `cupom` (saved by the caller, in the caller's transaction) takes it in the counters' stored
// form, and the receipt's payment rows (its CCF) take it here. False when the payments were not
// changed, with the reason on `c`.
inline bool numeroDaNota(const Contexto& ctx, Cursor& cupom, Cursor& c, const QString& chave) {
    const qint64 numero = numeroDaChave(chave);
    cupom.definir(QStringLiteral("COO"), FormaFiscal::contador(numero));
    c.apontar(arquivoLocal(ctx));
    return c.executar(QStringLiteral("UPDATE Tb_FinalizadoraXCupom SET COO = :n WHERE TRIM(S_Fiscal) = :s AND CCF = :c"),
                      {{QStringLiteral(":n"), numero},
                       {QStringLiteral(":s"), ctx.g->NumeroSerieECF.trimmed()},
                       {QStringLiteral(":c"), ccfAtual(ctx)}}) >= 0;
}

} // namespace lumivo::Funcoes_NFCe::cupom_local
