#pragma once
// The signing step of every PAF-ECF and period-sales file (EAD): the file, once closed, is signed
// in place through the signing library with the EAD key pair.
//
// The public key (modulus) is ChavePublicaEAD of the shared state; the private key is read from
// the secret store ("ChavePrivadaEAD") for this one signing and wiped after it, never kept in
// the shared state. Both must be 256 hex digits; a key that is missing, malformed or sealed
// under another terminal's key stops before the library is called, so no file is touched.
//
// Each caller keeps its own test of the library's answer: readings, detail-memory, stock and
// product-table files count anything but 0 as signed (assinadoNaoZero), the Movimento por ECF
// and period files only 1 (assinadoUm).

#include "device/BibliotecaECF.h"

#include <QString>
#include <optional>

namespace lumivo {

class CofreSegredos;
struct Contexto;

namespace EAD {

struct Resultado {
    // The library's answer; none when the call was not made (key, library or function missing).
    std::optional<int> retorno;
    std::optional<FalhaBiblioteca> falha; // the library or function that is missing
    bool chaveInvalida = false;

    bool assinadoNaoZero() const { return retorno.has_value() && *retorno != 0; }
    bool assinadoUm() const { return retorno.has_value() && *retorno == 1; }
};

// Exactly 256 hexadecimal digits.
bool chaveValida(const QString& chave);

// The two form one key pair: a signature made with the private exponent verifies with the
// modulus (public exponent 65537).
bool parConfere(const QString& modulo, const QString& privada);

// The installer's step: the modulus into lumivo.ini of the program folder (ChavePublicaEAD of
// [DESENVOLVEDOR]) and the private exponent sealed into the secret store. Both are checked first,
// each alone and as a pair; on a refusal nothing is written, and a failed lumivo.ini leaves the
// store as it was. Returns the message of the failure, empty when both are kept.
[[nodiscard]] QString gravarChaves(const QString& pastaPrograma, CofreSegredos& cofre, const QString& modulo,
                                   const QString& privada);

// Signs `caminho` in place. Leaves the library's answer in RetornoECF (0 when no call was made).
[[nodiscard]] Resultado assinar(Contexto& ctx, const QString& caminho);

} // namespace EAD
} // namespace lumivo
