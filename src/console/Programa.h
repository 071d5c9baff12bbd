#pragma once
// The process-wide pieces the windows share: the shared state, this terminal's folders and the
// ambient services, gathered in one context. main() makes one; tests make their own.

#include "base/CofreSegredos.h"
#include "base/Contexto.h"
#include "base/Relogio.h"
#include "base/Variaveis_Globais.h"

namespace lumivo {

struct Programa {
    explicit Programa(const Ambiente& ambiente);

    EstadoGlobal g;
    Ambiente amb;
    CofreSegredos cofre;
    Relogio relogio;
    CursoresEntrada cursoresEntrada;
    CursoresProdutos cursoresProdutos;
    Contexto ctx;
};

} // namespace lumivo
