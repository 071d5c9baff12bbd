#include "sale/CaixasVenda.h"

namespace lumivo::CaixasVenda {

Decimal LeituraInicial(QStringView texto) {
    Decimal d;
    qsizetype i = 0;
    auto pulaBrancos = [&] {
        while (i < texto.size() && (texto[i] == u' ' || texto[i] == u'\t'))
            ++i;
    };
    pulaBrancos();
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) {
        d.negativo = texto[i] == u'-';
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
            if (d.mantissa != 0 || c != u'0' || ponto)
                ++digitos;
            d.mantissa = d.mantissa * 10 + (c.unicode() - u'0');
            if (ponto)
                ++d.escala;
        } else if (c == u'.' && !ponto) {
            ponto = true;
        } else {
            break;
        }
    }
    if (d.mantissa == 0)
        d.negativo = false;
    return d;
}

QString RegraValor(const QString& texto) {
    const Decimal inicial = LeituraInicial(texto);
    const QString t = inicial.negativo ? QStringLiteral("0") : texto;
    const auto valor = Centavos::deTexto(t);
    return valor ? valor->texto() : t;
}

Centavos TotalItem(const QString& quantidade, const QString& preco) {
    const Decimal q = lerDecimalBrasil(quantidade).value_or(Decimal{});
    const Decimal p = lerDecimalBrasil(preco).value_or(Decimal{});
    return Centavos::deUnidades(Decimal::produto(q, p, 2));
}

QString QuantidadeMultiplicador(const QString& codigo) {
    QString t = codigo;
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    const auto q = Milesimos::deTexto(t);
    return q ? q->texto(false) : t;
}

QString DataRelogio(const QDateTime& agora) { return agora.date().toString(QStringLiteral("dd/MM/yyyy")); }

QString HoraRelogio(const QDateTime& agora) { return agora.time().toString(QStringLiteral("hh:mm")); }

} // namespace lumivo::CaixasVenda
