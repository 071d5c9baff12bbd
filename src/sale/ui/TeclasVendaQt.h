#pragma once
// The sale keys on the real windows: the payment dialog, the change window, the help window, the
// authorisation through Frm_Login, the console's copy timer and the establishment copy printed
// on the non-fiscal printer.

class QWidget;

namespace lumivo {

struct Contexto;
class TeclasVenda;

void ligarTeclasVenda(TeclasVenda& teclas, Contexto& ctx, QWidget* pai);
// Takes the establishment copy off the fiscal driver (the sale screen is going away).
void desligarTeclasVenda(Contexto& ctx);
void mostrarFrmAjuda(Contexto& ctx, QWidget* pai);

namespace Funcoes_Genericas {
// The establishment copy of the receipt just closed (CodigoCupom), on ImpressoraNaoFiscal or,
// when none is set, the system's default printer, without a dialog. A name ending in ".pdf" is a
// PDF file. Nothing is printed when the receipt has no live item row.
void ImprimeCupomAdicional(Contexto& ctx);
} // namespace Funcoes_Genericas

} // namespace lumivo
