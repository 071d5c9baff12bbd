#pragma once
// The access key of a note (44 digits) and its parts that the converter composes: the random
// code cNF and the check digit cDV.

#include <QString>
#include <QStringView>

#include <functional>

namespace lumivo::nfce {

// Modulus 11 over the 43 digits, weights 2 to 9 repeating from the rightmost digit; a remainder
// of 0 or 1 gives 0, any other r gives 11 - r. -1 when the text is not 43 digits.
int DigitoVerificador(QStringView digitos43);

// A random code the authority accepts for note number nNF: 8 digits, not the note number, not
// one digit repeated and not one of the ascending runs it refuses.
bool CodigoNumericoAceito(QStringView cNF, qint64 nNF);

// Where the random codes come from: a number in [0, 100000000). The default draws from the
// system's cryptographic source; tests fix it.
using FonteCodigoNumerico = std::function<quint32()>;
FonteCodigoNumerico FonteCodigoNumericoSistema();

// Draws until the code is accepted.
QString SorteiaCodigoNumerico(qint64 nNF, const FonteCodigoNumerico& fonte);

struct PartesChave {
    QString cUF;    // 2 digits
    QString aamm;   // year and month of dhEmi
    QString emitente; // CNPJ, or CPF padded to 14 digits
    QString mod;    // 2 digits
    QString serie;  // up to 3 digits
    QString nNF;    // up to 9 digits
    QString tpEmis; // 1 digit
    QString cNF;    // 8 digits
};

// A key's shape, 44 digits: checked before a key names a file.
bool FormatoChave(QStringView chave);

// The 44-digit key; empty when a part does not fit its width.
QString ComporChave(const PartesChave& p);

} // namespace lumivo::nfce
