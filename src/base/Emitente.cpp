/*
 * Moves the company record between the server's Tb_Usuario, the shared state and the local
 * Tb_Usuario. LeEmitente picks the source: with ModoRede off it goes straight to the local copy,
 * otherwise the server probe and a trial open decide between leServidor and, after an error box,
 * the local copy. A server read fills the state and ends in GravaEmitenteLocal, which carries the
 * state on to the local row. Reading and writing walk the same Colunas table. A failed read
 * returns at once, and the columns read before it stay in the state.
 */
#include "base/Emitente.h"

#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"

namespace lumivo::Funcoes_Genericas {

using LeituraConfig::Resultado;

namespace {

// Server column, local column and the company value, in the order they are read and written.
struct ColunaEmitente {
    // The two names are kept apart because the tables spell some columns differently, as in N_SINT
    // and N_Sint.
    const char* servidor;
    const char* local;
    // A pointer to member, so that one loop can fill or store any of these values; a new company
    // column needs only a new row in Colunas.
    QString EstadoGlobal::*variavel;
};

const ColunaEmitente Colunas[] = {
    {"CNPJ", "CNPJ", &EstadoGlobal::EmitenteCNPJ},
    {"RS", "RS", &EstadoGlobal::EmitenteRazaoSocial},
    {"Nome_Fantasia", "Nome_Fantasia", &EstadoGlobal::EmitenteNomeFantasia},
    {"End_Sint", "End_Sint", &EstadoGlobal::EmitenteEndereco},
    {"N_SINT", "N_Sint", &EstadoGlobal::EmitenteNumero},
    {"COMPL", "Compl", &EstadoGlobal::EmitenteComplemento},
    {"BAIRRO", "Bairro", &EstadoGlobal::EmitenteBairro},
    {"Cod_Mun", "Cod_Mun", &EstadoGlobal::EmitenteCodigoMunicipio},
    {"CIDADE", "Cidade", &EstadoGlobal::EmitenteCidade},
    {"Cod_UF", "Cod_UF", &EstadoGlobal::EmitenteCodigoUF},
    {"UF", "UF", &EstadoGlobal::EmitenteUF},
    {"CEP", "CEP", &EstadoGlobal::EmitenteCEP},
    {"Cod_Pais", "Cod_Pais", &EstadoGlobal::EmitenteCodigoPais},
    {"FONE", "Fone", &EstadoGlobal::EmitenteFone},
    {"FAX", "FAX", &EstadoGlobal::EmitenteFax},
    {"RESP", "Resp", &EstadoGlobal::EmitenteResponsavel},
    {"IM", "IM", &EstadoGlobal::EmitenteIM},
    {"Email_Resp", "Email_Resp", &EstadoGlobal::EmitenteEmailResponsavel},
    {"IE", "IE", &EstadoGlobal::EmitenteIE},
    {"Regime_Tributario", "Regime_Tributario", &EstadoGlobal::EmitenteRegimeTributario},
};

// Applies only on the way to the local row: a name of 60 characters stays whole in the state and
// is stored with its first 50.
constexpr int LarguraRazaoSocialLocal = 50;

QString q(const char* s) { return QString::fromUtf8(s); }

// Reads the company columns of the current row into the shared state (Null leaves a value).
Resultado lerColunas(EstadoGlobal& g, const Cursor& c, bool servidor) {
    for (const ColunaEmitente& col : Colunas) {
        FalhaLeitura f;
        const auto v = LeituraConfig::campo(c, q(servidor ? col.servidor : col.local), f);
        if (!v)
            return f;
        // Null keeps what the state already holds, while a text of blanks is a value and replaces
        // it with an empty string.
        if (!LeituraConfig::nulo(*v))
            g.*col.variavel = v->toString().trimmed();
    }
    return std::nullopt;
}

// Access control never falls open: a setting seen on at the last start that reached the server
// holds while the record cannot be read there.
void aplicaAcessoGuardado(Contexto& ctx) {
    Cursor& c = ctx.form2->Ado_Parametros;
    // A failed open or an empty table ends this quietly, and ControleAcesso keeps the value it
    // had.
    if (!c.abrir(QStringLiteral("SELECT ConAcesso FROM Tb_Usuario ORDER BY ID_Usuario")) || c.vazio())
        return;
    FalhaLeitura f;
    const QVariant v = c.campo(QStringLiteral("ConAcesso"));
    if (LeituraConfig::nulo(v))
        return;
    // Only a readable, non-zero setting is applied, so this step can turn access control on but
    // never off.
    const auto guardado = ConverteByte(v, f);
    if (guardado && *guardado != 0)
        ctx.g->ControleAcesso = *guardado;
}

// The server is away: the copy the last start that reached it left behind stands in.
Resultado carregaCopiaLocal(Contexto& ctx) {
    Cursor& c = ctx.form2->Ado_Parametros;
    if (!c.abrir(QStringLiteral("SELECT * FROM Tb_Usuario ORDER BY ID_Usuario")))
        return FalhaLeitura::de(c.erro());
    // An empty local table is no failure: the company values stay as they were and the load goes
    // on.
    if (!c.vazio()) {
        if (auto f = lerColunas(*ctx.g, c, false))
            return f;
        ctx.g->CodigoRegimeTributario = CodigoRegime(ctx.g->EmitenteRegimeTributario);
    }
    // Comes after the columns are read because it reopens the same cursor with a query for
    // ConAcesso alone.
    aplicaAcessoGuardado(ctx);
    return std::nullopt;
}

// Declared here because LeEmitente calls it before its body, which stands in the reopened unnamed
// namespace below.
Resultado leServidor(Contexto& ctx);

} // namespace

QString TextoUsuarioNaoCadastrado() {
    return QStringLiteral("Usuário do Sistema não Cadastrado!") + QLatin1Char('\n') +
           QStringLiteral("Favor cadastra-ló no Concentrador");
}

// The company record holds the regime either as the note's code ("1" to "4") or as its name;
// both give the same code. Anything else is the normal regime.
qint16 CodigoRegime(const QString& regime) {
    const QString r = regime.trimmed();
    // Takes one character only: " 4 " gives 4, while "5", "04" and an empty text match nothing
    // here and end as 3.
    if (r.size() == 1 && r.at(0) >= u'1' && r.at(0) <= u'4')
        return static_cast<qint16>(r.at(0).digitValue());
    // The names are compared letter for letter, case included, so "simples nacional" gives 3 and
    // not 1.
    if (r == QStringLiteral("Simples Nacional"))
        return 1;
    if (r == QStringLiteral("Simples Nacional - Excesso de sublimite de receita bruta"))
        return 2;
    if (r == QStringLiteral("Simples Nacional - Microempreendedor individual - MEI"))
        return 4;
    return 3;
}

// For a caller with no probe to share; this one serves a single load.
Resultado LeEmitente(Contexto& ctx) {
    Mod_ICMP::Sonda sonda;
    return LeEmitente(ctx, sonda);
}

Resultado LeEmitente(Contexto& ctx, Mod_ICMP::Sonda& sonda, std::optional<bool> servidorDisponivel) {
    EstadoGlobal& g = *ctx.g;
    // Stand-alone, the company is that of the terminal's own file: the notes of an NFC-e terminal
    // and the fiscal files (Sintegra runs only stand-alone) carry it.
    if (!g.ModoRede)
        return carregaCopiaLocal(ctx);
    Mod_ICMP::VerificaServidor(ctx, sonda);
    Cursor& rede = ctx.form2->Ado_ParametrosRede;
    // The order of the tests saves waiting: the trial open runs only after a successful probe and
    // when the caller has not passed false. Passing true does not skip it.
    const bool abre = g.StatusServidor == Mod_ICMP::IP_SUCCESS &&
                      (servidorDisponivel.value_or(true) && LeituraConfig::servidorAbre(rede));
    if (!abre) {
        // An absent server is reported here and not as a failure: the caller gets the result of
        // the local load.
        ctx.msg->erro(q(MensagemSemServidor), g.TituloSistema);
        return carregaCopiaLocal(ctx);
    }

    Resultado r = leServidor(ctx);
    // The result holds a value only on failure. A failed local write at the end of leServidor
    // arrives here too.
    if (r)
        aplicaAcessoGuardado(ctx); // a failed read never turns access control off
    return r;
}

namespace {

Resultado leServidor(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    Cursor& rede = ctx.form2->Ado_ParametrosRede;
    if (!rede.abrir(QStringLiteral("SELECT * FROM Tb_Usuario")))
        return FalhaLeitura::de(rede.erro());
    // Stays empty unless the server gave a value; GravaEmitenteLocal then leaves the stored
    // setting alone.
    std::optional<int> conAcesso;
    // Several rows count the same as none, since nothing tells which of them is the company.
    if (rede.contagem() == 1) {
        if (auto f = lerColunas(g, rede, true))
            return f;
        FalhaLeitura f;
        const auto acesso = LeituraConfig::campo(rede, QStringLiteral("ConAcesso"), f);
        if (!acesso)
            return f;
        if (!LeituraConfig::nulo(*acesso)) {
            const auto b = ConverteByte(*acesso, f);
            if (!b)
                return f;
            g.ControleAcesso = *b;
            conAcesso = *b;
        }
        const auto vendedor = LeituraConfig::campo(rede, QStringLiteral("bVendedor_Cupom"), f);
        if (!vendedor)
            return f;
        // Null means 0 for this setting, whereas a Null ConAcesso leaves ControleAcesso unchanged.
        if (LeituraConfig::nulo(*vendedor)) {
            g.VendedorObrigatorio = 0;
        } else {
            const auto b = ConverteByte(*vendedor, f);
            if (!b)
                return f;
            g.VendedorObrigatorio = *b;
        }
        // Must follow lerColunas, which loads the regime text this code is derived from.
        g.CodigoRegimeTributario = CodigoRegime(g.EmitenteRegimeTributario);
    } else {
        ctx.msg->erro(TextoUsuarioNaoCadastrado(), g.TituloSistema);
        aplicaAcessoGuardado(ctx);
    }
    // Also reached without exactly one company row: the values already in the state are then
    // written, and the local ConAcesso is not touched.
    return GravaEmitenteLocal(ctx, conAcesso);
}

} // namespace

Resultado GravaEmitenteLocal(Contexto& ctx, std::optional<int> conAcesso) {
    const EstadoGlobal& g = *ctx.g;
    Cursor& c = ctx.form2->Ado_Parametros;
    ErroBanco e;
    QSqlDatabase db = c.banco(&e);
    if (!db.isOpen())
        return FalhaLeitura::de(e);
    Transacao t(db);
    if (!c.abrirTabela(QStringLiteral("Tb_Usuario"), {}, {}, QStringLiteral("ID_Usuario")))
        return FalhaLeitura::de(c.erro());
    if (c.vazio())
        c.novo();
    else
        c.primeiro();
    for (const ColunaEmitente& col : Colunas) {
        QString valor = (g.*col.variavel).trimmed();
        // An empty value never blanks a local column; the last text stored there remains.
        if (valor.isEmpty())
            continue;
        // Comparing the member pointer singles out the company name whatever its column is called.
        if (col.variavel == &EstadoGlobal::EmitenteRazaoSocial)
            valor = valor.left(LarguraRazaoSocialLocal);
        if (!c.temCampo(q(col.local)))
            return falhaItemNaoEncontrado();
        c.definir(q(col.local), valor);
    }
    // Zero is written as well, unlike an empty text above: a setting turned off at the server must
    // replace a stored one, or aplicaAcessoGuardado would turn it on again at the next start
    // without the server.
    if (conAcesso)
        c.definir(QStringLiteral("ConAcesso"), *conAcesso);
    if (!c.gravar())
        return FalhaLeitura::de(c.erro());
    // The text is made here and no driver number goes with it, hence -1, as in FalhaLeitura::de.
    if (!t.commit())
        return FalhaLeitura{-1, QStringLiteral("Falha ao confirmar a gravação de Tb_Usuario")};
    return std::nullopt;
}

} // namespace lumivo::Funcoes_Genericas
