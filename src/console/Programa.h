#pragma once
// The process-wide pieces the windows share: the shared state, this terminal's folders and the
// ambient services, gathered in one context. main() makes one; tests make their own.

#include "base/AbreArquivo.h"
#include "base/CofreSegredos.h"
#include "base/Contexto.h"
#include "base/Relogio.h"
#include "base/Variaveis_Globais.h"
#include "device/BibliotecaECF.h"
#include "device/DriverECF.h"
#include "device/PortaSerial.h"

namespace lumivo {

struct Programa {
    explicit Programa(const Ambiente& ambiente);

    EstadoGlobal g;
    Ambiente amb;
    CofreSegredos cofre;
    Relogio relogio;
    AbreArquivoDesktop abreArquivo;
    CursoresEntrada cursoresEntrada;
    CursoresProdutos cursoresProdutos;
    // The fiscal devices of the run: both makers' libraries, loaded from the platform folder
    // (a missing one answers as a printer that does not answer), and the console's serial port.
    BibliotecaBematech bematech;
    BibliotecaDaruma daruma;
    PortaSerial portaSerial;
    DriverECF driver;
    Contexto ctx;
};

} // namespace lumivo
