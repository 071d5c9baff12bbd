#pragma once
// PKCS#12 files made by OpenSSL for the tests: a fresh RSA key and a self-signed certificate
// whose validity ends at the given moment (UTC), sealed with the given PIN; optionally the
// certificate alone in PEM, for an independent verifier to trust.

#include <QDateTime>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace lumivo::teste {

inline bool CriaCertificadoPkcs12(const QString& arquivo, const QDateTime& validoAte, const QString& pin,
                                  bool incluiCertificado = true, const QString& pemCertificado = {}) {
    EVP_PKEY* chave = EVP_RSA_gen(2048);
    if (!chave)
        return false;
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    ASN1_TIME_set(X509_getm_notBefore(cert), static_cast<time_t>(agora.addYears(-2).toSecsSinceEpoch()));
    ASN1_TIME_set(X509_getm_notAfter(cert), static_cast<time_t>(validoAte.toSecsSinceEpoch()));
    X509_set_pubkey(cert, chave);
    X509_NAME* nome = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("LOJA TESTE:00000000000191"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, nome);
    X509_sign(cert, chave, EVP_sha256());

    const QByteArray senha = pin.toUtf8();
    PKCS12* p12 = PKCS12_create(senha.constData(), "Certificado", chave, incluiCertificado ? cert : nullptr, nullptr,
                                0, 0, 0, 0, 0);
    bool ok = false;
    if (p12) {
        unsigned char* der = nullptr;
        const int n = i2d_PKCS12(p12, &der);
        if (n > 0) {
            QFile f(arquivo);
            ok = f.open(QIODevice::WriteOnly) &&
                 f.write(reinterpret_cast<const char*>(der), n) == n;
        }
        OPENSSL_free(der);
        PKCS12_free(p12);
    }
    if (ok && !pemCertificado.isEmpty()) {
        BIO* pem = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(pem, cert);
        char* dados = nullptr;
        const long n = BIO_ctrl(pem, BIO_CTRL_INFO, 0, &dados); // BIO_get_mem_data without its cast
        QFile f(pemCertificado);
        ok = f.open(QIODevice::WriteOnly) && f.write(dados, n) == n;
        BIO_free(pem);
    }
    X509_free(cert);
    EVP_PKEY_free(chave);
    return ok;
}

} // namespace lumivo::teste
