#pragma once
// The sale's customer as the shared state holds it.

namespace lumivo {

struct EstadoGlobal;

namespace Variaveis_Globais {

// The sale's customer gone: every recipient field of the NFC-e, the receipt's document and the
// customer's key, so nothing of one customer reaches the next receipt.
void LimpaConsumidor(EstadoGlobal& g);

} // namespace Variaveis_Globais
} // namespace lumivo
