// The console's "S&integra": the Sintegra file dialog.

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "sintegra/ui/Frm_Sintegra.h"

namespace lumivo {

void JanelasForm2::Frm_Sintegra() { mostrarFrmSintegra(m_form.contexto(), &m_form); }

} // namespace lumivo
