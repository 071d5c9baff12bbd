/*
 * Writes the settings held in the global state to nfceconfig.ini, key by key, under the sections
 * NFCE, MAIL and DANFCE. Grava_Config_NFCe first sets the file's path in the global state, because
 * Grava_Ini takes it from there for each key. Folder and file settings are built from the program
 * folder, and the certificate code is turned into a name before it is written.
 */
#include "base/Grava_Config_NFCe.h"

#include "base/Arq_INI.h"

#include <QDir>

namespace lumivo::Funcoes_NFCe {

namespace {
QString pasta(const Contexto& ctx, const QString& relativo) {
    return QDir::toNativeSeparators(ctx.amb->pastaPrograma + QLatin1Char('/') + relativo);
}
} // namespace

QString TipoCertificado(const QString& codigo) {
    // The position in the list is the store code, so the order must not change.
    static const char* const Tipos[] = {"File", "ActiveDiRectory", "LocalMachine", "Memory", "CurrentUser"};
    const QString c = codigo.trimmed();
    // Exactly one character from 0 to 4 keeps the index inside the list; "10" or a blank gives an
    // empty text.
    if (c.size() != 1 || c[0] < QLatin1Char('0') || c[0] > QLatin1Char('4'))
        return {};
    return QString::fromLatin1(Tipos[c[0].unicode() - '0']);
}

void Grava_Ini(Contexto& ctx, const QString& secao, const QString& chave, const QString& valor) {
    // Each write replaces the result of the one before, so after a run of writes it tells only how
    // the last one went.
    ctx.g->ResultadoGravaIni = Arq_INI::gravar(ctx.g->CaminhoNfceConfig, secao, chave, valor) ? 1 : 0;
}

void Grava_Config_NFCe(Contexto& ctx) {
    // A read-only view of the same object that is written through `ctx.g`, not a copy.
    const EstadoGlobal& g = *ctx.g;
    ctx.g->CaminhoNfceConfig = QDir(ctx.amb->pastaPrograma).filePath(QStringLiteral("nfceconfig.ini"));
    const QString nfce = QStringLiteral("NFCE");
    const QString mail = QStringLiteral("MAIL");
    const QString danfce = QStringLiteral("DANFCE");
    // A setting made of blanks alone counts as not filled in.
    auto preenchido = [](const QString& s) { return !s.trimmed().isEmpty(); };

    Grava_Ini(ctx, nfce, QStringLiteral("UF"), g.EmitenteUF.trimmed());
    Grava_Ini(ctx, nfce, QStringLiteral("CNPJ"), g.EmitenteCNPJ);
    Grava_Ini(ctx, nfce, QStringLiteral("DiretorioEsquemas"), pasta(ctx, QStringLiteral("Esquemas/")));
    Grava_Ini(ctx, nfce, QStringLiteral("DiretorioTemplates"), pasta(ctx, QStringLiteral("Templates/")));
    Grava_Ini(ctx, nfce, QStringLiteral("ArquivoServidoresHom"), pasta(ctx, QStringLiteral("nfceServidoresHom.ini")));
    Grava_Ini(ctx, nfce, QStringLiteral("ArquivoServidoresProd"), pasta(ctx, QStringLiteral("nfceServidoresProd.ini")));
    Grava_Ini(ctx, nfce, QStringLiteral("DiretorioXmlDestinatario"), pasta(ctx, QStringLiteral("xmlDestinatario")));
    const QString tipo = TipoCertificado(g.CertificadoTipo);
    // With an unknown code no write is made for this key.
    if (!tipo.isEmpty())
        Grava_Ini(ctx, nfce, QStringLiteral("TipoCertificado"), tipo);
    Grava_Ini(ctx, nfce, QStringLiteral("NomeCertificado"), g.CertificadoNome);

    // The mail settings are written only when filled in, so a blank one does not overwrite the key
    // in the file with an empty value.
    if (preenchido(g.SMTPServidor))
        Grava_Ini(ctx, mail, QStringLiteral("Servidor"), g.SMTPServidor);
    if (preenchido(g.EmitenteEmailResponsavel))
        Grava_Ini(ctx, mail, QStringLiteral("EmailRemetente"), g.EmitenteEmailResponsavel);
    if (preenchido(g.SMTPUsuario))
        Grava_Ini(ctx, mail, QStringLiteral("Usuario"), g.SMTPUsuario);
    if (preenchido(g.SMTPPorta))
        Grava_Ini(ctx, mail, QStringLiteral("Porta"), g.SMTPPorta);
    // The password travels to the component in memory; an empty key also wipes one that an
    // older configuration may have left in the clear.
    Grava_Ini(ctx, mail, QStringLiteral("Senha"), QString());

    if (preenchido(g.LogoTipoNFCe))
        Grava_Ini(ctx, danfce, QStringLiteral("LogotipoEmitente"), g.LogoTipoNFCe.trimmed());
    // One case for the templates folder: on Linux "templates" and "Templates" are two folders.
    const QString retrato = pasta(ctx, QStringLiteral("Templates/vm60/Danfce/retrato.rtm"));
    // Both keys below name the same layout file, so they must change together.
    Grava_Ini(ctx, danfce, QStringLiteral("ModeloRetrato"), retrato);
    Grava_Ini(ctx, danfce, QStringLiteral("ModeloDanfce"), retrato);
}

} // namespace lumivo::Funcoes_NFCe
