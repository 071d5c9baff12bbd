#pragma once
// The signing library sign_bema.dll, loaded at run time from the platform folder as the printer
// libraries are (BibliotecaECF): a library or function that is not there gives the same 53 / 453
// failure through falha().
//
//   generateEAD(path, modulus, privateExponent, buffer, 1): signs the file in place (appends its
//     EAD line); the keys are 256 hex digits each, the buffer 256 blanks that receive the
//     signature. Answers 1 when signed, 0 when not (the file is then as it was).
//   md5FromFile(path, buffer): the file's MD5 as 32 upper-case hex digits in a buffer of 33;
//     answers 0 when the file cannot be read.

#include "device/BibliotecaECF.h"

namespace lumivo {

using FnGenerateEAD = int(const char*, const char*, const char*, char*, int);
using FnMd5FromFile = int(const char*, char*);

class BibliotecaAssinatura : public BibliotecaECF {
public:
    static constexpr const char* kNomeWindows = "sign_bema.dll";
    // pasta empty = the build's platform folder.
    explicit BibliotecaAssinatura(const QString& pasta);

    FnGenerateEAD* generateEAD = nullptr;
    FnMd5FromFile* md5FromFile = nullptr;

private:
    void limparFuncoes() override;
};

} // namespace lumivo
