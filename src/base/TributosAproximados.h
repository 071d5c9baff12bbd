#pragma once
// The approximate taxes printed at the foot of a receipt (the IBPT line).

#include <QString>

namespace lumivo {

struct EstadoGlobal;

namespace Funcoes_Genericas {

// TributosAproximados: SubTotalECF x IndiceICMS / 100 brought to cents ("#0.00"), 0 when the
// rate is not above 0.
void CalculaTributosAproximados(EstadoGlobal& g);

// "Val Aprox dos Tributos:R$34,60(13,45%)Fonte IBPT": the amount with its two decimals, the rate
// with the digits it has, both with the decimal comma.
QString LinhaTributosAproximados(const EstadoGlobal& g);

} // namespace Funcoes_Genericas
} // namespace lumivo
