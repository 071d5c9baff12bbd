// Stand-in for the signing library sign_bema.dll: generateEAD and md5FromFile.
//
// generateEAD(path, modulus, privateExponent, buffer, 1) signs a text file in place with the EAD
// of Ato COTEPE/ICMS 06/08, Annex VIII:
//   - MD5 over the file's bytes from the first up to and including the line end before the EAD
//     line (a file whose last line has no line end gets CR LF first, and that is hashed too);
//   - a 128-byte block: 0x10, the 16 digest bytes, 111 zero bytes;
//   - the RSA-1024 private-key operation on the block with no padding (block^d mod n), public
//     exponent 65537;
//   - "EAD" + the 128-byte result as 256 upper-case hex digits + CR LF appended as the last line.
// The keys are texts of exactly 256 hex digits. The signature is checked with the public key
// before anything is written, so a private key that does not belong to the modulus is refused.
// The 256 digits are also copied into the caller's buffer (256 characters, no terminator).
// Answers 1 when the file was signed, 0 otherwise; on 0 the file is as it was.
//
// md5FromFile(path, buffer) writes the file's MD5 as 32 upper-case hex digits and a terminating
// NUL into the caller's buffer (33 characters); answers 1, or 0 when the file cannot be read.

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define LUMIVO_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kDigitosChave = 256;
constexpr int kBytesBloco = 128;

struct LiberaBN {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct LiberaChave {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct LiberaCtx {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct LiberaMd {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct LiberaBld {
    void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct LiberaParams {
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
using BN = std::unique_ptr<BIGNUM, LiberaBN>;
using Chave = std::unique_ptr<EVP_PKEY, LiberaChave>;
using Ctx = std::unique_ptr<EVP_PKEY_CTX, LiberaCtx>;

// Exactly 256 hex digits, as the keys are kept.
BN lerChave(const char* texto) {
    if (!texto || std::strlen(texto) != kDigitosChave)
        return nullptr;
    for (int i = 0; i < kDigitosChave; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(texto[i])))
            return nullptr;
    BIGNUM* b = nullptr;
    BN valor(nullptr);
    if (BN_hex2bn(&b, texto) == kDigitosChave)
        valor.reset(b);
    else
        BN_clear_free(b);
    return valor;
}

Chave montarChave(const BIGNUM* n, const BIGNUM* d) {
    BN e(BN_new());
    if (!e || !BN_set_word(e.get(), RSA_F4))
        return nullptr;
    std::unique_ptr<OSSL_PARAM_BLD, LiberaBld> bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_D, d))
        return nullptr;
    std::unique_ptr<OSSL_PARAM, LiberaParams> params(OSSL_PARAM_BLD_to_param(bld.get()));
    Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* chave = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
        EVP_PKEY_fromdata(ctx.get(), &chave, EVP_PKEY_KEYPAIR, params.get()) <= 0)
        return nullptr;
    return Chave(chave);
}

// The raw RSA operation in either direction, no padding: the private one is the block to the
// power d, the public one (the check) to the power e.
bool rsaSemPreenchimento(EVP_PKEY* chave, bool privada, const unsigned char* entrada, unsigned char* saida) {
    Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, chave, nullptr));
    if (!ctx)
        return false;
    size_t tamanho = kBytesBloco;
    if (privada) {
        if (EVP_PKEY_decrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) <= 0 ||
            EVP_PKEY_decrypt(ctx.get(), saida, &tamanho, entrada, kBytesBloco) <= 0)
            return false;
    } else {
        if (EVP_PKEY_encrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) <= 0 ||
            EVP_PKEY_encrypt(ctx.get(), saida, &tamanho, entrada, kBytesBloco) <= 0)
            return false;
    }
    return tamanho == kBytesBloco;
}

class Arquivo {
public:
    explicit Arquivo(int fd) : m_fd(fd) {}
    ~Arquivo() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Arquivo(const Arquivo&) = delete;
    Arquivo& operator=(const Arquivo&) = delete;
    int fd() const { return m_fd; }
    bool fechar() {
        const int r = ::close(m_fd);
        m_fd = -1;
        return r == 0;
    }

private:
    int m_fd;
};

// The MD5 of the file's bytes; `ultimo` gets its last byte (-1 when empty).
bool md5(int fd, std::array<unsigned char, 16>& digesto, int* ultimo) {
    std::unique_ptr<EVP_MD_CTX, LiberaMd> md(EVP_MD_CTX_new());
    if (!md || EVP_DigestInit_ex(md.get(), EVP_md5(), nullptr) <= 0)
        return false;
    std::string bloco(1 << 20, '\0');
    int fim = -1;
    for (;;) {
        const ssize_t lidos = ::read(fd, bloco.data(), bloco.size());
        if (lidos < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (lidos == 0)
            break;
        fim = static_cast<unsigned char>(bloco[static_cast<size_t>(lidos) - 1]);
        if (EVP_DigestUpdate(md.get(), bloco.data(), static_cast<size_t>(lidos)) <= 0)
            return false;
    }
    if (ultimo) {
        *ultimo = fim;
        if (fim >= 0 && fim != '\n' && EVP_DigestUpdate(md.get(), "\r\n", 2) <= 0)
            return false;
    }
    unsigned int n = 0;
    return EVP_DigestFinal_ex(md.get(), digesto.data(), &n) > 0 && n == digesto.size();
}

std::string hexMaiusculo(const unsigned char* dados, size_t n) {
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s += kDigitos[dados[i] >> 4];
        s += kDigitos[dados[i] & 0x0F];
    }
    return s;
}

bool escreverTudo(int fd, std::string_view dados) {
    while (!dados.empty()) {
        const ssize_t n = ::write(fd, dados.data(), dados.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        dados.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

LUMIVO_EXPORTA int generateEAD(const char* caminho, const char* chavePublica, const char* chavePrivada, char* buffer,
                               int gravar) {
    if (!caminho || !*caminho || gravar != 1)
        return 0;
    const BN n = lerChave(chavePublica);
    const BN d = lerChave(chavePrivada);
    if (!n || !d || BN_num_bits(n.get()) != 8 * kBytesBloco || BN_is_zero(d.get()) ||
        BN_cmp(d.get(), n.get()) >= 0)
        return 0;
    const Chave chave = montarChave(n.get(), d.get());
    if (!chave)
        return 0;

    Arquivo arq(::open(caminho, O_RDWR | O_CLOEXEC));
    struct stat st {};
    if (arq.fd() < 0 || ::fstat(arq.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    std::array<unsigned char, 16> digesto{};
    int ultimo = -1;
    if (!md5(arq.fd(), digesto, &ultimo))
        return 0;

    std::array<unsigned char, kBytesBloco> bloco{};
    bloco[0] = 0x10;
    std::memcpy(bloco.data() + 1, digesto.data(), digesto.size());
    std::array<unsigned char, kBytesBloco> assinatura{};
    std::array<unsigned char, kBytesBloco> volta{};
    if (!rsaSemPreenchimento(chave.get(), true, bloco.data(), assinatura.data()) ||
        !rsaSemPreenchimento(chave.get(), false, assinatura.data(), volta.data()) || volta != bloco)
        return 0;
    const std::string hex = hexMaiusculo(assinatura.data(), assinatura.size());

    std::string linha;
    if (ultimo >= 0 && ultimo != '\n')
        linha = "\r\n";
    linha += "EAD" + hex + "\r\n";
    // Appended in place; a write that fails takes the file back to its old length.
    if (::lseek(arq.fd(), st.st_size, SEEK_SET) != st.st_size)
        return 0;
    if (!escreverTudo(arq.fd(), linha) || ::fsync(arq.fd()) != 0) {
        if (::ftruncate(arq.fd(), st.st_size) == 0)
            (void)::fsync(arq.fd());
        return 0;
    }
    if (!arq.fechar())
        return 0;
    if (buffer)
        std::memcpy(buffer, hex.data(), hex.size());
    return 1;
}

LUMIVO_EXPORTA int md5FromFile(const char* caminho, char* buffer) {
    if (!caminho || !*caminho || !buffer)
        return 0;
    Arquivo arq(::open(caminho, O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (arq.fd() < 0 || ::fstat(arq.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    std::array<unsigned char, 16> digesto{};
    if (!md5(arq.fd(), digesto, nullptr))
        return 0;
    const std::string hex = hexMaiusculo(digesto.data(), digesto.size());
    std::memcpy(buffer, hex.data(), hex.size());
    buffer[hex.size()] = '\0';
    return 1;
}
