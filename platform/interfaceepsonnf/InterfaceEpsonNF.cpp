// Stand-in for the non-fiscal printer library InterfaceEpsonNF.dll, as far as the checkout uses
// it: IniciaPorta opens a port by name, AcionaGaveta sends the drawer pulse on the open port,
// FechaPorta releases it. Every call and its result is appended to InterfaceEpsonNF.log in the
// terminal's Windows root (given by Lumivo_DefineRaizWindows), so a test sees the pulses.
//   InterfaceEpsonNF.ini in the same folder may hold "Desligada=1": the printer does not answer
//   (IniciaPorta fails, so no pulse is sent).

#include <cstdio>
#include <cstring>
#include <string>

#define LUMIVO_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

std::string raiz = ".";
std::string porta;

std::string arquivo(const char* nome) { return raiz + "/" + nome; }

void registra(const std::string& linha) {
    if (FILE* f = std::fopen(arquivo("InterfaceEpsonNF.log").c_str(), "a")) {
        std::fputs((linha + "\n").c_str(), f);
        std::fclose(f);
    }
}

bool desligada() {
    FILE* f = std::fopen(arquivo("InterfaceEpsonNF.ini").c_str(), "r");
    if (!f)
        return false;
    char linha[128];
    bool sim = false;
    while (std::fgets(linha, sizeof linha, f))
        if (std::strncmp(linha, "Desligada=1", 11) == 0)
            sim = true;
    std::fclose(f);
    return sim;
}

int resultado(const std::string& chamada, int r) {
    registra(chamada + " " + std::to_string(r));
    return r;
}

} // namespace

LUMIVO_EXPORTA int Lumivo_DefineRaizWindows(const char* pasta) {
    raiz = pasta && *pasta ? pasta : ".";
    return 1;
}

LUMIVO_EXPORTA int IniciaPorta(const char* nome) {
    const std::string n = nome ? nome : "";
    if (n.empty() || desligada())
        return resultado("IniciaPorta " + n, 0);
    porta = n;
    return resultado("IniciaPorta " + n, 1);
}

LUMIVO_EXPORTA int AcionaGaveta() {
    if (porta.empty())
        return resultado("AcionaGaveta", 0);
    return resultado("AcionaGaveta", 1);
}

LUMIVO_EXPORTA int FechaPorta() {
    const int r = porta.empty() ? 0 : 1;
    porta.clear();
    return resultado("FechaPorta", r);
}
