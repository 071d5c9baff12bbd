/*
 * Converts between Brazilian number text and exact integers or decimals, and turns keystrokes in
 * amount boxes into amounts. The box functions reduce the text to its digits, read them as one
 * whole number of the smallest unit and hand that to textoDecimalBrasil, which puts the comma
 * back. No floating point takes part.
 */
#include "base/NumeroBrasil.h"

namespace lumivo {

namespace {

// Eighteen nines still fit in a qint64, so the mantissa cannot overflow while digits are added.
constexpr int MaxDigitos = 18;

} // namespace

std::optional<qint64> digitosInteiro(QStringView texto) {
    if (texto.isEmpty() || texto.size() > 18)
        return std::nullopt;
    for (QChar c : texto)
        if (!c.isDigit())
            return std::nullopt;
    return texto.toLongLong();
}

// Collects the digits into one mantissa and counts those after the comma: "-1.234,50" gives 123450
// with scale 2, negated at the end.
std::optional<Decimal> lerDecimalBrasil(QStringView texto) {
    const QStringView t = texto.trimmed();
    qint64 mantissa = 0;
    int escala = 0;
    bool negativo = false;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negativo = t[i] == u'-';
        ++i;
    }
    int digitos = 0;
    bool temDigito = false;
    bool decimais = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            temDigito = true;
            // After the comma a zero does count: "0,05" skips the first 0, then takes 0 and 5,
            // giving mantissa 5 with scale 2.
            if (digitos == 0 && c == u'0' && !decimais)
                continue; // leading zeros carry nothing
            if (++digitos > MaxDigitos)
                return std::nullopt;
            mantissa = mantissa * 10 + (c.unicode() - u'0');
            if (decimais)
                ++escala;
        } else if (c == u',' && !decimais) {
            decimais = true;
        } else if (c == u'.' && !decimais && temDigito) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    // A blank text, a lone sign or a lone comma ends here.
    if (!temDigito)
        return std::nullopt;
    return Decimal::escalado(negativo ? -mantissa : mantissa, escala);
}

std::optional<Dinheiro> dinheiroBrasil(QStringView texto) {
    const auto d = lerDecimalBrasil(texto);
    return d ? std::optional<Dinheiro>(Dinheiro::arredondado(*d)) : std::nullopt;
}

QString textoDecimalBrasil(qint64 unidades, int casas, bool agrupar) {
    const bool negativo = unidades < 0;
    // Through the unsigned magnitude, so the smallest value has one too; at least one whole digit.
    const quint64 abs = negativo ? 0 - static_cast<quint64>(unidades) : static_cast<quint64>(unidades);
    // Padding to one digit more than the decimals keeps a whole part: 5 at 2 decimals becomes
    // "005", then "0,05".
    const QString digitos = QString::number(abs).rightJustified(casas + 1, QLatin1Char('0'));
    QString inteiro = digitos.left(digitos.size() - casas);
    // Works from the right, so an inserted point does not shift the places still to come:
    // "1234567" becomes "1234.567", then "1.234.567".
    if (agrupar)
        for (qsizetype pos = inteiro.size() - 3; pos > 0; pos -= 3)
            inteiro.insert(pos, QLatin1Char('.'));
    QString r = negativo ? QStringLiteral("-") + inteiro : inteiro;
    if (casas > 0)
        r += QLatin1Char(',') + digitos.right(casas);
    return r;
}

std::optional<QString> CalculadoraValor(const QString& figura, bool selecionada, QChar digito, int digitosMaximos) {
    QString digitos = selecionada ? QString() : figura;
    digitos.remove(u',');
    digitos.remove(u'.');
    digitos += digito;
    const auto n = digitosInteiro(digitos);
    // The length is taken from the number, so the zeros in front of "0,05" do not use up the
    // limit.
    if (!n || QString::number(*n).size() > digitosMaximos)
        return std::nullopt;
    return textoDecimalBrasil(*n, 2, false);
}

QString CaixaValor(const QString& texto, int casas, const QString& anterior, int digitosMaximos) {
    QString digitos;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    // Zeros left by the earlier display go before the limit is checked: "0,051" gives "0051", then
    // "51", shown as "0,51".
    while (digitos.size() > 1 && digitos.front() == u'0')
        digitos.remove(0, 1);
    if (digitos.size() > digitosMaximos)
        return anterior.isEmpty() ? textoDecimalBrasil(0, casas) : anterior;
    return textoDecimalBrasil(digitos.isEmpty() ? 0 : digitos.toLongLong(), casas);
}

std::optional<QString> TeclaCalculadora(const QString& texto, bool selecionada, QChar tecla, int casas,
                                        int digitosMaximos) {
    QString digitos;
    if (!selecionada)
        for (QChar c : texto)
            if (c >= u'0' && c <= u'9')
                digitos += c;
    // With selected text the digits start empty, so backspace and Delete both end at zero there;
    // Delete without a selection is refused.
    if (tecla >= u'0' && tecla <= u'9')
        digitos += tecla;
    else if (tecla == u'\b')
        digitos.chop(1);
    else if (tecla != QChar(0x7f) || !selecionada)
        return std::nullopt;
    while (digitos.size() > 1 && digitos.front() == u'0')
        digitos.remove(0, 1);
    if (digitos.size() > digitosMaximos)
        return std::nullopt;
    return textoDecimalBrasil(digitos.isEmpty() ? 0 : digitos.toLongLong(), casas);
}

} // namespace lumivo
