// The fiscal-device registration on a real local file, after the set-up ran: the NFC-e
// pseudo-device against its golden rows, Bematech and Daruma from the loaded library stand-ins,
// a file that already holds part of the settings, and a write refused halfway that must leave
// nothing behind. The next read of the settings no longer takes the first-run road.

#include "base/Mod_ICMP.h"
#include "base/ParametrosBD.h"
#include "console/PrimeiraExecucao.h"
#include "console/RegistroECF.h"
#include "device/BibliotecaECF.h"
#include "device/DriverECF.h"
#include "support/Caminhos.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace FG = lumivo::Funcoes_Genericas;

const char* const kImpressora = "[Relogio]\nFixo=2026-12-16T09:30:05\n"
                                "[Identificacao]\nNumeroSerie=BE0512SC560000012345\nNumeroSerieMF=MF0000000000000007\n"
                                "Marca=BEMATECH\nModelo=MP-4000 TH FI\nFirmware=010300\nMFAdicional=A\n"
                                "NumeroUsuario=1\nLoja=2\nCaixa=5\n"
                                "[Aliquotas]\nAliquota1=T1800\nAliquota2=S0500\nAliquota3=T0700\n"
                                "[FormasPagamento]\nForma1=Dinheiro\nForma2=Cartao;1\nForma3=Cheque\n";

// GoogleTest builds a new fixture for each test, so counters, phases and the temporary folder
// start empty. A test normally seeds rows with exec(), calls configurar() to fill the settings,
// then registrar(), and reads the result back from the database with its own queries rather than
// through the objects under test.
class RegistroECFTest : public ::testing::Test {
protected:
    void SetUp() override {
        a.g.TituloSistema = QStringLiteral("Lumivo PDV");
        // The parameter cursor gets the LocalCurta connection and the other three the default
        // local one. The cursors have to be pointed before configurar() and registrar() run, since
        // the tests call those directly.
        a.form2.Ado_Parametros.apontar(a.pasta.local(TipoConexao::LocalCurta));
        for (Cursor* c : {&a.form2.BD, &a.form2.BD_Geral, &a.form2.Ado_Totais})
            c->apontar(a.pasta.local());
        // Both tables start empty because tests compare the whole PARAMETROS list and count the
        // Tb_ECF rows; a leftover row would change either result.
        exec("DELETE FROM PARAMETROS");
        exec("DELETE FROM Tb_ECF");
    }
    // The window hooks live outside the fixture, and a test may store lambdas there that capture
    // its local variables by reference. Without this reset a later test could call a lambda whose
    // variables are gone.
    void TearDown() override { FG::janelasPrimeiraExecucao() = {}; }

    // A failed ASSERT inside a helper returns from the helper, not from the calling test. The test
    // is marked as failed but goes on with its next line.
    void exec(const QString& sql) {
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }
    // "DESCRICAO=VALOR|OBS" of every PARAMETROS row, in key order.
    QStringList parametros() {
        QStringList r;
        QSqlQuery q(a.pasta.banco());
        // The order is that of the key text, so ALIQUOTA rows come before FORMAP rows and
        // IPCONEXAO comes last. Expected lists must be written in that order.
        q.exec(QStringLiteral("SELECT DESCRICAO, VALOR, OBS FROM PARAMETROS ORDER BY DESCRICAO"));
        while (q.next())
            r << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
        return r;
    }
    // Returns the first device row as a map, or an empty map when there is none. Column names are
    // upper-cased, so tests look up "SERIE_IF" whatever case the schema uses.
    QVariantMap dispositivo() {
        QVariantMap r;
        QSqlQuery q(a.pasta.banco());
        q.exec(QStringLiteral("SELECT * FROM Tb_ECF"));
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                r[q.record().fieldName(i).toUpper()] = q.value(i);
        return r;
    }
    int dispositivos() {
        QSqlQuery q(a.pasta.banco());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_ECF"));
        // A failed query gives -1, so a check for zero rows cannot pass on a table that could not
        // be read.
        return q.next() ? q.value(0).toInt() : -1;
    }
    // The set-up window's OK with the given technology; true when it closed.
    bool configurar(const QString& tecnologia, const QString& codigo, const QString& ordem = {}) {
        PrimeiraExecucao p(a.ctx);
        // Typed with punctuation on purpose: the device row is expected to hold the bare 14
        // digits, 11222333000181.
        p.Msk_CNPJ = QStringLiteral("11.222.333/0001-81");
        // COM2 is what the tests later expect as PORTACOM 2.
        p.Combo1 = QStringLiteral("COM2");
        p.Combo2 = tecnologia;
        // Assigning a field does not run its handler, so each LostFocus is called by hand right
        // after its field is filled, as it would be when a user moves through the window.
        // Command1_Click comes last, when the fields are complete.
        p.Combo2_LostFocus();
        p.Txt_CodNacECF = codigo;
        p.Txt_CodNacECF_LostFocus();
        p.Txt_Ordem = ordem;
        p.Txt_Ordem_LostFocus();
        // This address replaces the value of an IPCONEXAO row that already exists; the tests check
        // both the case with such a row and the case without one.
        p.txtIpServidor = QStringLiteral("127.0.0.1");
        return p.Command1_Click();
    }
    // Runs the registration; the program's end is recorded, not taken.
    RegistroECF::Resultado registrar() {
        RegistroECF r(a.ctx);
        // Counting instead of ending keeps the test process alive. The count adds up over several
        // calls within one test, so a test that registers more than once must reset it or allow
        // for the sum.
        r.encerrar = [this] { ++encerramentos; };
        r.vista.fase = [this](const QString& f) { fases << f; };
        return r.Form_Activate();
    }
    void bibliotecas() {
        ASSERT_TRUE(tmp.isValid());
        for (const char* nome : {"libBemaFI32.so", "libDaruma32.so"}) {
            // The libraries and their ini files must sit in the same temporary folder, because the
            // wrappers below receive just that path and the Windows root.
            ASSERT_TRUE(QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QLatin1String(nome)),
                                    tmp.filePath(QLatin1String(nome))));
        }
        for (const char* nome : {"BemaFI32-ecf.ini", "Daruma32-ecf.ini"}) {
            QFile f(tmp.filePath(QLatin1String(nome)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file is closed, and its text flushed, when f goes out of scope at the end of
            // each pass, so both ini files are complete before the libraries are opened.
            f.write(kImpressora);
        }
        a.amb.raizWindows = tmp.filePath(QStringLiteral("C"));
        bema = std::make_unique<BibliotecaBematech>(tmp.path(), a.amb.raizWindows);
        dar = std::make_unique<BibliotecaDaruma>(tmp.path(), a.amb.raizWindows);
        driver.bematech = bema.get();
        driver.daruma = dar.get();
        a.ctx.driverECF = &driver;
    }

    AmbienteTeste a;
    int encerramentos = 0;
    QStringList fases;
    // Declared before the library wrappers, so it is destroyed after them and the folder is not
    // removed while they still exist.
    QTemporaryDir tmp;
    DriverECF driver;
    std::unique_ptr<BibliotecaBematech> bema;
    std::unique_ptr<BibliotecaDaruma> dar;
};

TEST_F(RegistroECFTest, NfceTerminalGetsThePseudoDeviceAndItsGoldenSettings) {
    exec("INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('IPCONEXAO', '10.0.0.9', 'IP')");
    ASSERT_TRUE(configurar(QStringLiteral("NFC-e"), QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_EQ(registrar(), RegistroECF::Resultado::Registrado);
    EXPECT_EQ(encerramentos, 1);
    // Fatal on purpose, since last() must not be called on an empty list.
    ASSERT_FALSE(a.msg.caixas.isEmpty());
    EXPECT_EQ(a.msg.caixas.last(), (Caixa{QStringLiteral("Aviso"), QStringLiteral("ECF Liberado para Uso no Sistema!"),
                                          Icone::Informacao, Botoes::Ok, 1}));
    EXPECT_EQ(fases, (QStringList{"Habilitando ECF", "Cadastrando Formas de Pagamento", "Cadastrando Aliquotas"}));

    const QVariantMap d = dispositivo();
    const QString serie = d.value("SERIE_IF").toString();
    // The serial is the driver's NumeroSerie of the pseudo-device: a two-letter prefix, the
    // CNPJ and the order number in four digits.
    EXPECT_EQ(serie.size(), 20);
    EXPECT_EQ(serie.mid(2), QStringLiteral("112223330001810002"));
    // Values are compared as text, so the number 2 for PORTACOM matches "2". Code "1" and order
    // "2" from the set-up end up as CODNACECF 990001 and CX 002, and S_MFD repeats the serial.
    const std::vector<std::pair<const char*, QVariant>> esperado = {
        {"CODNACECF", "990001"}, {"MARCA", "NFC-e"},     {"PORTACOM", 2},          {"MODELO", "NFC-e"},
        {"S_MFD", serie},        {"CX", "002"},          {"LJ", "0001"},           {"VERSAO", "010000"},
        {"DATASB", "01/01/2016"}, {"HORASB", "16:00:00"}, {"MF_ADICIONAL", ""},    {"TP_ECF", "NFC-e"},
        {"USUARIO", "01"},       {"CNPJ", "11222333000181"}};
    for (const auto& [coluna, valor] : esperado)
        EXPECT_EQ(d.value(QLatin1String(coluna)).toString(), valor.toString()) << coluna;

    const QString fp = QStringLiteral("|FORMA DE PAGAMENTO PROGRAMADA NO ECF");
    const QString al = QStringLiteral("|ALIQUOTA PROGRAMADA NO ECF");
    // The whole list is compared, so an extra, missing or reworded row fails the test: six rates,
    // seven payment forms and the updated address.
    EXPECT_EQ(parametros(),
              (QStringList{"ALIQUOTA1=T03,00" + al, "ALIQUOTA2=T07,00" + al, "ALIQUOTA3=T12,00" + al,
                           "ALIQUOTA4=T17,00" + al, "ALIQUOTA5=T25,00" + al, "ALIQUOTA6=T19,00" + al,
                           "FORMAP0=Dinheiro" + fp, "FORMAP1=CHEQUE" + fp, "FORMAP2=REC DIVERSOS" + fp,
                           "FORMAP3=OUTROS" + fp, QString::fromUtf8("FORMAP4=CARTÃO CRÉDITO") + fp,
                           QString::fromUtf8("FORMAP5=CARTAO DÉBITO") + fp, "FORMAP6=PIX" + fp,
                           "IPCONEXAO=127.0.0.1|IP"}));

    // The next start reads the row and does not show the first-run windows again.
    int janelas = 0;
    FG::janelasPrimeiraExecucao().Frm_PortaCOM = [&](Contexto&) { ++janelas; };
    FG::janelasPrimeiraExecucao().Frm_Instala = [&](Contexto&) { ++janelas; };
    // A blank state makes the check meaningful: the technology and port read below can come only
    // from what was stored, not from values left in a.g.
    EstadoGlobal novo;
    a.ctx.g = &novo;
    EXPECT_TRUE(FG::LeParametrosBD(a.ctx));
    EXPECT_EQ(janelas, 0);
    EXPECT_EQ(novo.TecnologiaECF, QStringLiteral("NFC-e"));
    EXPECT_EQ(novo.PortaECF, 2);
    // The context outlives novo, so its pointer goes back to the fixture's state before the local
    // object is destroyed.
    a.ctx.g = &a.g;
}

TEST_F(RegistroECFTest, BematechAndDarumaRegisterFromThePrinterAnswers) {
    bibliotecas();
    for (const char* tecnologia : {"BEMATECH", "DARUMA"}) {
        SCOPED_TRACE(tecnologia);
        // Without this the DARUMA pass would find the BEMATECH device row, and an existing row
        // ends in JaCadastrado instead of Registrado.
        exec("DELETE FROM PARAMETROS");
        exec("DELETE FROM Tb_ECF");
        // Assigning a new value keeps the address of a.g, so pointers to it stay valid. It also
        // clears the title set in SetUp, which is why the title is set again.
        a.g = EstadoGlobal{};
        a.g.TituloSistema = QStringLiteral("Lumivo PDV");
        encerramentos = 0;
        ASSERT_TRUE(configurar(QString::fromLatin1(tecnologia), QStringLiteral("031501")));
        EXPECT_EQ(registrar(), RegistroECF::Resultado::Registrado);
        EXPECT_EQ(encerramentos, 1);
        const QVariantMap d = dispositivo();
        EXPECT_EQ(d.value("CODNACECF").toString(), QStringLiteral("031501"));
        EXPECT_EQ(d.value("MARCA").toString(), QString::fromLatin1(tecnologia));
        EXPECT_EQ(d.value("PORTACOM").toInt(), 2);
        // Daruma's serial reading carries the additional-memory letter after the 20 characters.
        EXPECT_TRUE(d.value("SERIE_IF").toString().startsWith(QStringLiteral("BE0512SC560000012345")))
            << d.value("SERIE_IF").toString().toStdString();
        EXPECT_EQ(d.value("TP_ECF").toString(), QStringLiteral("ECF-IF"));
        EXPECT_EQ(d.value("USUARIO").toString(), QStringLiteral("01"));
        EXPECT_EQ(d.value("CNPJ").toString(), QStringLiteral("11222333000181"));
        EXPECT_FALSE(d.value("CX").toString().isEmpty());
        EXPECT_FALSE(d.value("LJ").toString().isEmpty());
        const QStringList p = parametros();
        EXPECT_TRUE(p.contains(QStringLiteral("FORMAP0=Dinheiro|FORMA DE PAGAMENTO PROGRAMADA NO ECF"))) << p.join('\n').toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("ALIQUOTA1=T18,00|ALIQUOTA PROGRAMADA NO ECF"))) << p.join('\n').toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("ALIQUOTA2=S05,00|ALIQUOTA PROGRAMADA NO ECF"))) << p.join('\n').toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("ALIQUOTA3=T07,00|ALIQUOTA PROGRAMADA NO ECF"))) << p.join('\n').toStdString();
        // The list is joined first because contains() on a QStringList matches whole entries,
        // while this check has to find the key at the start of an entry.
        EXPECT_FALSE(p.join(' ').contains(QStringLiteral("ALIQUOTA4")));
    }
}

TEST_F(RegistroECFTest, DeviceRowIsCopiedToTheServerAfterTheLocalCommit) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    ASSERT_TRUE(configurar(QStringLiteral("NFC-e"), QStringLiteral("1"), QStringLiteral("2")));
    a.g.ServidorBD = servidor.config();
    EXPECT_EQ(registrar(), RegistroECF::Resultado::Registrado);
    // The local registration has already been checked at this point, so a machine without ICMP
    // skips just the server part.
    if (a.g.StatusServidor != Mod_ICMP::IP_SUCCESS)
        GTEST_SKIP() << "ICMP echo to loopback not available here: the copy was not tried";
    QSqlQuery q(servidor.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Serie_IF, Marca, PORTACOM FROM Tb_ECF")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), dispositivo().value("SERIE_IF").toString());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("NFC-e"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2"));
    // A second next() must fail, which proves that the copy left exactly one row on the server.
    EXPECT_FALSE(q.next());
}

TEST_F(RegistroECFTest, ExistingDeviceRowWritesNothingAndShowsNothing) {
    exec("INSERT INTO Tb_ECF (PORTACOM, Marca, CodNacECF) VALUES (1, 'NFC-e', '990001')");
    ASSERT_TRUE(configurar(QStringLiteral("NFC-e"), QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_EQ(registrar(), RegistroECF::Resultado::JaCadastrado);
    EXPECT_EQ(dispositivos(), 1);
    // PARAMETROS was empty too, so this shows that an existing device row stops the run before
    // payment forms and rates are added.
    EXPECT_TRUE(parametros().isEmpty());
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    EXPECT_EQ(encerramentos, 0);
}

TEST_F(RegistroECFTest, PaymentFormsAlreadyThereAreKeptAndOnlyRatesAreAdded) {
    // A single FORMAP row is enough to keep the whole default set of forms out, as the missing
    // FORMAP1 shows. Rates are decided separately, so all six are still written.
    exec("INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('FORMAP0', 'ESPECIE', 'X')");
    ASSERT_TRUE(configurar(QStringLiteral("NFC-e"), QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_EQ(registrar(), RegistroECF::Resultado::Registrado);
    const QString lista = parametros().join(' ');
    EXPECT_TRUE(lista.contains(QStringLiteral("FORMAP0=ESPECIE|X")));
    EXPECT_FALSE(lista.contains(QStringLiteral("FORMAP1")));
    EXPECT_TRUE(lista.contains(QStringLiteral("ALIQUOTA6=T19,00")));
    // Without an IPCONEXAO row the address is stored nowhere.
    EXPECT_FALSE(lista.contains(QStringLiteral("IPCONEXAO")));
}

TEST_F(RegistroECFTest, AWriteRefusedHalfwayLeavesNeitherDeviceNorSettings) {
    // The third rate is refused, after the device row, the payment forms and two rates have had
    // their turn. RAISE(ABORT) undoes just the failing statement, so both tables are empty
    // afterwards only if the registration rolls back its whole transaction.
    exec("CREATE TRIGGER recusa BEFORE INSERT ON PARAMETROS WHEN NEW.DESCRICAO = 'ALIQUOTA3' "
         "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    ASSERT_TRUE(configurar(QStringLiteral("NFC-e"), QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_EQ(registrar(), RegistroECF::Resultado::Falhou);
    EXPECT_EQ(dispositivos(), 0);
    EXPECT_TRUE(parametros().isEmpty());
    EXPECT_EQ(encerramentos, 0);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].titulo, QStringLiteral("ERRO"));
    EXPECT_TRUE(a.msg.caixas[0].texto.contains(QStringLiteral("disco cheio")));
    // With the fault gone, the next start registers the terminal.
    exec("DROP TRIGGER recusa");
    a.msg.caixas.clear();
    // Runs again without a new configurar(): the settings from the first set-up must survive the
    // failed attempt.
    EXPECT_EQ(registrar(), RegistroECF::Resultado::Registrado);
    EXPECT_EQ(dispositivos(), 1);
}

TEST(RegistroECFValores, RatesAndPaymentSlots) {
    struct Caso {
        const char* tecnologia;
        const char* tipo;
        const char* taxa;
        // Rates may arrive with a comma or as four digits, and both end as type plus two digits,
        // comma, two digits: "1700" gives T17,00 and "5,50" is padded to S05,50. A zero or empty
        // rate gives an empty string.
        const char* valor;
    } casos[] = {{"BEMATECH", "T", "17,00", "T17,00"}, {"DARUMA", "T", "1700", "T17,00"},
                 {"NFC-e", "T", "0300", "T03,00"},     {"BEMATECH", "S", "5,50", "S05,50"},
                 {"BEMATECH", "T", "0,00", ""},        {"DARUMA", "T", "0000", ""},
                 {"DARUMA", "T", "", ""},              {"DARUMA", "T", "1250", "T12,50"}};
    for (const Caso& c : casos)
        EXPECT_EQ(RegistroECF::ValorAliquota(QLatin1String(c.tecnologia), QLatin1String(c.tipo), QLatin1String(c.taxa)),
                  QLatin1String(c.valor))
            << c.tecnologia << " " << c.taxa;
    EXPECT_TRUE(RegistroECF::FormaProgramada(QStringLiteral(" Dinheiro ")));
    EXPECT_FALSE(RegistroECF::FormaProgramada(QStringLiteral("   ")));
    // A slot filled with 0xFF characters counts as not programmed, just like one of blanks.
    EXPECT_FALSE(RegistroECF::FormaProgramada(QString(15, QChar(0x00FF))));
}

} // namespace
