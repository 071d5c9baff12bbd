/*
 * Opens the terminal's PKCS#12 certificate and holds the basic settings of spdNFe. Both ways of
 * opening it read the file's bytes and pass them to abreBytes; CertificadoEmMemoria also keeps the
 * last result, shared by the whole process under a mutex. ConfiguraCertificado has to run, or the
 * fields be set, before ArquivoCertificado and ValidadeCertificado have a file to work on. The
 * remaining methods record the query addresses and locate the schema file.
 */
#include "nfce/ComponenteNFCe.h"

#include "nfce/CertificadoPkcs12.h"

#include "base/Contexto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>

namespace lumivo {

namespace nfce {

namespace {

struct LiberaBIO {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct LiberaPKCS12 {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};
// Frees the certificates in the stack as well as the stack itself.
struct LiberaPilha {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

QString naoLido(const QString& nome) {
    return QStringLiteral("Não foi possível ler o certificado digital \"%1\".").arg(nome);
}

QByteArray leArquivoComponente(const QString& arquivo, const QString& nomeMostrado) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroComponenteNFCe(naoLido(nomeMostrado));
    return f.readAll();
}

CertificadoPkcs12 abreBytes(const QByteArray& dados, const QString& nomeMostrado, const QString& pin) {
    // The BIO reads straight from the buffer without copying it, so dados must outlive it.
    std::unique_ptr<BIO, LiberaBIO> bio(BIO_new_mem_buf(dados.constData(), static_cast<int>(dados.size())));
    std::unique_ptr<PKCS12, LiberaPKCS12> p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12) {
        // OpenSSL's error queue belongs to the thread; entries left here could be taken for the
        // failure of a later, unrelated call.
        ERR_clear_error();
        throw ErroComponenteNFCe(naoLido(nomeMostrado));
    }
    const QByteArray senha = pin.toUtf8();
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    const int ok = PKCS12_parse(p12.get(), senha.constData(), &chave, &cert, &cadeia);
    // The raw pointers get their owners before the result is checked, so the throw below leaks
    // nothing. The extra certificates of the file are freed here and not handed to the caller.
    CertificadoPkcs12 c;
    c.chave.reset(chave);
    c.certificado.reset(cert);
    std::unique_ptr<STACK_OF(X509), LiberaPilha> cadeiaG(cadeia);
    if (ok != 1) {
        ERR_clear_error();
        throw ErroComponenteNFCe(
            QStringLiteral("Não foi possível abrir o certificado digital \"%1\": senha do certificado incorreta ou "
                           "arquivo danificado.")
                .arg(nomeMostrado));
    }
    return c;
}

// What decides whether the key in memory still stands for the file: its path, its bytes and the
// PIN, the last two by digest so no second copy of the PIN is kept.
QByteArray impressao(const QString& arquivo, const QByteArray& dados, const QString& pin) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QByteArray caminho = QFileInfo(arquivo).absoluteFilePath().toUtf8();
    const QByteArray senha = pin.toUtf8();
    // Each part goes in after its length, so moving a byte from one part to the next changes the
    // digest: "ab" then "c" does not hash like "a" then "bc".
    for (const QByteArray* parte : {&caminho, &dados, &senha}) {
        const qint64 n = parte->size();
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
        h.addData(*parte);
    }
    return h.result();
}

} // namespace

CertificadoPkcs12 AbreCertificadoPkcs12(const QString& arquivo, const QString& nomeMostrado, const QString& pin) {
    return abreBytes(leArquivoComponente(arquivo, nomeMostrado), nomeMostrado, pin);
}

std::shared_ptr<const CertificadoPkcs12> CertificadoEmMemoria(const QString& arquivo, const QString& nomeMostrado,
                                                              const QString& pin) {
    // The mutex guards the two values below it. They change together, since the digest tells which
    // opening the kept certificate came from.
    static std::mutex trava;
    static QByteArray impressaoGuardada;
    static std::shared_ptr<const CertificadoPkcs12> guardado;

    const QByteArray dados = leArquivoComponente(arquivo, nomeMostrado);
    const QByteArray atual = impressao(arquivo, dados, pin);
    {
        const std::lock_guard<std::mutex> g(trava);
        // Callers share ownership, so a certificate in use stays alive when a later call replaces
        // the kept one.
        if (guardado && impressaoGuardada == atual)
            return guardado;
    }
    // Opened outside the lock; two first callers at once both decrypt, and either result is right.
    auto novo = std::make_shared<const CertificadoPkcs12>(abreBytes(dados, nomeMostrado, pin));
    // Reached only after a successful opening; a throw above leaves the previous pair as it was.
    const std::lock_guard<std::mutex> g(trava);
    guardado = novo;
    impressaoGuardada = atual;
    return novo;
}

} // namespace nfce

// A missing part of the context clears its settings instead of keeping the old ones.
void spdNFe::ConfiguraCertificado(const Contexto& ctx) {
    NomeCertificado = ctx.g ? ctx.g->CertificadoNome.trimmed() : QString();
    PastaPrograma = ctx.amb ? ctx.amb->pastaPrograma : QString();
    m_senha = ctx.g ? ctx.g->CertificadoPinCode : QString();
}

QString spdNFe::ArquivoCertificado() const {
    const QString nome = NomeCertificado.trimmed();
    if (nome.isEmpty())
        return {};
    // With the folder "/opt/app", "certs/loja.pfx" becomes "/opt/app/certs/loja.pfx". An absolute
    // name, or any name while no folder is set, is returned as it is.
    if (QFileInfo(nome).isAbsolute() || PastaPrograma.isEmpty())
        return nome;
    return QDir(PastaPrograma).filePath(nome);
}

QDateTime spdNFe::ValidadeCertificado() const {
    const QString arquivo = ArquivoCertificado();
    if (arquivo.isEmpty())
        return {};
    // Opens the file anew and leaves the copy kept by CertificadoEmMemoria untouched.
    const nfce::CertificadoPkcs12 c = nfce::AbreCertificadoPkcs12(arquivo, NomeCertificado.trimmed(), m_senha);
    if (!c.certificado)
        return {};
    std::tm t{};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(c.certificado.get()), &t) != 1)
        throw ErroComponenteNFCe(
            QStringLiteral("Não foi possível ler o certificado digital \"%1\".").arg(NomeCertificado.trimmed()));
    // tm counts years from 1900 and months from 0: March 2027 arrives as 127 and 2. The fields are
    // in UTC and must be marked so before the change to local time.
    const QDateTime utc(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec),
                        Qt::UTC);
    return utc.toLocalTime();
}

QString spdNFe::VersaoComponente() const { return QStringLiteral("1.1.0"); }

void spdNFe::DefineEnderecosConsulta(int cUF, int tpAmb, const QString& urlQrCode, const QString& urlChave) {
    // The key joins state and environment, as in "35/1"; a second call for the same pair replaces
    // its addresses.
    m_enderecos.insert(QStringLiteral("%1/%2").arg(cUF).arg(tpAmb), Enderecos{urlQrCode.trimmed(), urlChave.trimmed()});
}

QString spdNFe::ArquivoEsquema() const {
    // Only the default folder hangs from PastaPrograma; a PastaEsquemas that was set is used as
    // given.
    const QString pasta = PastaEsquemas.isEmpty() ? QDir(PastaPrograma).filePath(QStringLiteral("Esquemas")) : PastaEsquemas;
    return QDir(pasta).filePath(QStringLiteral("nfe_v4.00.xsd"));
}

} // namespace lumivo
