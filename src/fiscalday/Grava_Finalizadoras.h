#pragma once
// The day's totals per payment form as the printer reports them, stored in Tb_Finalizadoras
// before the Bematech and Daruma Z reduction; the fiscal menu gives it its body.

namespace lumivo {

struct Contexto;

namespace PAF {
void Grava_Finalizadoras(Contexto& ctx);
} // namespace PAF

} // namespace lumivo
