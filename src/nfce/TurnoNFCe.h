#pragma once
// The NFC-e cash turn, which stands in for the printer's fiscal day in NFC-e mode. It lives in
// the local file: Tb_Finalizadoras holds the running totals of the open turn (one row named
// "CANCELAMENTO", one per payment form), Tb_Z one row per turn (the open one without Data_Mov),
// Tb_ECF.CRZ the number the next turn takes. The start of day opens it, every issued note adds
// its payments, the end of day prints its report, closes it and hands it to the day upload.
//
// Each step writes in one local transaction (the opening rows; the Tb_Z row with its Z; the
// close with CRZ), so no turn is left half written.

#include <QtGlobal>
#include <optional>

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

// The turn totals in cents, as the report computes them and the close writes them.
struct TotaisTurno {
    qint64 VendaBrutaTurno = 0;
    qint64 VendaLiquidaTurno = 0;
    qint64 CancelamentoTurno = 0;
};

// Reads the turn counter, then creates the turn's rows ("CANCELAMENTO" and each payment form
// named in FormasPagamento 0 to 10, in that order) when Tb_Finalizadoras holds none: true.
// False when rows already exist (nothing written) or they could not be written (after a box).
[[nodiscard]] bool AbreTurno(Contexto& ctx);

// What the turn report read: the totals, no open turn, or a read that failed.
struct FechamentoLido {
    enum class Leitura { Lida, SemTurno, Falhou };
    Leitura leitura = Leitura::Falhou;
    TotaisTurno totais;
    explicit operator bool() const { return leitura == Leitura::Lida; }
};

// Reads the turn counter, computes the totals from Tb_Finalizadoras, sums the floats and
// withdrawals the server holds for this device and turn, and prints the turn report. SemTurno
// (after "Caixa Fechado!") when no turn is open; Falhou, after the close's failure box with the
// database's message, when the totals could not be read. A print that did not happen is told in
// a box; the totals are still given.
// The opening prints as "Inicio do Dia" (heading "Inicio Turno"), the close as "Fim do Turno"
// (heading "Fechamento Turno"): each is offered under its own name.
enum class RelatorioTurno { Abertura, Fechamento };
FechamentoLido ImprimeFechamentoTurno(Contexto& ctx, RelatorioTurno relatorio);

// Adds the Tb_Z row of the new turn, numbered on from the turn counter, with its Z. On failure
// the turn's fresh rows are taken back as well, so the start of day can be run again.
[[nodiscard]] bool GravaAberturaTurno(Contexto& ctx);

enum class FechamentoTurno { Gravado, SemTurnoAberto, Falhou };
// Closes the open Tb_Z row with the totals and advances Tb_ECF.CRZ to its Cod_Z + 1; a
// stand-alone terminal's turn rows (Tb_Finalizadoras) go in the same transaction, as a network
// terminal's leave with their upload. Without an open row: "Erro ao Gravar Fechamento de Turno!"
// and nothing written.
FechamentoTurno GravaFechamentoTurno(Contexto& ctx, const TotaisTurno& totais);

// NumeroNFCe := Tb_ECF.nNFCe, unchanged when the table has no row.
void LeNumeroNFCe(Contexto& ctx);

} // namespace Funcoes_Genericas
} // namespace lumivo
