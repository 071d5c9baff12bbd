// The console's purchase entry ("&Entrada de Produtos") over the purchase window's own database,
// writing the sale screen's network box through the console, and the queries on the purchase
// tables ("&Extrato Produtos", "&NF Modelo 1 - Único", "Notas Fiscais") and the issued receipts
// ("&Cupons Emitidos"), whose entries the console keeps hidden; and the month's movement
// ("&Movimentação"), which it shows stand-alone.

#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "purchases/ui/Frm_ConsultasEntrada.h"
#include "purchases/ui/Frm_ConsultasMes.h"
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

void JanelasForm2::Frm_Extrato_Prod() { mostrarFrm_Extrato_Prod(m_form.contexto(), &m_form); }

void JanelasForm2::Frm_NF() { mostrarFrm_NF(m_form.contexto(), &m_form); }

void JanelasForm2::Frm_Conf_NF() { mostrarFrm_Conf_NF(m_form.contexto(), &m_form); }

void JanelasForm2::Frm_Movimentacao() { mostrarFrm_Movimentacao(m_form.contexto(), &m_form); }

void JanelasForm2::Frm_VendasECF() { mostrarFrm_VendasECF(m_form.contexto(), &m_form); }

} // namespace lumivo
