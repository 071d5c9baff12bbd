/*
 * The constructor fills two tables of callbacks that forward to the sale screen, then publishes
 * their addresses in the shared context and sets three hooks on the fiscal driver if there is one.
 * Routines that know only the context can thus switch the screen's timers, and each tick goes back
 * to them with that same context. The published pointers lead into this object, so the context,
 * the screen and the driver must outlive it.
 */
#include "sale/TefVenda.h"

#include "base/Contexto.h"
#include "device/DriverECF.h"
#include "sale/VendaItem.h"
#include "tef/TipoTef.h"

namespace lumivo {

TefVenda::TefVenda(Contexto& ctx, VendaItem& tela) : m_ctx(ctx), m_tela(tela) {
    auto timer = [this](const char* nome) {
        return [this, nome](bool ligado) { m_tela.DefineTimerTef(QLatin1String(nome), ligado); };
    };
    m_temporizadores.Tmp_Tef = timer("Tmp_Tef");
    m_temporizadores.Tmp_Checa_Retorno = timer("Tmp_Checa_Retorno");
    m_temporizadores.Tmp_Gerenciador = timer("Tmp_Gerenciador");

    m_telaTef.textoAguarde = [this](const QString& t) { m_tela.definirTexto(QStringLiteral("txtAguarde"), t); };
    m_telaTef.mostraAguarde = [this](bool sim) {
        // AguardeOn falls back to its default text when given none, so the text already set
        // through textoAguarde is passed back in to keep it.
        if (sim)
            m_tela.AguardeOn(m_tela.texto(QStringLiteral("txtAguarde")));
        else
            m_tela.AguardeOff();
    };
    m_telaTef.habilitaBotoes = [this](bool sim) {
        for (const char* b : {"Command1", "Command2", "btAtualiza"})
            m_tela.definirHabilitado(QLatin1String(b), sim);
    };
    m_telaTef.IniciaCupomTela = [this] { m_tela.IniciaCupomTela(); };
    m_telaTef.MostraCli = [this](int flag) { m_tela.MostraCli(flag); };

    m_ctx.temporizadoresTef = &m_temporizadores;
    m_ctx.telaVendaTef = &m_telaTef;
    if (DriverECF* d = m_ctx.driverECF) {
        d->Frm_Tipo_Tef = [this] { MostraFrm_Tipo_Tef(); };
        d->Solicita_CHQ = [this] { Tef::Solicita_CHQ(m_ctx); };
        d->Tmp_Tef = [this] { m_temporizadores.Tmp_Tef(true); };
    }
}

// The context is cleared only where it still points to this object's tables, so a registration
// made later by another instance survives.
TefVenda::~TefVenda() {
    if (m_ctx.temporizadoresTef == &m_temporizadores)
        m_ctx.temporizadoresTef = nullptr;
    if (m_ctx.telaVendaTef == &m_telaTef)
        m_ctx.telaVendaTef = nullptr;
    // These hooks captured this object and would dangle after it is gone.
    if (DriverECF* d = m_ctx.driverECF) {
        d->Frm_Tipo_Tef = nullptr;
        d->Solicita_CHQ = nullptr;
        d->Tmp_Tef = nullptr;
    }
}

void TefVenda::Tmp_Tef_Timer() { Tef::Tmp_Tef_Timer(m_ctx); }
void TefVenda::Tmp_Checa_Retorno_Timer() { Tef::Tmp_Checa_Retorno_Timer(m_ctx); }
void TefVenda::Tmp_Gerenciador_Timer() { Tef::Tmp_Gerenciador_Timer(m_ctx); }

void TefVenda::MostraFrm_Tipo_Tef() {
    TipoTef tipo(m_ctx);
    tipo.Form_Load();
    if (Frm_Tipo_Tef)
        Frm_Tipo_Tef(tipo);
}

} // namespace lumivo
