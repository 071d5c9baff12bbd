#pragma once
// Cash movements (float and withdrawal) in the local non-fiscal document table, the NFC-e
// movement voucher and the copy of the movements to the server; the NFC-e subsystem gives them
// their bodies. The float and withdrawal dialogs call them.

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

// Adds the movement's local Tb_NFiscal row (TipoOperacaoNaoFiscal, ValorOperacaoNaoFiscal,
// FinalidadeOperacaoNaoFiscal and the counters last read) and sets TituloOperacaoCaixa. Runs
// inside the caller's transaction of the local file; false when the row was not saved.
[[nodiscard]] bool GravaMovimentoCaixa(Contexto& ctx);
// Prints the movement voucher (NFC-e mode).
void ImprimeMovimentoCaixa(Contexto& ctx);
// Copies the local Tb_NFiscal rows to the server when it answers, then empties the local table.
void EnviaMovimentoCaixaServidor(Contexto& ctx);

} // namespace Funcoes_Genericas
} // namespace lumivo
