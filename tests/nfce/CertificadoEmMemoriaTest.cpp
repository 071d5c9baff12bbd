// The signing key is opened once and kept in memory; a certificate renewed in place, another
// file, another PIN or a file taken away must show on the next note, never the key kept before.

#include "nfce/ComponenteNFCe.h"
#include "support/Caminhos.h"
#include "nfce/ComponenteNFCeCertificado.h"
#include "nfce/ConversorNFCe.h"
#include "nfce/FluxoNFCe.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

class CertificadoEmMemoria : public ::testing::Test {
protected:
    void SetUp() override {
        componente.PastaPrograma = pasta.path();
        componente.NomeCertificado = "loja.pfx";
        componente.DefineSenhaCertificado("1234");
        componente.PastaEsquemas = ::lumivo::teste::pastaFontes() + QStringLiteral("/data/Esquemas");
        componente.DefineIdCsc("000001");
        componente.DefineCsc(kCscTeste);
        componente.DefineEnderecosConsulta(35, 2, "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
                                           "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    }

    // A fresh key pair sealed with `pin` in `nome`; answers its certificate as base64 DER.
    QString novoCertificado(const QString& nome, const QString& pin = "1234") {
        const QString pem = pasta.filePath(nome + ".pem");
        EXPECT_TRUE(CriaCertificadoPkcs12(pasta.filePath(nome), QDateTime::currentDateTimeUtc().addYears(1), pin,
                                          true, pem));
        QFile f(pem);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString texto = QString::fromLatin1(f.readAll());
        texto.remove(QRegularExpression(QStringLiteral("-----[A-Z ]+-----|\\s")));
        return texto;
    }

    // The certificate the signed note carries.
    QString certificadoDaNotaAssinada() {
        ConversorNFCe c;
        c.DefineVersaoEsquema("PL_009k");
        c.DefineFonteCodigoNumerico([] { return 27180465u; });
        FluxoBase().aplica(c);
        c.FechaNota();
        const QString xml = componente.AssinaXml(c.XmlGerado());
        return QRegularExpression(QStringLiteral("<X509Certificate>([^<]*)</X509Certificate>")).match(xml).captured(1);
    }

    QString mensagemDaFalha() {
        try {
            certificadoDaNotaAssinada();
        } catch (const ErroComponenteNFCe& e) {
            return e.descricao();
        }
        return {};
    }

    QTemporaryDir pasta;
    spdNFe componente;
};

TEST_F(CertificadoEmMemoria, CadaNotaAssinaComOCertificadoQueOArquivoTrazAgora) {
    const QString primeiro = novoCertificado("loja.pfx");
    ASSERT_FALSE(primeiro.isEmpty());
    EXPECT_EQ(certificadoDaNotaAssinada(), primeiro);
    EXPECT_EQ(certificadoDaNotaAssinada(), primeiro);

    // Renewed in place, under the same name and PIN.
    const QString renovado = novoCertificado("loja.pfx");
    ASSERT_NE(renovado, primeiro);
    EXPECT_EQ(certificadoDaNotaAssinada(), renovado);

    // Another file named in the settings, with its own PIN.
    const QString outro = novoCertificado("outra.pfx", "9876");
    componente.NomeCertificado = "outra.pfx";
    componente.DefineSenhaCertificado("9876");
    EXPECT_EQ(certificadoDaNotaAssinada(), outro);

    // Back to the first name: the file as it is now, not as it was kept.
    componente.NomeCertificado = "loja.pfx";
    componente.DefineSenhaCertificado("1234");
    EXPECT_EQ(certificadoDaNotaAssinada(), renovado);
}

TEST_F(CertificadoEmMemoria, PinErradoOuArquivoRetiradoNaoAssinaComAChaveGuardada) {
    novoCertificado("loja.pfx");
    ASSERT_FALSE(certificadoDaNotaAssinada().isEmpty());

    componente.DefineSenhaCertificado("0000");
    EXPECT_EQ(mensagemDaFalha(), "Não foi possível abrir o certificado digital \"loja.pfx\": senha do certificado "
                                 "incorreta ou arquivo danificado.");

    componente.DefineSenhaCertificado("1234");
    ASSERT_FALSE(certificadoDaNotaAssinada().isEmpty());
    ASSERT_TRUE(QFile::remove(pasta.filePath("loja.pfx")));
    EXPECT_EQ(mensagemDaFalha(), "Não foi possível ler o certificado digital \"loja.pfx\".");
}

} // namespace
