/*
 * Turns registered items and subtotal discounts into the fixed-width text lines of the on-screen
 * receipt. Item figures arrive as text in thousandths, become exact decimals, are rounded for
 * display and then padded or cut to their columns. Only the tax label depends on the global state,
 * and nothing here changes it.
 */
#include "sale/CupomTela.h"

#include "base/NumeroBrasil.h"
#include "base/Variaveis_Globais.h"

namespace lumivo::CupomTela {

namespace {

// Blanks in front; a longer text loses its leftmost characters.
QString direita(const QString& texto, int largura) {
    return texto.size() >= largura ? texto.right(largura) : QString(largura - texto.size(), QLatin1Char(' ')) + texto;
}

// A whole number of thousandths, as item registration writes them.
Decimal milesimos(const QString& texto) {
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    // Empty or non-numeric text counts as zero; in a total, that makes LinhasItem return nothing.
    if (!ok)
        return {};
    return Decimal::escalado(v, 3);
}

// The rounded value is an integer scaled by casas, so both calls need the same count: 12.340 at
// two places is 1234, then 12,34.
QString comCasas(const Decimal& d, int casas) { return textoDecimalBrasil(d.arredondado(casas), casas); }

} // namespace

QStringList Cabecalho() {
    return {QStringLiteral("       C U P O M   F I S C A L   E L E T R Ô N I C O      "),
            QString(58, QLatin1Char('=')),
            QStringLiteral("    CODIGO         DESCRICAO        UNIDADE      "),
            QStringLiteral("            QTD.    VALOR UNIT.       ST VALOR   "),
            QString(58, QLatin1Char('-'))};
}

QString RotuloTributo(const QString& codigo, const EstadoGlobal& g) {
    // These three codes are tested before the numeric lookup, so they never select a rate slot.
    if (codigo == QLatin1String("14"))
        return QStringLiteral("F1");
    if (codigo == QLatin1String("15"))
        return QStringLiteral("I1");
    if (codigo == QLatin1String("16"))
        return QStringLiteral("N1");
    bool ok = false;
    const int slot = codigo.toInt(&ok);
    if (!ok || slot < 1 || slot > static_cast<int>(g.TipoAliquota.size()))
        return {};
    // Slots count from 1 and the arrays from 0: code 02 reads index 1.
    const auto i = static_cast<size_t>(slot - 1);
    const Dinheiro taxa = dinheiroBrasil(g.ValorAliquota[i]).value_or(Dinheiro());
    QString texto = textoBrasil(taxa, false); // "#00.00": at least two whole digits
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    // A comma at index 1, as in 7,00, gets one zero in front and gives 07,00; 18,00 stays as it
    // is.
    if (virgula >= 0 && virgula < 2 && !texto.startsWith(QLatin1Char('-')))
        texto.prepend(QString(2 - virgula, QLatin1Char('0')));
    return g.TipoAliquota[i] + texto;
}

std::optional<QList<LinhaCupom>> LinhasItem(int numero, const ItemCodificado& item, const EstadoGlobal& g) {
    const int extra = item.decimais.trimmed() == QLatin1String("1") ? 1 : 0;

    const Decimal q = milesimos(item.quantidade);
    const qint64 qMilesimos = q.arredondado(3);
    const QString quantidade = qMilesimos % 1000 != 0 ? comCasas(q, 3 + extra) : QString::number(qMilesimos / 1000);
    const QString preco = direita(comCasas(milesimos(item.preco), 2 + extra), 10);
    const QString unidade = QString(item.unidade + QString(6, QLatin1Char(' '))).left(6);
    // The zero test follows the rounding: a total of 0.004 is dropped at two decimals but kept as
    // 4 when the extra decimal is on.
    const qint64 total = milesimos(item.total).arredondado(2 + extra);
    if (total == 0)
        return std::nullopt;
    const QString valor = textoDecimalBrasil(total, 2 + extra) + QStringLiteral("  ") + RotuloTributo(item.tributo, g);
    const QString descricao = item.descricao.left(15).leftJustified(15, QLatin1Char(' '));

    const QString inicio = QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0')) + QLatin1Char('-') +
                           item.codigo + QLatin1Char(' ') + descricao + QLatin1Char(' ') + unidade;
    // Exactly one unit fits on a single line, without quantity and price.
    if (qMilesimos == 1000)
        return QList<LinhaCupom>{{inicio + QLatin1Char(' ') + valor, 1, numero}};
    // The second value is 2 on the first line of a pair and 0 on its continuation, which carries
    // no item number.
    return QList<LinhaCupom>{{inicio, 2, numero},
                             {QString(4, QLatin1Char(' ')) + direita(quantidade, 9) + QStringLiteral(" x ") + preco +
                                  QStringLiteral(" = ") + direita(valor, 17),
                              0}};
}

QList<LinhaCupom> LinhasDescontoSubTotal(qint64 centavos) {
    const QString valor = QStringLiteral("-") + textoDecimalBrasil(centavos, 2);
    // Both lines are 46 characters wide (28 + 18 and 18 + 28), matching an item's second line: 4 +
    // 9 + 3 + 10 + 3 + 17.
    return {LinhaCupom{QString(28, u' ') + QString(18, u'-'), 0},
            LinhaCupom{QStringLiteral("    DESCONTO  ST. ") + valor.rightJustified(28, u' ').right(28), 0}};
}

} // namespace lumivo::CupomTela
