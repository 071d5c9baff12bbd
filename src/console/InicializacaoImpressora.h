#pragma once
// Form2.InicializaImpressora as the start-up calls it when no console activation is wired in
// (Inicializacao::InicializaImpressora is set by the window to the activation's routine). With
// nothing to initialise the device, it never reports a ready printer.

namespace lumivo {

struct Contexto;

namespace Form2Rotinas {
[[nodiscard]] bool InicializaImpressora(Contexto& ctx);
} // namespace Form2Rotinas

} // namespace lumivo
