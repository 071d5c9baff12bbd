/*
 * Reads the expiry date of PKCS#12 certificates generated on the spot, through spdNFe. Each test
 * writes its file to a temporary folder, sets the certificate name and PIN, and then asks for
 * ValidadeCertificado. An unreadable file raises ErroComponenteNFCe, while having no certificate
 * at all gives an invalid date without an exception.
 */
#include "nfce/ComponenteNFCe.h"
#include "nfce/ComponenteNFCeCertificado.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

class ComponenteNFCeTeste : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    spdNFe componente;
    // Relative certificate names are resolved against this folder, so it has to be set before a
    // test reads one.
    void SetUp() override { componente.PastaPrograma = pasta.path(); }
};

TEST_F(ComponenteNFCeTeste, ValidadeLidaDoArquivoComOPin) {
    // Whole seconds only, because the helper stores the expiry as seconds since the epoch.
    const QDateTime fim(QDate(2027, 3, 10), QTime(15, 30), Qt::UTC);
    ASSERT_TRUE(CriaCertificadoPkcs12(pasta.filePath("loja.pfx"), fim, "1234"));
    componente.NomeCertificado = "loja.pfx"; // relative to the program folder
    componente.DefineSenhaCertificado("1234");
    EXPECT_EQ(componente.ValidadeCertificado().toUTC(), fim);

    // The PIN set earlier still applies after the name changes.
    componente.NomeCertificado = pasta.filePath("loja.pfx"); // absolute
    EXPECT_EQ(componente.ValidadeCertificado().toUTC(), fim);
}

TEST_F(ComponenteNFCeTeste, FalhasDeLeituraLevantamErroComDescricao) {
    ASSERT_TRUE(CriaCertificadoPkcs12(pasta.filePath("loja.pfx"), QDateTime::currentDateTimeUtc().addDays(90), "1234"));
    QFile lixo(pasta.filePath("lixo.pfx"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("isto nao e um PKCS#12");
    // Closing flushes the bytes, so the component finds the garbage on disk rather than an empty
    // file.
    lixo.close();

    struct Caso {
        const char* arquivo;
        const char* pin;
    };
    for (const Caso& c : {Caso{"falta.pfx", "1234"}, Caso{"lixo.pfx", "1234"}, Caso{"loja.pfx", "errado"}}) {
        componente.NomeCertificado = c.arquivo;
        componente.DefineSenhaCertificado(c.pin);
        try {
            (void)componente.ValidadeCertificado();
            // Without this a call that raises nothing would pass unnoticed.
            ADD_FAILURE() << c.arquivo << " / " << c.pin << ": sem erro";
        } catch (const ErroComponenteNFCe& e) {
            EXPECT_TRUE(e.descricao().contains(c.arquivo)) << e.descricao().toStdString();
            EXPECT_FALSE(e.descricao().contains(c.pin)) << "o PIN não aparece na mensagem";
        }
    }
}

TEST_F(ComponenteNFCeTeste, SemCertificadoDaDataZero) {
    componente.NomeCertificado = "";
    EXPECT_FALSE(componente.ValidadeCertificado().isValid());
    // The last argument leaves the certificate out, so the file opens with its PIN but holds a key
    // alone.
    ASSERT_TRUE(CriaCertificadoPkcs12(pasta.filePath("so_chave.pfx"), QDateTime::currentDateTimeUtc(), "1", false));
    componente.NomeCertificado = "so_chave.pfx";
    componente.DefineSenhaCertificado("1");
    EXPECT_FALSE(componente.ValidadeCertificado().isValid());
}

TEST_F(ComponenteNFCeTeste, ConfiguracaoVemDoEstadoCompartilhado) {
    AmbienteTeste a;
    const QDateTime fim(QDate(2027, 1, 5), QTime(12, 0), Qt::UTC);
    ASSERT_TRUE(CriaCertificadoPkcs12(a.amb.pastaPrograma + "/cert.p12", fim, "s3gr3d0"));
    // The spaces around the name must be trimmed for the file in the program folder to be found.
    a.g.CertificadoNome = "  cert.p12 ";
    a.g.CertificadoPinCode = "s3gr3d0";
    spdNFe c;
    c.ConfiguraCertificado(a.ctx);
    EXPECT_EQ(c.ValidadeCertificado().toUTC(), fim);
    EXPECT_FALSE(c.VersaoComponente().isEmpty());
}

} // namespace
