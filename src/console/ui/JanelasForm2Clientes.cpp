// The console's customer list (stand-alone mode), over the local file.

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "partners/ui/frmClientes.h"

namespace lumivo {

void JanelasForm2::frmClientes() {
    ListaClientes lista(m_form.contexto());
    mostrarFrmClientes(lista, &m_form);
}

} // namespace lumivo
