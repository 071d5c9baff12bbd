// The technology dispatch, the Bematech status decoder and the Bematech library settings file.

#include "base/Arq_INI.h"
#include "device/Comandos_Impressora.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;
namespace FG = lumivo::Funcoes_Genericas;

// The texts differ from BEMATECH and NFC-e, as set by the other tests, in letter case alone or are
// empty, so the dispatch must compare the exact spelling. A text that matches no technology still
// gets an answer from the calls below: a fixed value, an empty string or false, with no device
// involved.
TEST(Despacho, UnknownTechnologyTextGetsTheDefaultAnswers) {
    for (const char* t : {"Bematech", "", "nfc-e"}) {
        AmbienteTeste a(false);
        a.g.TecnologiaECF = QLatin1String(t);
        // Both values are preset to something StatusCupom does not produce here. Afterwards
        // EstadoCupom must still be 8, since the default answer 5 is returned without being
        // stored, while the closing flag must have gone from 1 to 0.
        a.g.EstadoCupom = 8;
        a.g.FechamentoIniciadoECF = 1;
        EXPECT_EQ(CI::StatusCupom(a.ctx).toInt(), 5) << t;
        EXPECT_EQ(a.g.EstadoCupom, 8);
        EXPECT_EQ(a.g.FechamentoIniciadoECF, 0);
        EXPECT_EQ(CI::VerificaImpressora(a.ctx), "OK");
        EXPECT_EQ(CI::VerificaEstadoGaveta(a.ctx), 3);
        EXPECT_EQ(CI::VerificaEstadoPapel(a.ctx), 3);
        EXPECT_EQ(CI::LeStatus(a.ctx), "OK");
        // The three globals start as X to show that the getters do more than return an empty
        // string: they also overwrite the stored number with it. The joined comparison below fails
        // if a single one keeps its X.
        a.g.NumeroLojaECF = a.g.NumeroCaixaECF = a.g.NumeroSerieECF = QStringLiteral("X");
        EXPECT_EQ(CI::NumeroLoja(a.ctx), "");
        EXPECT_EQ(CI::NumeroCaixa(a.ctx), "");
        EXPECT_EQ(CI::NumeroSerie(a.ctx), "");
        EXPECT_EQ(a.g.NumeroLojaECF + a.g.NumeroCaixaECF + a.g.NumeroSerieECF, "");
        EXPECT_EQ(CI::ClicheProprietario(a.ctx), "Erro");
        EXPECT_EQ(CI::DataHoraImpressora(a.ctx), "");
        EXPECT_FALSE(CI::GrandeTotal(a.ctx));
        a.g.RetornoECF = 0;
        EXPECT_FALSE(CI::DataHoraUltimoDocumento(a.ctx));
        // The error text is filled with blanks to ten characters, the width of a date such as
        // 16/12/2026.
        EXPECT_EQ(a.g.DataUltimoDocumento, "ERRO      ");
        EXPECT_TRUE(a.msg.caixas.isEmpty());
    }
}

TEST(StatusBematechTexto, DecodesTheSetBits) {
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    // The status is two decimal byte values joined by a dash, and the texts come out from the
    // highest bit down, each starting with its own line break. So 192 is 128 + 64 and gives end of
    // paper before low paper, and 001 adds the refused command. In 018, which is 16 + 2, the tax
    // rate text belongs to 16 and the CGC/IE text to 2. Input without this form, such as OK,
    // decodes to nothing.
    const Caso casos[] = {
        {"064-000", "\nPouco Papel."},
        {"192-001", "\nFim de Papel.\nPouco Papel.\nComando não executado."},
        {"000-018", "\nAlíquota não programada.\nCGC/IE do proprietário não programados."},
        {"OK", ""},
        {"000-000", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FG::StatusBematechTexto(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.entrada;
}

// Selects BEMATECH and creates the folder that stands for System32 inside the test environment. No
// settings file is made here, so a test decides with criar() which of the two exists before it
// calls the routine.
class ConfiguraBemaFI : public ::testing::Test {
protected:
    void SetUp() override {
        a.g.TecnologiaECF = QStringLiteral("BEMATECH");
        a.g.TituloSistema = QStringLiteral("Lumivo");
        // The folder must exist before criar() runs, because QFile::open creates a file but not
        // its parent directories.
        ASSERT_TRUE(QDir().mkpath(pasta()));
    }
    QString pasta() const { return a.amb.caminhoWindows(QStringLiteral("C:\\Windows\\System32")); }
    QString arquivo(const char* nome) const { return QDir(pasta()).filePath(QLatin1String(nome)); }
    // Starts a file with port COM1, a speed and no MFD section, so a test can tell a changed port,
    // a kept key and a newly added section apart. A failed open ends this helper but not the
    // calling test.
    void criar(const char* nome) {
        QFile f(arquivo(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Sistema]\r\nPorta=COM1\r\nVelocidade=9600\r\n");
    }
    AmbienteTeste a{false};
};

TEST_F(ConfiguraBemaFI, WritesPortAndFixedKeysIntoThe32File) {
    criar("BemaFI32.ini");
    criar("BemaFI64.ini");
    // Port number 11 is written as USB, whereas a number such as 3 becomes COM3 in the next test.
    a.g.PortaECF = 11;
    Arq_INI::ConfiguraBemaFI(a.ctx);
    const QString f = arquivo("BemaFI32.ini");
    EXPECT_EQ(Arq_INI::ler(f, QStringLiteral("Sistema"), QStringLiteral("Porta")), "USB");
    EXPECT_EQ(Arq_INI::ler(f, QStringLiteral("Sistema"), QStringLiteral("Path")), "C:\\");
    EXPECT_EQ(Arq_INI::ler(f, QStringLiteral("MFD"), QStringLiteral("Impressora")), "1");
    EXPECT_EQ(Arq_INI::ler(f, QStringLiteral("MFD"), QStringLiteral("StatusErro")), "1");
    // Velocidade comes from criar() and must survive, so the routine has to change single keys and
    // not rewrite the file.
    EXPECT_EQ(Arq_INI::ler(f, QStringLiteral("Sistema"), QStringLiteral("Velocidade")), "9600");
    // With both files present the 32 one wins and the 64 one keeps its COM1.
    EXPECT_EQ(Arq_INI::ler(arquivo("BemaFI64.ini"), QStringLiteral("Sistema"), QStringLiteral("Porta")), "COM1");
}

TEST_F(ConfiguraBemaFI, OnlyThe64FilePresent) {
    criar("BemaFI64.ini");
    a.g.PortaECF = 3;
    Arq_INI::ConfiguraBemaFI(a.ctx);
    EXPECT_EQ(Arq_INI::ler(arquivo("BemaFI64.ini"), QStringLiteral("Sistema"), QStringLiteral("Porta")), "COM3");
    // Falling back to the 64 file must not create the 32 file as a side effect.
    EXPECT_FALSE(QFile::exists(arquivo("BemaFI32.ini")));
}

TEST_F(ConfiguraBemaFI, NeitherFileOrAnotherTechnology) {
    // With neither file the routine reports one critical box and creates nothing.
    Arq_INI::ConfiguraBemaFI(a.ctx);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, "Arquivo de configuração 'BemaFI32/64.ini', não encontrado");
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
    EXPECT_EQ(a.msg.caixas[0].titulo, "Lumivo");
    EXPECT_FALSE(QFile::exists(arquivo("BemaFI32.ini")));

    // The box from the first half is dropped so that the empty check after the loop speaks for the
    // other technologies alone.
    a.msg.caixas.clear();
    criar("BemaFI32.ini");
    for (const char* t : {"DARUMA", "NFC-e"}) {
        a.g.TecnologiaECF = QLatin1String(t);
        Arq_INI::ConfiguraBemaFI(a.ctx);
    }
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    // The file exists this time, so an untouched file shows as a missing MFD key, which ler()
    // returns as an empty string.
    EXPECT_EQ(Arq_INI::ler(arquivo("BemaFI32.ini"), QStringLiteral("MFD"), QStringLiteral("Impressora")), "");
}

} // namespace
