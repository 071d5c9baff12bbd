#pragma once
// The tax authority's addresses for one state and environment, read from the server list files
// nfceServidoresHom.ini and nfceServidoresProd.ini. One section per state (its two-letter code)
// with one key per web service, the QR-code address (urlQRCode) and the key-lookup address
// (urlChave). An optional [Geral] section names the CA file that authenticates the authority's
// servers (CertificadosAC, relative to the list's folder); without it the system's CA set is used.
// The files come as templates that the installer fills.

#include <QString>
#include <optional>

namespace lumivo::Funcoes_NFCe {

enum class ServicoSefaz { Autorizacao, RetAutorizacao, ConsultaProtocolo, StatusServico, Inutilizacao, RecepcaoEvento };

// Name of the service as the authority publishes it (also the list file's key and the
// namespace of its SOAP message): "NFeAutorizacao4", ...
QString NomeServico(ServicoSefaz s);
// SOAP 1.2 action of the service's one operation.
QString AcaoServico(ServicoSefaz s);

struct ServidoresNFCe {
    QString uf;
    QString autorizacao, retAutorizacao, consultaProtocolo, statusServico, inutilizacao, recepcaoEvento;
    QString urlQRCode, urlChave;
    QString certificadosAC; // absolute path, or empty for the system's CA set

    const QString& url(ServicoSefaz s) const;
};

struct LeituraServidores {
    std::optional<ServidoresNFCe> servidores;
    QString erro; // the message when servidores is empty
};

// Reads the addresses of `uf` from `arquivo`; a missing file or state is an error with the
// file's name in its message. Services without an address stay empty: the call that needs one
// refuses to run.
[[nodiscard]] LeituraServidores LeServidores(const QString& arquivo, const QString& uf);

} // namespace lumivo::Funcoes_NFCe
