#pragma once
// The logic of Frm_NFCeStatus, the cashier's view of whether NFC-e can be issued on-line: the
// Internet and the authority's service tested each time the window is shown, the emission mode
// beside them, and on leaving the switch to contingency (asked) or back on-line (told).

#include "base/Mod_ICMP.h"

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

namespace Funcoes_NFCe {

// What of the sale screen the window reaches. Unset: nothing is shown there.
struct TelaVendaStatus {
    std::function<void()> AguardeOn, AguardeOff;
    std::function<bool()> visivel;
    // frmVendaItem.Txt_Rede: its text and whether it is green (red otherwise).
    std::function<void(const QString&, bool)> Txt_Rede;
};

class StatusNFCe {
public:
    struct Rotulo {
        QString texto;
        bool verde = false;
        bool operator==(const Rotulo&) const = default;
    };

    StatusNFCe(Contexto& ctx, Mod_ICMP::Sonda& sonda, TelaVendaStatus tela = {});

    // Load: the Internet by one echo to HostTesteInternet (StatusServidor, the server's, is left
    // alone), the service by its status (cStat 107) under the configured environment, the mode.
    void Form_Load();
    // "&Sair" (or Enter): the contingency question when something is down, the return on-line
    // when both are up in contingency.
    void Cmd_Ok_Click();

    bool internetConectada() const { return m_internet; }
    bool servicoEmOperacao() const { return m_servico; }
    const Rotulo& Lbl_Ret_Internet() const { return m_lblInternet; }
    const Rotulo& Lbl_Ret_Sefaz() const { return m_lblSefaz; }
    const Rotulo& Lbl_Ret_Emissao() const { return m_lblEmissao; }

private:
    bool servicoResponde();
    void mostraEmissao();

    Contexto& m_ctx;
    Mod_ICMP::Sonda& m_sonda;
    TelaVendaStatus m_tela;
    bool m_internet = false;
    bool m_servico = false;
    Rotulo m_lblInternet, m_lblSefaz, m_lblEmissao;
};

} // namespace Funcoes_NFCe
} // namespace lumivo
