#include "fiscalmenu/AssinaturaEAD.h"

#include "base/Arq_INI.h"
#include "base/CofreSegredos.h"
#include "base/Contexto.h"
#include "base/Instalacao.h"
#include "device/BibliotecaAssinatura.h"

#include <QFile>

#include <algorithm>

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
    return chave.size() == 256 &&
           std::all_of(chave.begin(), chave.end(), [](QChar c) {
               const char16_t u = c.unicode();
               return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
           });
}

QString gravarChaves(const QString& pastaPrograma, CofreSegredos& cofre, const QString& modulo, const QString& privada) {
    if (!chaveValida(modulo) || !chaveValida(privada))
        return QStringLiteral("A chave pública (módulo) e a chave privada devem ter 256 dígitos hexadecimais cada.");
    if (!cofre.gravar(QStringLiteral("ChavePrivadaEAD"), privada))
        return QStringLiteral("Não foi possível gravar a chave privada no cofre de senhas.");
    if (!Arq_INI::gravar(InstalacaoConfig::arquivo(pastaPrograma), QStringLiteral("DESENVOLVEDOR"),
                         QStringLiteral("ChavePublicaEAD"), modulo))
        return QStringLiteral("Não foi possível gravar a chave pública em ") + InstalacaoConfig::arquivo(pastaPrograma) +
               QLatin1Char('.');
    return {};
}

Resultado assinar(Contexto& ctx, const QString& caminho) {
    Resultado r;
    ctx.g->RetornoECF = 0;
    SegredoEmMemoria privada;
    if (ctx.cofre)
        privada.texto = ctx.cofre->ler(QStringLiteral("ChavePrivadaEAD"));
    const QString publica = ctx.g->ChavePublicaEAD;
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
    r.retorno = retorno;
    ctx.g->RetornoECF = retorno;
    return r;
}

} // namespace lumivo::EAD
