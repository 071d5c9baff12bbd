#pragma once
// The connect step: gives the shared data cursors their databases, upgrades both schemas,
// resets the shared state to its defaults and reads every setting again. It runs at start-up and
// whenever a routine has repointed cursors and wants them back.

#include "base/Contexto.h"

#include <functional>

namespace lumivo {

namespace Mod_ICMP {
class Sonda;
}

namespace Funcoes_Genericas {

// The two steps of other Parts whose outcome depends on the network: the ping and the reading of
// the shop's settings. Tests put their own in to see a silent server or an unread setting;
// empty members run the real ones.
struct EtapasConexao {
    std::function<void(Contexto&)> VerificaServidor;
    std::function<void(Contexto&)> LeParametrosBDRede;
};

// Always true. Stand-alone terminals keep their local products: there they are the only copy.
bool ConectaBancos(Contexto& ctx);
bool ConectaBancos(Contexto& ctx, const EtapasConexao& etapas);

// Points BD_Geral, BD_Geral1 and BD_Prod at the server for the writing of the day's Movimento
// por ECF file, then back at the local file, whatever happens in between.
void GeraMovimentoECFServidor(Contexto& ctx);

// The connection kinds of the cursors, from this terminal's folders and settings.
FonteDados FonteLocal(const Contexto& ctx, TipoConexao tipo = TipoConexao::Local);
FonteDados FontePastaDados(const Contexto& ctx);
FonteDados FonteServidor(const Contexto& ctx);

} // namespace Funcoes_Genericas

namespace PAF {

// Writes and signs the Movimento por ECF file of the day. The fiscal-menu module registers the
// writer; until it does, the call does nothing.
void Gera_Movimento_ECF(Contexto& ctx);
void definirGeradorMovimentoECF(std::function<void(Contexto&)> gerador);

} // namespace PAF
} // namespace lumivo
