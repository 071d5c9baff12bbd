#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "tef/Tef.h"

namespace lumivo {

void JanelasForm2::Tef_Le_Resposta() { Tef::Le_Resposta(m_form.contexto()); }

} // namespace lumivo
