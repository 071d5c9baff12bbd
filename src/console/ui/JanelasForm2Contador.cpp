// The console's "&Contador": the accountant's record.

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "fiscalmenu/ui/Frm_Contador.h"

namespace lumivo {

void JanelasForm2::Frm_Contador() { mostrarFrm_Contador(m_form.contexto(), &m_form); }

} // namespace lumivo
