/*
 * Opens the cash drawer through a library object made for that one call: its constructor looks up
 * three functions by name, and Abre_Gaveta then calls them in a fixed order.
 */
#include "device/GavetaNaoFiscal.h"

#include "base/Contexto.h"

namespace lumivo {

BibliotecaEpsonNF::BibliotecaEpsonNF(const QString& pasta, const QString& raizWindows)
    : BibliotecaECF(QString::fromLatin1(kNomeWindows), pasta, raizWindows) {
    resolver(FechaPorta, "FechaPorta");
    resolver(IniciaPorta, "IniciaPorta");
    resolver(AcionaGaveta, "AcionaGaveta");
}

// A function added to the constructor needs its line here too, or its pointer would survive the
// clearing.
void BibliotecaEpsonNF::limparFuncoes() {
    FechaPorta = nullptr;
    IniciaPorta = nullptr;
    AcionaGaveta = nullptr;
}

namespace Funcoes_NFCe {

void Abre_Gaveta(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const Ambiente* amb = ctx.amb;
    BibliotecaEpsonNF lib(amb ? amb->pastaPlataforma : QString(), amb ? amb->raizWindows : QString());
    // A function that was not found counts as result 0 instead of being called through a null
    // pointer.
    auto chama = [&g](auto* funcao, auto... args) { g.RetornoECF = funcao ? funcao(args...) : 0; };
    chama(lib.FechaPorta);
    chama(lib.IniciaPorta, "USB");
    chama(lib.AcionaGaveta);
    chama(lib.FechaPorta);
}

} // namespace Funcoes_NFCe
} // namespace lumivo
