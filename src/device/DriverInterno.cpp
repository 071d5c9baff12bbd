/*
 * Turns raw printer replies into dates, times and numbers, and gives the driver's operations one
 * way to reach the information call, the shared cursors, the message boxes and the console. The
 * date and time readers cut a reply into two-digit pairs and answer nothing when a pair or the
 * whole is not valid, so the blanks of a silent printer become a failure instead of a date. The
 * information and query helpers also leave their request in the shared state.
 */
#include "device/DriverInterno.h"

#include "device/Comandos_Impressora.h"

#include <algorithm>

namespace lumivo::driver {

int informacaoDaruma(Contexto& ctx, const QString& indice, int largura) {
    EstadoGlobal& g = *ctx.g;
    g.IndiceInformacaoDaruma = indice;
    BufferTexto b(largura);
    // Held in a local because the library gets a bare pointer into it, which must stay valid until
    // the call returns.
    const QByteArray idx = indice.toLatin1();
    const int r = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FIMFD_RetornaInformacao, idx.constData(), b.dados());
    g.RetornoDLL = b.texto();
    return r;
}

bool consulta(Contexto& ctx, Cursor& cursor, const QString& sql) {
    // Recorded before the query runs, so SQL_Texto also shows the text of a query that failed.
    ctx.g->SQL_Texto = sql;
    return cursor.abrir(sql);
}

std::optional<double> numero(const QString& s) {
    const QString t = s.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString formato(const QString& s, int digitos) {
    const QString t = s.trimmed();
    // Plain digits keep every digit (an 18-digit grand total is beyond a double's precision).
    if (!t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) {
        // Leading zeros go first, then the text is padded: with 4 digits "000123" gives "0123" and
        // "0000" stays "0000". A longer number is never cut, so "123456" stays whole.
        QString semZeros = t;
        while (semZeros.size() > 1 && semZeros.startsWith(QLatin1Char('0')))
            semZeros.remove(0, 1);
        return semZeros.rightJustified(digitos, QLatin1Char('0'));
    }
    const auto v = numero(s);
    if (!v)
        return s;
    // A decimal text is rounded: "12.6" in 4 digits gives "0013".
    return QString::number(qRound64(*v)).rightJustified(digitos, QLatin1Char('0'));
}

std::optional<int> par(const QString& buffer, int indice) {
    // The index counts pairs from 0: in "251223" index 2 gives "23". Past the end mid answers a
    // shorter text, which the size test refuses.
    const QString p = buffer.mid(indice * 2, 2);
    if (p.size() != 2 || !p[0].isDigit() || !p[1].isDigit())
        return std::nullopt;
    return p.toInt();
}

// A fiscal printer's clock never reads a year of the last century; the Windows window (30-99 as
// 19xx) would turn 2030 into 1930.
int anoCompleto(int aa) { return 2000 + aa; }

std::optional<QDate> dataDePares(const QString& buffer) {
    const auto d = par(buffer, 0), m = par(buffer, 1), a = par(buffer, 2);
    if (!d || !m || !a)
        return std::nullopt;
    // "251223" becomes 25/12/2023, while "310223" and "000000" are made of good pairs but are no
    // calendar date.
    const QDate data(anoCompleto(*a), *m, *d);
    if (!data.isValid())
        return std::nullopt;
    return data;
}

std::optional<QTime> horaDePares(const QString& buffer) {
    const auto h = par(buffer, 0), m = par(buffer, 1), s = par(buffer, 2);
    if (!h || !m || !s)
        return std::nullopt;
    // A printer clock at a leap second reads 60: taken as 59.
    const QTime t(*h, *m, qMin(*s, 59));
    if (!t.isValid())
        return std::nullopt;
    return t;
}

void caixaSemIcone(Contexto& ctx, const QString& texto) {
    ctx.msg->mostrar({ctx.g->TituloSistema, texto, Icone::Nenhum, Botoes::Ok, 1});
}

void caixaCritica(Contexto& ctx, const QString& texto) { ctx.msg->erro(texto, ctx.g->TituloSistema); }

void statusConsole(Contexto& ctx, const QString& texto) {
    if (ctx.status)
        ctx.status->mostrar(texto);
}

void aguardeOn(Contexto& ctx) {
    if (ctx.driverECF && ctx.driverECF->AguardeOn)
        ctx.driverECF->AguardeOn();
}

QDateTime relogioImpressora(Contexto& ctx) {
    // DataECF and HoraECF change only on a good reading, so the answer is tested before they are
    // used; otherwise an earlier reading would pass for the present time. Failure comes as "Erro",
    // "ERRO" or an empty text, hence the comparison without case.
    const QString r = Comandos_Impressora::DataHoraImpressora(ctx);
    if (r.isEmpty() || r.compare(QLatin1String("Erro"), Qt::CaseInsensitive) == 0)
        return {};
    return QDateTime::fromString(ctx.g->DataECF + u' ' + ctx.g->HoraECF, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace lumivo::driver
