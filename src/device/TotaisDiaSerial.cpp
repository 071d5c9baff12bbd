#include "device/TotaisDiaSerial.h"

#include "base/Contexto.h"
#include "base/NumeroBrasil.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/ProtocoloNCR.h"

namespace lumivo::Comandos_Impressora {

namespace {

// A slot the printer reports as not programmed: Yanco "-0000", NCR "T0000" (or "S0000").
bool slotLivreSerial(const QString& taxa) {
    const QString t = taxa.trimmed();
    if (t.isEmpty() || t.startsWith(u'-'))
        return true;
    const auto v = digitosInteiro(QStringView(t).mid(t.at(0).isDigit() ? 0 : 1));
    return !v || *v == 0;
}

std::optional<TotaisDiaSerial> totaisYanco(Contexto& ctx, QString* erro) {
    auto registro = [&](int n) -> std::optional<qint64> {
        const QString r = LeRegistrador(ctx, n);
        const auto v = r.startsWith(QLatin1String("00")) ? digitosInteiro(QStringView(r).mid(2)) : std::nullopt;
        if (!v && erro->isEmpty())
            *erro = QStringLiteral("registrador %1 não lido").arg(n);
        return v;
    };
    TotaisDiaSerial t;
    // Registers: 1 grand total at the start of the day, 2 gross sales, 3 and 4 ICMS and ISS
    // surcharges, 5 and 6 ICMS and ISS discounts, 7 cancellations, 8 net sales; the rate slots
    // from 58 on. The first one that fails ends the reading.
    qint64* destinos[] = {&t.gtInicial,    &t.vendaBruta,   &t.acrescimosIcms, &t.acrescimosIss,
                          &t.descontosIcms, &t.descontosIss, &t.cancelamentos,  &t.liquida};
    for (int n = 1; n <= 8; ++n) {
        const auto v = registro(n);
        if (!v)
            return std::nullopt;
        *destinos[n - 1] = *v;
    }
    t.grandeTotal = t.gtInicial + t.vendaBruta;
    const EstadoGlobal& g = *ctx.g;
    for (int i = 0; i < 16; ++i) {
        const QString& taxa = g.AliquotasECF[static_cast<size_t>(i)];
        if (slotLivreSerial(taxa))
            continue;
        const auto v = registro(58 + i);
        if (!v)
            return std::nullopt;
        t.aliquotas << TotaisDiaSerial::Aliquota{i + 1, taxa, *v};
    }
    // The payment forms' totals: registers 28 to 57, one per form slot.
    for (int i = 0; i < 30; ++i) {
        const QString nome = g.FormasPagamento[static_cast<size_t>(i)].trimmed();
        if (nome.isEmpty())
            continue;
        const auto v = registro(28 + i);
        if (!v)
            return std::nullopt;
        t.formas << TotaisDiaSerial::Forma{nome, *v};
    }
    return t;
}

std::optional<TotaisDiaSerial> totaisNCR(Contexto& ctx, QString* erro) {
    if (!ctx.MSComm1) {
        *erro = QStringLiteral("impressora não responde");
        return std::nullopt;
    }
    const QString r = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, QStringLiteral("45"), 5, 1, true);
    QStringList campos = r.split(u'\\');
    // 75 entries, each ended by "\".
    if (r == QLatin1String("Erro") || !r.endsWith(u'\\') || campos.size() < 76) {
        *erro = QStringLiteral("totais do dia (45) não lidos");
        return std::nullopt;
    }
    campos.removeLast();
    QList<qint64> v;
    for (const QString& c : std::as_const(campos)) {
        const auto n = digitosInteiro(QStringView(c).trimmed());
        if (!n) {
            *erro = QStringLiteral("totais do dia (45) ilegíveis");
            return std::nullopt;
        }
        v << *n;
    }
    // Entries: 6 grand total at the start of the day, 7 grand total, 21 to 38 the rate slots
    // 1 to 9 as (sold, tax due), 39 to 44 substitution, exempt and not taxed of ICMS and of
    // ISS, 45 and 46 ISS cancellations and discounts, 47 gross sales, 48 cancellations,
    // 49 discounts, 50 surcharges, 51 net sales, 52 ISS surcharges.
    TotaisDiaSerial t;
    t.gtInicial = v[6];
    t.grandeTotal = v[7];
    t.vendaBruta = v[47];
    t.cancelamentos = v[48];
    t.cancelamentosIss = v[45];
    t.descontosIss = v[46];
    t.descontosIcms = v[49] - v[46];
    t.acrescimosIss = v[52];
    t.acrescimosIcms = v[50] - v[52];
    t.liquida = v[51];
    t.icms = TotaisDiaSerial::Especiais{v[39], v[40], v[41]};
    t.iss = TotaisDiaSerial::Especiais{v[42], v[43], v[44]};
    const EstadoGlobal& g = *ctx.g;
    for (int i = 0; i < 9; ++i) {
        const QString& taxa = g.AliquotasECF[static_cast<size_t>(i)];
        if (!slotLivreSerial(taxa))
            t.aliquotas << TotaisDiaSerial::Aliquota{i + 1, taxa, v[21 + 2 * i]};
    }
    // Entries 66 to 74: the first nine payment forms.
    for (int i = 0; i < 9; ++i) {
        const QString nome = g.FormasPagamento[static_cast<size_t>(i)].trimmed();
        if (!nome.isEmpty())
            t.formas << TotaisDiaSerial::Forma{nome, v[66 + i]};
    }
    return t;
}

} // namespace

std::optional<TotaisDiaSerial> LeTotaisDiaSerial(Contexto& ctx, QString* erro) {
    erro->clear();
    if (driver::eh(ctx, "YANCO"))
        return totaisYanco(ctx, erro);
    if (driver::eh(ctx, "NCR"))
        return totaisNCR(ctx, erro);
    *erro = QStringLiteral("impressora sem totais do dia");
    return std::nullopt;
}

} // namespace lumivo::Comandos_Impressora
