/*
 * Loads the salespeople's names from the server and records the choice in the shared state.
 * Form_Load pings the server, reads the names and then lets go of the cursor; Cmd_Confirma_Click
 * and Cmd_Sair_Click write VendedorCupom and VendedorSelecionado together, so the flag is 1 only
 * beside a name. Every way out ends in fecha.
 */
#include "sale/Vendedor.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"

namespace lumivo {

Vendedor::Vendedor(Contexto& ctx) : m_ctx(ctx) {
    VerificaServidor = [](Contexto& c) { Mod_ICMP::VerificaServidor(c); };
}

bool Vendedor::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    // The server is asked whatever the network mode.
    Ado_Vendedor.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    VerificaServidor(m_ctx);
    // Shared by a failed ping and a failed query, so both show the same box, close the dialog and
    // make Form_Load return false.
    auto semServidor = [&] {
        m_ctx.msg->erro(QStringLiteral("Erro de comunicação com Servidor de Banco de Dados!"), g.TituloSistema);
        fecha();
        return false;
    };
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS)
        return semServidor();
    if (!Ado_Vendedor.abrir(QStringLiteral("SELECT * FROM TB_COLABORADOR WHERE FUNCAO = :funcao ORDER BY NOME"),
                            {{QStringLiteral(":funcao"), QStringLiteral("VENDEDOR")}}))
        return semServidor();
    // With no salesperson found, the list and its text stay as they were and the load still
    // succeeds; an empty choice is then refused by Cmd_Confirma_Click.
    if (!Ado_Vendedor.vazio()) {
        Combo_Vendedor.clear();
        for (Ado_Vendedor.primeiro(); !Ado_Vendedor.eof(); Ado_Vendedor.proximo())
            Combo_Vendedor << Ado_Vendedor.texto(QStringLiteral("Nome")).trimmed();
        texto = Combo_Vendedor.value(0);
    }
    Ado_Vendedor.apontar({}); // the list keeps the names
    return true;
}

void Vendedor::Cmd_Confirma_Click(const QString& escolhido) {
    EstadoGlobal& g = *m_ctx.g;
    const QString nome = escolhido.trimmed();
    if (nome.isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Favor Selecionar Vendedor!"), g.TituloSistema);
        return;
    }
    g.VendedorCupom = nome;
    g.VendedorSelecionado = 1;
    fecha();
}

void Vendedor::Cmd_Sair_Click() {
    m_ctx.g->VendedorCupom.clear();
    m_ctx.g->VendedorSelecionado = 0;
    fecha();
}

// The flag is kept apart from the callback because a failed Form_Load can close the dialog before
// a window has set fechar.
void Vendedor::fecha() {
    m_fechado = true;
    if (fechar)
        fechar();
}

} // namespace lumivo
