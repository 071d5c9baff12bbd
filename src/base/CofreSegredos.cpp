/*
 * Seals texts with AES-256-GCM and keeps named ones in a file of name=value lines. The key is
 * loaded or created on first need and then held in memory, as is the map of sealed values. Sealing
 * may create the key, while opening needs the one that exists. Each change to a named secret loads
 * the map first and then rewrites the whole file from it.
 */
#include "base/CofreSegredos.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace lumivo {

namespace {
constexpr int TamChave = 32;
constexpr int TamNonce = 12;
constexpr int TamTag = 16;
const QString Prefixo = QStringLiteral("LVS1:");

unsigned char* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
const unsigned char* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Returns nonce, ciphertext and tag in one block, the layout decifrar() cuts apart. A three-byte
// text gives 12 + 3 + 16 = 31 bytes. The nonce is drawn anew at each call, since GCM breaks down
// when one repeats under the same key.
std::optional<QByteArray> cifrar(const QByteArray& chave, const QByteArray& claro) {
    QByteArray nonce(TamNonce, '\0');
    if (RAND_bytes(u(nonce), TamNonce) != 1)
        return std::nullopt;
    QByteArray cifra(claro.size(), '\0');
    QByteArray tag(TamTag, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    int total = 0;
    // The order matters: cipher, then nonce length, then key and nonce. A null context stops the
    // chain at its first test, and freeing it below does nothing.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, TamNonce, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx, nullptr, nullptr, u(chave), u(nonce)) == 1 &&
              EVP_EncryptUpdate(ctx, u(cifra), &n, u(claro), static_cast<int>(claro.size())) == 1;
    total = n;
    ok = ok && EVP_EncryptFinal_ex(ctx, u(cifra) + total, &n) == 1;
    // The tag exists only once the final step has run.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TamTag, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return nonce + cifra + tag;
}

std::optional<QByteArray> decifrar(const QByteArray& chave, const QByteArray& dado) {
    // Shorter than nonce and tag together (28 bytes), the cuts below would overlap.
    if (dado.size() < TamNonce + TamTag)
        return std::nullopt;
    const QByteArray nonce = dado.left(TamNonce);
    QByteArray tag = dado.right(TamTag);
    const QByteArray cifra = dado.mid(TamNonce, dado.size() - TamNonce - TamTag);
    QByteArray claro(cifra.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, TamNonce, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, u(chave), u(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx, u(claro), &n, u(cifra), static_cast<int>(cifra.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TamTag, tag.data()) == 1;
    int fim = 0;
    // The tag is checked here, so the text already decrypted into claro counts for nothing until
    // this succeeds.
    ok = ok && EVP_DecryptFinal_ex(ctx, u(claro) + n, &fim) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return claro;
}
} // namespace

CofreSegredos::CofreSegredos(QString pasta) : m_pasta(std::move(pasta)) {}

QString CofreSegredos::arquivoChave() const { return QDir(m_pasta).filePath(QStringLiteral("lumivo.chave")); }
QString CofreSegredos::arquivoSegredos() const { return QDir(m_pasta).filePath(QStringLiteral("segredos.dat")); }

bool CofreSegredos::carregarChave(bool criar) {
    if (m_chave.size() == TamChave)
        return true;
    QFile f(arquivoChave());
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray k = f.readAll();
        // A key file of the wrong size is a failure and is left in place: a new key over it could
        // not open anything sealed before.
        if (k.size() != TamChave)
            return false;
        m_chave = k;
        return true;
    }
    // When opening a value, a missing key is not replaced, as a fresh one would not fit.
    if (!criar)
        return false;
    QByteArray k(TamChave, '\0');
    if (RAND_bytes(u(k), TamChave) != 1)
        return false;
    QDir().mkpath(m_pasta);
    // Owner-only from the first byte: the file is created with no rights for anyone else.
    QSaveFile s(arquivoChave());
    if (!s.open(QIODevice::WriteOnly))
        return false;
    s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    s.write(k);
    if (!s.commit())
        return false;
    QFile::setPermissions(arquivoChave(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Held only after the commit, so nothing is sealed under a key that did not reach the disk.
    m_chave = k;
    return true;
}

// Looks at the prefix alone; whether the value opens is known only from desproteger().
bool CofreSegredos::ehSelado(const QString& texto) { return texto.startsWith(Prefixo); }

// Does not test for the prefix, so a text already sealed would be sealed again. Three bytes become
// 31, then 44 Base64 characters, 49 with the prefix.
std::optional<QString> CofreSegredos::proteger(const QString& texto) {
    if (texto.isEmpty())
        return QString();
    if (!carregarChave(true))
        return std::nullopt;
    const auto c = cifrar(m_chave, texto.toUtf8());
    if (!c)
        return std::nullopt;
    return Prefixo + QString::fromLatin1(c->toBase64());
}

// A text without the prefix gives nullopt, not the text itself.
std::optional<QString> CofreSegredos::desproteger(const QString& selado) {
    if (selado.isEmpty())
        return QString();
    if (!ehSelado(selado) || !carregarChave(false))
        return std::nullopt;
    const QByteArray dado = QByteArray::fromBase64(selado.mid(Prefixo.size()).toLatin1());
    const auto c = decifrar(m_chave, dado);
    if (!c)
        return std::nullopt;
    return QString::fromUtf8(*c);
}

// Reads the file once. A missing file is an empty store, but one that cannot be opened fails
// without setting the flag, so the next call tries again.
bool CofreSegredos::carregarSegredos() {
    if (m_segredosLidos)
        return true;
    QFile f(arquivoSegredos());
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return false;
        while (!f.atEnd()) {
            const QByteArray linha = f.readLine().trimmed();
            // Splits at the first '=', because the Base64 value may end in '=' padding of its own.
            const int i = linha.indexOf('=');
            if (i <= 0)
                continue;
            m_segredos.insert(QString::fromUtf8(linha.left(i)), QString::fromLatin1(linha.mid(i + 1)));
        }
    }
    m_segredosLidos = true;
    return true;
}

// Writes the whole map, so it must follow a successful carregarSegredos(); otherwise names present
// only in the file would be lost. The old file stays until the commit succeeds.
bool CofreSegredos::salvarSegredos() {
    QSaveFile s(arquivoSegredos());
    if (!s.open(QIODevice::WriteOnly))
        return false;
    s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (auto it = m_segredos.cbegin(); it != m_segredos.cend(); ++it)
        s.write(it.key().toUtf8() + '=' + it.value().toLatin1() + '\n');
    return s.commit();
}

// The default also covers an unreadable file and a value that does not open. A name stored with an
// empty value gives the empty text, not the default.
QString CofreSegredos::ler(const QString& nome, const QString& padrao) {
    if (!carregarSegredos() || !m_segredos.contains(nome))
        return padrao;
    const auto v = desproteger(m_segredos.value(nome));
    return v ? *v : padrao;
}

bool CofreSegredos::contem(const QString& nome) { return carregarSegredos() && m_segredos.contains(nome); }

bool CofreSegredos::gravar(const QString& nome, const QString& valor) {
    // An '=' or a line break in the name would break the name=value line when it is read back.
    if (nome.isEmpty() || nome.contains(QLatin1Char('=')) || nome.contains(QLatin1Char('\n')) ||
        !carregarSegredos())
        return false;
    // Stored without sealing, so the name stays present for contem() and no key is needed.
    if (valor.isEmpty()) {
        m_segredos.insert(nome, QString());
        return salvarSegredos();
    }
    const auto s = proteger(valor);
    if (!s)
        return false;
    m_segredos.insert(nome, *s);
    return salvarSegredos();
}

// Removing a name that is not there still rewrites the file and succeeds if the save does.
bool CofreSegredos::remover(const QString& nome) {
    if (!carregarSegredos())
        return false;
    m_segredos.remove(nome);
    return salvarSegredos();
}

} // namespace lumivo
