/*
 * Computes the MD5 of the running executable and publishes it in the global state. Calcula_MD5
 * turns the outcome of md5DeArquivo into RetornoECF, and on failure MD5Programa keeps its earlier
 * value.
 */
#include "base/PAF_MD5.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"

#include <QCryptographicHash>
#include <QFile>

namespace lumivo::PAF {

std::optional<QString> md5DeArquivo(const QString& caminho) {
    if (caminho.isEmpty())
        return std::nullopt;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash h(QCryptographicHash::Md5);
    // A read error partway also gives no digest, so a partial one is not returned.
    if (!h.addData(&f) || f.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromLatin1(h.result().toHex().toUpper());
}

bool Calcula_MD5(Contexto& ctx) {
    // Without an environment the path is empty, which md5DeArquivo answers like an unreadable
    // file.
    const auto md5 = md5DeArquivo(ctx.amb ? ctx.amb->executavel : QString());
    if (!md5) {
        ctx.g->RetornoECF = 0;
        if (ctx.msg)
            ctx.msg->erro(QStringLiteral("Erro MD5 não gerado!"), ctx.g->TituloSistema);
        return false;
    }
    ctx.g->RetornoECF = 1;
    ctx.g->MD5Programa = *md5;
    return true;
}

} // namespace lumivo::PAF
