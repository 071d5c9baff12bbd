#pragma once
// The drawer of the non-fiscal printer (InterfaceEpsonNF.dll), fired by the sale screen's key G
// on an NFC-e terminal, where the fiscal driver has no drawer of its own.

#include "device/BibliotecaECF.h"

namespace lumivo {

struct Contexto;

class BibliotecaEpsonNF : public BibliotecaECF {
public:
    static constexpr const char* kNomeWindows = "InterfaceEpsonNF.dll";
    BibliotecaEpsonNF(const QString& pasta, const QString& raizWindows);

    using FnPorta = int(const char*);
    using FnNada = int();
    FnNada* FechaPorta = nullptr;
    FnPorta* IniciaPorta = nullptr;
    FnNada* AcionaGaveta = nullptr;

private:
    void limparFuncoes() override;
};

namespace Funcoes_NFCe {

// Releases the port, opens "USB", fires the drawer and releases the port again. Each result goes
// to RetornoECF, overwriting the one before; none is tested and nothing is shown (a missing
// library or printer only leaves failing results there).
void Abre_Gaveta(Contexto& ctx);

} // namespace Funcoes_NFCe
} // namespace lumivo
