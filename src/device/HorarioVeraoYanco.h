#pragma once
// Frm_Horario_Ver_Yanco without its widgets: the operator chooses to enter or leave daylight-
// saving time and sends it to the Yanco printer; the window stays open for another try.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

class HorarioVeraoYancoLogica {
public:
    explicit HorarioVeraoYancoLogica(Contexto& ctx);

    // "En&viar": HorarioVeraoYanco := 1 when "&Entrar" is chosen, 0 otherwise; then the switch,
    // which reports in its own boxes.
    void Cmd_Enviar_Click(bool entrar);

    // The switch itself; tests may put their own.
    std::function<QString(Contexto&)> ProgramaHorarioVerao;

private:
    Contexto& m_ctx;
};

} // namespace lumivo
