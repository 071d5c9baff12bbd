/*
 * Maps a button set to the ordered list of answers it offers, and picks the default button's
 * answer out of that list; a separate table gives each answer its caption.
 */
#include "base/Mensagens.h"

#include <array>

namespace lumivo {

namespace {
QList<Resposta> botoesDe(Botoes b) {
    switch (b) {
    case Botoes::Ok:
        return {Resposta::Ok};
    case Botoes::OkCancelar:
        return {Resposta::Ok, Resposta::Cancelar};
    case Botoes::AbortarRepetirIgnorar:
        return {Resposta::Abortar, Resposta::Repetir, Resposta::Ignorar};
    case Botoes::SimNaoCancelar:
        return {Resposta::Sim, Resposta::Nao, Resposta::Cancelar};
    case Botoes::SimNao:
        return {Resposta::Sim, Resposta::Nao};
    case Botoes::RepetirCancelar:
        return {Resposta::Repetir, Resposta::Cancelar};
    }
    // Reached only by a value outside the enumerators; it keeps the list non-empty, which
    // respostaPadrao needs to index it.
    return {Resposta::Ok};
}
} // namespace

Resposta respostaPadrao(const Caixa& caixa) {
    const QList<Resposta> b = botoesDe(caixa.botoes);
    // Positions count from 1 and are clamped to the buttons present: with SimNao, 3 becomes index
    // 1 (Nao) and 0 becomes index 0 (Sim).
    const int i = qBound(1, caixa.padrao, static_cast<int>(b.size())) - 1;
    return b[i];
}

QString nomeResposta(Resposta r) {
    // Indexed by the enumerator's value, so the order must stay that of Resposta.
    static const std::array<const char*, 7> nomes = {"OK", "Cancelar", "Abortar", "Repetir",
                                                     "Ignorar", "Sim", "Não"};
    return QString::fromUtf8(nomes[static_cast<size_t>(r)]);
}

} // namespace lumivo
