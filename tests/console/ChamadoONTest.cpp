// The online support call against a real PostgreSQL support database: the entry chosen by the
// reachability probe, the ticket row written with bound values, the refusal of a second open
// ticket, the queue count, and the checks that stop before any network access.

#include "base/Arq_INI.h"
#include "base/Instalacao.h"
#include "base/Utilidades.h"
#include "console/ChamadoON.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

// Fixture for the call tests. chamado() replaces both network questions with lambdas: the internet
// check says yes, and the probe answers from respondem and notes each host in sondados. A test
// therefore fills respondem before the click and reads sondados after it. The boxes shown pile up
// in a.msg.caixas.
class ChamadoONTest : public ::testing::Test {
protected:
    void SetUp() override {
        a.g.EmitenteCNPJ = QStringLiteral("11222333000181");
        // The apostrophe is deliberate test data: it would end a quoted SQL literal early, so the
        // ticket row read back later shows that the name travelled as a bound value.
        a.g.EmitenteRazaoSocial = QStringLiteral("MERCADO D'OESTE LTDA");
        a.g.EmitenteCidade = QStringLiteral("CAMPINAS");
        a.g.EmitenteResponsavel = QStringLiteral("MARIA");
        a.g.DesenvolvedorFone = QStringLiteral("(19) 3333-0000");
        a.g.NumeroCaixa = QStringLiteral("002");
    }
    // Three entries: a direct one that does not answer, the test server (direct), a linked one.
    void configurar(const ServidorConfig& s) {
        const QString ini = InstalacaoConfig::arquivo(a.amb.pastaPrograma);
        const QString sec = QString::fromLatin1(SecaoSuporte);
        // ASSERT_TRUE returns only from the lambda that holds it. A failed write marks the test as
        // failed, but the remaining keys are still written.
        auto grava = [&](const QString& k, const QString& v) { ASSERT_TRUE(Arq_INI::gravar(ini, sec, k, v)); };
        grava("Servidor1", "192.0.2.10");
        grava("Tipo1", "DIRETO");
        grava("Banco1", s.banco);
        grava("Servidor2", s.host);
        grava("Tipo2", "DIRETO");
        grava("Banco2", s.banco);
        grava("Porta2", QString::number(s.porta));
        grava("ModoSsl2", "disable"); // not taken: at least "prefer"
        grava("Servidor3", "192.0.2.30");
        grava("Tipo3", "VINCULADO");
        grava("Banco3", "master");
        // The login goes to a.cofre and not to the INI file. The keys end in 2, so they belong to
        // the second entry, the only one that points at the configured server.
        ASSERT_TRUE(a.cofre->gravar("UsuarioSuporte2", s.usuario));
        ASSERT_TRUE(a.cofre->gravar("SenhaSuporte2", s.senha));
    }
    ChamadoON chamado() {
        ChamadoON c(a.ctx);
        c.temInternet = [] { return true; };
        // The host under test is read from HostTesteInternet, so the call has to set that global
        // before each probe. The lambda captures the fixture by pointer, so the returned object
        // must not outlive the test.
        c.responde = [this](Contexto& ctx) {
            sondados << ctx.g->HostTesteInternet;
            return respondem.contains(ctx.g->HostTesteInternet);
        };
        return c;
    }
    AmbienteTeste a;
    QStringList sondados, respondem;
};

TEST_F(ChamadoONTest, ChecksBeforeAnyNetworkAccess) {
    {
        // Internet is reported as present here, so the missing CNPJ alone stops the call. The
        // support phone set in SetUp becomes the last line of the box.
        a.g.EmitenteCNPJ.clear();
        ChamadoON c = chamado();
        EXPECT_FALSE(c.Cmd_ChamadoON_Click());
        ASSERT_EQ(a.msg.caixas.size(), 1);
        EXPECT_EQ(a.msg.caixas[0], (Caixa{QStringLiteral("Atenção"),
                                          QStringLiteral("Erro ao abrir chamado, não há emitente cadastrado\r\n"
                                                         "Favor ligar no suporte técnico\r\n(19) 3333-0000"),
                                          Icone::Critico, Botoes::Ok, 1}));
    }
    {
        // The CNPJ is put back because the issuer check would otherwise end the call before the
        // internet check. The box list is not cleared, so this refusal is the second one.
        a.g.EmitenteCNPJ = QStringLiteral("11222333000181");
        ChamadoON c = chamado();
        c.temInternet = [] { return false; };
        EXPECT_FALSE(c.Cmd_ChamadoON_Click());
        ASSERT_EQ(a.msg.caixas.size(), 2);
        EXPECT_TRUE(a.msg.caixas[1].texto.startsWith(QStringLiteral("Erro ao abrir chamado, não há conexão com a internet\r\n")));
    }
    // An empty list covers both clicks: neither of them got as far as probing an entry.
    EXPECT_TRUE(sondados.isEmpty());
}

TEST_F(ChamadoONTest, NoEntryAnsweringLeavesTheWindowSilently) {
    // respondem stays empty, so this address is only offered to the fake probe and no connection
    // to it is needed.
    configurar(ServidorConfig{QStringLiteral("10.1.1.1"), 5432, QStringLiteral("suporte"), QStringLiteral("u"), {}, 3, {}});
    ChamadoON c = chamado();
    EXPECT_FALSE(c.Cmd_ChamadoON_Click());
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    // The linked entry is kept in the settings but not tried on this driver.
    EXPECT_EQ(sondados, (QStringList{"192.0.2.10", "10.1.1.1"}));
    // The global keeps the last host probed, which is the second entry, because the linked third
    // one is passed over.
    EXPECT_EQ(a.g.HostTesteInternet, QStringLiteral("10.1.1.1"));
    // Entries come back in the order of their number, so index 1 is "Servidor2". Its "disable" is
    // raised to "prefer", while the linked entry is still listed with its type.
    const auto entradas = ServidoresSuporte(a.ctx);
    ASSERT_EQ(entradas.size(), 3);
    EXPECT_EQ(entradas[2].tipo, TipoServidorSuporte::Vinculado);
    EXPECT_EQ(entradas[1].servidor.modoSsl, QStringLiteral("prefer"));
}

// Only linked entries: nothing can be tried; the user gets the failure box and the log the skip.
TEST_F(ChamadoONTest, OnlyLinkedEntriesFailWithTheBoxAndALogLine) {
    const QString ini = InstalacaoConfig::arquivo(a.amb.pastaPrograma);
    const QString sec = QString::fromLatin1(SecaoSuporte);
    // With just this one entry, numbered 1, the list has no direct server left to probe.
    ASSERT_TRUE(Arq_INI::gravar(ini, sec, "Servidor1", "192.0.2.30"));
    ASSERT_TRUE(Arq_INI::gravar(ini, sec, "Tipo1", "VINCULADO"));
    ChamadoON c = chamado();
    EXPECT_FALSE(c.Cmd_ChamadoON_Click());
    EXPECT_TRUE(sondados.isEmpty());
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_TRUE(a.msg.caixas[0].texto.startsWith(
        QStringLiteral("Erro ao abrir chamado, falha na comunicação com o servidor de suporte\r\n")));
    // The log's path depends on the date, so the test asks for it with the same test clock instead
    // of the machine's date.
    QFile log(Funcoes_Genericas::arquivoLog(a.amb.pastaPrograma, a.relogio.hoje()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(log.readAll()).contains("servidor de suporte vinculado ignorado: 192.0.2.30"));
}

TEST_F(ChamadoONTest, WritesOneTicketAndRefusesASecondOpenOne) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    configurar(servidor.config());
    // Only the test server answers. The first entry is probed without success, and the call must
    // go on to the second to reach the database.
    respondem << servidor.config().host;
    {
        // Three unresolved tickets of other shops and a resolved one of this shop.
        QSqlQuery q(servidor.banco());
        // The rows serve two checks. The three open ones must be counted in the queue, and the
        // resolved one must neither be counted nor block a new ticket for the same CNPJ.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO Tb_ChamadoON (CNPJ, ID_Status, Data_Solucao) VALUES ('1', '0', NULL), ('2', '0', NULL), "
            "('3', '0', NULL), ('11222333000181', '1', TIMESTAMP '2026-01-02 10:00:00')")));
    }
    // Without a shop phone, and with "CELULAR" chosen below, the Telefone column is expected to be
    // NULL and not an empty string.
    a.g.EmitenteFone.clear();
    ChamadoON c = chamado();
    c.Form_Load();
    c.Combo1 = QStringLiteral("CELULAR");
    c.MaskEdBox1 = QStringLiteral("(19) 98765-4321");
    // Outer spaces, lower case, accents and an apostrophe in one value: it must be stored as "JOÃO
    // D'ÁVILA", trimmed and in capitals.
    c.Txt_Contato = QStringLiteral("  joão d'ávila ");
    EXPECT_TRUE(c.Cmd_ChamadoON_Click());
    ASSERT_EQ(a.msg.caixas.size(), 1);
    // The queue number includes the ticket just written: three seeded open ones plus this one make
    // 4, shown with three digits as "004".
    EXPECT_EQ(a.msg.caixas[0], (Caixa{QStringLiteral("Aviso"),
                                      QStringLiteral("Chamado Aberto com Sucesso!\r\nExistem: 004 na Fila de Espera\r\n"
                                                     "Vamos CONECTAR em Seu COMPUTADOR para Agilizar o Atendimento"),
                                      Icone::Informacao, Botoes::Ok, 1}));
    {
        QSqlQuery q(servidor.banco());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT CNPJ, R_Social, Data_Chamado, Produto, Serie, IP_Chamado, Contato, "
                                          "Telefone, Celular, ID_Status FROM Tb_ChamadoON WHERE Data_Solucao IS NULL "
                                          "AND CNPJ = '11222333000181'")));
        ASSERT_TRUE(q.next());
        // These values follow the column order of the SELECT, from 0 to 6. The two phones and the
        // status, columns 7 to 9, are checked one by one below.
        const QStringList esperado = {"11222333000181", "MERCADO D'OESTE LTDA", "16/12/2026 10:00:00", "NFCe", "002",
                                      "127.0.0.1", QString::fromUtf8("JOÃO D'ÁVILA")};
        for (int i = 0; i < esperado.size(); ++i)
            EXPECT_EQ(q.value(i).toString(), esperado[i]) << i;
        EXPECT_TRUE(q.value(7).isNull());
        // The mask characters are dropped before storing: "(19) 98765-4321" becomes eleven digits.
        EXPECT_EQ(q.value(8).toString(), QStringLiteral("19987654321"));
        EXPECT_EQ(q.value(9).toString(), QStringLiteral("0"));
        EXPECT_FALSE(q.next());
    }
    // The second call finds the open ticket, closes the window and writes nothing.
    a.msg.caixas.clear();
    ChamadoON outro = chamado();
    outro.Txt_Contato = QStringLiteral("OUTRO");
    // The result is true although nothing is written: it tells that the window may close, not that
    // a ticket was created.
    EXPECT_TRUE(outro.Cmd_ChamadoON_Click());
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{QStringLiteral("Aviso"),
                                      QStringLiteral("Já existe um chamado aberto para sua empresa\r\nFavor Aguardar Atendimento"),
                                      Icone::Informacao, Botoes::Ok, 1}));
    QSqlQuery q(servidor.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_ChamadoON WHERE CNPJ = '11222333000181'")));
    ASSERT_TRUE(q.next());
    // Two rows are the resolved ticket seeded above and the one opened by the first call. A third
    // would mean that the refusal came too late.
    EXPECT_EQ(q.value(0).toInt(), 2);
}

TEST_F(ChamadoONTest, LabelsAndPhoneMask) {
    a.g.EmitenteFone = QStringLiteral("1933334444");
    // Built directly, without chamado(), because the labels and masks need neither the internet
    // check nor the probe.
    ChamadoON c(a.ctx);
    c.Form_Load();
    EXPECT_EQ(c.Lbl_CNPJ, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(c.Lbl_Telefone, QStringLiteral("(19) 3333-4444"));
    EXPECT_EQ(c.Txt_Contato, QStringLiteral("MARIA"));
    // The landline mask has ten digit places and the mobile one eleven.
    EXPECT_EQ(ChamadoON::Mascara(QStringLiteral("FIXO")), QStringLiteral("(##) ####-####"));
    EXPECT_EQ(ChamadoON::Mascara(QStringLiteral("CELULAR")), QStringLiteral("(##) #####-####"));
    // An unfilled mask place, the underscore, is dropped like the punctuation, so an incomplete
    // number comes out short: nine digits here instead of ten.
    EXPECT_EQ(ChamadoON::Digitos(QStringLiteral("(19) 3333-444_")), QStringLiteral("193333444"));
}

} // namespace
