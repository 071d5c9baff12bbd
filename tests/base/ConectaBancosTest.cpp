// The connect step against real databases: where every cursor points in stand-alone mode, in
// network mode with the real PostgreSQL server answering, and with the server silent (a closed
// loopback port, or a ping that fails); the local products; the Movimento por ECF repointing.
#include "base/Arq_INI.h"
#include "base/AtualizaBD.h"
#include "base/ConectaBancos.h"
#include "base/Instalacao.h"
#include "base/Mod_ICMP.h"
#include "base/ParametrosBD.h"
#include "support/Fixtures.h"

#include <QSqlQuery>
#include <QTcpServer>

using namespace lumivo;
using namespace lumivo::teste;
namespace FG = lumivo::Funcoes_Genericas;

namespace {

// Stands in for the network probe: it starts normally and then answers each ping with a time-out.
// The status goes into the reply as well as the return value, so both tell the same story, and no
// packet is sent.
class SondaMuda : public Mod_ICMP::Sonda {
public:
    // Start-up succeeds, so the failure under test is the ping itself and not a probe that could
    // not start.
    bool iniciar() override { return true; }
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override {
        r.status = Mod_ICMP::IP_REQ_TIMED_OUT;
        return r.status;
    }
    void finalizar() override {}
};

// Each test gets a fresh environment and its own set of connect steps. A test prepares the local
// file and the steps, calls conectar(), then checks where the cursors point. Replacing a step has
// to come before that call.
class ConectaBancosTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSqlDatabase db = a.pasta.banco();
        // With this row present the connect step does not treat the run as a first one; the
        // first-run test deletes it to get the installation windows.
        exec(db, "INSERT INTO Tb_ECF (PORTACOM, Marca, CodNacECF) VALUES (1, 'NFC-e', '990001')");
        // Two rows, so the count tells the modes apart: it stays 2 in stand-alone mode and drops
        // to 0 in network mode.
        exec(db, "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO) VALUES (789, 'ARROZ 5KG', 21.9)");
        exec(db, "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO) VALUES (790, 'FEIJAO 1KG', 8.5)");
        // Record what the shop-settings step would be given, without its own reads.
        etapas.LeParametrosBDRede = [this](Contexto&) { ++leiturasRede; };
    }
    // The window hooks outlive the fixture, and the first-run test's lambdas hold a reference to
    // one of its locals. Clearing them here keeps a later test from calling into a list that is
    // gone.
    void TearDown() override { FG::janelasPrimeiraExecucao() = {}; }

    // ASSERT_TRUE needs a void function and leaves only this helper: after a failed statement the
    // test is marked failed but goes on with its next line.
    static void exec(const QSqlDatabase& db, const char* sql) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << ": " << q.lastError().text().toStdString();
    }
    // Changes a setting that the local file already holds; it does not insert one.
    void parametro(const char* chave, const QString& valor) {
        QSqlQuery q(a.pasta.banco());
        q.prepare(QStringLiteral("UPDATE PARAMETROS SET VALOR = :v WHERE DESCRICAO = :d"));
        q.bindValue(QStringLiteral(":v"), valor);
        q.bindValue(QStringLiteral(":d"), QString::fromLatin1(chave));
        ASSERT_TRUE(q.exec());
        // An UPDATE that matches no row still succeeds in SQL, so a mistyped key would go
        // unnoticed without this count.
        ASSERT_EQ(q.numRowsAffected(), 1) << chave;
    }
    // Gives -1 when the query fails, so an unreadable table is not mistaken for an empty one.
    int produtosLocais() {
        QSqlQuery q(a.pasta.banco());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS"));
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Network mode on the given server, its login in the secret store.
    void modoRede(const ServidorConfig& s) {
        // The settings are spread over three places: mode and address in PARAMETROS, database,
        // port and SSL mode in the INI file, login in the secret store. The connect step has to
        // join them again into a configuration equal to s.
        parametro("REDE", QStringLiteral("1"));
        parametro("IPCONEXAO", s.host);
        const QString ini = InstalacaoConfig::arquivo(a.amb.pastaPrograma);
        Arq_INI::gravar(ini, QStringLiteral("SERVIDOR"), QStringLiteral("Banco"), s.banco);
        Arq_INI::gravar(ini, QStringLiteral("SERVIDOR"), QStringLiteral("Porta"), QString::number(s.porta));
        Arq_INI::gravar(ini, QStringLiteral("SERVIDOR"), QStringLiteral("SSL"), s.modoSsl);
        ASSERT_TRUE(a.cofre->gravar(QStringLiteral("UsuarioServidor"), s.usuario));
        if (!s.senha.isEmpty()) {
            ASSERT_TRUE(a.cofre->gravar(QStringLiteral("SenhaServidor"), s.senha));
        }
    }
    bool conectar() { return FG::ConectaBancos(a.ctx, etapas); }

    FonteDados local(TipoConexao t = TipoConexao::Local) { return a.pasta.local(t); }

    // The cursors that the connect step points at the local file whatever the mode.
    void cursoresLocais() {
        // BD_Prod is left out because its place depends on the mode and the ping: the local file
        // in stand-alone mode or after a failed ping, the data folder once the server has
        // answered.
        CursoresForm2& f = a.form2;
        EXPECT_EQ(f.Ado_Parametros.fonte(), local(TipoConexao::LocalCurta));
        EXPECT_EQ(f.Ado_NFCe.fonte(), local(TipoConexao::LocalCurta));
        EXPECT_EQ(f.Ado_NFCe_Item.fonte(), local(TipoConexao::LocalCurta));
        for (const Cursor* c : {&f.BD, &f.BD_Est, &f.BD_Geral, &f.BD_Geral1, &f.Ado_ProdutoLocal, &f.Ado_Totais,
                                &a.vendaItem.Ado_Cupom, &a.vendaItem.Ado_Item, &a.entrada.Ado_Venda})
            EXPECT_EQ(c->fonte(), local()) << c->nome().toStdString();
    }
    QList<const Cursor*> cursoresDoServidor() {
        CursoresForm2& f = a.form2;
        // Ado_ParametrosRede is not listed: it points at the server even in stand-alone mode,
        // while these have no source until a ping succeeds.
        return {&f.Ado_Atualiza, &f.Ado_Atualiza1, &f.Ado_produtoRede, &f.Ado_Rede1,
                &f.Ado_Rede2,    &f.Ado_XML,       &f.Ado_PrefixoGtin};
    }

    AmbienteTeste a;
    FG::EtapasConexao etapas;
    // Adds up over all the connects of one test, so the expected value depends on how many came
    // before.
    int leiturasRede = 0;
};

TEST_F(ConectaBancosTest, SozinhoApontaOsCursoresLocaisEMantemOsProdutos) {
    // Leftovers of an earlier sale, set on purpose: the connect step must bring both back to zero.
    a.g.SubTotalCupom = Dinheiro::centavos(9900);
    a.g.ECFInicializado = 1;
    int pings = 0;
    // Counts instead of pinging; the count must still be 0 after two connects, as stand-alone mode
    // has no server to look for.
    etapas.VerificaServidor = [&](Contexto&) { ++pings; };
    // Connecting again must give the same result as connecting once, with the sequence number
    // drawn inside 1 to 1000 on both passes.
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_TRUE(conectar());
        EXPECT_GE(a.g.SequenciaYanco, 1);
        EXPECT_LE(a.g.SequenciaYanco, 1000);
    }
    cursoresLocais();
    EXPECT_EQ(a.form2.BD_Prod.fonte(), local());
    // The delivered file has a blank server address: the server of this computer.
    EXPECT_EQ(a.form2.Ado_ParametrosRede.fonte(), FonteDados::doServidor(a.g.ServidorBD));
    EXPECT_EQ(a.g.ServidorBD.host, QStringLiteral("127.0.0.1"));
    for (const Cursor* c : cursoresDoServidor())
        EXPECT_FALSE(c->fonte().definida()) << c->nome().toStdString();
    // The product-list print reads the data-folder copy: a blank PATHDADOS is the root of the drive.
    EXPECT_EQ(a.produtos.Ado_Imp.fonte(), FonteDados::local(a.amb.raizWindows, TipoConexao::PastaDados));

    EXPECT_EQ(pings, 0);
    EXPECT_EQ(leiturasRede, 2);
    EXPECT_EQ(produtosLocais(), 2); // the only copy there is
    EXPECT_FALSE(a.g.ModoRede);
    EXPECT_TRUE(a.g.SubTotalCupom.zero());
    EXPECT_EQ(a.g.ECFInicializado, 0);
    EXPECT_EQ(a.g.TecnologiaECF, QStringLiteral("NFC-e"));
    EXPECT_EQ(a.g.TituloSistema, QStringLiteral("Lumivo NFC-e 2026"));
    EXPECT_EQ(a.g.RodapeCupom1, QStringLiteral("                OBRIGADO                  "));
    EXPECT_EQ(a.g.FormasPagamento[6], QStringLiteral("PIX"));
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConectaBancosTest, SemEnderecoDoServidorNaoLeAsConfiguracoesDaLoja) {
    exec(a.pasta.banco(), "DELETE FROM PARAMETROS WHERE DESCRICAO = 'IPCONEXAO'");
    // A relative folder is resolved under the program folder, not under the root of the drive as a
    // blank one is.
    parametro("PATHDADOS", QStringLiteral("dados"));
    EXPECT_TRUE(conectar());
    EXPECT_EQ(leiturasRede, 0);
    EXPECT_TRUE(a.g.IPServidor.isEmpty());
    EXPECT_EQ(a.g.RodapeCupom2, QStringLiteral("                  PELA                    "));
    EXPECT_EQ(a.produtos.Ado_Imp.fonte(),
              FonteDados::local(a.amb.pastaPrograma + QStringLiteral("/dados"), TipoConexao::PastaDados));
}

TEST_F(ConectaBancosTest, PrimeiraExecucaoChamaAsJanelasDeInstalacao) {
    exec(a.pasta.banco(), "DELETE FROM Tb_ECF");
    QStringList chamadas;
    FG::janelasPrimeiraExecucao().Frm_PortaCOM = [&](Contexto&) { chamadas << QStringLiteral("Frm_PortaCOM"); };
    FG::janelasPrimeiraExecucao().Frm_Instala = [&](Contexto&) { chamadas << QStringLiteral("Frm_Instala"); };
    EXPECT_TRUE(conectar());
    // The order counts as well: the port window comes before the installation window.
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("Frm_PortaCOM"), QStringLiteral("Frm_Instala")}));
    cursoresLocais();
}

TEST_F(ConectaBancosTest, RedeComServidorRespondendo) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    QSqlDatabase sdb = servidor.banco();
    // An old server: the connect step upgrades it through the settings just read.
    exec(sdb, "DROP TABLE IF EXISTS Tb_Usuario");
    // Created without the Versao_Dados_Lumivo column, so reading that column after the connect
    // proves that the upgrade ran.
    exec(sdb, "CREATE TABLE Tb_Usuario (ID_Usuario SERIAL PRIMARY KEY, Razao VARCHAR(60))");
    exec(sdb, "INSERT INTO Tb_Usuario (Razao) VALUES ('LOJA')");
    exec(sdb, "INSERT INTO PRODUTOS (CODIGO, DESCRICAO) VALUES (1, 'SERVIDOR')");
    modoRede(servidor.config());
    etapas.VerificaServidor = {}; // the real ping: 127.0.0.1 answers
    // Starts from a failure, so the success checked below can only come from this connect's ping.
    a.g.StatusServidor = Mod_ICMP::IP_REQ_TIMED_OUT;

    EXPECT_TRUE(conectar());
    ASSERT_EQ(a.g.StatusServidor, Mod_ICMP::IP_SUCCESS);
    EXPECT_TRUE(a.g.ModoRede);
    EXPECT_EQ(a.g.ServidorBD, servidor.config());
    // The connection text kept in the globals must not carry the password.
    EXPECT_FALSE(a.g.ConexaoServidor.contains(QStringLiteral("password")));
    cursoresLocais();
    const FonteDados fs = servidor.fonte();
    EXPECT_EQ(a.form2.Ado_ParametrosRede.fonte(), fs);
    for (const Cursor* c : cursoresDoServidor())
        EXPECT_EQ(c->fonte(), fs) << c->nome().toStdString();
    // The ping pointed BD_Prod at the server first; the connect step leaves it on the data folder.
    EXPECT_EQ(a.form2.BD_Prod.fonte(), FonteDados::local(a.amb.raizWindows, TipoConexao::PastaDados));
    EXPECT_EQ(produtosLocais(), 0); // the server holds the product master
    EXPECT_EQ(leiturasRede, 1);

    // The cursors really reach the server with the settings read.
    Cursor& rede = a.form2.Ado_produtoRede;
    ASSERT_TRUE(rede.abrir(QStringLiteral("SELECT DESCRICAO FROM PRODUTOS"))) << rede.erro().descricao.toStdString();
    EXPECT_EQ(rede.texto(QStringLiteral("DESCRICAO")), QStringLiteral("SERVIDOR"));
    QSqlQuery q(sdb);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Versao_Dados_Lumivo FROM Tb_Usuario")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QString::number(Funcoes_Genericas::VersaoAtualDados));
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(QLatin1Char('\n')).toStdString();

    // A later connect whose ping fails leaves the server cursors where they were and BD_Prod local.
    SondaMuda muda;
    // The lambda holds muda by reference, so the probe has to live until the last connect that
    // uses it.
    etapas.VerificaServidor = [&](Contexto& ctx) { Mod_ICMP::VerificaServidor(ctx, muda); };
    EXPECT_TRUE(conectar());
    EXPECT_EQ(a.g.StatusServidor, Mod_ICMP::IP_REQ_TIMED_OUT);
    for (const Cursor* c : cursoresDoServidor())
        EXPECT_EQ(c->fonte(), fs) << c->nome().toStdString();
    EXPECT_EQ(a.form2.BD_Prod.fonte(), local());
}

TEST_F(ConectaBancosTest, RedeComServidorMudo) {
    // The ping to 127.0.0.1 answers, but nothing listens on the server's port.
    QTcpServer livre;
    // With no port given, the system picks a free one. It must be read before close(), after which
    // serverPort() returns 0; once closed, connections to it are refused.
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    ServidorConfig s;
    s.host = QStringLiteral("127.0.0.1");
    s.porta = livre.serverPort();
    s.banco = QStringLiteral("Morv");
    s.usuario = QStringLiteral("caixa");
    s.modoSsl = QStringLiteral("disable");
    livre.close();
    modoRede(s);
    a.g.StatusServidor = 0;

    struct Caso {
        const char* nome;
        bool pingFalha;
    };
    // The order matters: the ping replacement stays in place once set, and the read count runs on,
    // 1 after the first case and 2 after the second.
    for (const Caso& c : {Caso{"porta fechada", false}, Caso{"ping sem resposta", true}}) {
        SCOPED_TRACE(c.nome);
        SondaMuda muda;
        if (c.pingFalha)
            etapas.VerificaServidor = [&](Contexto& ctx) { Mod_ICMP::VerificaServidor(ctx, muda); };
        // A silent server does not make the connect step fail.
        EXPECT_TRUE(conectar());
        cursoresLocais();
        EXPECT_EQ(a.form2.Ado_ParametrosRede.fonte(), FonteDados::doServidor(s));
        EXPECT_EQ(leiturasRede, c.pingFalha ? 2 : 1);
        // The mode decides this, not the server's answer: the local products are emptied even
        // though nobody listens on the port.
        EXPECT_EQ(produtosLocais(), 0);
        if (c.pingFalha) {
            EXPECT_EQ(a.g.StatusServidor, Mod_ICMP::IP_REQ_TIMED_OUT);
            EXPECT_EQ(a.form2.BD_Prod.fonte(), local());
        }
        // The server cursor fails at once with the driver's error, it does not hang.
        EXPECT_FALSE(a.form2.Ado_ParametrosRede.abrir(QStringLiteral("SELECT 1")));
        EXPECT_FALSE(a.form2.Ado_ParametrosRede.erro().ok());
    }
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConectaBancosTest, MovimentoECFLeDoServidorEVoltaAoArquivoLocal) {
    ServidorConfig s;
    s.host = QStringLiteral("127.0.0.1");
    s.banco = QStringLiteral("Morv");
    s.usuario = QStringLiteral("caixa");
    a.g.ServidorBD = s;
    // Starts on the data folder, as an answered network connect leaves it, to show that the end
    // state is the local file and not the earlier source put back.
    a.form2.BD_Prod.apontar(FonteDados::local(a.amb.raizWindows, TipoConexao::PastaDados));
    QList<FonteDados> durante;
    // Notes the three sources while the generator runs, the one moment when they should point at
    // the server.
    PAF::definirGeradorMovimentoECF([&](Contexto& ctx) {
        durante << ctx.form2->BD_Geral.fonte() << ctx.form2->BD_Geral1.fonte() << ctx.form2->BD_Prod.fonte();
    });
    FG::GeraMovimentoECFServidor(a.ctx);
    // Removed before durante goes out of scope, since the generator refers to it.
    PAF::definirGeradorMovimentoECF({});
    const FonteDados fs = FonteDados::doServidor(s);
    EXPECT_EQ(durante, (QList<FonteDados>{fs, fs, fs}));
    for (const Cursor* c : {&a.form2.BD_Geral, &a.form2.BD_Geral1, &a.form2.BD_Prod})
        EXPECT_EQ(c->fonte(), local()) << c->nome().toStdString();
}

} // namespace
