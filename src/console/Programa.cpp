#include "console/Programa.h"

namespace lumivo {

Programa::Programa(const Ambiente& ambiente) : amb(ambiente), cofre(ambiente.pastaPrograma) {
    ctx.g = &g;
    ctx.amb = &amb;
    ctx.relogio = &relogio;
    ctx.cofre = &cofre;
    ctx.entrada = &cursoresEntrada;
    ctx.produtos = &cursoresProdutos;
}

} // namespace lumivo
