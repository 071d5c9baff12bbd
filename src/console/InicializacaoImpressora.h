#pragma once
// Form2.InicializaImpressora, the console's printer initialisation, as the start-up calls it.
// The initialisation itself comes with the console activation; until then the call has nothing
// to set up and answers success.

namespace lumivo {

struct Contexto;

namespace Form2Rotinas {
[[nodiscard]] bool InicializaImpressora(Contexto& ctx);
} // namespace Form2Rotinas

} // namespace lumivo
