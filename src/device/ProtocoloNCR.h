#pragma once
// The NCR fiscal printer protocol, spoken over the console's serial port.
//
// Enquiry: the program sends ENQ; the printer answers ACK "0" when ready, SYN alone when busy.
// Command: STX, the command text, ETX and the byte sum of STX to ETX modulo 256. The printer
//          answers ACK "1" (accepted, no data) or a data block STX, data, ETX, sum byte, where
//          the sum covers STX to ETX as in a command frame.
//
// Status command "30" answers one data block: the status byte (a code of the NCR error table,
// "=" (61) meaning OK), the six digits of the receipt counter (COO), "\", the subtotal of the
// running receipt in hundredths, "\". The status reading takes the first byte, the COO reading
// characters 2 to 7 and the subtotal reading the field between the first two "\".

#include "device/LinkSerial.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

[[nodiscard]] QByteArray MontaPacoteSerial(const QString& comando);

// Writes the bytes and waits for them to leave; false when the port failed.
bool EscrevePortaSerial(LinkSerial& porta, const QByteArray& dados);

// Runs the enquiry and then the command, `tentativas` times at most, each phase within its own
// 20 seconds. Answers "OK" (accepted, when no data is expected), the data of a data block whose
// sum byte checked, or "Erro". `espera` is accepted as the callers pass it and not used. When the
// port itself fails, asks whether to go on ("ERRO" box); either answer gives "Erro" (No is logged).
[[nodiscard]] QString EnviaComandoSerial(Contexto& ctx, LinkSerial& porta, const QString& comando, int espera,
                                         int tentativas, bool dadosEsperados);

// Status command "30": "Erro" when the exchange fails or brings no status byte, otherwise the
// message of the NCR table for the status byte ("OK" for 61, empty for an unknown byte).
// Raises `espera` to 10, as the callers expect.
[[nodiscard]] QString StatusComandoSerial(Contexto& ctx, LinkSerial& porta, int& espera);

} // namespace Funcoes_Genericas

namespace NCR {
inline constexpr char STX = 2, ETX = 3, ENQ = 5, ACK = 6, NAK = 21, SYN = 22;
// The phase windows and the pause after a busy answer.
inline constexpr int JanelaFaseMs = 20000;
inline constexpr int PausaOcupadaMs = 700;
char somaByte(const QByteArray& bytes);
// A data block as the printer sends it: used by the printer simulators of the tests.
QByteArray montaBlocoDados(const QByteArray& dados);
} // namespace NCR

} // namespace lumivo
