// The console's model-2 invoice query ("NF &Modelo 2").

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "nfmodel2/ui/Frm_Consulta_Consumidor.h"

namespace lumivo {

void JanelasForm2::Frm_Consulta_Consumidor() { mostrarFrm_Consulta_Consumidor(m_form.contexto(), &m_form); }

} // namespace lumivo
