/*
 * Turns the sale boxes' texts into exact decimals and back, with no state kept between calls. The
 * amount rule and the item total tolerate unreadable text by leaving it alone or counting it as 0.
 * The limit checks answer with the cashier's message, where an empty text means the item may go
 * on.
 */
#include "sale/CaixasVenda.h"

namespace lumivo::CaixasVenda {

// Blanks are skipped between digits too, so "1 234" gives 1234. Digits gather in an integer while
// escala counts those after the point: "-0.05" ends as mantissa 5, escala 2, negated.
Decimal LeituraInicial(QStringView texto) {
    qint64 mantissa = 0;
    int escala = 0;
    bool negativo = false;
    qsizetype i = 0;
    auto pulaBrancos = [&] {
        while (i < texto.size() && (texto[i] == u' ' || texto[i] == u'\t'))
            ++i;
    };
    pulaBrancos();
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) {
        negativo = texto[i] == u'-';
        ++i;
    }
    bool ponto = false;
    int digitos = 0;
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u' ' || c == u'\t')
            continue;
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            if (digitos == 18)
                break; // beyond what the amounts hold
            // Zeros before the first significant digit are not counted, but zeros after the point
            // are, which keeps both mantissa and escala within 18 digits and the qint64 from
            // overflowing.
            if (mantissa != 0 || c != u'0' || ponto)
                ++digitos;
            mantissa = mantissa * 10 + (c.unicode() - u'0');
            if (ponto)
                ++escala;
        } else if (c == u'.' && !ponto) {
            ponto = true;
        } else {
            break;
        }
    }
    return Decimal::escalado(negativo ? -mantissa : mantissa, escala);
}

QString RegraValor(const QString& texto) {
    const Decimal inicial = LeituraInicial(texto);
    // The replacement "0" goes through the same formatting as any other number.
    const QString t = inicial.sinal() < 0 ? QStringLiteral("0") : texto;
    const auto valor = dinheiroBrasil(t);
    return valor ? textoBrasil(*valor) : t;
}

Dinheiro TotalItem(const QString& quantidade, const QString& preco) {
    const Decimal q = lerDecimalBrasil(quantidade).value_or(Decimal{});
    const Decimal p = lerDecimalBrasil(preco).value_or(Decimal{});
    return Dinheiro::arredondado(q * p);
}

QString QuantidadeMultiplicador(const QString& codigo) {
    QString t = codigo;
    // Done before the parse, so "1.234" is read as 1,234 and not as a grouped thousand.
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    const auto q = lerDecimalBrasil(t);
    return q ? textoDecimalBrasil(q->arredondado(3), 3, false) : t;
}

QString QuantidadeForaDoLimite(const Decimal& quantidade) {
    if (quantidade > Decimal::escalado(QuantidadeMaximaMilesimos, 3))
        return QStringLiteral("Quantidade acima do limite de %1!").arg(textoDecimalBrasil(QuantidadeMaximaMilesimos, 3));
    return {};
}

QString ItemForaDosLimites(const Decimal& quantidade, const Decimal& preco, Dinheiro subtotal) {
    if (QString q = QuantidadeForaDoLimite(quantidade); !q.isEmpty())
        return q;
    if (preco > Decimal::escalado(PrecoMaximoCentavos, 2))
        return QStringLiteral("Preço unitário acima do limite de R$ %1!").arg(textoDecimalBrasil(PrecoMaximoCentavos, 2));
    // Quantity and price are bounded by now, so the product stays far inside what Dinheiro holds.
    // Totals equal to a limit pass: 100 x 99.999,99 gives 9.999.999,00 and fits, 101 does not.
    const Dinheiro total = Dinheiro::arredondado(quantidade * preco);
    if (total.emCentavos() > TotalItemMaximoCentavos)
        return QStringLiteral("Total do item acima do limite de R$ %1!").arg(textoDecimalBrasil(TotalItemMaximoCentavos, 2));
    if ((subtotal + total).emCentavos() > TotalCupomMaximoCentavos)
        return QStringLiteral("Total do cupom acima do limite de R$ %1!").arg(textoDecimalBrasil(TotalCupomMaximoCentavos, 2));
    return {};
}

QString DataRelogio(const QDateTime& agora) { return agora.date().toString(QStringLiteral("dd/MM/yyyy")); }

QString HoraRelogio(const QDateTime& agora) { return agora.time().toString(QStringLiteral("hh:mm")); }

} // namespace lumivo::CaixasVenda
