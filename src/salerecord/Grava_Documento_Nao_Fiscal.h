#pragma once
// The row of a non-fiscal document the device issued (Tb_NFiscal): a credit or debit voucher
// (kind 0, "CC"), a management report (kind 1, "RG") or a non-fiscal receipt such as a float or
// a withdrawal (kind 2, "CN").

namespace lumivo {

struct Contexto;

namespace PAF {

// Reads the general non-fiscal counter and, for kind 0, the voucher counter or, for the others,
// the management-report counter, then adds the row with the COO the caller read just before
// (NumeroCOO) and the kind it set in TipoDocumentoNaoFiscal, which goes back to 0. A voucher
// stores CDC, a report GRG, a non-fiscal receipt neither. False, after the box and the log,
// when the database refused; nothing is then written.
[[nodiscard]] bool Grava_Documento_Nao_Fiscal(Contexto& ctx);

// Closes the management report in course and, when one was opened and the printer closed it,
// adds its "RG" row: the printer counted it (COO, GNF, GRG) whether or not anything was printed.
// A report the printer was silent through the close of stays open on it and would refuse the
// next receipt: it is remembered in the local file (PARAMETROS RELATORIO_ABERTO) until closed.
void FechaRelatorioGerencial(Contexto& ctx, bool aberto);

// The report left open, closed once the printer answers again (before the next receipt, and at
// the start), with its row and a box that says so. Nothing while the printer is still silent.
void FechaRelatorioDeixadoAberto(Contexto& ctx);

} // namespace PAF
} // namespace lumivo
