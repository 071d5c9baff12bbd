/*
 * Stores the operator's choice in the shared state and then runs the replaceable switch, which
 * receives only the context, so the choice must be stored first.
 */
#include "device/HorarioVeraoYanco.h"

#include "base/Contexto.h"
#include "device/Comandos_Impressora.h"

namespace lumivo {

HorarioVeraoYancoLogica::HorarioVeraoYancoLogica(Contexto& ctx)
    : ProgramaHorarioVerao(Comandos_Impressora::ProgramaHorarioVerao), m_ctx(ctx) {}

void HorarioVeraoYancoLogica::Cmd_Enviar_Click(bool entrar) {
    m_ctx.g->HorarioVeraoYanco = entrar ? 1 : 0;
    (void)ProgramaHorarioVerao(m_ctx);
}

} // namespace lumivo
