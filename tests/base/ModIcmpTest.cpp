// The server and Internet checks. Echoes go to loopback only; the paths that need a silent
// or unreachable peer are driven through the status mapping and a replaced probe.
#include "base/Mod_ICMP.h"
#include "support/Fixtures.h"

#include <QFile>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// Exercises the echo to an IPv4 address, the translation of ICMP and system errors into status
// numbers, and the two checks built on top: the server check and the Internet check. Both checks
// leave their result in the shared StatusServidor, and the server check then decides from that
// value whether five cursors are pointed at the server. Tests that need a real loopback echo skip
// themselves when the system cannot give one; the others pass a scripted probe or an address that
// is refused as text. The last test judges the network interfaces from plain values, without
// touching the machine's own.
bool ecoIgnorado() {
    QFile f(QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all"));
    // The kernel ends the value with a newline, hence the trim. A file that cannot be opened
    // counts as echoes not being ignored.
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1";
}

// A macro and not a function, because GTEST_SKIP returns from the function it is written in and
// must therefore leave the test body itself. The do/while makes it a single statement.
#define EXIGE_SOQUETE_ICMP()                                                                                   \
    do {                                                                                                       \
        if (!Mod_ICMP::IniciaSocket())                                                                         \
            GTEST_SKIP() << "Nenhum soquete ICMP possível aqui (ping_group_range sem o nosso grupo e sem "     \
                            "CAP_NET_RAW): eco de loopback não testado.";                                     \
        if (ecoIgnorado())                                                                                     \
            GTEST_SKIP() << "icmp_echo_ignore_all=1: o sistema não responde a ecos.";                         \
    } while (0)

TEST(Ping, LoopbackResponde) {
    EXIGE_SOQUETE_ICMP();
    Mod_ICMP::RespostaEco r;
    EXPECT_EQ(Mod_ICMP::Ping(QStringLiteral("127.0.0.1"), r), Mod_ICMP::IP_SUCCESS);
    EXPECT_EQ(r.status, 0);
    // The address comes back as a number with the first octet highest: 127 is 0x7f and the final 1
    // is the lowest byte.
    EXPECT_EQ(r.endereco, 0x7f000001u);
    EXPECT_EQ(r.dados, QByteArray("hello"));
    EXPECT_LT(r.tempoIdaVolta, 1000u);
    // Repeated checks each get their own answer.
    EXPECT_EQ(Mod_ICMP::Ping(QStringLiteral(" 127.0.0.1 "), r), Mod_ICMP::IP_SUCCESS);
}

TEST(Ping, TextoQueNaoEEnderecoDaMenosUm) {
    const char* invalidos[] = {"", "   ", "servidor", "localhost", "0.0.0.0", "255.255.255.255", "256.1.1.1",
                               "127.1", "1.2.3", "1.2.3.4.5", "127.0.0.1x", "-1.0.0.1", "::1"};
    for (const char* t : invalidos) {
        // A new reply for each text, so the -1 below cannot be left over from the previous one.
        Mod_ICMP::RespostaEco r;
        EXPECT_EQ(Mod_ICMP::Ping(QString::fromLatin1(t), r), Mod_ICMP::EnderecoInvalido) << '"' << t << '"';
        EXPECT_EQ(r.status, -1) << t;
    }
}

TEST(Ping, StatusDasRespostasDeErro) {
    // Several codes share a status: type 3 with code 0 or 6 gives 11002, and with code 1, 7 or 13
    // gives 11003. The code matters for type 11 too, where 0 gives 11013 and 1 gives 11014.
    const struct {
        int tipo, codigo;
        qint32 status;
    } icmp[] = {
        {3, 0, 11002},  {3, 1, 11003},  {3, 2, 11004}, {3, 3, 11005}, {3, 4, 11009}, {3, 5, 11012},
        {3, 6, 11002},  {3, 7, 11003},  {3, 13, 11003}, {11, 0, 11013}, {11, 1, 11014}, {12, 0, 11015},
        {4, 0, 11016},  {5, 0, 11050},
    };
    for (const auto& c : icmp)
        EXPECT_EQ(Mod_ICMP::statusDeIcmp(c.tipo, c.codigo), c.status) << c.tipo << '/' << c.codigo;

    // System errors land on the same scale as ICMP answers: ENETUNREACH gives 11002 just as type 3
    // code 0 does, so a caller need not know which way the failure arrived.
    EXPECT_EQ(Mod_ICMP::statusDeErroSistema(ETIMEDOUT), Mod_ICMP::IP_REQ_TIMED_OUT);
    EXPECT_EQ(Mod_ICMP::statusDeErroSistema(ENETUNREACH), 11002);
    EXPECT_EQ(Mod_ICMP::statusDeErroSistema(EHOSTUNREACH), 11003);
    EXPECT_EQ(Mod_ICMP::statusDeErroSistema(EPERM), 11050);
    // Pins the number itself, since other tests here write 11010 literally.
    EXPECT_EQ(Mod_ICMP::IP_REQ_TIMED_OUT, 11010);
}

// A probe with a scripted outcome: a sockets layer that does not start, or a given status.
class SondaRoteiro : public Mod_ICMP::Sonda {
public:
    bool inicia = true;
    qint32 status = 0;
    // Counted so that a test can prove no echo was attempted.
    int pings = 0;
    QString ultimoEndereco;
    bool iniciar() override { return inicia; }
    // Gives the scripted status both in the reply and as the result, as the real Ping does for a
    // refused address. The reply's other fields stay untouched.
    qint32 ping(const QString& endereco, Mod_ICMP::RespostaEco& r) override {
        ++pings;
        ultimoEndereco = endereco;
        r.status = status;
        return status;
    }
};

class VerificaServidorTest : public ::testing::Test {
protected:
    // Fills the server settings from which a reconnection builds its source, and puts three
    // cursors on the local file so that a move, or the lack of one, can be seen.
    void SetUp() override {
        a.g.ServidorBD.host = QStringLiteral("127.0.0.1");
        a.g.ServidorBD.banco = QStringLiteral("loja");
        a.g.ServidorBD.usuario = QStringLiteral("pdv");
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        // The connect step's local pointing, which a reconnection must change only where it should.
        for (Cursor* c : {&a.form2.BD_Prod, &a.form2.BD, &a.form2.Ado_Rede1})
            c->apontar(a.pasta.local());
    }
    // True only when all five cursors have the source built from ServidorBD. One that differs is
    // enough for false, which is why the invalid-address test also looks at BD_Prod by itself.
    bool reconectado() const {
        const FonteDados s = FonteDados::doServidor(a.g.ServidorBD);
        return a.form2.Ado_Atualiza.fonte() == s && a.form2.Ado_Atualiza1.fonte() == s &&
               a.form2.Ado_ParametrosRede.fonte() == s && a.form2.Ado_produtoRede.fonte() == s &&
               a.form2.BD_Prod.fonte() == s;
    }
    AmbienteTeste a;
};

TEST_F(VerificaServidorTest, ServidorQueRespondeReapontaOsCursores) {
    EXIGE_SOQUETE_ICMP();
    // Starts from a time-out, so the 0 expected below can only come from the echo.
    a.g.StatusServidor = 11010;
    Mod_ICMP::VerificaServidor(a.ctx);
    EXPECT_EQ(a.g.StatusServidor, 0);
    EXPECT_TRUE(reconectado());
    // Only the five cursors of the reconnection move.
    EXPECT_EQ(a.form2.BD.fonte(), a.pasta.local());
    EXPECT_EQ(a.form2.Ado_Rede1.fonte(), a.pasta.local());
    EXPECT_FALSE(a.form2.Ado_XML.fonte().definida());
}

TEST_F(VerificaServidorTest, EnderecoInvalidoNaoReconecta) {
    // All three are refused as text, which replaces the status with -1 and leaves BD_Prod on the
    // local file.
    for (const char* ip : {"", "servidor", "0.0.0.0"}) {
        a.g.IPServidor = QString::fromLatin1(ip);
        Mod_ICMP::VerificaServidor(a.ctx);
        EXPECT_EQ(a.g.StatusServidor, -1) << ip;
        EXPECT_FALSE(reconectado()) << ip;
        EXPECT_EQ(a.form2.BD_Prod.fonte(), a.pasta.local());
    }
}

TEST_F(VerificaServidorTest, SemRespostaNoTempoNaoReconecta) {
    SondaRoteiro s;
    s.status = Mod_ICMP::IP_REQ_TIMED_OUT;
    Mod_ICMP::VerificaServidor(a.ctx, s);
    // The probe receives the address from g.IPServidor.
    EXPECT_EQ(s.ultimoEndereco, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(a.g.StatusServidor, 11010);
    EXPECT_FALSE(reconectado());
}

TEST_F(VerificaServidorTest, CamadaQueNaoIniciaMantemOStatusAnterior) {
    SondaRoteiro s;
    s.inicia = false;
    // With the layer not starting, no ping runs and the status is not rewritten, but the decision
    // to reconnect is still taken from it: the old 0 repoints the cursors.
    a.g.StatusServidor = 0;
    Mod_ICMP::VerificaServidor(a.ctx, s);
    EXPECT_EQ(s.pings, 0);
    EXPECT_EQ(a.g.StatusServidor, 0);
    EXPECT_TRUE(reconectado()); // the previous answer still counts

    // A second environment without the SetUp above, so its cursors have no source at all. The old
    // time-out must leave BD_Prod that way.
    AmbienteTeste b;
    b.g.StatusServidor = Mod_ICMP::IP_REQ_TIMED_OUT;
    Mod_ICMP::VerificaServidor(b.ctx, s);
    EXPECT_EQ(b.g.StatusServidor, 11010);
    EXPECT_FALSE(b.form2.BD_Prod.fonte().definida());
}

TEST_F(VerificaServidorTest, TesteDeInternetQueFalhaSobrescreveOStatus) {
    SondaRoteiro s;
    Mod_ICMP::VerificaServidor(a.ctx, s);
    // The precondition for what follows: the server has just answered, so the later -1 can only
    // come from the Internet check.
    ASSERT_EQ(a.g.StatusServidor, 0);
    a.g.HostTesteInternet = QStringLiteral("nome.invalido");
    // The real probe: a host name is refused before any echo.
    EXPECT_FALSE(Mod_ICMP::VerificaInternet(a.ctx));
    EXPECT_EQ(a.g.StatusServidor, -1); // a caller testing it for the server now works locally

    s.status = 0;
    a.g.HostTesteInternet = QStringLiteral("127.0.0.2");
    EXPECT_TRUE(Mod_ICMP::VerificaInternet(a.ctx, s));
    EXPECT_EQ(s.ultimoEndereco, QStringLiteral("127.0.0.2"));
}

TEST(TipoConexaoInternet, SoInterfaceAtivaComEnderecoEForaDoLoopback) {
    using FG = Funcoes_Genericas::InterfaceRede;
    // As the cases below show, the four values are: interface up, cable in, loopback, number of
    // addresses. An empty list means no connection.
    EXPECT_FALSE(Funcoes_Genericas::TipoConexaoInternet(QList<FG>{}));
    EXPECT_FALSE(Funcoes_Genericas::TipoConexaoInternet({FG{true, true, true, 1}}));   // loopback only
    EXPECT_FALSE(Funcoes_Genericas::TipoConexaoInternet({FG{true, false, false, 1}}));  // cable out
    EXPECT_FALSE(Funcoes_Genericas::TipoConexaoInternet({FG{false, false, false, 1}})); // down
    EXPECT_FALSE(Funcoes_Genericas::TipoConexaoInternet({FG{true, true, false, 0}}));   // no address
    // One usable interface is enough, even with the loopback listed before it.
    EXPECT_TRUE(Funcoes_Genericas::TipoConexaoInternet({FG{true, true, true, 1}, FG{true, true, false, 2}}));
}

} // namespace
