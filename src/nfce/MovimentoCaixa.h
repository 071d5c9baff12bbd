#pragma once
// Cash movements (float and withdrawal) in the local non-fiscal document table, the NFC-e
// movement voucher and the copy of the movements to the server. The float and withdrawal
// dialogs call them.
//
// The copy is exactly-once: the local rows it takes are listed under a batch name before the
// server transaction, the server records the batch inside that transaction (Tb_Envio_Dia, as
// the day upload does), and the rows leave the local file by their keys only after the commit.
// A copy stopped between the two commits is finished by the next copy or by the day upload,
// which remove the rows the server took instead of sending them again.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

namespace Mod_ICMP {
class Sonda;
}

namespace Funcoes_Genericas {

// Adds the movement's local Tb_NFiscal row (TipoOperacaoNaoFiscal, ValorOperacaoNaoFiscal,
// FinalidadeOperacaoNaoFiscal and the counters last read) and sets TituloOperacaoCaixa to
// "SANGRIA" or "FUNDO DE CAIXA". Runs inside the caller's transaction of the local file; false
// when the row was not saved.
[[nodiscard]] bool GravaMovimentoCaixa(Contexto& ctx);
// The movement's rows, both or neither, in one transaction of the local file: its Tb_NFiscal row
// (GravaMovimentoCaixa) and, on a fiscal printer, the printer's non-fiscal receipt row ("CN",
// with the COO last read) one second after the time last read (HoraECF moves on). False when
// either was not saved.
[[nodiscard]] bool GravaMovimentoComDocumento(Contexto& ctx);
// Prints the movement voucher (NFC-e mode) through the print dialog.
void ImprimeMovimentoCaixa(Contexto& ctx);
// Reads the turn or reduction counter, pings the server and, when it answers, copies every
// local Tb_NFiscal row to the server tagged with that counter (RZ), then removes them here.
// "Erro! Falha na Conexão com o Servidor!" when the server does not answer or the copy fails;
// the rows then stay for the next copy. True when the local rows reached the server.
bool EnviaMovimentoCaixaServidor(Contexto& ctx);
bool EnviaMovimentoCaixaServidor(Contexto& ctx, Mod_ICMP::Sonda& sonda);

// Test hook: called by name between the steps of a copy ("lote-local", "insere",
// "confirma-servidor", "servidor-confirmado", "local-confirmado"), so a test can stop the server
// or the program there.
using GanchoMovimentoCaixa = std::function<void(const QString& etapa)>;
void defineGanchoMovimentoCaixa(GanchoMovimentoCaixa gancho);

} // namespace Funcoes_Genericas
} // namespace lumivo
