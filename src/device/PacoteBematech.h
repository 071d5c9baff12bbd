#pragma once
// A command sent straight to a Bematech printer in the printer's own packet form:
// STX, the length of the command bytes plus two (low, high), the command bytes, and their sum
// (low, high). The printer answers a refusal byte (15), ACK and two status bytes, or a block.

#include "device/LinkSerial.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumivo {

namespace Funcoes_Genericas {

// The command bytes: a two-character text is a command number ("19" -> ESC, 19); otherwise,
// with `converte` 1, the text up to its last "|" is a list of byte numbers each ended by "|",
// sent after ESC, and the rest of the text follows unchanged ("72|01" -> ESC, 72, "0", "1").
// Nothing when a number is not a byte.
[[nodiscard]] std::optional<QByteArray> ComandoBematech(const QString& comando, int converte);
// The whole packet; empty when the command cannot be built.
[[nodiscard]] QByteArray MontaPacoteBematech(const QString& comando, int converte);

// Sends the packet and reads the answer, `tentativas` times at most, each within
// `tempoSegundos`. Answers "OK", "Erro", the status text "sss-sss" of the two status bytes,
// or the raw answer (of the expected length, or ending with ETX in the data mode).
[[nodiscard]] QString EnviaComandoBematech(LinkSerial& porta, const QString& comando, int tamanhoEsperado,
                                           int tempoSegundos, int tentativas, bool modoDados);

} // namespace Funcoes_Genericas

namespace Bematech {
inline constexpr char STX = 2, ETX = 3, ACK = 6, ESC = 27, RECUSA = 15;
} // namespace Bematech

} // namespace lumivo
