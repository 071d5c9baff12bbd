#pragma once
// A payment the fiscal device took whose row the local file refused. The device holds it, so a
// retry of that payment must not reach the device, nor the card manager, a second time: the
// next payment call of the same receipt writes the missing row instead.

#include <QString>

#include <optional>

namespace lumivo {

struct Contexto;

namespace Comandos_Impressora {

// True while the receipt in progress has such a payment.
bool TemPagamentoNaoGravado(const Contexto& ctx);

// That payment: the code of its form and the amount the device took.
struct PagamentoPendente {
    QString codigo;
    qint64 centavos = 0;
};
std::optional<PagamentoPendente> PagamentoNaoGravado(const Contexto& ctx);

} // namespace Comandos_Impressora
} // namespace lumivo
