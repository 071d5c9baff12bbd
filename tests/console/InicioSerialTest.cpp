// The real start-up of a terminal whose device row names a serial printer: a fresh data folder,
// the Yanco or NCR simulator on a pseudo-terminal that lumivo.ini names for COM1, the connect
// step, the supervisor's login and the console's first activation, with every box scripted.
// Then the faults of that road, each injected: what the operator is shown, and no sale released.

#include "ParPty.h"
#include "Simuladores.h"

#include "base/Arq_INI.h"
#include "base/ConectaBancos.h"
#include "base/Instalacao.h"
#include "console/Ativacao.h"
#include "console/ConsoleTeste.h"
#include "console/Inicializacao.h"
#include "console/Login.h"
#include "device/DriverECF.h"
#include "device/PortaSerial.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace lumivo::teste {
namespace {

struct ProgramaEncerrado {};

// The start-up's windows: the sale screen's load runs the real connect step; the built-in login
// takes the supervisor's account.
class JanelasInicio : public JanelasInicializacao {
public:
    explicit JanelasInicio(Contexto& ctx) : m_ctx(ctx) {}
    QStringList chamadas;

    void CarregaVendaItem() override {
        chamadas << QStringLiteral("CarregaVendaItem");
        conectou = Funcoes_Genericas::ConectaBancos(m_ctx);
    }
    void frmLogin() override {
        chamadas << QStringLiteral("frmLogin");
        LoginInterno login(m_ctx);
        login.EncerraPrograma = [] { throw ProgramaEncerrado{}; };
        login.txtUserName = QStringLiteral("super");
        login.txtPassword = QStringLiteral("2");
        if (login.cmdOK_Click() != LoginInterno::Resultado::Entrou)
            throw ProgramaEncerrado{};
    }
    void Frm_Login() override { throw ProgramaEncerrado{}; }
    void DescarregaConsole() override { chamadas << QStringLiteral("DescarregaConsole"); }
    void EncerraPrograma() override { throw ProgramaEncerrado{}; }
    bool conectou = false;

private:
    Contexto& m_ctx;
};

class TerminalSerial {
public:
    explicit TerminalSerial(const QString& tecnologia) : janelas(a.g), jan(a.ctx), ini(a.ctx, console, jan) {
        EXPECT_TRUE(par.ok()) << par.erro().toStdString();
        a.amb.executavel = QCoreApplication::applicationFilePath();
        Variaveis_Globais::InicializaVariaveis(a.g, a.relogio.hoje(), a.amb.pastaPrograma,
                                               InstalacaoConfig::carregar(a.amb.pastaPrograma, a.cofre.get()));
        a.ctx.MSComm1 = &porta;
        a.ctx.driverECF = &driver;
        console.definirJanelas(&janelas);
        if (tecnologia == QLatin1String("YANCO"))
            sim = std::make_unique<pares::SimuladorYanco>(memoria.path());
        else
            sim = std::make_unique<pares::SimuladorNCR>(memoria.path());
        EXPECT_TRUE(sim->conectar(par.ladoSimulador()));
        // The installer names the device of COM1; the device row names the printer.
        EXPECT_TRUE(Arq_INI::gravar(InstalacaoConfig::arquivo(a.amb.pastaPrograma), QStringLiteral("PORTAS"),
                                    QStringLiteral("COM1"), par.ladoPrograma()));
        sql(QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, Modelo, Serie_IF, PORTACOM, Tp_ECF) VALUES "
                           "('123456', '%1', '%1', 'SR0000000000000042', 1, 'ECF-IF')")
                .arg(tecnologia));
        // The installer's data: the PAF-ECF report number.
        sql(QStringLiteral("UPDATE PARAMETROS SET VALOR = '0042012026' WHERE DESCRICAO = 'NLaudo'"));
        EXPECT_TRUE(ContasLogin::Define(*a.cofre, PerfilConta::Supervisor, QStringLiteral("SUPER"), QStringLiteral("2")));
        ini.InicializaImpressora = [this](Contexto&) { return at.InicializaImpressora(); };
        ini.wInicializada = [this] { return at.wInicializada(); };
    }
    ~TerminalSerial() {
        porta.desconectar();
        sim->desconectar();
    }

    void sql(const QString& s) {
        QSqlQuery q(a.pasta.banco());
        EXPECT_TRUE(q.exec(s)) << s.toStdString();
    }
    // Form2.Form.Load, then the activation that showing the console brings.
    void iniciar() {
        ini.Form_Load();
        at.Form_Activate();
    }

    AmbienteTeste a;
    pares::ParPty par;
    QTemporaryDir memoria;
    std::unique_ptr<pares::SimuladorBase> sim;
    PortaSerial porta;
    DriverECF driver;
    Console console{a.ctx};
    JanelasRoteiro janelas;
    Ativacao at{a.ctx, console};
    JanelasInicio jan;
    Inicializacao ini;
};

class InicioSerial : public ::testing::TestWithParam<const char*> {};

TEST_P(InicioSerial, DaPastaNovaAoConsoleLiberadoEFechaAPortaNaSaida) {
    TerminalSerial t(QString::fromLatin1(GetParam()));
    ASSERT_NO_THROW(t.iniciar());
    EXPECT_TRUE(t.jan.conectou);
    EXPECT_EQ(t.a.g.TecnologiaECF, QLatin1String(GetParam()));
    EXPECT_EQ(t.a.g.NivelAcesso, QStringLiteral("S"));
    EXPECT_EQ(t.a.g.VendaLiberada, 1);
    EXPECT_TRUE(t.at.wInicializada());
    EXPECT_TRUE(t.porta.conectada());
    EXPECT_EQ(t.porta.dispositivo(), t.par.ladoPrograma());
    EXPECT_FALSE(t.sim->recebidos().isEmpty());
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(t.console.menus().habilitado(QStringLiteral("menu1")));
    EXPECT_EQ(t.a.g.NumeroSerieECF, QStringLiteral("SR0000000000000042")); // the registered serial
    EXPECT_NE(t.a.status.texto(), QStringLiteral("ECF BLOQUEADO"));

    // New parameters give the port back; the next initialisation opens it again.
    t.porta.desconectar();
    EXPECT_TRUE(t.at.InicializaImpressora());
    EXPECT_TRUE(t.porta.conectada());

    // Leaving the program closes the port.
    t.a.msg.responder(Resposta::Sim);
    EXPECT_TRUE(t.ini.Form_Unload());
    EXPECT_FALSE(t.porta.conectada());
}

INSTANTIATE_TEST_SUITE_P(Impressoras, InicioSerial, ::testing::Values("YANCO", "NCR"));

// Each fault on the road to a released console, injected: the text the operator gets and sales
// left closed.
TEST(InicioSerialFalhas, CadaFalhaInjetadaMostraSeuTextoENaoLiberaAVenda) {
    struct Caso {
        const char* nome;
        const char* tecnologia;
        std::function<void(TerminalSerial&)> injetar;
        QString texto; // a box text that must appear (start)
    };
    auto roteiroNCR = [](const QByteArray& codigo, const QByteArray& resposta) {
        return [codigo, resposta](TerminalSerial& t) {
            t.sim->roteiro = [codigo, resposta](const QByteArray& c) -> std::optional<QByteArray> {
                if (c.startsWith(codigo))
                    return resposta;
                return std::nullopt;
            };
        };
    };
    const Caso casos[] = {
        {"Tb_Z que nao se le", "NCR", [](TerminalSerial& t) { t.sql(QStringLiteral("DROP TABLE Tb_Z")); },
         QStringLiteral("Erro ao consultar a Redução Z do dia!")},
        {"status 31 curto com soma boa", "NCR", roteiroNCR("31", "1000"), QStringLiteral("Impressora Não Responde")},
        {"data e hora 33 que nao sao data", "NCR", roteiroNCR("33", "99XX26101500"),
         QStringLiteral("Problemas encontrado com a Impressora.")},
        {"porta que nao abre", "YANCO",
         [](TerminalSerial& t) {
             EXPECT_TRUE(Arq_INI::gravar(InstalacaoConfig::arquivo(t.a.amb.pastaPrograma), QStringLiteral("PORTAS"),
                                         QStringLiteral("COM1"), t.par.ladoPrograma() + QStringLiteral("-nao-existe")));
         },
         QStringLiteral("Problemas encontrado com a Impressora.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TerminalSerial t(QString::fromLatin1(c.tecnologia));
        c.injetar(t);
        ASSERT_NO_THROW(t.iniciar());
        const QStringList textos = t.a.msg.textos();
        EXPECT_TRUE(std::any_of(textos.cbegin(), textos.cend(), [&](const QString& s) { return s.startsWith(c.texto); }))
            << textos.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(t.a.g.VendaLiberada, 0);
        EXPECT_FALSE(t.console.menus().habilitado(QStringLiteral("Cmd_Vendas")));
    }
}

} // namespace
} // namespace lumivo::teste
