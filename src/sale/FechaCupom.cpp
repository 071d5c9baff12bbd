#include "sale/FechaCupom.h"

#include "base/Contexto.h"
#include "base/NumeroBrasil.h"
#include "sale/VendaItem.h"

namespace lumivo {

FechaCupomLogica::FechaCupomLogica(Contexto& ctx, VendaItem& tela) : m_ctx(ctx), m_tela(tela) {}

void FechaCupomLogica::Form_Load() {
    const EstadoGlobal& g = *m_ctx.g;
    m_fechado = false;
    m_ativado = false;
    // The sale screen takes no code until the cashier has seen the change.
    m_tela.definirHabilitado(QStringLiteral("txtCodigo"), false);
    m_total = textoBrasil(g.SubTotalCupom);
    m_pago = textoBrasil(g.ValorPago);
    m_troco = textoBrasil(g.ValorPago - g.SubTotalCupom);
}

void FechaCupomLogica::Form_Activate() {
    if (m_ativado)
        return;
    m_ativado = true;
    if (Tmp_Baixa_Estoque)
        Tmp_Baixa_Estoque();
}

void FechaCupomLogica::Form_KeyPress(const QString& texto) {
    if (texto.isEmpty() || m_fechado)
        return;
    m_fechado = true;
    // A key typed before the window's activation ran: the sale still goes to the server.
    Form_Activate();
    // Keys typed meanwhile wait in the queue; the first one taken finds the new sale.
    if (limpaVenda)
        limpaVenda();
    m_tela.definirHabilitado(QStringLiteral("txtCodigo"), true);
    // Disabled, the box lost the focus: the sale screen gets it back on the box.
    if (m_tela.visivel() && m_tela.focar)
        m_tela.focar(QStringLiteral("txtCodigo"));
    if (fechar)
        fechar();
}

} // namespace lumivo
