#pragma once
// The row of a payment the device accepted (Tb_FinalizadoraXCupom).

namespace lumivo {

struct Contexto;

namespace PAF {

// Adds the payment of the receipt in progress: the amount in ValorAuxiliar (back to 0 after the
// row), the payment-form name of CodigoFinalizadora ("Dinheiro" for 01, else the settings name
// of the code). False, after the box and the log, when the code is no payment code or the
// database refused; nothing is then written and ValorAuxiliar keeps its amount.
[[nodiscard]] bool Grava_Finalizadora_Cupom(Contexto& ctx);

} // namespace PAF
} // namespace lumivo
