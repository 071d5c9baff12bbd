// The console's purchase entry ("&Entrada de Produtos", kept hidden by the console), over the
// purchase window's own database; it writes the sale screen's network box through the console.

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "purchases/ui/Frm_Entrada.h"

namespace lumivo {

namespace {

class RedeConsoleEntrada : public RedeVendaEntrada {
public:
    explicit RedeConsoleEntrada(JanelasConsole& janelas) : m_janelas(janelas) {}
    void frmVendaItem_Txt_Rede(const QString& texto) override { m_janelas.frmVendaItem_Txt_Rede(texto); }

private:
    JanelasConsole& m_janelas;
};

} // namespace

void JanelasForm2::Frm_Entrada() {
    RedeConsoleEntrada rede(*this);
    mostrarFrm_Entrada(m_form.contexto(), &rede, &m_form);
}

} // namespace lumivo
