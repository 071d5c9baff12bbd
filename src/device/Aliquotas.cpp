// The printer's tax-rate table: the sixteen programmed slots, their rates and their kind
// (ICMS "T" or ISS "S"), read from the Bematech or Daruma library or, in NFC-e mode, taken from
// the fixed list of the pseudo-device.

#include "base/Exato.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"

namespace lumivo::Comandos_Impressora {

using driver::bema;
using driver::chamar;
using driver::daruma;
using driver::eh;
using driver::meio;

namespace {

const char ListaNFCe[] = "0300,0700,1200,1700,2500,1900,0000,0000,0000,0000,0000,0000,0000,0000,0000,0000";

// Entry n (1-based) of a list of two-digit slot numbers, each followed by one separator; an
// entry that is no two-digit number ends the list.
std::optional<int> slotIss(const QString& lista, int n) {
    const QString e = meio(lista, 1 + 3 * (n - 1), 2);
    if (e.size() != 2 || !e[0].isDigit() || !e[1].isDigit())
        return std::nullopt;
    return e.toInt();
}

// Marks the ISS slots of the list: 0 ends without marking, 16 is marked and ends.
void marcaIss(EstadoGlobal& g, const QString& lista, int entradas) {
    for (int n = 1; n <= entradas; ++n) {
        const auto slot = slotIss(lista, n);
        if (!slot || *slot == 0 || *slot > 16)
            return;
        g.TiposAliquotasECF[static_cast<size_t>(*slot - 1)] = QStringLiteral("S");
        if (*slot == 16)
            return;
    }
}

void completaTipos(EstadoGlobal& g) {
    for (QString& t : g.TiposAliquotasECF)
        if (t.trimmed().isEmpty())
            t = QStringLiteral("T");
}

// The Daruma form: four characters per slot, trimmed, while there are any; an empty entry
// leaves that slot and the later ones as they were.
void leListaQuatroDigitos(EstadoGlobal& g, const QString& lista) {
    int pos = 1;
    for (int n = 1; n <= 16; ++n) {
        const QString e = meio(lista, pos, 4).trimmed();
        if (e.isEmpty())
            return;
        g.ValoresAliquotasECF[static_cast<size_t>(n)] = e;
        pos += 5;
    }
}

} // namespace

QString RetornoAliquotas(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        BufferTexto taxas(80);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_RetornoAliquotas, taxas.dados());
        const QString t = taxas.texto();
        g.QtdAliquotasECF = 0;
        for (int n = 1; n <= 16; ++n) {
            const qint64 centesimos = Exato::ler(meio(t, 1 + 5 * (n - 1), 4), 0).value_or(0);
            const QString taxa = Exato::texto(centesimos, 2);
            g.ValoresAliquotasECF[static_cast<size_t>(n)] = taxa;
            if (taxa.trimmed() != QLatin1String("0,00"))
                ++g.QtdAliquotasECF;
        }
        BufferTexto iss(49);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VerificaIndiceAliquotasIss, iss.dados());
        const QString lista = iss.texto();
        if (!lista.isEmpty() && lista[0].isDigit())
            marcaIss(g, lista, 16);
        completaTipos(g);
        return g.RetornoECF.toInt() == 1 ? QStringLiteral("OK") : QStringLiteral("Erro");
    }
    if (eh(ctx, "DARUMA")) {
        BufferTexto taxas(79);
        g.CodigoRetornoECF =
            static_cast<qint16>(chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_RetornoAliquotas, taxas.dados()));
        leListaQuatroDigitos(g, taxas.texto());
        BufferTexto iss(48);
        g.RetornoECF = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VerificaIndiceAliquotasIss, iss.dados());
        QString lista = iss.texto().trimmed();
        lista.chop(1);
        marcaIss(g, lista, int(lista.size()) / 2);
        completaTipos(g);
        const QString situacao = g.CodigoSituacaoTributaria.trimmed();
        bool ok = false;
        const int slot = situacao.toInt(&ok);
        if (!situacao.isEmpty() && ok && slot >= 1 && slot <= 16)
            g.CodigoSituacaoTributaria = g.ValoresAliquotasECF[static_cast<size_t>(slot)];
        return {};
    }
    if (eh(ctx, "NFC-e")) {
        g.OperacaoAceitaECF = 0;
        leListaQuatroDigitos(g, QString::fromLatin1(ListaNFCe));
        for (QString& t : g.TiposAliquotasECF)
            t = QStringLiteral("T");
        return {};
    }
    return {};
}

} // namespace lumivo::Comandos_Impressora
