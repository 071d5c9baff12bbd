/*
 * Turns the chosen card manager into an activation and a request. Form_Load copies the managers'
 * enabled flags, which the later checks read, so it has to run first. The OK points the shared
 * folders at the chosen manager, closes the window and activates, then reads GerenciadorTEFAtivo,
 * SolicitacaoADM and PagamentoTEF to pick the request.
 */
#include "tef/TipoTef.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "tef/Tef.h"
#include "tef/TefInterno.h"

namespace lumivo {

using Tef::interno::Gerente;

void TipoTef::Form_Load() {
    m_redes = Tef::interno::habilitado(m_ctx, Gerente::Padrao);
    m_tecBan = Tef::interno::habilitado(m_ctx, Gerente::TecBan);
    m_hiperCard = Tef::interno::habilitado(m_ctx, Gerente::Hiper);
}

bool TipoTef::Form_Activate() {
    if (m_redes || m_tecBan || m_hiperCard)
        return true;
    fecha();
    m_ctx.g->PagamentoTEF = 0;
    m_ctx.msg->erro(QStringLiteral("TEF não habilitado neste terminal.\r\nEscolha outra forma de pagamento...!"),
                    m_ctx.g->TituloSistema);
    return false;
}

bool TipoTef::habilitada(Opcao opcao) const {
    switch (opcao) {
    case Opcao::Opt_Redes:
        return m_redes;
    case Opcao::Opt_TecBan:
        return m_tecBan;
    case Opcao::Opt_HiperCard:
        return m_hiperCard;
    case Opcao::Nenhuma:
        break;
    }
    return false;
}

// A disabled option is ignored and the earlier choice stays; Nenhuma is accepted and clears it.
void TipoTef::escolhe(Opcao opcao) {
    if (opcao == Opcao::Nenhuma || habilitada(opcao))
        m_opcao = opcao;
}

// The flag is set before the callback runs, so a callback that comes back here returns at once and
// the window is closed only once.
void TipoTef::fecha() {
    if (m_fechada)
        return;
    m_fechada = true;
    if (fechar)
        fechar();
}

void TipoTef::Cmd_Redes_Ok_Click() {
    EstadoGlobal& g = *m_ctx.g;
    // Nothing chosen: the window stays and no request goes to the manager addressed before.
    if (m_opcao == Opcao::Nenhuma)
        return;
    // Lives until the method returns. While it does, the TEF timer ticks return at once, so none
    // of them can switch the folders in the middle of the activation.
    Tef::interno::RotinaTef rotina(m_ctx);
    switch (m_opcao) {
    case Opcao::Opt_Redes:
        Tef::interno::usaPastas(m_ctx, Tef::interno::pastasDe(m_ctx, Gerente::Padrao));
        fecha();
        g.ModoTEF = QStringLiteral("PADRAO");
        Tef::Ativa_Gerenciador(m_ctx);
        break;
    case Opcao::Opt_TecBan:
        Tef::interno::usaPastas(m_ctx, Tef::interno::pastasDe(m_ctx, Gerente::TecBan));
        fecha();
        g.ModoTEF = QStringLiteral("TECBAN");
        Tef::Ativa_Gerenciador_TecBan(m_ctx);
        break;
    case Opcao::Opt_HiperCard:
        Tef::interno::usaPastas(m_ctx, Tef::interno::pastasDe(m_ctx, Gerente::Hiper));
        fecha();
        Tef::Ativa_Gerenciador(m_ctx);
        break;
    case Opcao::Nenhuma:
        return;
    }

    const bool ativo = g.GerenciadorTEFAtivo.trimmed() == QLatin1String("1");
    if (ativo && g.SolicitacaoADM == 1) {
        Tef::Solicita_ADM(m_ctx);
        Tef::interno::Tmp_Tef(m_ctx, true);
        return;
    }
    // Solicita_CRT runs only for an active manager with a payment pending; when it returns false,
    // control falls through to the reset below.
    if (ativo && g.PagamentoTEF == 1 && Tef::Solicita_CRT(m_ctx))
        return;
    // No card request went out: the payment is no longer the card client's.
    g.PagamentoTEF = 0;
}

void TipoTef::Cmd_Redes_Fechar_Click() {
    EstadoGlobal& g = *m_ctx.g;
    // With PastaRespTef empty, notaTratada records no answer as handled.
    g.PastaReqTef.clear();
    g.PastaRespTef.clear();
    g.PagamentoTEF = 0;
    fecha();
}

} // namespace lumivo
