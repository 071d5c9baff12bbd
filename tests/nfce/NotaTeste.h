#pragma once
// A small NFC-e of one item, valid against the official schema once signed, signed here by the
// xmlsec1 tool with the given PKCS#12: the transmission tests need a signed note of their own,
// whatever builds notes in the program.

#include <QString>

namespace lumivo::teste {

struct NotaTeste {
    QString chave;
    QByteArray xml; // signed, as the tool wrote it
    QString erro;
};

// Key of cUF 35, March 2024, CNPJ 00000000000191, series 1, the number and cNF given.
QString ChaveTeste(int nNF, const QString& cNF, int tpEmis = 1);
NotaTeste NotaAssinada(const QString& pkcs12, const QString& pin, int nNF, const QString& cNF = QStringLiteral("12345670"),
                       int tpAmb = 2);

} // namespace lumivo::teste
