#pragma once
// The pre-sale order finished from the sale screen: recorded, then printed on the non-fiscal
// printer, copy by copy. The finishing dialog calls FinalizaDAV with its fields; a reprint from
// the order search calls ImprimeDAV with the order it read.

#include "dav/GravacaoDAV.h"
#include "dav/RelatorioDAV.h"

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

enum class ResultadoImpressaoDAV {
    Impresso,   // every copy asked for went to the printer (none when NumeroViasDAV is 0)
    Recusado,   // the cashier answered No: no further copy
    SemImpressora, // no non-fiscal printer: the box was shown
    Falhou      // the printer could not be used; the cashier was told
};

// Frm_Finalizadora_DAV.ImprimeDAV: NumeroViasDAV copies on ImpressoraNaoFiscal, each after
// "Deseja imprimir?" (No the default) when ConfirmaImpressaoNaoFiscal is on.
ResultadoImpressaoDAV ImprimeDAV(Contexto& ctx, const RelatorioDAV& relatorio);

// Frm_Finalizadora_DAV's OK after its own checks: records the sale on screen as an order and
// prints it. The order when it was recorded (printed or not: a failed print is reported and the
// order stays recorded), after which the dialog clears the sale screen; nothing when the
// recording failed, which printed nothing and left the sale on screen as it was.
std::optional<PedidoDAV> FinalizaDAV(Contexto& ctx, const DialogoDAV& dialogo);

} // namespace Funcoes_Genericas
} // namespace lumivo
