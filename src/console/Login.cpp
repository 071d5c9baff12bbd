/*
 * Decides who may use the console, in two separate ways. LoginInterno compares the typed name and
 * password with built-in accounts kept in the vault and turns the matching profile into an access
 * level. LoginColaborador checks the staff in TB_COLABORADOR and has two modes chosen by
 * LoginEfetuado: at 1 it authorises a single guarded command, otherwise it logs a person in and
 * loads the permissions. For an authorisation, PedeAutorizacao must open the filtered staff list
 * before the window loads. Results go back through EstadoGlobal.
 */
#include "console/Login.h"

#include "base/CofreSegredos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"

namespace lumivo {

// ---- built-in accounts ----

namespace ContasLogin {

namespace {
// The part of the vault key that names the profile. Changing one of these texts would leave the
// accounts already stored under the old key unreachable.
const char* chave(PerfilConta p) {
    switch (p) {
    case PerfilConta::Caixa:
        return "caixa";
    case PerfilConta::Supervisor:
        return "supervisor";
    case PerfilConta::Gerente:
        return "gerente";
    case PerfilConta::Suporte:
        return "suporte";
    }
    // Reached only by a value outside the enumeration, which is then treated as the cashier.
    return "caixa";
}
} // namespace

// For the manager profile the two keys are "login.gerente.usuario" and "login.gerente.senha".
QString SegredoUsuario(PerfilConta p) { return QStringLiteral("login.%1.usuario").arg(QLatin1String(chave(p))); }
QString SegredoSenha(PerfilConta p) { return QStringLiteral("login.%1.senha").arg(QLatin1String(chave(p))); }

QString NivelAcesso(PerfilConta p) {
    switch (p) {
    case PerfilConta::Caixa:
        return QStringLiteral("C");
    case PerfilConta::Supervisor:
    // The manager shares level "S" with the supervisor; "G" belongs to the support profile, not to
    // Gerente.
    case PerfilConta::Gerente:
        return QStringLiteral("S");
    case PerfilConta::Suporte:
        return QStringLiteral("G");
    }
    return {};
}

QString CodigoOperador(PerfilConta p) {
    return p == PerfilConta::Caixa ? QStringLiteral("000001") : QStringLiteral("999999");
}

// Both texts are stored in upper case, which matches the comparison in cmdOK_Click. The password
// is written only after the name was stored, and the answer is true only when both writes
// succeeded.
bool Define(CofreSegredos& cofre, PerfilConta perfil, const QString& usuario, const QString& senha) {
    return cofre.gravar(SegredoUsuario(perfil), usuario.toUpper()) && cofre.gravar(SegredoSenha(perfil), senha.toUpper());
}

} // namespace ContasLogin

// Compares without stopping at the first difference, so the time taken does not tell how many
// leading characters were right. Differences are only ever added with OR, and a zero result means
// equal.
bool SenhasIguais(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const qsizetype n = qMax(x.size(), y.size());
    // Unequal lengths count as a difference from the start. The shorter text is padded with zero
    // bytes below, so without this a text ending in a zero byte could equal one that lacks it.
    unsigned diferenca = x.size() == y.size() ? 0U : 1U;
    for (qsizetype i = 0; i < n; ++i) {
        const auto cx = static_cast<unsigned char>(i < x.size() ? x[i] : 0);
        const auto cy = static_cast<unsigned char>(i < y.size() ? y[i] : 0);
        diferenca |= static_cast<unsigned>(cx ^ cy);
    }
    return diferenca == 0;
}

// ---- permissions ----

namespace Funcoes_Genericas {

// Used when access control is off, in place of the permissions that CarregaPermissoes reads from a
// staff row.
void LiberaPermissoes(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.PermissaoAtacado = true;
    g.PermissaoVenda = 1;
    g.PermissaoInicioTurno = 1;
    g.PermissaoFimTurno = 1;
    g.PermissaoSangria = 1;
    g.PermissaoFundoCaixa = 1;
    g.PermissaoDesconto = 1;
    g.PermissaoCancelamento = 1;
    g.PermissaoParametros = QStringLiteral("1");
}

// The match is exact and case-sensitive, so "bSangria" passes and "bsangria" does not. A new
// guarded right has to be added here before PedeAutorizacao accepts it.
bool DireitoValido(const QString& direito) {
    static const QStringList direitos{QStringLiteral("bVenda_Lumivo"), QStringLiteral("bInicio_Turno"),
                                      QStringLiteral("bFim_Turno"),    QStringLiteral("bSangria"),
                                      QStringLiteral("bFundoCaixa"),   QStringLiteral("bDesconto"),
                                      QStringLiteral("bCancelamento"), QStringLiteral("bParametros"),
                                      QStringLiteral("bWholesale")};
    return direitos.contains(direito);
}

bool PedeAutorizacao(Contexto& ctx, const QString& direito, const std::function<void()>& mostraFrm_Login) {
    EstadoGlobal& g = *ctx.g;
    // Cleared first, so a grant given for an earlier command does not carry over, and each early
    // return below leaves the command refused.
    g.AutorizacaoConcedida = 0;
    if (!DireitoValido(direito))
        return false;
    // The column name comes from the list above, never from typed text.
    Cursor& todos = ctx.form2->Ado_Usuario_Todos;
    // For "bSangria" the query gets the filter "(bSangria = 1)", so the window offers only staff
    // who hold that right.
    if (!todos.abrir(LoginColaborador::SqlColaboradores(QStringLiteral("(%1 = 1)").arg(direito))))
        return false;
    // The window's load reads this cursor from where it stands, without rewinding it, so it has to
    // be on the first row here.
    todos.primeiro();
    if (mostraFrm_Login)
        mostraFrm_Login();
    // The window answers through the global flag. With no window to show, the flag is still 0 and
    // nothing is granted.
    return g.AutorizacaoConcedida == 1;
}

} // namespace Funcoes_Genericas

// ---- frmLogin ----

LoginInterno::Resultado LoginInterno::cmdOK_Click() {
    EstadoGlobal& g = *m_ctx.g;
    g.PendenteTEF = 1;
    g.ContabilidadeVerificada = 0;

    // With a name of three or more characters and no password, the key only moves the focus on:
    // "ana" goes to the password box, while "an" falls through to the account search.
    if (txtPassword.isEmpty() && txtUserName.size() > 2) {
        foco = Foco::Senha;
        return Resultado::FocoSenha;
    }
    const QString usuario = txtUserName.toUpper();
    if (usuario.isEmpty())
        return Resultado::Nada;

    // The account and the password result are kept apart because an unknown name and a wrong
    // password lead to different messages and a different focus.
    std::optional<PerfilConta> achado;
    bool senhaOk = false;
    for (PerfilConta p : ContasLogin::Todas) {
        // An empty name in the vault means the profile is not set up and is skipped. The search
        // stops at the first matching name, so if two profiles shared one, only the password of
        // the earlier would be tried.
        const QString nome = m_ctx.cofre->ler(ContasLogin::SegredoUsuario(p)).toUpper();
        if (nome.isEmpty() || nome != usuario)
            continue;
        achado = p;
        const QString senha = m_ctx.cofre->ler(ContasLogin::SegredoSenha(p)).toUpper();
        // An account without a password is not usable.
        senhaOk = !senha.isEmpty() && SenhasIguais(txtPassword.toUpper(), senha);
        break;
    }

    if (!achado) {
        m_ctx.msg->mostrar({QStringLiteral("Login"), QStringLiteral("Usuário não encontrado."), Icone::Nenhum,
                            Botoes::Ok, 1});
        txtUserName.clear();
        txtPassword.clear();
        foco = Foco::Usuario;
        return Resultado::UsuarioNaoEncontrado;
    }
    if (!senhaOk) {
        m_ctx.msg->mostrar({QStringLiteral("Login"), QStringLiteral("Senha Inválida, Tente Novamente"), Icone::Nenhum,
                            Botoes::Ok, 1});
        // The name stays in its box and the password is marked for selection, so the next attempt
        // can simply be typed over it.
        foco = Foco::Senha;
        selecionaSenha = true;
        return Resultado::SenhaInvalida;
    }

    // The access level changes only from here on; a refused attempt leaves the previous level in
    // place.
    g.NivelAcesso = ContasLogin::NivelAcesso(*achado);
    g.CodigoOperador = ContasLogin::CodigoOperador(*achado);
    g.NomeOperador = txtUserName;
    // A cashier leaves the supervisor name empty; for the other levels it is the typed name, which
    // the start-up later shows as the till number.
    g.NomeSupervisor = (g.NivelAcesso == QLatin1String("S") || g.NivelAcesso == QLatin1String("G")) ? txtUserName
                                                                                                     : QString();
    if (txtUsuarioVenda)
        txtUsuarioVenda(txtUserName);

    foco = Foco::Usuario;
    selecionaSenha = false;
    txtPassword.clear();
    g.ECFInicializado = 0;
    return Resultado::Entrou;
}

void LoginInterno::Command1_Click() {
    if (EncerraPrograma)
        EncerraPrograma();
}

// ---- Frm_Login ----

QString LoginColaborador::SqlColaboradores(const QString& filtro) {
    // The filter goes into the text unbound, so callers must build it from fixed names. The ID as
    // second sort key gives namesakes a stable order.
    return QStringLiteral("SELECT ID_Colaborador, Nome, Funcao, bLumivo, bVenda_Lumivo, bInicio_Turno, bFim_Turno, "
                          "bSangria, bFundoCaixa, bDesconto, bCancelamento, bFaturamento, bParametros, bWholesale "
                          "FROM TB_COLABORADOR ") +
           (filtro.isEmpty() ? QString() : QStringLiteral("WHERE ") + filtro + QLatin1Char(' ')) +
           QStringLiteral("ORDER BY NOME, ID_Colaborador");
}

// A completed login means that somebody is already at work, so the window can only have been
// opened to authorise a command.
bool LoginColaborador::autorizacao() const { return m_ctx.g->LoginEfetuado == 1; }

QString LoginColaborador::nomeEscolhido() const {
    return ListIndex >= 0 && ListIndex < Combo_Nome.size() ? Combo_Nome.at(ListIndex).trimmed() : QString();
}

void LoginColaborador::Form_Load() {
    Caption = QStringLiteral("  Login ") + m_ctx.g->TituloSistema;
    // Everything found for an earlier choice is dropped. If the list cannot be read, it stays
    // empty with index -1, and Cmd_Entrar_Click then grants nothing.
    Combo_Nome.clear();
    ListIndex = -1;
    m_buscado.clear();
    m_idAchado = QVariant();
    if (!autorizacao()) {
        Cursor& usuarios = m_ctx.form2->Ado_Usuario;
        if (!usuarios.abrir(SqlColaboradores()) || usuarios.vazio())
            return;
        (void)m_ctx.form2->Ado_Usuario_Todos.abrir(SqlColaboradores());
        for (usuarios.primeiro(); !usuarios.eof(); usuarios.proximo())
            Combo_Nome << usuarios.texto(QStringLiteral("NOME")).trimmed();
    } else {
        Cursor& todos = m_ctx.form2->Ado_Usuario_Todos;
        // Takes the rows PedeAutorizacao has already filtered. Opening the cursor again with the
        // unfiltered query would offer staff without the right.
        for (; !todos.eof(); todos.proximo())
            Combo_Nome << todos.texto(QStringLiteral("Nome")).trimmed();
    }
    if (!Combo_Nome.isEmpty())
        ListIndex = 0;
}

bool LoginColaborador::Combo_Nome_LostFocus() {
    if (nomeEscolhido().isEmpty())
        return false;
    BuscaUsuario();
    return true;
}

void LoginColaborador::BuscaUsuario() {
    const QString nome = nomeEscolhido();
    // The name is remembered even when no row matches, while the ID stays null until one does;
    // senhaConfere refuses a null ID.
    m_buscado = nome;
    m_idAchado = QVariant();
    Lbl_Cod_Usuario = QStringLiteral("000");
    // An authoriser is looked up among the staff holding the right only, so that a namesake
    // without it is never the one whose password is checked.
    Cursor& c = autorizacao() ? m_ctx.form2->Ado_Usuario_Todos : m_ctx.form2->Ado_Usuario;
    // Runs the cursor's own query again, which keeps the filter of an authorisation; the full list
    // is used only when the cursor has no query yet.
    if (!c.abrir(c.sql().isEmpty() ? SqlColaboradores() : c.sql()))
        return;
    for (c.primeiro(); !c.eof(); c.proximo()) {
        // Stops with the cursor on the chosen row. CarregaPermissoes reads its columns from that
        // position, so nothing may move the cursor in between.
        if (c.texto(QStringLiteral("Nome")).trimmed() == nome)
            break;
    }
    if (c.eof())
        return;
    m_idAchado = c.campo(QStringLiteral("ID_Colaborador"));
    // The code is padded to three digits: 7 shows as "007", and 1234 keeps its four digits.
    Lbl_Cod_Usuario = QStringLiteral("%1").arg(c.campo(QStringLiteral("ID_Colaborador")).toLongLong(), 3, 10, QLatin1Char('0'));
    EstadoGlobal& g = *m_ctx.g;
    if (!autorizacao()) {
        g.NomeUsuario = c.texto(QStringLiteral("Nome")).trimmed();
        g.FuncaoUsuario = c.texto(QStringLiteral("Funcao")).trimmed();
    } else {
        g.NomeAutorizador = c.texto(QStringLiteral("Nome")).trimmed();
    }
}

// The stored password is read for this comparison only. An empty stored password never matches.
bool LoginColaborador::senhaConfere(const QString& digitada) const {
    if (m_idAchado.isNull())
        return false;
    // A cursor of its own, on the same source, leaves the lookup cursor on the chosen row. The ID
    // is used instead of the name, so a namesake's password is not compared.
    Cursor c(QStringLiteral("Frm_Login.Senha"));
    c.apontar((autorizacao() ? m_ctx.form2->Ado_Usuario_Todos : m_ctx.form2->Ado_Usuario).fonte());
    if (!c.abrir(QStringLiteral("SELECT Senha FROM TB_COLABORADOR WHERE ID_Colaborador = :id"),
                 {{QStringLiteral(":id"), m_idAchado}}) ||
        c.vazio())
        return false;
    const QString guardada = c.texto(QStringLiteral("Senha"));
    // Unlike the built-in accounts, staff passwords are compared with upper and lower case kept
    // distinct.
    return !guardada.isEmpty() && SenhasIguais(digitada, guardada);
}

LoginColaborador::Resultado LoginColaborador::Cmd_Entrar_Click() {
    EstadoGlobal& g = *m_ctx.g;
    const QString nome = nomeEscolhido();
    if (nome.isEmpty())
        return Resultado::Fica; // nothing chosen: nothing to grant
    // Looks the person up again when the choice changed since the last search or that search found
    // nobody, so the password is checked against the name now selected.
    if (nome != m_buscado || m_idAchado.isNull())
        BuscaUsuario();

    const bool confere = senhaConfere(Txt_Senha.trimmed());
    if (autorizacao()) {
        if (!confere) {
            m_ctx.msg->erro(QStringLiteral("Senha Inválida!"), g.TituloSistema);
            return Resultado::Fica;
        }
        // An authorisation sets only this flag. The permissions and the login of the person at
        // work stay as they are, and PedeAutorizacao reads the flag once the window closes.
        g.AutorizacaoConcedida = 1;
        return Resultado::Fecha;
    }
    if (!confere) {
        g.LoginEfetuado = 0;
        m_ctx.msg->erro(QStringLiteral("Senha inválida!"), g.TituloSistema);
        focoSenha = true;
        return Resultado::Fica;
    }
    CarregaPermissoes();
    // A right password is not enough: the staff row must also have bLumivo set, otherwise the
    // login is refused with a message of its own.
    if (g.PermissaoPrograma != 0) {
        g.LoginEfetuado = 1;
        return Resultado::Fecha;
    }
    g.LoginEfetuado = 0;
    m_ctx.msg->erro(QStringLiteral("Usuário não autorizado!\r\nFavor verificar permissões"), g.TituloSistema);
    return Resultado::Fica;
}

LoginColaborador::Resultado LoginColaborador::Cmd_Sair_Click() {
    // Leaving an authorisation only refuses the command; leaving the staff login ends the program.
    if (autorizacao()) {
        m_ctx.g->AutorizacaoConcedida = 0;
        return Resultado::Fecha;
    }
    if (EncerraPrograma)
        EncerraPrograma();
    return Resultado::Fecha;
}

// Requires Ado_Usuario to be on the row that BuscaUsuario found and whose password has matched.
void LoginColaborador::CarregaPermissoes() {
    const Cursor& c = m_ctx.form2->Ado_Usuario;
    auto flag = [&c](const char* coluna) {
        const QVariant v = c.campo(QLatin1String(coluna));
        // A null column counts as a right not given.
        return v.isNull() || !v.isValid() ? 0 : v.toInt();
    };
    EstadoGlobal& g = *m_ctx.g;
    g.PermissaoPrograma = flag("bLumivo");
    g.PermissaoVenda = flag("bVenda_Lumivo");
    g.PermissaoInicioTurno = flag("bInicio_Turno");
    g.PermissaoFimTurno = flag("bFim_Turno");
    g.PermissaoSangria = flag("bSangria");
    g.PermissaoFundoCaixa = flag("bFundoCaixa");
    g.PermissaoDesconto = flag("bDesconto");
    g.PermissaoCancelamento = flag("bCancelamento");
    g.PermissaoFaturamento = flag("bFaturamento");
    const QVariant parametros = c.campo(QStringLiteral("bParametros"));
    // This permission is kept as text, so null becomes "0" here instead of the number used for the
    // others.
    g.PermissaoParametros = parametros.isNull() || !parametros.isValid() ? QStringLiteral("0") : parametros.toString();
    g.FuncaoUsuario = c.texto(QStringLiteral("Funcao")).trimmed();
    g.PermissaoAtacado = flag("bWholesale") != 0;
}

} // namespace lumivo
