/*
 * Empties the customer texts of the shared state through a list of pointers and sets the
 * customer's code back to zero.
 */
#include "base/Consumidor.h"

#include "base/Variaveis_Globais.h"

namespace lumivo::Variaveis_Globais {

void LimpaConsumidor(EstadoGlobal& g) {
    // A customer text added to EstadoGlobal must join this list to be cleared.
    for (QString* campo : {&g.ConsumidorDocumento, &g.ConsumidorNome, &g.ConsumidorEndereco, &g.ConsumidorNumero,
                           &g.ConsumidorComplemento, &g.ConsumidorBairro, &g.ConsumidorCidade, &g.ConsumidorUF,
                           &g.ConsumidorCEP, &g.ConsumidorFone, &g.ConsumidorEmail, &g.ConsumidorIE,
                           &g.ConsumidorCodigoMunicipio, &g.ConsumidorCodigoUF, &g.ConsumidorCodigoPais,
                           &g.DocumentoCliente})
        campo->clear();
    g.CodigoClienteCupom = 0;
}

} // namespace lumivo::Variaveis_Globais
