/*
 * Links the console to the card payment code; each logic object is a local declared ahead of the
 * window that uses it, so it outlives that window.
 */
#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "tef/CancelaVendaCartao.h"
#include "tef/Tef.h"
#include "tef/TipoTef.h"
#include "tef/ui/Frm_Tipo_Tef.h"
#include "tef/ui/frmCancelaVendaCartao.h"

namespace lumivo {

void JanelasForm2::Tef_Le_Resposta() { Tef::Le_Resposta(m_form.contexto()); }

void JanelasForm2::Frm_Tipo_Tef() {
    TipoTef tipo(m_form.contexto());
    tipo.Form_Load();
    MostraFrm_Tipo_Tef(tipo, &m_form);
}

void JanelasForm2::frmCancelaVendaCartao() {
    CancelaVendaCartao cancela(m_form.contexto());
    cancela.Frm_Login_Autorizacao = [this](const QString& direito) { Frm_Login_Autorizacao(direito); };
    {
        lumivo::frmCancelaVendaCartao janela(cancela, &m_form);
        janela.exec();
    }
    // The inner block has already destroyed the dialog; no fechar callback stays set after it.
    cancela.fechar = nullptr;
}

} // namespace lumivo
