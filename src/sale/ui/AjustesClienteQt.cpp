/*
 * Opens the sale's adjustment and customer windows, each as a logic object on the stack with a
 * modal window over it. The logic is loaded before its window is built, and is declared first so
 * that it outlives the window that refers to it. ligarAjustesCliente hangs these openers on the
 * sale keys.
 */
#include "sale/ui/AjustesClienteQt.h"

#include "partners/ui/Frm_Cliente_Temporario.h"
#include "sale/ClienteVenda.h"
#include "sale/TeclasVenda.h"
#include "sale/ui/frmAjusteVenda.h"
#include "sale/ui/frmMostraClientes.h"

namespace lumivo {

void mostrarAjuste(Contexto& ctx, VendaItem& tela, TipoAjuste tipo, QWidget* pai) {
    AjusteLogica logica(ctx, tela, tipo);
    logica.Form_Load();
    frmAjusteVenda janela(logica, pai);
    janela.exec();
}

void mostrarFrmMostraClientes(Contexto& ctx, QWidget* pai) {
    MostraClientesLogica logica(ctx);
    // Form_Activate runs only after a successful load, and the window is built only when both
    // return true.
    if (!logica.Form_Load() || !logica.Form_Activate())
        return;
    frmMostraClientes janela(logica, pai);
    janela.exec();
}

void mostrarFrmCliTemp(Contexto& ctx, QWidget* pai) {
    CliTempLogica logica(ctx);
    logica.Form_Load();
    frmCliTemp janela(logica, pai);
    janela.exec();
}

// The stored calls keep references to ctx and tela and the bare pai pointer, so all three must
// live as long as the keys can fire.
void ligarAjustesCliente(TeclasVenda& teclas, VendaItem& tela, Contexto& ctx, QWidget* pai) {
    teclas.janelas.frmDescontoSubTotal = [&ctx, &tela, pai] {
        mostrarAjuste(ctx, tela, TipoAjuste::DescontoSubTotal, pai);
    };
    teclas.janelas.frmAcrescimoSubTotal = [&ctx, &tela, pai] {
        mostrarAjuste(ctx, tela, TipoAjuste::AcrescimoSubTotal, pai);
    };
    teclas.janelas.frmMostraClientes = [&ctx, pai] { mostrarFrmMostraClientes(ctx, pai); };
    teclas.janelas.Frm_Cliente_Temporario = [&ctx, pai] { mostrarFrm_Cliente_Temporario(ctx, pai); };
}

} // namespace lumivo
