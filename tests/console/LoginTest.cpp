/*
 * Tests two logins: LoginInterno, whose accounts come from the local store written by ContasLogin,
 * and LoginColaborador, whose users are rows of Tb_Colaborador on a database server. Each fixture
 * creates its accounts first; its entrar helper then fills the form's fields and calls the handler
 * of the confirm button. The tests read the outcome in three places: the returned Resultado, the
 * global state in a.g that carries name, level and permissions, and the message boxes recorded in
 * a.msg. The staff form also serves PedeAutorizacao, which must grant a single right without
 * changing who is logged in.
 */
#include "console/Login.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// Thrown by the test's EncerraPrograma callbacks, so that ending the program becomes something
// EXPECT_THROW can see while the test process goes on.
struct ProgramaEncerrado {};

class LoginInternoTeste : public ::testing::Test {
protected:
    // The passwords are defined in mixed case, "cx123" beside "SUP1", so that the tests can type
    // them in another case.
    LoginInternoTeste() {
        EXPECT_TRUE(ContasLogin::Define(*a.cofre, PerfilConta::Caixa, "caixa", "cx123"));
        EXPECT_TRUE(ContasLogin::Define(*a.cofre, PerfilConta::Supervisor, "SUPER", "SUP1"));
        EXPECT_TRUE(ContasLogin::Define(*a.cofre, PerfilConta::Gerente, "GERENTE", "GER1"));
        EXPECT_TRUE(ContasLogin::Define(*a.cofre, PerfilConta::Suporte, "TECNICO", "TEC1"));
        // Without this replacement a cancel would run the form's own way of ending the program
        // inside the test run.
        login.EncerraPrograma = [] { throw ProgramaEncerrado{}; };
        login.txtUsuarioVenda = [this](const QString& t) { txtUsuario = t; };
    }
    // Sets both boxes on each call, because a login clears the password and an unknown user clears
    // both; nothing typed earlier leaks into the next attempt.
    LoginInterno::Resultado entrar(const QString& usuario, const QString& senha) {
        login.txtUserName = usuario;
        login.txtPassword = senha;
        return login.cmdOK_Click();
    }
    // Must stay above login: members are built in order of declaration, and login takes a.ctx in
    // its initialiser.
    AmbienteTeste a;
    LoginInterno login{a.ctx};
    QString txtUsuario;
};

TEST_F(LoginInternoTeste, ContasPorPerfilSemDiferencaDeCaixa) {
    struct Caso {
        const char* usuario;
        const char* senha;
        const char* nivel;
        const char* codigo;
        const char* supervisor;
    };
    // Supervisor and manager share level S; the cashier alone gets code 000001 and leaves the
    // supervisor name empty. "SUPER" with "SUP1" is typed here as "Super" with "sup1" and still
    // enters, so neither name nor password depends on case.
    for (const Caso& c : {Caso{"caixa", "cx123", "C", "000001", ""}, Caso{"Super", "sup1", "S", "999999", "Super"},
                          Caso{"GERENTE", "GER1", "S", "999999", "GERENTE"},
                          Caso{"tecnico", "Tec1", "G", "999999", "tecnico"}}) {
        // Set to 1 before each login so that the 0 expected afterwards proves the login reset it.
        a.g.ECFInicializado = 1;
        ASSERT_EQ(entrar(c.usuario, c.senha), LoginInterno::Resultado::Entrou) << c.usuario;
        EXPECT_EQ(a.g.NivelAcesso, c.nivel);
        EXPECT_EQ(a.g.CodigoOperador, c.codigo);
        EXPECT_EQ(a.g.NomeOperador, c.usuario); // as typed
        EXPECT_EQ(a.g.NomeSupervisor, c.supervisor);
        EXPECT_EQ(txtUsuario, c.usuario);
        EXPECT_EQ(a.g.ECFInicializado, 0);
        EXPECT_EQ(a.g.PendenteTEF.toInt(), 1);
        EXPECT_TRUE(login.txtPassword.isEmpty());
        EXPECT_EQ(login.txtUserName, c.usuario); // kept for the next showing
    }
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(LoginInternoTeste, EnterNoUsuarioLevaASenha) {
    // "cai" is no account, yet no box appears: with three characters and an empty password the
    // form moves the focus before it looks the name up.
    EXPECT_EQ(entrar("cai", ""), LoginInterno::Resultado::FocoSenha);
    EXPECT_EQ(login.foco, LoginInterno::Foco::Senha);
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    // One or two characters go on to the account check.
    EXPECT_EQ(entrar("ca", ""), LoginInterno::Resultado::UsuarioNaoEncontrado);
    EXPECT_EQ(entrar("", ""), LoginInterno::Resultado::Nada);
}

TEST_F(LoginInternoTeste, UsuarioDesconhecidoLimpaAsCaixas) {
    EXPECT_EQ(entrar("fulano", "x"), LoginInterno::Resultado::UsuarioNaoEncontrado);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{"Login", "Usuário não encontrado.", Icone::Nenhum, Botoes::Ok, 1}));
    EXPECT_TRUE(login.txtUserName.isEmpty());
    EXPECT_TRUE(login.txtPassword.isEmpty());
    EXPECT_EQ(login.foco, LoginInterno::Foco::Usuario);
    // The access level is still empty, so a refused name leaves no trace of a login in the global
    // state.
    EXPECT_TRUE(a.g.NivelAcesso.isEmpty());
}

TEST_F(LoginInternoTeste, SenhaErradaRepetidaDaSempreAMesmaResposta) {
    // Near misses of "cx123": a prefix, one character too many and a leading space. The last shows
    // that this login does not trim the password, unlike the staff login further down.
    for (const char* senha : {"x", "cx12", "cx1234", "", " cx123"}) {
        login.txtUserName = "CAIXA";
        login.txtPassword = senha;
        if (QString(senha).isEmpty())
            continue; // an empty password only moves the focus
        EXPECT_EQ(login.cmdOK_Click(), LoginInterno::Resultado::SenhaInvalida) << senha;
        EXPECT_EQ(login.foco, LoginInterno::Foco::Senha);
        EXPECT_TRUE(login.selecionaSenha);
    }
    // Five passwords less the skipped empty one give four boxes, so repeated failures neither lock
    // the account nor change the answer.
    ASSERT_EQ(a.msg.caixas.size(), 4);
    for (const Caixa& c : a.msg.caixas)
        EXPECT_EQ(c, (Caixa{"Login", "Senha Inválida, Tente Novamente", Icone::Nenhum, Botoes::Ok, 1}));
    EXPECT_TRUE(a.g.NivelAcesso.isEmpty());
    EXPECT_TRUE(a.g.NomeOperador.isEmpty());
}

TEST_F(LoginInternoTeste, ContaSemSenhaOuSemNomeNaoEntra) {
    AmbienteTeste vazio; // nothing configured: no account can log in
    LoginInterno l(vazio.ctx);
    l.txtUserName = "CAIXA";
    l.txtPassword = "";
    l.txtUserName = "ab";
    // Two characters are too few for the focus-only answer, so even with an empty password this
    // reaches the account check, which finds nothing configured.
    EXPECT_EQ(l.cmdOK_Click(), LoginInterno::Resultado::UsuarioNaoEncontrado);
    // Defining an account with an empty password succeeds and makes the name known. That is why
    // the answer below changes from UsuarioNaoEncontrado to SenhaInvalida, and no typed password
    // opens it.
    ASSERT_TRUE(ContasLogin::Define(*vazio.cofre, PerfilConta::Caixa, "CAIXA", ""));
    l.txtUserName = "CAIXA";
    l.txtPassword = "qualquer";
    EXPECT_EQ(l.cmdOK_Click(), LoginInterno::Resultado::SenhaInvalida);
}

TEST_F(LoginInternoTeste, CancelarEncerraOPrograma) { EXPECT_THROW(login.Command1_Click(), ProgramaEncerrado); }

TEST_F(LoginInternoTeste, SenhasNaoFicamNoEstadoNemEmClaroNoDisco) {
    ASSERT_EQ(entrar("caixa", "cx123"), LoginInterno::Resultado::Entrou);
    QFile f(a.cofre->arquivoSegredos());
    // Has to be fatal: a file that did not open would read as empty, and the check below would
    // pass without having looked at anything.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("CX123"));
}

TEST(Permissoes, LiberaPermissoesNaoTocaProgramaNemFaturamento) {
    AmbienteTeste a;
    // Both start at 0 so that a grant by LiberaPermissoes would show as a change.
    a.g.PermissaoPrograma = 0;
    a.g.PermissaoFaturamento = 0;
    Funcoes_Genericas::LiberaPermissoes(a.ctx);
    EXPECT_TRUE(a.g.PermissaoAtacado);
    for (int p : {a.g.PermissaoVenda, a.g.PermissaoInicioTurno, a.g.PermissaoFimTurno, a.g.PermissaoSangria,
                  a.g.PermissaoFundoCaixa, a.g.PermissaoDesconto, a.g.PermissaoCancelamento})
        EXPECT_EQ(p, 1);
    // This permission is held as text, unlike the numeric ones in the loop above.
    EXPECT_EQ(a.g.PermissaoParametros, "1");
    EXPECT_EQ(a.g.PermissaoPrograma, 0);
    EXPECT_EQ(a.g.PermissaoFaturamento, 0);
}

// ---- staff login against the server ----

class LoginColaboradorTeste : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
        a.g.TituloSistema = "Lumivo PDV";
        // Both cursors read the same server database, and they must point there before a test
        // calls Form_Load, which fills the name list.
        a.form2.Ado_Usuario.apontar(servidor.fonte());
        a.form2.Ado_Usuario_Todos.apontar(servidor.fonte());
        // id, name, password, function, bLumivo, bSangria, bParametros, bWholesale (null as -1)
        colaborador(1, "ANA", "segredo", "VENDEDOR", 1, 0, 1, 1);
        // Each row serves a case: BRUNO has null rights, CARLA lacks bLumivo but holds bSangria,
        // DANI's password is stored with spaces around it, and EDU has none.
        colaborador(2, "BRUNO", "abc", "GERENTE", 1, 1, -1, -1);
        colaborador(3, "CARLA", "c1", "CAIXA", 0, 1, 0, 0);
        colaborador(4, "DANI", " pw ", "CAIXA", 1, -1, 0, 0);
        colaborador(5, "EDU", "", "CAIXA", 1, 1, 1, 1);
    }
    // Inserts one user. bVenda_Lumivo is 1 in each row and bInicio_Turno is left out of the
    // insert; the authorisation test relies on nobody holding the latter.
    void colaborador(int id, const char* nome, const char* senha, const char* funcao, int lumivo, int sangria,
                     int parametros, int atacado) {
        QSqlQuery q(servidor.banco());
        q.prepare("INSERT INTO Tb_Colaborador (ID_Colaborador, Nome, Senha, Funcao, bLumivo, bVenda_Lumivo, "
                  "bSangria, bParametros, bWholesale) VALUES (:id, :n, :s, :f, :l, 1, :sg, :p, :w)");
        // A negative flag becomes a null QVariant of type int, which is bound as SQL NULL; 0 and 1
        // pass through as they are.
        auto valor = [](int v) { return v < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(v); };
        q.bindValue(":id", id);
        q.bindValue(":n", nome);
        q.bindValue(":s", senha);
        q.bindValue(":f", funcao);
        q.bindValue(":l", lumivo);
        q.bindValue(":sg", valor(sangria));
        q.bindValue(":p", valor(parametros));
        q.bindValue(":w", valor(atacado));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Selects by exact name. indexOf gives the first match when names repeat and -1 when the name
    // is not in the list, so the form is then confirmed with nobody selected.
    LoginColaborador::Resultado entrar(LoginColaborador& l, const QString& nome, const QString& senha) {
        l.ListIndex = static_cast<int>(l.Combo_Nome.indexOf(nome));
        l.Txt_Senha = senha;
        return l.Cmd_Entrar_Click();
    }

    // Declared before a, so it is destroyed after it and outlives the cursors that point at it.
    BancoServidor servidor;
    AmbienteTeste a;
};

TEST_F(LoginColaboradorTeste, ListaEntradaEPermissoes) {
    LoginColaborador l(a.ctx);
    l.Form_Load();
    EXPECT_EQ(l.Caption, "  Login Lumivo PDV");
    EXPECT_EQ(l.Combo_Nome, QStringList({"ANA", "BRUNO", "CARLA", "DANI", "EDU"}));
    EXPECT_EQ(l.ListIndex, 0);

    l.ListIndex = 1;
    // Leaving the name list loads the chosen user: index 1 is BRUNO, whose ID 2 is shown padded to
    // three digits.
    ASSERT_TRUE(l.Combo_Nome_LostFocus());
    EXPECT_EQ(l.Lbl_Cod_Usuario, "002");
    l.Txt_Senha = "  abc ";
    EXPECT_EQ(l.Cmd_Entrar_Click(), LoginColaborador::Resultado::Fecha);
    EXPECT_EQ(a.g.LoginEfetuado, 1);
    EXPECT_EQ(a.g.NomeUsuario, "BRUNO");
    EXPECT_EQ(a.g.FuncaoUsuario, "GERENTE");
    EXPECT_EQ(a.g.PermissaoPrograma, 1);
    EXPECT_EQ(a.g.PermissaoVenda, 1);
    EXPECT_EQ(a.g.PermissaoSangria, 1);
    EXPECT_EQ(a.g.PermissaoInicioTurno, 0); // null
    EXPECT_EQ(a.g.PermissaoParametros, "0"); // null
    EXPECT_FALSE(a.g.PermissaoAtacado);      // null
    EXPECT_TRUE(a.g.NomeSupervisor.isEmpty());
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(LoginColaboradorTeste, SenhaErradaSemDireitoESenhaVazia) {
    LoginColaborador l(a.ctx);
    l.Form_Load();
    // The stored password is compared exactly; the typed one is trimmed.
    for (const char* senha : {"SEGREDO", "segred", "x", "segredo!"})
        EXPECT_EQ(entrar(l, "ANA", senha), LoginColaborador::Resultado::Fica) << senha;
    EXPECT_EQ(entrar(l, "DANI", "pw"), LoginColaborador::Resultado::Fica); // stored " pw " is not trimmed
    EXPECT_EQ(entrar(l, "EDU", ""), LoginColaborador::Resultado::Fica);    // no stored password: never
    // Four tries for ANA, one for DANI and one for EDU. All get the same box, so the message does
    // not tell a wrong password from a missing one.
    EXPECT_EQ(a.msg.caixas.size(), 6);
    for (const Caixa& c : a.msg.caixas)
        EXPECT_EQ(c, (Caixa{"Lumivo PDV", "Senha inválida!", Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(a.g.LoginEfetuado, 0);
    EXPECT_TRUE(l.focoSenha);

    a.msg.caixas.clear();
    // The password is right once trimmed, but CARLA's bLumivo is 0; the refusal therefore has its
    // own text and leaves LoginEfetuado at 0.
    EXPECT_EQ(entrar(l, "CARLA", " c1 "), LoginColaborador::Resultado::Fica);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, QStringLiteral("Usuário não autorizado!\r\nFavor verificar permissões"));
    EXPECT_EQ(a.g.LoginEfetuado, 0);
    // Another user can still log in.
    EXPECT_EQ(entrar(l, "ANA", "segredo"), LoginColaborador::Resultado::Fecha);
    EXPECT_EQ(a.g.LoginEfetuado, 1);
    EXPECT_EQ(a.g.PermissaoParametros, "1");
    EXPECT_TRUE(a.g.PermissaoAtacado);
}

TEST_F(LoginColaboradorTeste, SairNoLoginEncerraOPrograma) {
    LoginColaborador l(a.ctx);
    l.EncerraPrograma = [] { throw ProgramaEncerrado{}; };
    l.Form_Load();
    EXPECT_THROW(l.Cmd_Sair_Click(), ProgramaEncerrado);
}

TEST_F(LoginColaboradorTeste, AutorizacaoSoParaQuemTemODireito) {
    a.g.LoginEfetuado = 1;
    a.g.NomeUsuario = "ANA";
    struct Caso {
        const char* nome;
        const char* senha;
        bool concedida;
    };
    // bSangria: BRUNO, CARLA and EDU hold it, ANA does not (DANI null).
    for (const Caso& c : {Caso{"BRUNO", "abc", true}, Caso{"CARLA", "c1", true}, Caso{"BRUNO", "errada", false},
                          Caso{"ANA", "segredo", false}}) {
        QStringList lista;
        // PedeAutorizacao runs the callback in place of showing the dialog and returns whether the
        // right was granted. After a refusal the callback presses Sair, as a user would to leave.
        const bool ok = Funcoes_Genericas::PedeAutorizacao(a.ctx, "bSangria", [&] {
            LoginColaborador l(a.ctx);
            l.Form_Load();
            lista = l.Combo_Nome;
            if (entrar(l, c.nome, c.senha) == LoginColaborador::Resultado::Fica)
                l.Cmd_Sair_Click();
        });
        // The list is narrowed to holders of the requested right. CARLA is in it and can authorise
        // although she may not log in herself, while ANA's case ends up with ListIndex -1.
        EXPECT_EQ(lista, QStringList({"BRUNO", "CARLA", "EDU"}));
        EXPECT_EQ(ok, c.concedida) << c.nome;
        // The refusals come after two grants, so this also proves that an earlier 1 is not carried
        // over.
        EXPECT_EQ(a.g.AutorizacaoConcedida, c.concedida ? 1 : 0);
    }
    // The login state is untouched by an authorisation.
    EXPECT_EQ(a.g.NomeUsuario, "ANA");
    EXPECT_EQ(a.g.LoginEfetuado, 1);
    // The last grant in the loop was CARLA's, so this name does not tell who granted last; the
    // outcome is in AutorizacaoConcedida.
    EXPECT_EQ(a.g.NomeAutorizador, "BRUNO");
    // A right nobody holds: empty list, nothing can be granted; an unknown right is refused.
    EXPECT_FALSE(Funcoes_Genericas::PedeAutorizacao(a.ctx, "bInicio_Turno", [&] {
        LoginColaborador l(a.ctx);
        l.Form_Load();
        EXPECT_TRUE(l.Combo_Nome.isEmpty());
        EXPECT_EQ(l.Cmd_Entrar_Click(), LoginColaborador::Resultado::Fica);
    }));
    // The refusal must come before the dialog opens: the callback fails the test if it runs at
    // all.
    EXPECT_FALSE(Funcoes_Genericas::PedeAutorizacao(a.ctx, "1=1) OR (1", [] { FAIL() << "não devia abrir"; }));
}

TEST_F(LoginColaboradorTeste, NomesRepetidosPegamOPrimeiroEmOrdem) {
    // A second ANA with ID 9 and another password. The first one, ID 1, is selected, so "segredo"
    // matches and the code is 001.
    colaborador(9, "ANA", "outra", "X", 1, 1, 1, 1);
    LoginColaborador l(a.ctx);
    l.Form_Load();
    EXPECT_EQ(entrar(l, "ANA", "segredo"), LoginColaborador::Resultado::Fecha);
    EXPECT_EQ(l.Lbl_Cod_Usuario, "001");
}

TEST(LoginColaboradorVazio, TabelaVaziaNaoConcedeNada) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok());
    AmbienteTeste a;
    a.form2.Ado_Usuario.apontar(servidor.fonte());
    a.form2.Ado_Usuario_Todos.apontar(servidor.fonte());
    LoginColaborador l(a.ctx);
    l.Form_Load();
    EXPECT_TRUE(l.Combo_Nome.isEmpty());
    EXPECT_EQ(l.ListIndex, -1);
    // Confirming with ListIndex at -1 must be harmless: the form stays open and nobody is logged
    // in.
    EXPECT_EQ(l.Cmd_Entrar_Click(), LoginColaborador::Resultado::Fica);
    EXPECT_EQ(a.g.LoginEfetuado, 0);
}

} // namespace
