#pragma once
// What the NFC-e component keeps for its calls to the tax authority: the standing configuration
// read by LoadConfig and the time limits of the exchange.

#include <QString>

namespace lumivo {

struct ConfigServicosNFCe {
    QString arquivoConfig; // the nfceconfig.ini loaded
    QString uf, cnpj;
    QString arquivoServidoresHom, arquivoServidoresProd;
    QString diretorioXml; // ends with a path separator
    // Time limits of one exchange; the waits between queries of a lot still in processing and
    // how many such queries before the outcome is left unknown. Terminal settings: LoadConfig
    // reads them from section NFCE (TempoLimiteMs, TempoConexaoMs, IntervaloReciboMs,
    // ConsultasRecibo), which the program never writes, so a terminal's values stay.
    int tempoLimiteMs = 30000;
    int tempoConexaoMs = 10000;
    int intervaloReciboMs = 2000;
    int consultasRecibo = 5;
};

// IBGE code of a state ("SP" -> "35"); empty for an unknown state.
QString CodigoUF(const QString& uf);

} // namespace lumivo
