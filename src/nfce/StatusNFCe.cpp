/*
 * Tests the Internet and the authority's service when the window loads, and acts on the results
 * when it is left. Form_Load leaves them in m_internet and m_servico, and Cmd_Ok_Click decides by
 * these flags without testing again, so the load has to come first. The emission mode lives in the
 * shared TipoEmissaoNFCe; mostraEmissao only mirrors it in a label.
 */
#include "nfce/StatusNFCe.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/ContingenciaNFCe.h"
#include "nfce/Le_Tag_Xml.h"
#include "nfce/ServicosSefaz.h"

namespace lumivo::Funcoes_NFCe {

StatusNFCe::StatusNFCe(Contexto& ctx, Mod_ICMP::Sonda& sonda, TelaVendaStatus tela)
    : m_ctx(ctx), m_sonda(sonda), m_tela(std::move(tela)) {}

bool StatusNFCe::servicoResponde() {
    try {
        // Both calls sit inside the try, so an ErroComponenteNFCe from either reads as service
        // down and Form_Load still reaches AguardeOff.
        DefineAmbienteSefaz(m_ctx);
        const QString resposta = ComponenteCarregado(m_ctx).StatusServico();
        // The status code decides: the reason text varies in accents from state to state.
        return Le_Tag_Xml(QStringLiteral("cStat"), resposta).trimmed() == QLatin1String("107");
    } catch (const ErroComponenteNFCe& e) {
        // The label tells the cashier; the reason goes to the log.
        Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Status do serviço NFC-e não consultado: ") + e.descricao());
        return false;
    }
}

void StatusNFCe::mostraEmissao() {
    m_lblEmissao = m_ctx.g->TipoEmissaoNFCe != 0 ? Rotulo{QStringLiteral("CONTINGÊNCIA OFF-LINE"), false}
                                                 : Rotulo{QStringLiteral("EMISSÃO ON-LINE"), true};
}

void StatusNFCe::Form_Load() {
    if (m_tela.AguardeOn)
        m_tela.AguardeOn();
    m_internet = false;
    m_servico = false;
    // The Internet's own echo: StatusServidor stays the server's.
    if (m_sonda.iniciar()) {
        Mod_ICMP::RespostaEco resposta;
        m_internet = m_sonda.ping(m_ctx.g->HostTesteInternet, resposta) == Mod_ICMP::IP_SUCCESS;
        m_sonda.finalizar();
    }
    m_lblInternet = m_internet ? Rotulo{QStringLiteral("CONECTADA"), true} : Rotulo{QStringLiteral("DESCONECTADA"), false};
    // Without Internet the service is not queried: m_servico keeps the false set above and its
    // label says out of service.
    if (m_internet)
        m_servico = servicoResponde();
    m_lblSefaz = m_servico ? Rotulo{QStringLiteral("SERVIÇO EM OPERAÇÃO"), true}
                           : Rotulo{QStringLiteral("SERVIÇO FORA DO AR"), false};
    mostraEmissao();
    if (m_tela.AguardeOff)
        m_tela.AguardeOff();
}

void StatusNFCe::Cmd_Ok_Click() {
    EstadoGlobal& g = *m_ctx.g;
    const QString pergunta = QStringLiteral("Deseja habilitar PDV para Emissão NFC-e em Contingência?\n");
    bool contingencia = false;
    // The Internet is checked first because m_servico is also false without it; the question then
    // names the real cause.
    if (!m_internet)
        contingencia = m_ctx.msg->pergunta(pergunta + QStringLiteral("PDV sem Comunicação com Internet!"), QString(), 2,
                                           Icone::Critico);
    else if (!m_servico)
        contingencia = m_ctx.msg->pergunta(pergunta + QStringLiteral("Servidores NFC-e fora do AR!"), QString(), 2,
                                           Icone::Nenhum);
    if (contingencia) {
        // The mode stays 1 when Entra_Contingencia fails; the cashier only sees its message.
        g.TipoEmissaoNFCe = 1;
        if (const ResultadoOperacao r = Entra_Contingencia(m_ctx); !r.ok())
            m_ctx.msg->erro(r.mensagem, g.TituloSistema);
        if (m_tela.Txt_Rede && (!m_tela.visivel || m_tela.visivel()))
            m_tela.Txt_Rede(QStringLiteral("OFF-LINE"), false);
    }
    // Never follows an accepted question in the same click, since that needs one flag false and
    // this needs both true.
    if (m_internet && m_servico && g.TipoEmissaoNFCe == 1) {
        m_ctx.msg->aviso(QStringLiteral("PDV Operando em Modo ON-Line\nServiços Restabelecidos!"), g.TituloSistema,
                         Icone::Informacao);
        g.TipoEmissaoNFCe = 0;
        if (const ResultadoOperacao r = Sai_Contingencia(m_ctx); !r.ok())
            m_ctx.msg->erro(r.mensagem, g.TituloSistema);
        if (m_tela.Txt_Rede)
            m_tela.Txt_Rede(QStringLiteral("ON-LINE"), true);
    }
    mostraEmissao();
}

} // namespace lumivo::Funcoes_NFCe
