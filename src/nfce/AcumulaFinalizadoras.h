#pragma once
// The cash turn's totals per payment form (Tb_Finalizadoras), raised by each NFC-e that closes.

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

// Adds each payment of PagamentosCupom to the Valor of its form's Tb_Finalizadoras row.
void AcumulaFinalizadoras(Contexto& ctx);

} // namespace Funcoes_Genericas
} // namespace lumivo
