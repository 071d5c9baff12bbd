/*
 * Carries the fiscal settings between the database tables, the shared EstadoGlobal and one INI
 * key. LeConfiguracaoNFe fills the state from the server row and then calls
 * GravaConfiguracaoNFeLocal to refresh the local row; without the server it reads that local row
 * instead. LeConfiguracaoNFCe and GravaConfiguracaoNFCe handle the remaining columns of the same
 * local row. Secrets are sealed on the way into the local table and opened on the way out. Success
 * is nullopt throughout, so a failure is the true value and a chain of readers joined by || stops
 * at the first one.
 */
#include "base/ConfiguracaoNFe.h"

#include "base/Arq_INI.h"
#include "base/CofreSegredos.h"
#include "base/AmbienteNFCe.h"

#include <QDir>
#include <QRegularExpression>

namespace lumivo::Funcoes_Genericas {

using LeituraConfig::Resultado;

namespace {

// Sign, two digits, colon and two digits, as in "-03:00".
constexpr int LarguraFusoHorario = 6;

FalhaLeitura falhaCofre() {
    return {-1, QStringLiteral("O cofre de segredos não pôde proteger um valor")};
}

// Sealed for the local file; a failure never falls back to the plain value.
std::optional<QString> selar(Contexto& ctx, const QString& valor) {
    // No secret store counts as a failure to seal. The callers then return falhaCofre() before
    // gravar(), so nothing of the row is written.
    if (!ctx.cofre)
        return std::nullopt;
    return ctx.cofre->proteger(valor);
}

// A stored secret: sealed text is opened; plain text written by an older version is taken as
// it is. nullopt when the sealed text cannot be opened here (another terminal's key, damage).
std::optional<QString> abrirSegredo(Contexto& ctx, const QString& guardado) {
    if (!CofreSegredos::ehSelado(guardado))
        return guardado;
    if (!ctx.cofre)
        return std::nullopt;
    return ctx.cofre->desproteger(guardado);
}

// Reads a text column when not Null.
Resultado lerTexto(const Cursor& c, const char* coluna, QString& destino, bool aparar = false) {
    FalhaLeitura f;
    // A failed read returns its reason, while a Null is a success that leaves destino untouched,
    // so the value already in the shared state survives.
    const auto v = LeituraConfig::campo(c, QString::fromLatin1(coluna), f);
    if (!v)
        return f;
    if (!LeituraConfig::nulo(*v))
        destino = aparar ? v->toString().trimmed() : v->toString();
    return std::nullopt;
}

Resultado lerDouble(const Cursor& c, const char* coluna, double& destino) {
    FalhaLeitura f;
    const auto v = LeituraConfig::campo(c, QString::fromLatin1(coluna), f);
    if (!v)
        return f;
    if (LeituraConfig::nulo(*v))
        return std::nullopt;
    const auto d = ConverteDouble(*v, f);
    if (!d)
        return f;
    // Assigned only after the conversion succeeded; a Null or an unconvertible value leaves the
    // old number in place.
    destino = *d;
    return std::nullopt;
}

Resultado lerBooleano(const Cursor& c, const char* coluna, bool& destino) {
    FalhaLeitura f;
    const auto v = LeituraConfig::campo(c, QString::fromLatin1(coluna), f);
    if (!v)
        return f;
    if (LeituraConfig::nulo(*v))
        return std::nullopt;
    const auto b = LeituraConfig::booleano(*v, f);
    if (!b)
        return f;
    destino = *b;
    return std::nullopt;
}

// Trimming applies to the opened text, not to the stored one. A secret that does not open still
// returns success, so the readers after it in the chain run and the other settings load.
Resultado lerSegredo(Contexto& ctx, const Cursor& c, const char* coluna, QString& destino, bool aparar) {
    FalhaLeitura f;
    const auto v = LeituraConfig::campo(c, QString::fromLatin1(coluna), f);
    if (!v)
        return f;
    if (LeituraConfig::nulo(*v))
        return std::nullopt;
    const QString guardado = v->toString();
    // A sealed text that does not open keeps the value held: never hand the sealed text on.
    if (const auto aberto = abrirSegredo(ctx, guardado))
        destino = aparar ? aberto->trimmed() : *aberto;
    return std::nullopt;
}

// The environment reaches the file by the one mapping every NFC-e operation uses.
void gravaAmbienteIni(Contexto& ctx) {
    // The path must be set first, because GravaNfceConfigIni writes to whatever CaminhoNfceConfig
    // holds.
    ctx.g->CaminhoNfceConfig = QDir(ctx.amb->pastaPrograma).filePath(QString::fromLatin1(NomeNfceConfig));
    const int tpAmb = Funcoes_NFCe::TpAmb(ctx.g->AmbienteNFCe);
    GravaNfceConfigIni(ctx, QStringLiteral("NFCE"), QStringLiteral("Ambiente"), QString::number(tpAmb));
}

// Both chains call this last, so the INI key changes only once the columns before it were read. A
// Null Ambiente touches neither the state nor the file.
Resultado lerAmbiente(Contexto& ctx, const Cursor& c) {
    FalhaLeitura f;
    const auto v = LeituraConfig::campo(c, QStringLiteral("Ambiente"), f);
    if (!v)
        return f;
    if (LeituraConfig::nulo(*v))
        return std::nullopt;
    const auto a = ConverteInteiro(*v, f);
    if (!a)
        return f;
    ctx.g->AmbienteNFCe = *a;
    gravaAmbienteIni(ctx);
    return std::nullopt;
}

// The server is away: the copy of its row in the local file stands in for it.
Resultado carregaCopiaLocalNFe(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    Cursor& c = ctx.form2->Ado_Parametros;
    // The same order as in GravaConfiguracaoNFeLocal, so both work on the row with the lowest
    // ID_Configuracao.
    if (!c.abrir(QStringLiteral("SELECT * FROM Tb_Configuracao_NFCe ORDER BY ID_Configuracao")))
        return FalhaLeitura::de(c.erro());
    if (!c.vazio()) {
        // Each reader runs only if the one before it gave nullopt. Values read before a failure
        // stay in the shared state; there is no going back to the old ones.
        Resultado r;
        (r = lerDouble(c, "nNFCe", g.NumeroNFCeConfiguracao)) ||
            (r = lerTexto(c, "Tipo_Certificado", g.CertificadoTipo)) ||
            (r = lerSegredo(ctx, c, "PinCode", g.CertificadoPinCode, false)) ||
            (r = lerTexto(c, "Nome_Certificado", g.CertificadoNome)) || (r = lerTexto(c, "Obs", g.ConfiguracaoNFeObs)) ||
            (r = lerBooleano(c, "Zerar_Totalizadores", g.AutorizaTotalizadoresZerados)) ||
            (r = lerDouble(c, "Aliquota_Credito", g.AliquotaCredito)) || (r = lerTexto(c, "SMTP", g.SMTPServidor)) ||
            (r = lerTexto(c, "Porta", g.SMTPPorta)) || (r = lerTexto(c, "Usuario", g.SMTPUsuario)) ||
            (r = lerSegredo(ctx, c, "Senha", g.SMTPSenha, false)) ||
            (r = lerBooleano(c, "Autenticacao", g.SMTPAutenticacao)) || (r = lerAmbiente(ctx, c));
        if (r)
            return r;
    }
    // The time zone is not read from the local row, so the default fills it in unless the state
    // already holds one, even when the table is empty.
    if (g.FusoHorario.isEmpty())
        g.FusoHorario = QString::fromLatin1(FusoHorarioPadrao);
    return std::nullopt;
}

// Sets a column only where the table has it; the first missing one is kept as the failure.
class ColunasPresentes {
public:
    explicit ColunasPresentes(Cursor& c) : m_c(c) {}
    void operator()(const char* coluna, const QVariant& valor) {
        const QString nome = QString::fromLatin1(coluna);
        // Asked first because Cursor::definir keeps an error for an unknown field, which would
        // make the next gravar() fail. The callers test falta before saving instead.
        if (!m_c.temCampo(nome)) {
            if (!falta)
                falta = falhaItemNaoEncontrado();
            return;
        }
        m_c.definir(nome, valor);
    }
    Resultado falta;

private:
    Cursor& m_c;
};

} // namespace

// Cuts or pads on the right: "-03:00:00" becomes "-03:00" and "-3:00" gains one space. An empty
// text becomes six spaces, which NoFusoHorario trims back to empty and replaces with the default.
QString AjustaFusoHorario(const QString& fuso) {
    return fuso.left(LarguraFusoHorario).leftJustified(LarguraFusoHorario, QLatin1Char(' '));
}

// The result is the same moment shown at another offset. A zone that does not fit the pattern,
// such as "-3:00", or an invalid instant gives the input back unchanged.
QDateTime NoFusoHorario(const QDateTime& instante, const QString& fuso) {
    QString f = fuso.trimmed();
    if (f.isEmpty())
        f = QString::fromLatin1(FusoHorarioPadrao);
    static const QRegularExpression forma(QStringLiteral("^([+-])(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = forma.match(f);
    if (!m.hasMatch() || !instante.isValid())
        return instante;
    const int horas = m.captured(2).toInt();
    const int minutos = m.captured(3).toInt();
    if (horas > 14 || minutos > 59)
        return instante;
    // The sign covers hours and minutes together: "-03:00" gives -10800 seconds and "+05:30" gives
    // 19800.
    const int segundos = (horas * 3600 + minutos * 60) * (m.captured(1) == QLatin1String("-") ? -1 : 1);
    return instante.toOffsetFromUtc(segundos);
}

Resultado LeConfiguracaoNFe(Contexto& ctx, std::optional<bool> servidorDisponivel) {
    EstadoGlobal& g = *ctx.g;
    // Reset so that a number from an earlier read cannot pass for this one. If it stays zero,
    // GravaConfiguracaoNFeLocal leaves the stored nNFCe alone.
    g.NumeroNFCeConfiguracao = 0;
    Cursor& rede = ctx.form2->Ado_ParametrosRede;
    // The caller's answer, when given, saves trying the server again.
    const bool disponivel = servidorDisponivel ? *servidorDisponivel : LeituraConfig::servidorAbre(rede);
    if (!disponivel)
        return carregaCopiaLocalNFe(ctx);

    if (!rede.abrir(QStringLiteral("SELECT * FROM Tb_Configuracao_NFe")))
        return FalhaLeitura::de(rede.erro());
    if (!rede.vazio()) {
        rede.primeiro();
        // Here PinCode and Senha are read as ordinary text; they are sealed only when
        // GravaConfiguracaoNFeLocal stores them.
        Resultado r;
        (r = lerDouble(rede, "nNFCe", g.NumeroNFCeConfiguracao)) ||
            (r = lerTexto(rede, "Tipo_Certificado", g.CertificadoTipo)) ||
            (r = lerTexto(rede, "PinCode", g.CertificadoPinCode)) ||
            (r = lerTexto(rede, "Nome_Certificado", g.CertificadoNome)) ||
            (r = lerTexto(rede, "Obs", g.ConfiguracaoNFeObs)) ||
            (r = lerBooleano(rede, "Zerar_Totalizadores", g.AutorizaTotalizadoresZerados)) ||
            (r = lerDouble(rede, "Aliquota_Credito", g.AliquotaCredito)) ||
            (r = lerTexto(rede, "SMTP", g.SMTPServidor)) || (r = lerTexto(rede, "Porta", g.SMTPPorta)) ||
            (r = lerTexto(rede, "Usuario", g.SMTPUsuario)) || (r = lerTexto(rede, "Senha", g.SMTPSenha)) ||
            (r = lerBooleano(rede, "Autenticacao", g.SMTPAutenticacao)) || (r = lerAmbiente(ctx, rede));
        if (r)
            return r;
        // Kept out of the chain because Null means something else here: it puts the default zone
        // in the state instead of keeping the old value.
        FalhaLeitura f;
        const auto fuso = LeituraConfig::campo(rede, QStringLiteral("Fuso_Horario"), f);
        if (!fuso)
            return f;
        g.FusoHorario = LeituraConfig::nulo(*fuso) ? QString::fromLatin1(FusoHorarioPadrao)
                                                   : AjustaFusoHorario(fuso->toString());
    }
    // Also reached when the server table is empty; the local row then takes the values the state
    // already held. A failure to save is returned as the result, though the state has been updated
    // by then.
    return GravaConfiguracaoNFeLocal(ctx);
}

Resultado GravaConfiguracaoNFeLocal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    Cursor& c = ctx.form2->Ado_Parametros;
    ErroBanco e;
    QSqlDatabase db = c.banco(&e);
    if (!db.isOpen())
        return FalhaLeitura::de(e);
    Transacao t(db);
    // Opened with abrirTabela, not abrir, because gravar() needs the table name and its primary
    // key.
    if (!c.abrirTabela(QStringLiteral("Tb_Configuracao_NFCe"), {}, {}, QStringLiteral("ID_Configuracao")))
        return FalhaLeitura::de(c.erro());
    // novo() makes gravar() insert a row; primeiro() makes it update the existing one.
    if (c.vazio())
        c.novo();
    else
        c.primeiro();

    // Only columns that get a value must exist.
    ColunasPresentes definir(c);
    // A blank text is skipped below, so it cannot erase what the local row already has.
    auto preenchido = [](const QString& s) { return !s.trimmed().isEmpty(); };

    if (g.NumeroNFCeConfiguracao > 0)
        definir("nNFCe", g.NumeroNFCeConfiguracao);
    if (preenchido(g.CertificadoTipo))
        definir("Tipo_Certificado", g.CertificadoTipo.trimmed());
    if (preenchido(g.CertificadoPinCode)) {
        // The PIN is trimmed before sealing, since lerSegredo reads it back without trimming.
        const auto selado = selar(ctx, g.CertificadoPinCode.trimmed());
        if (!selado)
            return falhaCofre();
        definir("PinCode", *selado);
    }
    if (preenchido(g.CertificadoNome))
        definir("Nome_Certificado", g.CertificadoNome.trimmed());
    if (preenchido(g.ConfiguracaoNFeObs))
        definir("Obs", g.ConfiguracaoNFeObs.trimmed());
    definir("Aliquota_Credito", g.AliquotaCredito);
    if (preenchido(g.SMTPServidor))
        definir("SMTP", g.SMTPServidor);
    if (preenchido(g.SMTPPorta))
        definir("Porta", g.SMTPPorta);
    if (preenchido(g.SMTPUsuario))
        definir("Usuario", g.SMTPUsuario);
    if (preenchido(g.SMTPSenha)) {
        // Sealed untrimmed, as spaces may belong to the password.
        const auto selado = selar(ctx, g.SMTPSenha);
        if (!selado)
            return falhaCofre();
        definir("Senha", *selado);
    }
    definir("Autenticacao", g.SMTPAutenticacao ? 1 : 0);
    // Zero is replaced in the shared state too, not only in the column.
    if (g.AmbienteNFCe == 0)
        g.AmbienteNFCe = 2;
    definir("Ambiente", g.AmbienteNFCe);
    // Tested before gravar(), so one missing column stops the whole row from being saved.
    if (definir.falta)
        return definir.falta;
    if (!c.gravar())
        return FalhaLeitura::de(c.erro());
    if (!t.commit())
        return FalhaLeitura{-1, QStringLiteral("Falha ao confirmar a gravação de Tb_Configuracao_NFCe")};
    return std::nullopt;
}

Resultado LeConfiguracaoNFCe(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    Cursor& c = ctx.form2->Ado_Parametros;
    if (!c.abrir(QStringLiteral("SELECT * FROM Tb_Configuracao_NFCe ORDER BY ID_Configuracao")))
        return FalhaLeitura::de(c.erro());
    if (c.vazio())
        return std::nullopt;
    Resultado r;
    if ((r = lerTexto(c, "Serie", g.SerieNFCe)) || (r = lerTexto(c, "LogoTipo", g.LogoTipoNFCe)))
        return r;
    {
        FalhaLeitura f;
        const auto v = LeituraConfig::campo(c, QStringLiteral("Tipo_Emissao"), f);
        if (!v)
            return f;
        // A Null keeps the emission type already held.
        if (!LeituraConfig::nulo(*v)) {
            const auto b = ConverteByte(*v, f);
            if (!b)
                return f;
            g.TipoEmissaoNFCe = *b;
        }
    }
    (r = lerTexto(c, "ID_Token", g.IdTokenNFCe, true)) || (r = lerSegredo(ctx, c, "Token", g.TokenNFCe, true)) ||
        (r = lerTexto(c, "Impressora_DANFe", g.ImpressoraDANFe, true)) ||
        (r = lerTexto(c, "Impressora_NFiscal", g.ImpressoraNaoFiscal, true)) ||
        (r = lerBooleano(c, "NFiscal_Confirmar", g.ConfirmaImpressaoNaoFiscal)) ||
        (r = lerBooleano(c, "Fiscal_Confirmar", g.ConfirmaImpressaoFiscal));
    // After the chain r holds the first failure, or the nullopt of the last reader.
    return r;
}

Resultado GravaConfiguracaoNFCe(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    Cursor& c = ctx.form2->Ado_Parametros;
    ErroBanco e;
    QSqlDatabase db = c.banco(&e);
    if (!db.isOpen())
        return FalhaLeitura::de(e);
    Transacao t(db);
    if (!c.abrirTabela(QStringLiteral("Tb_Configuracao_NFCe"), {}, {}, QStringLiteral("ID_Configuracao")))
        return FalhaLeitura::de(c.erro());
    // A file that never had the row gets it now: the dialog's values must not be lost while it
    // says they were saved.
    if (c.vazio())
        c.novo();
    else
        c.primeiro();
    ColunasPresentes definir(c);
    auto preenchido = [](const QString& s) { return !s.trimmed().isEmpty(); };

    if (preenchido(g.SerieNFCe))
        definir("Serie", g.SerieNFCe);
    // Written even when blank, like ID_Token, so these two can be cleared; a blank series, token
    // or printer name keeps the stored one.
    definir("LogoTipo", g.LogoTipoNFCe.trimmed());
    definir("Tipo_Emissao", g.TipoEmissaoNFCe);
    definir("Zerar_Totalizadores", g.AutorizaTotalizadoresZerados ? 1 : 0);
    definir("ID_Token", g.IdTokenNFCe);
    // If the stored token could not be opened and the state stayed blank, skipping it here
    // preserves the sealed text in the row.
    if (preenchido(g.TokenNFCe)) {
        const auto selado = selar(ctx, g.TokenNFCe);
        if (!selado)
            return falhaCofre();
        definir("Token", *selado);
    }
    if (preenchido(g.ImpressoraDANFe))
        definir("Impressora_DANFe", g.ImpressoraDANFe.trimmed());
    if (preenchido(g.ImpressoraNaoFiscal))
        definir("Impressora_NFiscal", g.ImpressoraNaoFiscal.trimmed());
    definir("NFiscal_Confirmar", g.ConfirmaImpressaoNaoFiscal ? 1 : 0);
    definir("Fiscal_Confirmar", g.ConfirmaImpressaoFiscal ? 1 : 0);
    if (definir.falta)
        return definir.falta;
    if (!c.gravar())
        return FalhaLeitura::de(c.erro());
    // gravar() only writes inside the transaction; the values count as stored once this commit
    // succeeds.
    if (!t.commit())
        return FalhaLeitura{-1, QStringLiteral("Falha ao confirmar a gravação de Tb_Configuracao_NFCe")};
    return std::nullopt;
}

QString GravaNfceConfigIni(Contexto& ctx, const QString& secao, const QString& chave, const QString& valor) {
    Arq_INI::gravar(ctx.g->CaminhoNfceConfig, secao, chave, valor);
    return {};
}

} // namespace lumivo::Funcoes_Genericas
