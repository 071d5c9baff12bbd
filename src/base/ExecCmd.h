#pragma once
// Runs an outside program (the updater) and waits for it, for a limited time: a program that
// hangs must not hold the checkout for ever. An overrun ends the program and everything it
// started, and the caller shows the message of the result.

#include <QString>
#include <QStringList>
#include <chrono>

namespace lumivo::ExecCmd {

enum class Situacao {
    NaoIniciado,  // the program could not be started: nothing to wait for
    Concluido,    // it ended by itself within the limit
    TempoEsgotado // it was still running at the limit and was ended
};

struct Resultado {
    Situacao situacao = Situacao::NaoIniciado;
    int codigoSaida = -1; // when Concluido
    QString programa;
    std::chrono::milliseconds limite{0};

    bool concluido() const { return situacao == Situacao::Concluido; }
    // The text to show for an overrun; empty otherwise (a program that did not start is
    // passed over silently, as before).
    QString mensagem() const;
};

// Starts `programa` with `argumentos` (no shell: nothing in them is interpreted), in the
// caller's environment and in `pasta` (the current folder when empty), with the program's
// output on ours, and waits at most `limite`.
[[nodiscard]] Resultado ExecutaEAguarda(const QString& programa, const QStringList& argumentos,
                                        std::chrono::milliseconds limite, const QString& pasta = {});
// The same from a command line, split as a shell would split words (quotes kept together)
// but never run through a shell.
[[nodiscard]] Resultado ExecutaEAguarda(const QString& linhaComando, std::chrono::milliseconds limite);

} // namespace lumivo::ExecCmd
