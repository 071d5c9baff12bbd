#pragma once
// The hand-off to the outside updater through atualizador.ini (section MODULO): the program asks
// for an update (WHO, PATH, VERSION, DONE 0) and runs the updater; the updater answers DONE 1,
// which the next start acknowledges by clearing the section instead of running it again.

#include <QString>
#include <chrono>

namespace lumivo {

struct Contexto;

namespace Atualizador {

inline constexpr std::chrono::milliseconds LimitePadrao{std::chrono::minutes(10)};

enum class Resultado {
    NaoLocalizado, // no Atualizador.exe: one log line, nothing written
    Confirmado,    // DONE 1 from LUMIVO: section cleared, updater not run
    Executado,     // handed over, the updater ran and ended
    NaoIniciado,   // handed over, the updater could not be started
    TempoEsgotado  // handed over, the updater overran its limit and was ended
};

// The updater's folder: the program folder when it holds Atualizador.exe, else C:\Concentrador
// when that one does; empty when neither.
QString PastaAtualizador(const Contexto& ctx);

// Writes a new atualizador.ini in `pasta` with the empty section (single-byte text, CR LF
// between lines, none after the last). False when it could not be written.
bool CriaAtualizadorIni(const QString& pasta);

// Form2.update. `versao`: the NFC-e component's version. An overrun shows the run's message.
Resultado update(Contexto& ctx, const QString& versao, std::chrono::milliseconds limite = LimitePadrao);

} // namespace Atualizador
} // namespace lumivo
