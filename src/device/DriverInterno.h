#pragma once
// Helpers shared by the driver's operations: the technology test, library calls that behave as
// a silent printer when the library or function is missing, the shared cursors of the NFC-e
// branches, and the date and number shaping of the printer replies.

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "device/BibliotecaECF.h"
#include "device/DriverECF.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace lumivo::driver {

// Exact, case-sensitive: "Bematech" matches no branch.
inline bool eh(const Contexto& ctx, const char* tecnologia) {
    return ehTecnologia(*ctx.g, tecnologia);
}

inline BibliotecaBematech* bema(Contexto& ctx) { return ctx.driverECF ? ctx.driverECF->bematech : nullptr; }
inline BibliotecaDaruma* daruma(Contexto& ctx) { return ctx.driverECF ? ctx.driverECF->daruma : nullptr; }

// A call into a loaded library; 0 (no communication) when the library or the function is not
// there, so the buffers keep their blanks.
template <typename Lib, typename F, typename... A>
int chamar(Lib* lib, F* Lib::*funcao, A... args) {
    if (!lib || !(lib->*funcao))
        return 0;
    return (lib->*funcao)(args...);
}

// The Daruma information read by index into RetornoDLL (largura blanks); returns the result.
int informacaoDaruma(Contexto& ctx, const QString& indice, int largura);

// Query on a shared cursor through SQL_Texto; false when the query failed.
bool consulta(Contexto& ctx, Cursor& cursor, const QString& sql);

// The first `n` characters (fewer when the text is shorter).
inline QString esquerda(const QString& s, int n) { return s.left(n); }
// Characters `inicio` (1-based) to `inicio + n - 1`, as the system counts them.
inline QString meio(const QString& s, int inicio, int n) { return s.mid(inicio - 1, n); }

// A whole number read from a reply (blanks around allowed); nothing when it is not one.
std::optional<double> numero(const QString& s);
// "0000" form of a numeric text; a text that is no number comes back unchanged.
QString formato(const QString& s, int digitos);

// Two-digit pair in "00" form; nothing when it is no number.
std::optional<int> par(const QString& buffer, int indice);
// Three pairs dd mm yy of a reply; nothing when any is not a number or the date is invalid.
std::optional<QDate> dataDePares(const QString& buffer);
std::optional<QTime> horaDePares(const QString& buffer);
// A two-digit year of a printer's date: always 20yy.
int anoCompleto(int aa);

inline QString textoData(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
inline QString textoHora(const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); }

// The plain boxes the driver shows.
void caixaSemIcone(Contexto& ctx, const QString& texto);
void caixaCritica(Contexto& ctx, const QString& texto);

// The console's status box (Form2.txtMsg) and its AguardeOn; nothing without a console.
void statusConsole(Contexto& ctx, const QString& texto);
void aguardeOn(Contexto& ctx);
// The printer's date and time as DataHoraImpressora leaves them; invalid when it failed.
QDateTime relogioImpressora(Contexto& ctx);

} // namespace lumivo::driver
