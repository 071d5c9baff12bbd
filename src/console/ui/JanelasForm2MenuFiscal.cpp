// The PAF-ECF fiscal menu over the console. Nothing on the console calls it (the console keeps no
// way in); it is here so the menu has its one place of opening when one is given.

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "fiscalmenu/ui/Frm_MenuFiscal.h"
#include "sintegra/ui/Frm_VendaPeriodo.h"

namespace lumivo {

void JanelasForm2::Frm_MenuFiscal() {
    // "&Vendas do Período" opens the period-sales dialog, which lives above the fiscal menu.
    lumivo::Frm_MenuFiscal::definirVendaPeriodo(
        [](Contexto& ctx, QWidget* pai) { lumivo::Frm_VendaPeriodo::mostrar(ctx, pai); });
    lumivo::Frm_MenuFiscal::mostrar(m_form.contexto(), &m_form);
}

} // namespace lumivo
