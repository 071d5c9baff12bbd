// The older readings windows of the fiscal printer and the Z-reduction viewer, which the console
// opens from routines its menus do not reach.

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "fiscalmenu/ui/Frm_RZ.h"
#include "fiscalmenu/ui/frmLeituraX.h"
#include "fiscalmenu/ui/frmMemoriaFiscal.h"
#include "fiscalmenu/ui/frmMostraParametros.h"

namespace lumivo {

void JanelasForm2::frmLeituraX() { lumivo::frmLeituraX::mostrar(m_form.contexto(), &m_form); }
void JanelasForm2::frmMemoriaFiscal() { lumivo::frmMemoriaFiscal::mostrar(m_form.contexto(), &m_form); }
void JanelasForm2::frmMostraParametros() { lumivo::frmMostraParametros::mostrar(m_form.contexto(), &m_form); }
void JanelasForm2::Frm_RZ() { lumivo::Frm_RZ::mostrar(m_form.contexto(), &m_form); }

} // namespace lumivo
