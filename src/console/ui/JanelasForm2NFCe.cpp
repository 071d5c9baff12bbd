#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "nfce/ui/Frm_Inutilizar_NFCe.h"

namespace lumivo {

// The console's "Inutilizar NFC-e", after its question and the cancellation right.
void JanelasForm2::Frm_Inutilizar_NFCe() {
    lumivo::Frm_Inutilizar_NFCe janela(m_form.contexto(), &m_form);
    janela.exec();
}

} // namespace lumivo
