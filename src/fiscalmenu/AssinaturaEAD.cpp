/*
 * Checks, stores and uses the RSA key pair that signs the fiscal files. gravarChaves puts a pair
 * through chaveValida and parConfere, then writes its halves to two places: the private one to the
 * secret store, the modulus to lumivo.ini. assinar later takes the private half from the store and
 * the modulus from the shared state, repeats just the format test and hands both to the signing
 * library. Whether the halves belong together is therefore settled when they are stored, not when
 * a file is signed.
 */
#include "fiscalmenu/AssinaturaEAD.h"

#include "base/Arq_INI.h"
#include "base/CofreSegredos.h"
#include "base/Contexto.h"
#include "base/Instalacao.h"
#include "device/BibliotecaAssinatura.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/bn.h>

#include <algorithm>
#include <memory>

namespace lumivo::EAD {

namespace {

// The private key's bytes are overwritten before they are freed.
struct SegredoEmMemoria {
    QString texto;
    QByteArray bytes;
    ~SegredoEmMemoria() {
        std::fill(bytes.begin(), bytes.end(), '\0');
        texto.fill(QLatin1Char('0'));
    }
};

} // namespace

bool chaveValida(const QString& chave) {
    // 256 hex digits are 128 bytes, a 1024-bit number. The size test also refuses an empty text,
    // which all_of alone would accept.
    return chave.size() == 256 &&
           std::all_of(chave.begin(), chave.end(), [](QChar c) {
               const char16_t u = c.unicode();
               return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
           });
}

bool parConfere(const QString& modulo, const QString& privada) {
    if (!chaveValida(modulo) || !chaveValida(privada))
        return false;
    using Numero = std::unique_ptr<BIGNUM, void (*)(BIGNUM*)>;
    auto numero = [](BIGNUM* b) { return Numero(b, BN_clear_free); };
    auto deHex = [&](const QString& hex) {
        SegredoEmMemoria t;
        t.bytes = hex.toLatin1();
        BIGNUM* b = nullptr;
        // BN_hex2bn answers how many digits it read, so 256 means that the whole text became the
        // number. On any other answer the partial number is freed and the null result is caught by
        // the test below.
        return numero(BN_hex2bn(&b, t.bytes.constData()) == 256 ? b : (BN_free(b), nullptr));
    };
    const Numero n = deHex(modulo), d = deHex(privada);
    // A signing block of the files' own form: 0x10, a digest, zeros.
    QByteArray bloco(128, '\0');
    bloco[0] = 0x10;
    // The MD5 digest is 16 bytes and replaces 16, so the block stays at 128 bytes: 0x10 in byte 0,
    // the digest in bytes 1 to 16, zeros in 17 to 127.
    bloco.replace(1, 16, QCryptographicHash::hash("EAD", QCryptographicHash::Md5));
    const Numero m = numero(BN_bin2bn(reinterpret_cast<const unsigned char*>(bloco.constData()), 128, nullptr));
    const Numero e = numero(BN_new()), s = numero(BN_new()), volta = numero(BN_new());
    std::unique_ptr<BN_CTX, void (*)(BN_CTX*)> ctx(BN_CTX_new(), BN_CTX_free);
    // The block must be smaller than the modulus: the result of the round trip is reduced modulo
    // n, so a larger block could not come back equal even with a matching pair.
    if (!n || !d || !m || !e || !s || !volta || !ctx || BN_is_zero(n.get()) || BN_cmp(m.get(), n.get()) >= 0)
        return false;
    // The signature is the raw operation with the private exponent; it is checked as any reader
    // checks it, with the modulus and the public exponent 65537.
    return BN_set_word(e.get(), 65537) == 1 && BN_mod_exp(s.get(), m.get(), d.get(), n.get(), ctx.get()) == 1 &&
           BN_mod_exp(volta.get(), s.get(), e.get(), n.get(), ctx.get()) == 1 && BN_cmp(volta.get(), m.get()) == 0;
}

QString gravarChaves(const QString& pastaPrograma, CofreSegredos& cofre, const QString& modulo, const QString& privada) {
    // parConfere would also refuse a malformed key, but with the same false as a mismatch; testing
    // the format first gives it its own message.
    if (!chaveValida(modulo) || !chaveValida(privada))
        return QStringLiteral("A chave pública (módulo) e a chave privada devem ter 256 dígitos hexadecimais cada.");
    if (!parConfere(modulo, privada))
        return QStringLiteral("A chave privada não forma um par com a chave pública (módulo): uma assinatura de teste "
                              "não confere. Informe o módulo na primeira linha e o expoente privado do mesmo par na "
                              "segunda.");
    // Both or neither: the store's earlier key comes back when lumivo.ini cannot take the modulus.
    const QString nome = QStringLiteral("ChavePrivadaEAD");
    // Asked before the write, because afterwards the store holds the new key under the same name.
    // The answer decides whether undoing means writing the old key back or removing the entry.
    const bool tinha = cofre.contem(nome);
    SegredoEmMemoria anterior;
    if (tinha)
        anterior.texto = cofre.ler(nome);
    if (!cofre.gravar(nome, privada))
        return QStringLiteral("Não foi possível gravar a chave privada no cofre de senhas.");
    const QString ini = InstalacaoConfig::arquivo(pastaPrograma);
    if (!Arq_INI::gravar(ini, QStringLiteral("DESENVOLVEDOR"), QStringLiteral("ChavePublicaEAD"), modulo)) {
        const bool desfeito = tinha ? cofre.gravar(nome, anterior.texto) : cofre.remover(nome);
        return QStringLiteral("Não foi possível gravar a chave pública em ") + ini + QLatin1Char('.') +
               (desfeito ? QStringLiteral(" Nenhuma chave foi trocada.")
                         : QStringLiteral(" A chave privada nova ficou no cofre de senhas: grave o par de novo."));
    }
    return {};
}

Resultado assinar(Contexto& ctx, const QString& caminho) {
    Resultado r;
    // Cleared first, so that the early returns below leave 0 and not the answer of an earlier
    // call.
    ctx.g->RetornoECF = 0;
    SegredoEmMemoria privada;
    if (ctx.cofre)
        privada.texto = ctx.cofre->ler(QStringLiteral("ChavePrivadaEAD"));
    const QString publica = ctx.g->ChavePublicaEAD;
    // Without a store the private text is still empty and is refused here like a malformed key.
    if (!chaveValida(publica) || !chaveValida(privada.texto)) {
        r.chaveInvalida = true;
        return r;
    }
    privada.bytes = privada.texto.toLatin1();

    BibliotecaAssinatura lib(ctx.amb ? ctx.amb->pastaPlataforma : QString());
    if (auto f = lib.falha("generateEAD")) {
        r.falha = std::move(f);
        return r;
    }
    QByteArray buffer(256, ' ');
    const int retorno = lib.generateEAD(QFile::encodeName(caminho).constData(), publica.toLatin1().constData(),
                                        privada.bytes.constData(), buffer.data(), 1);
    // An answer of 0 is stored too: retorno then has a value, while a call not made leaves it
    // empty. RetornoECF is 0 in both cases and cannot tell them apart.
    r.retorno = retorno;
    ctx.g->RetornoECF = retorno;
    return r;
}

} // namespace lumivo::EAD
