// The console's model-2 windows: the invoice query ("NF &Modelo 2") and the invoice registration
// ("&Registro Manual de Documento").

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "nfmodel2/ui/Frm_Consulta_Consumidor.h"
#include "nfmodel2/ui/Frm_NF2.h"

namespace lumivo {

void JanelasForm2::Frm_Consulta_Consumidor() { mostrarFrm_Consulta_Consumidor(m_form.contexto(), &m_form); }

void JanelasForm2::Frm_NF2() { mostrarFrm_NF2(m_form.contexto(), &m_form); }

} // namespace lumivo
