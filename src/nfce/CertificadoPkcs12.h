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

} // namespace lumivo::nfce
