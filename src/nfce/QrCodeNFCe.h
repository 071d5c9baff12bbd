#pragma once
// The NFC-e QR code, version 2: the query address the consumer's phone opens, with the hash of
// its parameters and the taxpayer's security code (CSC). The CSC is handed in memory and never
// leaves this computation.

#include <QString>

namespace lumivo::nfce {

struct DadosQrCode {
    QString urlQrCode;    // the state's QR query address, without "?p="
    QString chave;        // 44 digits
    int tpAmb = 2;
    QString idCsc;        // as configured, leading zeros allowed
    QString csc;
    // Off-line (contingency) form only:
    bool contingencia = false;
    QString diaEmissao;   // two digits, the day of dhEmi
    QString vNF;          // the note total as in the note
    QString digestValue;  // base64 DigestValue of the signed infNFe
};

// The digest as the QR code carries it: the hexadecimal of its base64 text (56 digits).
QString DigValQrCode(const QString& digestValue);

// The full qrCode text. An empty message when it was built; otherwise what is missing.
struct QrCode {
    QString texto;
    QString erro;
};
[[nodiscard]] QrCode MontaQrCode(const DadosQrCode& d);

} // namespace lumivo::nfce
