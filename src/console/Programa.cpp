/*
 * Fills one Contexto with pointers to this object's own members, so the context is valid only
 * while the Programa lives and stays in place.
 */
#include "console/Programa.h"

namespace lumivo {

Programa::Programa(const Ambiente& ambiente)
    : amb(ambiente), cofre(ambiente.pastaPrograma), bematech(amb), daruma(amb) {
    driver.bematech = &bematech;
    driver.daruma = &daruma;
    ctx.driverECF = &driver;
    ctx.MSComm1 = &portaSerial;
    ctx.g = &g;
    ctx.amb = &amb;
    ctx.relogio = &relogio;
    ctx.abreArquivo = &abreArquivo;
    ctx.cofre = &cofre;
    ctx.entrada = &cursoresEntrada;
    ctx.produtos = &cursoresProdutos;
}

} // namespace lumivo
