#pragma once
// The two logins and the permission model, apart from their windows.
//  - frmLogin: the four built-in accounts (cashier, two supervisors, support technician), whose
//    user names and passwords are settings kept in the secret store.
//  - Frm_Login: the staff login against Tb_Colaborador on the server (right bLumivo, permission
//    columns), and the same dialog as the authorisation of a guarded operation once logged in.
// Stored passwords are read only inside the comparison and never kept in the shared state.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace lumivo {

struct Contexto;
class CofreSegredos;

// ---- built-in accounts ----

enum class PerfilConta { Caixa, Supervisor, Gerente, Suporte };

namespace ContasLogin {

inline constexpr PerfilConta Todas[] = {PerfilConta::Caixa, PerfilConta::Supervisor, PerfilConta::Gerente,
                                        PerfilConta::Suporte};

// Names of the settings in the secret store ("login.caixa.usuario", "login.caixa.senha", ...).
QString SegredoUsuario(PerfilConta perfil);
QString SegredoSenha(PerfilConta perfil);
QString NivelAcesso(PerfilConta perfil);   // "C", "S", "S", "G"
QString CodigoOperador(PerfilConta perfil); // "000001" for the cashier, else "999999"

// Stores an account; both texts are kept in upper case, as they are compared. False when the
// store could not be written.
[[nodiscard]] bool Define(CofreSegredos& cofre, PerfilConta perfil, const QString& usuario, const QString& senha);

} // namespace ContasLogin

// Compares two passwords in time that does not depend on where they differ.
bool SenhasIguais(const QString& a, const QString& b);

namespace Funcoes_Genericas {
// Access control off: every guarded operation is allowed (bLumivo and bFaturamento untouched).
void LiberaPermissoes(Contexto& ctx);

// The staff rights a guarded operation can ask for.
bool DireitoValido(const QString& direito);

// Authorisation request of a guarded command whose user lacks `direito`: Ado_Usuario_Todos is
// refreshed with the staff holding it, `mostraFrm_Login` shows the dialog (LoginEfetuado 1), and
// the answer is AutorizacaoConcedida. An unknown right grants nothing.
bool PedeAutorizacao(Contexto& ctx, const QString& direito, const std::function<void()>& mostraFrm_Login);
} // namespace Funcoes_Genericas

// ---- frmLogin ----

class LoginInterno {
public:
    explicit LoginInterno(Contexto& ctx) : m_ctx(ctx) {}

    enum class Foco { Usuario, Senha };
    enum class Resultado {
        Nada,                 // nothing typed
        FocoSenha,            // Enter after the user name: on to the password
        SenhaInvalida,        // "Senha Inválida, Tente Novamente"
        UsuarioNaoEncontrado, // "Usuário não encontrado."
        Entrou                // logged in: the window hides
    };

    QString txtUserName;
    QString txtPassword;
    Foco foco = Foco::Usuario;
    bool selecionaSenha = false; // the password box's text is selected after a wrong password

    Resultado cmdOK_Click();
    void Command1_Click(); // "Cancelar": the program ends at once

    std::function<void()> EncerraPrograma;
    std::function<void(const QString&)> txtUsuarioVenda; // frmVendaItem.txtUsuario

private:
    Contexto& m_ctx;
};

// ---- Frm_Login ----

class LoginColaborador {
public:
    explicit LoginColaborador(Contexto& ctx) : m_ctx(ctx) {}

    enum class Resultado { Fica, Fecha };

    QString Caption;
    QStringList Combo_Nome;
    int ListIndex = -1;
    QString Lbl_Cod_Usuario = QStringLiteral("000");
    QString Txt_Senha;
    bool focoSenha = false;

    // The staff columns the dialog reads (all but the password).
    static QString SqlColaboradores(const QString& filtro = {});

    void Form_Load();
    void Combo_Nome_GotFocus() { Lbl_Cod_Usuario = QStringLiteral("000"); }
    // False when the focus goes back to the list (nothing chosen).
    bool Combo_Nome_LostFocus();
    void BuscaUsuario();
    Resultado Cmd_Entrar_Click();
    Resultado Cmd_Sair_Click();

    std::function<void()> EncerraPrograma;

private:
    bool autorizacao() const;
    QString nomeEscolhido() const;
    bool senhaConfere(const QString& digitada) const;
    void CarregaPermissoes();

    Contexto& m_ctx;
    QString m_buscado;   // the name the last lookup was made for
    QVariant m_idAchado; // ID_Colaborador of the row found, null when none
};

} // namespace lumivo
