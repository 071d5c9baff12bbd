/*
 * Binds the two signing functions when the object is built and nulls them again when descarregar
 * drops the library.
 */
#include "device/BibliotecaAssinatura.h"

namespace lumivo {

BibliotecaAssinatura::BibliotecaAssinatura(const QString& pasta)
    : BibliotecaECF(QString::fromLatin1(kNomeWindows), pasta, QString()) {
    resolver(generateEAD, "generateEAD");
    resolver(md5FromFile, "md5FromFile");
}

void BibliotecaAssinatura::limparFuncoes() {
    generateEAD = nullptr;
    md5FromFile = nullptr;
}

} // namespace lumivo
