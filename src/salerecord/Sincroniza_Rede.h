#pragma once
// Copy of the closed sale to the shop's server, run by the console's one-shot upload timer.

namespace lumivo {

struct Contexto;

namespace Sintegra {

// Pings the server and, when it answers, copies the local receipt with its items, payments,
// customer data and queued cancellations to the server, then removes the local rows.
void Sincroniza_Rede(Contexto& ctx);

} // namespace Sintegra
} // namespace lumivo
