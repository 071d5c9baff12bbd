/*
 * Runs the program's start-up and shut-down logic with every window answered from a script.
 * `Form_Load` asks for a login: a cashier gets the printer and the sale window and then returns to
 * the prompt, while other profiles leave the loop. Sales are logged by the base fixture's
 * `janelas`, start-up windows by `jan`. Ending the program is modelled as a thrown
 * `ProgramaEncerrado`, so a test can tell it from a normal return. Logins and message answers must
 * be queued before the call that consumes them.
 */
#include "console/Inicializacao.h"
#include "console/Login.h"
#include "console/ConsoleTeste.h"
#include "nfce/ComponenteNFCe.h"
#include "../nfce/ComponenteNFCeCertificado.h"

#include <QFileInfo>
#include <QSqlQuery>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// Thrown wherever the real program would end. It unwinds out of the start-up code, so the test can
// still inspect the context afterwards.
struct ProgramaEncerrado {};

// The start-up's windows answered from a script: each showing of frmLogin types the next
// (user, password) pair into the real login logic until it lets someone in; "Cancelar" ends
// the program. The console's unload goes through the real shut-down question.
class JanelasStartup : public JanelasInicializacao {
public:
    explicit JanelasStartup(Contexto& ctx) : m_ctx(ctx) {}
    // Set after construction because the two objects need each other: Inicializacao takes the
    // windows in its constructor, and `DescarregaConsole` calls back into it.
    Inicializacao* ini = nullptr;
    QStringList chamadas;
    QList<QPair<QString, QString>> digitacoes; // "Cancelar" as user name presses Cancelar
    std::function<void()> staff;               // Frm_Login's answer
    // Keeps the answer of the last unload, false when the user chose to stay.
    bool descarregado = false;

    void CarregaVendaItem() override { chamadas << "CarregaVendaItem"; }
    void EscondeVendaItem() override { chamadas << "EscondeVendaItem"; }
    // A refused pair is followed by the next one within the same showing, so the log gets one
    // "frmLogin" per showing, not per attempt.
    void frmLogin() override {
        chamadas << "frmLogin";
        LoginInterno login(m_ctx);
        login.EncerraPrograma = [] { throw ProgramaEncerrado{}; };
        while (!digitacoes.isEmpty()) {
            const auto [usuario, senha] = digitacoes.takeFirst();
            // Cancelling reaches the hook set above, whose throw leaves the loop before this pair
            // is tried as a login.
            if (usuario == "Cancelar")
                login.Command1_Click();
            login.txtUserName = usuario;
            login.txtPassword = senha;
            if (login.cmdOK_Click() == LoginInterno::Resultado::Entrou)
                return;
        }
        // Running out of pairs also ends the program, so a start-up that keeps asking cannot loop
        // forever. A test expecting `Form_Load` to return must therefore script a login that ends
        // the loop.
        throw ProgramaEncerrado{}; // a person would still be at the prompt
    }
    void Frm_Login() override {
        chamadas << "Frm_Login";
        // With no `staff` set, the dialog simply returns and nobody is logged in.
        if (staff)
            staff();
    }
    void DescarregaConsole() override {
        chamadas << "DescarregaConsole";
        descarregado = ini->Form_Unload();
    }
    void DescarregaJanelas() override { chamadas << "DescarregaJanelas"; }
    void EncerraPrograma() override {
        chamadas << "EncerraPrograma";
        throw ProgramaEncerrado{};
    }

private:
    Contexto& m_ctx;
};

class InicializacaoTeste : public ConsoleTeste {
protected:
    // The base fixture is built first, so `a` and `console` exist here, and `jan` is declared
    // before `ini`, which takes it by reference.
    InicializacaoTeste() : jan(a.ctx), ini(a.ctx, console, jan) {
        jan.ini = &ini;
        // Both hooks read the fixture's fields at call time, so a test can change the count or
        // make the printer fail after construction.
        ini.NumeroReducoes = [this](Contexto&) { return reducoes; };
        ini.InicializaImpressora = [this](Contexto&) {
            jan.chamadas << "InicializaImpressora";
            return impressoraOk;
        };
        // Account names are stored in capitals while the tests type them in lower case, so each
        // successful login also shows that case is ignored.
        EXPECT_TRUE(ContasLogin::Define(*a.cofre, PerfilConta::Caixa, "CAIXA", "1"));
        EXPECT_TRUE(ContasLogin::Define(*a.cofre, PerfilConta::Supervisor, "SUPER", "2"));
        EXPECT_TRUE(ContasLogin::Define(*a.cofre, PerfilConta::Suporte, "TEC", "3"));
        // A local server address keeps the unload from compacting unless a test changes it.
        a.g.IPServidor = "127.0.0.1";
        abrirTurno(hoje());
    }
    // Counts sale windows from the base fixture's recorder, because it is the console that opens
    // them, not the start-up windows.
    int vendas() const { return static_cast<int>(janelas.chamadas.count("frmVendaItem")); }
    QStringList boxes() const { return a.msg.textos(); }

    JanelasStartup jan;
    Inicializacao ini;
    QString reducoes = "7";
    bool impressoraOk = true;
};

TEST_F(InicializacaoTeste, CaixaVendeEVoltaAoLoginAteCancelar) {
    // The first pair sells once. At the second prompt the wrong password raises the single box and
    // the next pair sells again, and the third prompt is cancelled. That gives two sales and two
    // printer initialisations.
    jan.digitacoes = {{"caixa", "1"}, {"caixa", "errada"}, {"caixa", "1"}, {"Cancelar", ""}};
    EXPECT_THROW(ini.Form_Load(), ProgramaEncerrado);
    EXPECT_EQ(vendas(), 2);
    EXPECT_EQ(jan.chamadas.count("InicializaImpressora"), 2);
    EXPECT_FALSE(jan.chamadas.contains("EscondeVendaItem"));
    EXPECT_EQ(boxes(), QStringList({"Senha Inválida, Tente Novamente"}));
    EXPECT_TRUE(a.g.ComponenteNFCe);
    EXPECT_EQ(a.g.PermissaoVenda, 1); // access control off grants everything
    EXPECT_FALSE(console.menus().visivel("mnu_TEF"));
    EXPECT_FALSE(console.menus().visivel("mnReinicio"));
}

TEST_F(InicializacaoTeste, ImpressoraJaInicializadaNaoEhReaberta) {
    // Reporting the printer as ready skips the initialisation hook on both rounds, yet both sales
    // still open.
    ini.wInicializada = [] { return true; };
    jan.digitacoes = {{"caixa", "1"}, {"caixa", "1"}, {"Cancelar", ""}};
    EXPECT_THROW(ini.Form_Load(), ProgramaEncerrado);
    EXPECT_EQ(vendas(), 2);
    EXPECT_FALSE(jan.chamadas.contains("InicializaImpressora"));
}

TEST_F(InicializacaoTeste, SupervisorNoPromptDoCaixaEncerraOLaco) {
    // The cashier sells first, then the supervisor answers the prompt that follows. `Form_Load`
    // returns normally, unlike the cancelled run, and the profile left in the context is the
    // supervisor's.
    jan.digitacoes = {{"caixa", "1"}, {"super", "2"}};
    ini.Form_Load();
    EXPECT_EQ(vendas(), 1);
    EXPECT_EQ(a.g.NivelAcesso, "S");
    EXPECT_FALSE(jan.chamadas.contains("EscondeVendaItem")); // console shown unchanged
    EXPECT_FALSE(jan.chamadas.contains("DescarregaConsole"));
}

TEST_F(InicializacaoTeste, ImpressoraQueFalhaParaOCaixaPerguntaSeSai) {
    impressoraOk = false;
    jan.digitacoes = {{"caixa", "1"}};
    // Answers are used in order: Ok closes the printer error and No declines to leave. The refusal
    // makes the unload return false, so start-up returns without ending the program and without a
    // sale.
    a.msg.responder(Resposta::Ok);
    a.msg.responder(Resposta::Nao);
    ini.Form_Load();
    EXPECT_EQ(boxes(), QStringList({"Erro ao inicializar a impressora.\nFavor Contactar o Supervisor do Sistema",
                                    "Deseja realmente sair ?"}));
    EXPECT_EQ(a.msg.caixas[1], (Caixa{a.g.TituloSistema, "Deseja realmente sair ?", Icone::Nenhum, Botoes::SimNao, 2}));
    EXPECT_FALSE(jan.descarregado);
    EXPECT_EQ(vendas(), 0);
}

TEST_F(InicializacaoTeste, SupervisorTemConsoleTravadaESuporteNao) {
    // A supervisor at the very first prompt gets the sale window hidden and the menus locked, with
    // the parameters entry still usable.
    jan.digitacoes = {{"super", "2"}};
    ini.Form_Load();
    EXPECT_TRUE(jan.chamadas.contains("EscondeVendaItem"));
    EXPECT_FALSE(console.menus().habilitado("menu1"));
    EXPECT_TRUE(console.menus().habilitado("mnParam"));
    EXPECT_EQ(a.status.texto(), QStringLiteral("PDV NFC-e NÃO INICIALIZADO"));
    EXPECT_EQ(a.g.NumeroCaixa, "super");

    InicializacaoTeste* self = this;
    (void)self;
    // The technician gets a second, complete context, because the first already carries the
    // supervisor's login, status text and locked menus. Its account has to be defined again there.
    AmbienteTeste b;
    Console c2(b.ctx);
    JanelasStartup j2(b.ctx);
    Inicializacao i2(b.ctx, c2, j2);
    j2.ini = &i2;
    ASSERT_TRUE(ContasLogin::Define(*b.cofre, PerfilConta::Suporte, "TEC", "3"));
    b.g.CertificadoNome = "nao_existe.pfx"; // never read for the technician
    j2.digitacoes = {{"tec", "3"}};
    i2.Form_Load();
    EXPECT_EQ(b.g.NivelAcesso, "G");
    EXPECT_FALSE(j2.chamadas.contains("EscondeVendaItem"));
    EXPECT_TRUE(b.status.texto().isEmpty()); // not put in the locked state
    EXPECT_EQ(b.g.CertificadoInvalido, 0);
    EXPECT_TRUE(b.msg.caixas.isEmpty());
}

TEST_F(InicializacaoTeste, ControleDeAcessoNuncaPassaSemLogin) {
    // With access control on, the staff dialog replaces the cashier prompt. If it returns without
    // setting `LoginEfetuado`, start-up ends the program instead of going on.
    a.g.ControleAcesso = 1;
    jan.staff = [] {}; // the dialog came back without a login
    EXPECT_THROW(ini.Form_Load(), ProgramaEncerrado);
    EXPECT_EQ(a.g.PermissaoVenda, 0);
    EXPECT_FALSE(jan.chamadas.contains("frmLogin"));

    // The log accumulates over both runs, so it is cleared to let the second one be compared in
    // full.
    jan.chamadas.clear();
    jan.staff = [this] { a.g.LoginEfetuado = 1; };
    ini.Form_Load();
    EXPECT_EQ(jan.chamadas, QStringList({"CarregaVendaItem", "Frm_Login", "EscondeVendaItem"}));
    EXPECT_EQ(a.status.texto(), QStringLiteral("PDV NFC-e NÃO INICIALIZADO"));
    EXPECT_EQ(a.g.PermissaoVenda, 0); // nothing granted beyond the staff row
}

TEST_F(InicializacaoTeste, QuadroDoCertificado) {
    const QString aviso = "Aviso";
    const QString sup = "Dúvidas, entre em contato com o nosso suporte técnico!";
    // One expiry date, as days from today, with the box, invalid flag and status text it must
    // produce.
    struct Caso {
        int dias;
        QString texto; // empty: no box
        int invalido;
        QString status;
    };
    // The cases sit on the boundaries: day 0 already counts as expired, days 1 and 5 warn but
    // leave the certificate valid, and day 6 is the first silent one.
    const QList<Caso> casos{
        {-3,
         "Seu certificado venceu há 3 dias!\r\nSe ainda não renovou ou precisa de ajuda entre em contato com o nosso "
         "suporte técnico!",
         1, "ERRO: CERTIFICADO DIGITAL VENCIDO"},
        {0, "Seu certificado venceu hoje.\r\nSem ele não é possivel emitir notas fiscais.\r\n" + sup, 1,
         "ERRO: CERTIFICADO DIGITAL VENCIDO"},
        {1, "Seu certificado vencerá em 1 dias!\r\nAntecipe-se e não fique sem emitir notas ficais.\r\n" + sup, 0, ""},
        {5, "Seu certificado vencerá em 5 dias!\r\nAntecipe-se e não fique sem emitir notas ficais.\r\n" + sup, 0, ""},
        {6, "", 0, ""},
        {400, "", 0, ""},
    };
    a.g.CertificadoPinCode = "pin";
    for (const Caso& c : casos) {
        // Adding 10 keeps the minus sign out of the file name: -3 gives cert7.pfx and 400 gives
        // cert410.pfx. Each case thus has its own file.
        const QString nome = QString("cert%1.pfx").arg(c.dias + 10);
        // Noon UTC of the day: the same calendar day in the terminal's zone.
        const QDateTime fim(hoje().addDays(c.dias), QTime(12, 0), Qt::UTC);
        ASSERT_TRUE(CriaCertificadoPkcs12(a.pasta.arquivo(nome), fim, "pin"));
        a.g.CertificadoNome = nome;
        // The expired cases leave the flag at 1 along with a box and a status text. Without this
        // reset those would carry over into the next case.
        a.g.CertificadoInvalido = 0;
        a.msg.caixas.clear();
        a.status.mostrar("");
        ini.VerificaCertificado();
        if (c.texto.isEmpty()) {
            EXPECT_TRUE(a.msg.caixas.isEmpty()) << c.dias;
        } else {
            // Stops the test before the indexing below when no box was shown.
            ASSERT_EQ(a.msg.caixas.size(), 1) << c.dias;
            EXPECT_EQ(a.msg.caixas[0], (Caixa{aviso, c.texto, Icone::Informacao, Botoes::Ok, 1})) << c.dias;
        }
        EXPECT_EQ(a.g.CertificadoInvalido, c.invalido) << c.dias;
        EXPECT_EQ(a.status.texto(), c.status) << c.dias;
    }
}

TEST_F(InicializacaoTeste, CertificadoIlegivelTravaEAvisa) {
    a.g.TituloSistema = "Lumivo PDV";
    a.g.CertificadoNome = "sumiu.pfx";
    // The menus are enabled first, so finding `menu1` disabled afterwards shows that the failed
    // check locked them.
    console.menus().HabilitaMenus(true, false);
    ini.VerificaCertificado();
    EXPECT_EQ(a.g.CertificadoInvalido, 1);
    EXPECT_EQ(a.status.texto(), QStringLiteral("ERRO: CERTIFICADO DIGITAL NÃO ENCONTRADO"));
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
    EXPECT_EQ(a.msg.caixas[0].titulo, "Lumivo PDV");
    EXPECT_TRUE(a.msg.caixas[0].texto.contains("sumiu.pfx"));
    EXPECT_FALSE(console.menus().habilitado("menu1"));
    EXPECT_TRUE(console.menus().habilitado("mnParam"));

    // No certificate name: no check at all.
    a.g.CertificadoNome = "  ";
    a.g.CertificadoInvalido = 0;
    a.msg.caixas.clear();
    ini.VerificaCertificado();
    EXPECT_EQ(a.g.CertificadoInvalido, 0);
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(InicializacaoTeste, SaidaCompactacaoSoForaDoLocalNoMultiploDe10) {
    struct Caso {
        const char* ip;
        const char* reducoes;
        bool textos;
    };
    // Each case spoils one condition. A local server never compacts, even at 10; a remote one
    // compacts at 10 but not at 11, and a count that is not a number is treated as no multiple.
    for (const Caso& c : {Caso{"127.0.0.1", "10", false}, Caso{"192.168.0.9", "10", true},
                          Caso{"192.168.0.9", "11", false}, Caso{"192.168.0.9", "x", false}}) {
        a.g.IPServidor = c.ip;
        reducoes = c.reducoes;
        a.status.historico.clear();
        // Every unload asks whether to leave and uses up one queued answer, so one is added on
        // each pass.
        a.msg.responder(Resposta::Sim);
        EXPECT_TRUE(ini.Form_Unload());
        const QStringList esperado = c.textos ? QStringList({"Aguarde Compactando Banco de Dados", "Aguarde Finalizando Sistema"})
                                              : QStringList();
        EXPECT_EQ(a.status.historico, esperado) << c.ip << " " << c.reducoes;
    }
    // The compaction the text announces happens: the journal is folded back into the file.
    {
        // The block ends the query before the unload, so no open statement is left to hold back
        // the checkpoint.
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.exec("PRAGMA journal_mode=WAL") && q.next());
        ASSERT_EQ(q.value(0).toString(), "wal");
        ASSERT_TRUE(q.exec("CREATE TABLE t_compacta (x)"));
        ASSERT_TRUE(q.exec("INSERT INTO t_compacta VALUES (1)"));
    }
    const QString wal = a.pasta.arquivo("if.db-wal");
    // The journal must hold data beforehand, otherwise its zero size after the unload would show
    // nothing. QFileInfo also reports 0 for a file that is gone, so truncating and deleting it
    // both pass.
    ASSERT_GT(QFileInfo(wal).size(), 0);
    a.g.IPServidor = "192.168.0.9";
    reducoes = "20";
    a.msg.responder(Resposta::Sim);
    EXPECT_TRUE(ini.Form_Unload());
    EXPECT_EQ(QFileInfo(wal).size(), 0);
    // Answering No makes the unload return false, which keeps the program open.
    a.msg.responder(Resposta::Nao);
    EXPECT_FALSE(ini.Form_Unload());
}

TEST_F(InicializacaoTeste, ErroDeBancoEncerraMenos3704) {
    a.g.RotinaAtual = "LeParametros";
    // Code 3704 is tolerated: the handler returns true without a box. Any other code shown here
    // raises the box first and then ends the program, so the box can be checked after the throw.
    EXPECT_TRUE(ini.BD_Error({3704, "fechado", "ADO"}));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    EXPECT_THROW(ini.BD_Error({-2147467259, "sem conexão", "Provider"}), ProgramaEncerrado);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].titulo, "ERRO");
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
    // The error number appears twice, as code and as Scode, and the last line comes from
    // `RotinaAtual`, set at the top of the test.
    EXPECT_EQ(a.msg.caixas[0].texto,
              QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!\n\nFavor contactar Suporte e repassar as informacoes abaixo:\n\n"
              "Código do Erro: -2147467259\nDescricao do Erro: sem conexão\nScode: -2147467259\nFonte: Provider\n"
              "Rotina: LeParametros"));
}

TEST_F(InicializacaoTeste, AtualizacaoDoPainel) {
    a.g.ModoRede = true;
    // Port 11 is shown as "USB", while port 3 further down becomes "COM3".
    a.g.PortaECF = 11;
    a.g.TecnologiaECF = "NFC-e";
    a.g.UsaTefTecBan = "1";
    a.g.TelefoneLoja = "1133334444";
    ini.btAtualizaSistema_Click();
    EXPECT_TRUE(console.painel().chkRede);
    EXPECT_EQ(console.painel().txtPorta, "USB");
    EXPECT_EQ(console.painel().txtImpressora, "NFC-e");
    EXPECT_TRUE(console.menus().habilitado("mnu_TEF"));
    // The folder is the Windows path mapped into the test environment with a slash appended. Only
    // the TecBan folder is filled, since that is the one switched on.
    EXPECT_EQ(a.g.PastaReqTefTecBan, a.amb.caminhoWindows("C:\\TEF_DISC\\Req") + "/");
    EXPECT_TRUE(a.g.PastaReqTefPadrao.isEmpty());
    a.g.PortaECF = 3;
    a.g.UsaTefTecBan = "0";
    // The same refresh called directly, without the button, must pick up the changed port.
    ini.AtualizaSistema();
    EXPECT_EQ(console.painel().txtPorta, "COM3");
}

} // namespace
