/*
 * Multiplies a receipt's subtotal by its tax rate, keeps the result in the shared state and words
 * the footer line from it.
 */
#include "base/TributosAproximados.h"

#include "base/Variaveis_Globais.h"

namespace lumivo::Funcoes_Genericas {

void CalculaTributosAproximados(EstadoGlobal& g) {
    g.TributosAproximados = Dinheiro();
    // Negated so that a NaN rate also stops here.
    if (!(g.IndiceICMS > 0))
        return;
    const auto subtotal = Decimal::deDouble(g.SubTotalECF);
    const auto indice = Decimal::deDouble(g.IndiceICMS);
    if (!subtotal || !indice)
        return;
    // 257,25 at 13,45 gives 34,600125, stored as 34,60.
    g.TributosAproximados = Dinheiro::arredondado((*subtotal * *indice).porDezElevado(2));
}

QString LinhaTributosAproximados(const EstadoGlobal& g) {
    const auto indice = Decimal::deDouble(g.IndiceICMS);
    const QString taxa = indice ? indice->textoExato().replace(u'.', u',') : QStringLiteral("0");
    return QStringLiteral("Val Aprox dos Tributos:R$") + g.TributosAproximados.texto(u',') + u'(' + taxa +
           QStringLiteral("%)Fonte IBPT");
}

} // namespace lumivo::Funcoes_Genericas
