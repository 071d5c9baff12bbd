#pragma once
// The sale keys' adjustment dialogs and customer search on the real windows, and the dialogs no
// key opens (item adjustments, temporary customer) ready for a caller.

#include "sale/AjusteVenda.h"

class QWidget;

namespace lumivo {

struct Contexto;
class TeclasVenda;
class VendaItem;

// D, minus and R: frmDescontoSubTotal; plus: frmAcrescimoSubTotal; Space: frmMostraClientes; Alt+Space:
// the customer identification Frm_Cliente_Temporario.
void ligarAjustesCliente(TeclasVenda& teclas, VendaItem& tela, Contexto& ctx, QWidget* pai);

// Loads and shows one adjustment dialog modally.
void mostrarAjuste(Contexto& ctx, VendaItem& tela, TipoAjuste tipo, QWidget* pai);
// The customer search: its load may answer with a box alone, without the window.
void mostrarFrmMostraClientes(Contexto& ctx, QWidget* pai);
void mostrarFrmCliTemp(Contexto& ctx, QWidget* pai);

} // namespace lumivo
