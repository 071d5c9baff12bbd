#pragma once
// SOAP 1.2 over HTTPS to the tax authority, with the taxpayer's PKCS#12 certificate as the
// client certificate and the server checked against a CA set (never switched off). A failed
// exchange says whether the request may have reached the authority: only a request of which no
// byte left (no connection, TLS refused) is surely not received.

#include "nfce/ServidoresNFCe.h"

#include <QByteArray>
#include <QString>

namespace lumivo::Funcoes_NFCe {

struct ConfigTransporte {
    QString certificado;    // PKCS#12 file
    QString senha;          // its PIN, held in memory only
    QString certificadosAC; // PEM file of the CAs trusted for the server; empty: the system's
    int tempoLimiteMs = 30000;
    int tempoConexaoMs = 10000;
};

enum class ResultadoEnvio { Respondido, NaoEnviado, TalvezRecebido };

struct RespostaSoap {
    ResultadoEnvio resultado = ResultadoEnvio::NaoEnviado;
    QByteArray mensagem; // the content of nfeResultMsg: the authority's answer XML
    long http = 0;
    QString erro; // why, when not answered
};

// The request body: the message bytes go inside nfeDadosMsg exactly as given.
QByteArray EnvelopeSoap(ServicoSefaz servico, const QByteArray& dados);
// The content of nfeResultMsg in a SOAP answer; empty when it has none.
QByteArray ConteudoResposta(const QByteArray& envelope);

[[nodiscard]] RespostaSoap EnviaSoap(const ConfigTransporte& cfg, const QString& url, ServicoSefaz servico,
                                     const QByteArray& dados);

} // namespace lumivo::Funcoes_NFCe
