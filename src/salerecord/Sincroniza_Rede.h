#pragma once
// Copy of the closed sales to the shop's server, run after a receipt closes or is cancelled and
// by the console's one-shot copy timer.
//
// Each closed local receipt not yet copied (fiscal printers: net total recorded, or cancelled;
// NFC-e: note authorised or issued in contingency) goes over oldest first, each in one server
// transaction with its items, payments, customer purchase and stock movement. Only after the
// server committed do its local rows leave, and its quantities leave Movimento, in one local
// transaction. A receipt is known on the server by S_Fiscal, CCF and COO (a unique index): one
// already there is not inserted again, so a run cut anywhere (server gone, program killed) is
// finished by the next one with nothing lost or doubled.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

namespace Mod_ICMP {
class Sonda;
}

namespace Sintegra {

// Pings the server and, when it answers, copies every closed local receipt and then replays the
// queued cancellations (Tb_Cancela_CF). A database error rolls back the receipt or cancellation
// in hand, is logged, and ends the run; the next run goes on from there. A run started while one
// is going (a timer firing inside a wait) does nothing.
void Sincroniza_Rede(Contexto& ctx);
void Sincroniza_Rede(Contexto& ctx, Mod_ICMP::Sonda& sonda);

// The server's CCF of a receipt: the local one on the fiscal printers; in NFC-e mode the note's
// own number, read from its access key (0 when the key is not one).
qint64 CCFServidor(const QString& chaveNFCe);

// Test hook: called by name between the statements of a copy ("cupom", "item", "pagamento",
// "estoque", "cliente", "confirma-servidor", "servidor-confirmado", "local-confirmado",
// "cancelamento") and of a cancellation, on-line or replayed ("cancelamento-na-fila" on-line,
// "cancelamento-dia-desfeito", "cancelamento-servidor-confirmado"), so a test can stop the server or the program there.
using GanchoReplicacao = std::function<void(const QString& etapa)>;
void defineGanchoReplicacao(GanchoReplicacao gancho);
void etapaReplicacao(const char* nome);

} // namespace Sintegra
} // namespace lumivo
