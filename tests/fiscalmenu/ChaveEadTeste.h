/*
 * Runs openssl and md5sum as child processes, so a signature can be judged without the code that
 * made it. chave() generates a key pair on first use, reads its numbers out of openssl's text
 * output through campoHex() and keeps the result in static storage. conferirAssinatura() then
 * splits a file at its last EAD line, hashes what comes before and compares that with the block
 * openssl recovers from the signature. Both go through rodar(), which turns a failed command into
 * empty output, so a test should first skip itself with LUMIVO_EXIGE_OPENSSL() when a tool is
 * absent.
 */
#pragma once
// Throw-away EAD key pairs made by the openssl command line (`openssl genrsa 1024`), and a check
// of a signed file that uses only outside tools: md5sum over the bytes before the EAD line and
// `openssl pkeyutl -verifyrecover -pubin -pkeyopt rsa_padding_mode:none` on its 256 hex digits.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lumivo::teste::ead {

struct ChaveEad {
    QString modulo;   // 256 upper-case hex digits: ChavePublicaEAD
    QString expoente; // private exponent, 256 hex digits: the secret store's ChavePrivadaEAD
    // Path of the public key's PEM file, not its text. The file lives in the temporary folder held
    // by chave(), so it lasts until the test process ends.
    QString pemPublica;
};

inline bool ferramentasDisponiveis() {
    return !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("md5sum")).isEmpty();
}

// A macro because GTEST_SKIP returns from the function it stands in: it has to expand inside the
// test body to end that test. The do/while makes it one statement, usable under an if without
// braces.
#define LUMIVO_EXIGE_OPENSSL()                                                                     \
    do {                                                                                           \
        if (!::lumivo::teste::ead::ferramentasDisponiveis())                                       \
            GTEST_SKIP() << "openssl ou md5sum não instalados: conferência independente ignorada"; \
    } while (0)

// A program that does not start within 30 seconds or that exits with a code other than 0 gives the
// same empty result, so callers judge by the size or content of what comes back.
inline QByteArray rodar(const QString& programa, const QStringList& args, const QByteArray& entrada = {}) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForStarted(30000))
        return {};
    if (!entrada.isEmpty())
        p.write(entrada);
    // Closing the channel is what gives the child its end of input. md5sum without arguments reads
    // until then and would otherwise sit there until the wait below ran out.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// A hex field of `openssl rsa -text` ("modulus:", "privateExponent:"), as 256 upper-case digits.
inline QString campoHex(const QString& texto, const QString& nome) {
    // The field's name must be followed by a line break, then by indented lines of hex pairs and
    // colons. The group stops at the next field, whose name is not indented.
    const QRegularExpression re(QRegularExpression::escape(nome) + QStringLiteral(":\\s*\\n((?:\\s+[0-9a-f:]+\\n)+)"));
    const auto m = re.match(texto);
    QString hex = m.captured(1);
    hex.remove(QRegularExpression(QStringLiteral("[^0-9a-f]")));
    // openssl puts a 00 byte before a number whose top bit is set, so a 1024-bit modulus arrives
    // as 258 digits and drops to 256 here. A private exponent that happens to be shorter is filled
    // up again with zeros on the left.
    while (hex.startsWith(u'0'))
        hex.remove(0, 1);
    return hex.toUpper().rightJustified(256, u'0');
}

// Key `n` (0 or 1) of this test run: made once, kept for the run.
inline const ChaveEad& chave(int n = 0) {
    // Static so that the PEM files stay on disk between calls: the ChaveEad handed out refers to
    // one of them by path.
    static QTemporaryDir dir;
    static std::unique_ptr<ChaveEad> chaves[2];
    // Generation is slow, so each key is made on its first request only. `n` indexes the
    // two-element array unchecked and must be 0 or 1.
    if (!chaves[n]) {
        const QString pem = dir.filePath(QStringLiteral("chave%1.pem").arg(n));
        const QString pub = dir.filePath(QStringLiteral("publica%1.pem").arg(n));
        rodar(QStringLiteral("openssl"), {QStringLiteral("genrsa"), QStringLiteral("-out"), pem, QStringLiteral("1024")});
        rodar(QStringLiteral("openssl"), {QStringLiteral("rsa"), QStringLiteral("-in"), pem, QStringLiteral("-pubout"),
                                          QStringLiteral("-out"), pub});
        const QString texto = QString::fromLatin1(
            rodar(QStringLiteral("openssl"), {QStringLiteral("rsa"), QStringLiteral("-in"), pem, QStringLiteral("-noout"),
                                              QStringLiteral("-text")}));
        chaves[n] = std::make_unique<ChaveEad>(
            ChaveEad{campoHex(texto, QStringLiteral("modulus")), campoHex(texto, QStringLiteral("privateExponent")), pub});
    }
    return *chaves[n];
}

// A file that cannot be opened reads as empty, the same as a file with no bytes.
inline QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes missing parent folders and replaces earlier content. ASSERT_TRUE needs a void function,
// and its failure leaves this helper only: the calling test is marked failed but goes on.
inline void gravarArquivo(const QString& caminho, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(dados);
}

// What the outside tools say of a signed file: empty when it verifies, else the reason.
inline std::string conferirAssinatura(const QByteArray& arquivo, const ChaveEad& k) {
    if (!arquivo.endsWith("\r\n"))
        return "o arquivo não termina em CR LF";
    // The search runs backwards from the last byte before the closing CR LF. Requiring the LF in
    // front keeps letters "EAD" in the middle of a line from counting.
    const qsizetype inicio = arquivo.lastIndexOf("\nEAD", arquivo.size() - 3);
    // A file that consists of the EAD line alone has no LF in front of it, so its line starts at
    // 0. Otherwise the +1 leaves that LF with the body, where it is part of the hashed bytes.
    const qsizetype linha = inicio < 0 ? (arquivo.startsWith("EAD") ? 0 : -1) : inicio + 1;
    if (linha < 0)
        return "sem linha EAD";
    const QByteArray ead = arquivo.mid(linha);
    // 3 letters, 256 digits and CR LF make 261 bytes.
    if (ead.size() != 259 + 2)
        return "linha EAD de " + std::to_string(ead.size()) + " bytes";
    const QByteArray hex = ead.mid(3, 256);
    // fromHex skips characters that are not hex digits, so the way there and back comes out
    // shorter when there is one, and the comparison fails.
    if (hex != hex.toUpper() || QByteArray::fromHex(hex).toHex().toUpper() != hex)
        return "assinatura não é hexadecimal maiúsculo";
    const QByteArray corpo = arquivo.left(linha);
    // md5sum prints 32 lower-case digits followed by a file name; only the digits are kept.
    const QByteArray md5 = rodar(QStringLiteral("md5sum"), {}, corpo.isEmpty() ? QByteArray() : corpo).left(32);
    QTemporaryDir dir;
    const QString sig = dir.filePath(QStringLiteral("sig.bin"));
    QFile f(sig);
    if (!f.open(QIODevice::WriteOnly))
        return "sem pasta temporária";
    f.write(QByteArray::fromHex(hex));
    // Closed before openssl starts, since it opens the file by path and must find the bytes
    // already written out.
    f.close();
    const QByteArray bloco = rodar(QStringLiteral("openssl"),
                                   {QStringLiteral("pkeyutl"), QStringLiteral("-verifyrecover"), QStringLiteral("-pubin"),
                                    QStringLiteral("-inkey"), k.pemPublica, QStringLiteral("-pkeyopt"),
                                    QStringLiteral("rsa_padding_mode:none"), QStringLiteral("-in"), sig});
    if (bloco.size() != 128)
        return "openssl não recuperou um bloco de 128 bytes";
    // The recovered block has to open with the byte 0x10 and the 16 bytes of the MD5: 17 bytes, or
    // 34 hex digits in the comparison below.
    const QByteArray esperado = "10" + md5;
    if (bloco.left(17).toHex() != esperado)
        return "bloco " + bloco.left(17).toHex().toStdString() + " e md5sum " + md5.toStdString() + " diferem";
    // The remaining 128 - 17 = 111 bytes must be zero.
    if (bloco.mid(17) != QByteArray(111, '\0'))
        return "enchimento do bloco não é zero";
    return {};
}

} // namespace lumivo::teste::ead
