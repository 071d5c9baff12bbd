#pragma once
// What the logic below the windows asks of the console: the console implements it, and a
// routine that runs without a console (tests, the start-up before the console exists) finds
// Contexto::servicosConsole null.

namespace lumivo {

class ServicosConsole {
public:
    virtual ~ServicosConsole() = default;
    // Shows the status box and lets the text just written in it be painted.
    virtual void AguardeOn() = 0;
    virtual void EncerraPrograma() = 0;
    virtual void BloqueiaMenus() = 0;
};

} // namespace lumivo
