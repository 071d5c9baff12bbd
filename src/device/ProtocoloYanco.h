#pragma once
// The Yanco fiscal printer protocol, spoken over the console's serial port.
//
// Packet: STX, the sequence number in four digits, the command text, ETX, and the 16-bit sum of
// every byte before it (STX to ETX) high byte first.
// Reply:  DC4 (or NAK when the printer refuses the packet), seven characters the driver does not
//         interpret (printers differ: some echo the sequence there, some do not), the data part
//         (beginning with the two-digit reply code for every command but "25", "2E" and "2F"),
//         ETX, and the 16-bit sum of the bytes after DC4 up to ETX, high byte first.

#include "device/LinkSerial.h"

#include <QByteArray>
#include <QString>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;

namespace Funcoes_Genericas {

// Raises SequenciaYanco (back to 1 after 9999, the most four digits carry) and builds the
// packet of the command; empty, with the number unchanged, when the technology is not Yanco.
[[nodiscard]] QByteArray MontaPacoteYanco(EstadoGlobal& g, const QString& comando);

// True when the reply is a whole DC4 frame (ETX third-last) whose two sum bytes are both right.
[[nodiscard]] bool ConfereRespostaYanco(const QByteArray& resposta);

// Sends the packet and reads its reply, `tentativas` times at most, each within `tempoSegundos`
// counted from the moment the packet left. Answers "OK" (or, with `dadosEsperados`, the data
// part), a message of the Yanco error table, an empty text for an unknown code,
// "Impressora não responde" (nothing came back), "Problema de comunicação" (refused) or
// "Problemas de Comunicação" (the port failed, or the reply was cut short or corrupted).
[[nodiscard]] QString EnviaComandoYanco(const EstadoGlobal& g, LinkSerial& porta, const QByteArray& pacote,
                                        int tempoSegundos, int tentativas, bool dadosEsperados);

} // namespace Funcoes_Genericas

namespace Yanco {
inline constexpr char STX = 2, ETX = 3, DC4 = 20, NAK = 21;
// The 16-bit byte sum of both directions.
quint16 soma(const QByteArray& bytes);
// A whole reply frame, as the printer sends it, with `livres` in the seven uninterpreted
// positions (zero-filled): used by the printer simulators of the tests.
QByteArray montaResposta(const QByteArray& livres, const QByteArray& dados);
} // namespace Yanco

} // namespace lumivo
