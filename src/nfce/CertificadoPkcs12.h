#pragma once
// Opening the PKCS#12 file of the terminal's certificate: its private key and the signer's
// certificate. Failures name the file, never the PIN.

#include <QString>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace lumivo::nfce {

struct LiberaChave {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct LiberaX509 {
    void operator()(X509* x) const { X509_free(x); }
};

struct CertificadoPkcs12 {
    std::unique_ptr<EVP_PKEY, LiberaChave> chave;
    std::unique_ptr<X509, LiberaX509> certificado; // null when the file holds none
};

// Throws ErroComponenteNFCe when the file cannot be read, is not PKCS#12, or the PIN does not
// open it. nomeMostrado is how the message names the file (the setting as typed).
CertificadoPkcs12 AbreCertificadoPkcs12(const QString& arquivo, const QString& nomeMostrado, const QString& pin);

// The same, opened once per process: decrypting the file costs more than the rest of a note. The
// key stays in memory only, and the file is opened again when its bytes, its path or the PIN
// differ from the last opening (a certificate renewed in place, another file, another PIN). The
// file is still read on every call, so a removed or unreadable file fails as before. Failures are
// not kept: the next call tries again.
std::shared_ptr<const CertificadoPkcs12> CertificadoEmMemoria(const QString& arquivo, const QString& nomeMostrado,
                                                              const QString& pin);

} // namespace lumivo::nfce
