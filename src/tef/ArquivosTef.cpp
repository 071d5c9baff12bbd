/*
 * Turns configured folder values into local paths and reads, writes and compares the files
 * exchanged there. Path functions build on one another, from pasta() to arquivo() to existe(), and
 * an empty folder value gives an empty path that the later steps treat as no file. Text passes
 * through a byte-for-byte Windows-1252 conversion, and a Marca taken before a request tells later
 * whether a file was renewed.
 */
#include "tef/ArquivosTef.h"

#include "base/Contexto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace lumivo::ArquivosTef {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; the five the code page leaves undefined keep their own
// value, so that any byte reads back as it was.
constexpr std::array<char16_t, 32> kAlto = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

} // namespace

QByteArray codifica(const QString& texto) {
    QByteArray b;
    b.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b.append(static_cast<char>(u));
            continue;
        }
        char saida = '?';
        for (std::size_t i = 0; i < kAlto.size(); ++i) {
            if (kAlto[i] == u) {
                saida = static_cast<char>(0x80 + i);
                break;
            }
        }
        b.append(saida);
    }
    return b;
}

QString decodifica(const QByteArray& bytes) {
    QString t;
    t.reserve(bytes.size());
    for (const char ch : bytes) {
        // char may be signed, and 0x93 would then be negative and miss the range test below.
        const auto u = static_cast<unsigned char>(ch);
        t.append(u >= 0x80 && u <= 0x9F ? QChar(kAlto[u - 0x80]) : QChar(u));
    }
    return t;
}

QString pasta(const Contexto& ctx, const QString& valor) {
    if (valor.trimmed().isEmpty())
        return {};
    return ctx.amb->caminhoWindows(valor);
}

QString arquivo(const Contexto& ctx, const QString& valorPasta, const QString& nome) {
    const QString p = pasta(ctx, valorPasta);
    // Without this test QDir("") would stand for the current directory, and the name would be
    // looked for there.
    if (p.isEmpty())
        return {};
    return ctx.amb->caminhoWindows(QDir(p).filePath(nome));
}

bool existe(const Contexto& ctx, const QString& valorPasta, const QString& nome) {
    const QString a = arquivo(ctx, valorPasta, nome);
    return !a.isEmpty() && QFileInfo(a).isFile();
}

bool mesmaPasta(const Contexto& ctx, const QString& a, const QString& b) {
    const QString pa = pasta(ctx, a);
    // Two empty values do not count as the same folder.
    return !pa.isEmpty() && pa == pasta(ctx, b);
}

// An empty file gives an empty list, which differs from nullopt. "A\r\nB\r\n" splits into "A\r",
// "B\r" and "", and ends as "A", "B"; just one empty tail is dropped, so a blank last line
// survives.
std::optional<QList<QByteArray>> linhas(const QString& caminho) {
    QFile f(caminho);
    if (caminho.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray tudo = f.readAll();
    QList<QByteArray> l = tudo.split('\n');
    // A final line end leaves no line after it.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    for (QByteArray& linha : l) {
        if (linha.endsWith('\r'))
            linha.chop(1);
    }
    return l;
}

// In "000-000 = ATV" the key and " = " take 10 bytes, leaving "ATV"; a shorter line gives an empty
// text.
QString valor(const QByteArray& linha) { return decodifica(linha.mid(10)); }

bool grava(const QString& caminho, const QByteArray& conteudo) {
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A short write is abandoned, so the file already there stays as it was.
    if (f.write(conteudo) != conteudo.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

Marca Marca::de(const QString& caminho) {
    Marca m;
    const QFileInfo fi(caminho);
    m.existia = !caminho.isEmpty() && fi.isFile();
    if (m.existia) {
        m.modificado = fi.lastModified();
        m.tamanho = fi.size();
    }
    return m;
}

bool Marca::renovadoEm(const QString& caminho) const {
    const Marca agora = de(caminho);
    if (!agora.existia)
        return false;
    // Either difference is enough: same time but 14 bytes instead of 12 counts as renewed.
    return !existia || agora.modificado != modificado || agora.tamanho != tamanho;
}

} // namespace lumivo::ArquivosTef
