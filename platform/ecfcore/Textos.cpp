// Number texts at the library boundary and the refusal texts.

#include "EcfVirtual.h"

namespace ecfvirtual {

// Gives each refusal its message and converts between the number texts of the library calls and
// scaled integers. lerValor is the wider entry: it takes bare digits as already scaled and passes
// texts with a separator to lerDecimal, and both rely on inteiroAgrupado for the whole part.
// digitos goes the other way with fixed-width fields, while the two item totals differ only in
// rounding or cutting to the cent.
QString textoErro(Erro e) {
    switch (e) {
    case Erro::Nenhum: return QStringLiteral("Comando executado");
    case Erro::Desligada: return QStringLiteral("Impressora desligada ou sem comunicação");
    case Erro::SemPapel: return QStringLiteral("Fim de papel");
    case Erro::ParametroInvalido: return QStringLiteral("Parâmetro inválido");
    case Erro::AliquotaNaoProgramada: return QStringLiteral("Alíquota não programada");
    case Erro::FormaNaoProgramada: return QStringLiteral("Forma de pagamento não programada");
    case Erro::EstadoInvalido: return QStringLiteral("Comando não permitido neste estado");
    case Erro::DiaFechado: return QStringLiteral("Redução Z do dia já emitida");
    case Erro::ReducaoPendente: return QStringLiteral("Redução Z pendente");
    case Erro::MemoriaFiscalLotada: return QStringLiteral("Memória fiscal lotada");
    case Erro::ItemInexistente: return QStringLiteral("Item inexistente ou já cancelado");
    case Erro::CancelamentoNaoPermitido: return QStringLiteral("Cancelamento não permitido");
    case Erro::CapacidadeLotada: return QStringLiteral("Capacidade lotada");
    case Erro::ValorInsuficiente: return QStringLiteral("Pagamento menor que o total");
    }
    return {};
}

namespace {

// Digits of a whole part with optional grouping dots every three digits.
std::optional<qint64> inteiroAgrupado(const QString& s, bool permiteGrupos) {
    // An empty whole part counts as zero, so that ",50" can be read; lerDecimal has already
    // refused texts with no digits on either side.
    if (s.isEmpty())
        return qint64(0);
    const QStringList grupos = s.split(QLatin1Char('.'));
    if (grupos.size() > 1) {
        if (!permiteGrupos)
            return std::nullopt;
        // The leading group has one to three digits and the following ones exactly three:
        // "1.234.567" passes, "1234.567" and "1.23.456" do not.
        if (grupos.first().isEmpty() || grupos.first().size() > 3)
            return std::nullopt;
        for (int i = 1; i < grupos.size(); ++i)
            if (grupos[i].size() != 3)
                return std::nullopt;
    }
    qint64 v = 0;
    for (const QString& g : grupos)
        for (QChar c : g) {
            // isDigit also accepts digits of other scripts, for which subtracting '0' would give
            // nonsense; hence the ASCII limit.
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
            // Tested before multiplying, so the result stays within fifteen digits and cannot
            // overflow.
            if (v > 99999999999999LL)
                return std::nullopt;
            v = v * 10 + (c.unicode() - '0');
        }
    return v;
}

qint64 potencia10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

// Returns the number times 10^casas: "1.234,5" with casas 2 gives 123450. Only a leading minus is
// accepted as a sign.
std::optional<qint64> lerDecimal(const QString& texto, int casas) {
    QString s = texto.trimmed();
    if (s.isEmpty() || casas < 0 || casas > 6)
        return std::nullopt;
    bool negativo = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negativo = true;
        s.remove(0, 1);
    }
    QString inteira, fracao;
    const int virgula = s.indexOf(QLatin1Char(','));
    if (virgula >= 0) {
        if (s.indexOf(QLatin1Char(','), virgula + 1) >= 0)
            return std::nullopt;
        inteira = s.left(virgula);
        fracao = s.mid(virgula + 1);
        if (fracao.contains(QLatin1Char('.')))
            return std::nullopt;
    } else {
        const int ponto = s.lastIndexOf(QLatin1Char('.'));
        // Without a comma, a last dot followed by exactly three digits is a grouping dot,
        // otherwise a decimal one: "1.234" is 1234, but "1.23" is 1,23.
        if (ponto >= 0 && s.size() - ponto - 1 != 3) {
            inteira = s.left(ponto);
            fracao = s.mid(ponto + 1);
            if (inteira.contains(QLatin1Char('.')))
                return std::nullopt;
        } else {
            inteira = s;
        }
    }
    if (inteira.isEmpty() && fracao.isEmpty())
        return std::nullopt;
    const auto parteInteira = inteiroAgrupado(inteira, true);
    if (!parteInteira)
        return std::nullopt;
    for (QChar c : fracao)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    if (fracao.size() > 12)
        return std::nullopt;
    // Keeps the scaled whole part at or below 999999999999; with casas 2 the largest whole part is
    // 9999999999.
    if (*parteInteira > 999999999999LL / potencia10(casas))
        return std::nullopt;
    qint64 v = *parteInteira * potencia10(casas);
    // Fraction scaled to casas, rounded half up on the first dropped digit.
    for (int i = 0; i < casas; ++i) {
        const int d = i < fracao.size() ? fracao[i].unicode() - '0' : 0;
        v += d * potencia10(casas - 1 - i);
    }
    // With casas 2, "1,235" gives 123 and the dropped 5 makes it 124. The sign is applied
    // afterwards, so "-1,235" gives -124.
    if (fracao.size() > casas && fracao[casas].unicode() - '0' >= 5)
        v += 1;
    return negativo ? -v : v;
}

// A separator changes the scale: with casas 2, "1234" is 1234 and "12,34" is also 1234, but
// "1.234" is grouped and gives 123400. Bare digits cannot carry a minus.
std::optional<qint64> lerValor(const QString& texto, int casas) {
    const QString s = texto.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('.')))
        return lerDecimal(s, casas);
    if (s.size() > 18)
        return std::nullopt;
    const auto v = inteiroAgrupado(s, false);
    return v;
}

// Always `largura` characters for a positive width: 7 in four gives "0007". A longer number keeps
// its low digits, 12345 giving "2345", and negatives become zeros.
QString digitos(qint64 valor, int largura) {
    if (valor < 0)
        valor = 0;
    QString s = QString::number(valor);
    if (s.size() > largura)
        s = s.right(largura);
    return s.rightJustified(largura, QLatin1Char('0'));
}

qint64 totalItem(qint64 quantidade, qint64 precoUnitario) {
    // thousandths × thousandths = 10^-6; cents = 10^-2: divide by 10^4, half up.
    const qint64 p = quantidade * precoUnitario;
    // 1,500 units at 2,333 give 1500 × 2333 = 3499500; adding 5000 before the integer division
    // gives 350 cents.
    return (p + 5000) / 10000;
}

// The same sale gives 349 here, because the division drops the remaining 0.95 cent.
qint64 totalItemTruncado(qint64 quantidade, qint64 precoUnitario) { return quantidade * precoUnitario / 10000; }

} // namespace ecfvirtual
