#pragma once
// Registration of the connected fiscal device in the local Tb_ECF, once per connect step.

namespace lumivo {

struct Contexto;

namespace PAF {
// Sets ECFCadastrado to 1, then keeps the local row of the connected device current (MFD
// serial, basic-software version, port), checks the store and till numbers the device reports
// against it, registers the device when the table is empty (asking for its national code) and,
// in network mode, adds the row to the server when the server has none for its serial.
// A refused code or a store/till mismatch ends the program after its box; a failing database or
// device call ends the routine at that point, keeping what was saved before.
void Cadastra_ECF(Contexto& ctx);
} // namespace PAF

} // namespace lumivo
