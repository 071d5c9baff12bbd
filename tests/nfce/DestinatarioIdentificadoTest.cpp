// The recipient group of a note whose customer came from the sale's customer identification
// (Alt+Space) over the test server: the final-consumer placeholders and a customer typed in full
// with its masks both give a signed note that the official schema accepts.

#include "nfce/ComponenteNFCe.h"
#include "nfce/ComponenteNFCeCertificado.h"
#include "nfce/CupomNFCeTeste.h"
#include "nfce/EmissaoNFCe.h"
#include "partners/IdentificacaoCliente.h"
#include "support/Caminhos.h"
#include "support/VendaTeste.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

namespace lumivo::teste {
namespace {

namespace NFCe = lumivo::Funcoes_NFCe;

QString esquemasDestinatario() { return pastaFontes() + QStringLiteral("/data/Esquemas"); }

// The tag's text in the note, or a null text.
QString tagDestinatario(const QString& xml, const QString& tag) {
    // The tag is searched for bare, so an element with attributes is not found, and the first
    // match wins. The tests therefore cut out the dest group first and look inside it, because the
    // issuer's group has tags of the same name, such as xNome.
    const QString abre = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype i = xml.indexOf(abre);
    if (i < 0)
        return {};
    const qsizetype f = xml.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), i);
    // For a CPF element at position 0 holding 52998224725, the opening tag takes 5 characters and
    // the closing tag starts at 16, so 16 - 0 - 5 = 11 characters come back.
    return xml.mid(i + abre.size(), f - i - abre.size());
}

// The certificate is made once for the suite, while the terminal and the server database are new
// for each test, so a customer saved by one test cannot reach the next.
class DestinatarioIdentificado : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_certificados = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(CriaCertificadoPkcs12(s_certificados->filePath("loja.pfx"),
                                          QDateTime::currentDateTimeUtc().addYears(1), "1234", true,
                                          s_certificados->filePath("loja.pem")));
    }
    static void TearDownTestSuite() { s_certificados.reset(); }

    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        servidor.emplace();
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        // A fixed shop time in the shop's own zone keeps the note's dates independent of the test
        // machine.
        a.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(10, 0), QTimeZone(-3 * 3600)));
        apontaCursoresVenda(a);
        EstadoGlobal& g = a.g;
        identidadeVenda(g, QStringLiteral("NFCE"));
        emitenteNFCe(g);
        g.TituloSistema = QStringLiteral("Lumivo NFC-e 2026");
        g.ServidorBD = servidor->config();
        g.IPServidor = QStringLiteral("127.0.0.1");
        // The same sale supplies the payments held in the global state and the receipt rows
        // written at the end of SetUp, so the two agree.
        VendaNFCe v;
        g.PagamentosCupom = v.pagamentos;
        auto comp = std::make_shared<spdNFe>();
        // The component gets a folder and a bare file name; both must match where SetUpTestSuite
        // wrote loja.pfx, and the password must be the one it was made with.
        comp->PastaPrograma = s_certificados->path();
        comp->NomeCertificado = "loja.pfx";
        comp->DefineSenhaCertificado("1234");
        comp->PastaEsquemas = esquemasDestinatario();
        comp->DefineEnderecosConsulta(35, 2, "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
                                      "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
        // The closing slash is needed because emiteEConfere joins the note's file name straight
        // onto this folder.
        comp->Servicos.diretorioXml = a.pasta.arquivo("xml") + QLatin1Char('/');
        g.ComponenteNFCe = comp;
        gravaCupomNFCe(a.pasta.banco(), v);
    }

    // The note issued for the receipt (no authority here: the copy kept before sending), checked
    // against the official schema; its text.
    QString emiteEConfere() {
        qint16 serie = 1;
        (void)NFCe::Emite_NFCe(a.ctx, serie);
        // The checks here are EXPECT because ASSERT needs a function returning void. After a
        // failure the method carries on, so one fault can show up as several messages.
        EXPECT_EQ(a.g.ChaveNFCe.size(), 44);
        QFile enviado(a.g.ComponenteNFCe->DiretorioXml() + a.g.ChaveNFCe + "-env.xml");
        EXPECT_TRUE(enviado.open(QIODevice::ReadOnly));
        const QByteArray xml = enviado.readAll();
        const QString arquivo = a.pasta.arquivo("nota.xml");
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        // Closed before xmllint starts, so that nothing is left in the write buffer when the tool
        // reads the file.
        f.close();
        QProcess p;
        // xmllint reports schema errors on its error channel; merging the channels lets readAll
        // show them when the exit code is not 0.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                            esquemasDestinatario() + QStringLiteral("/nfe_v4.00.xsd"), arquivo});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        return QString::fromUtf8(xml);
    }

    static inline std::unique_ptr<QTemporaryDir> s_certificados;
    AmbienteTeste a;
    // Optional, so that the database is created in SetUp after the server requirement rather than
    // with the fixture. Declared after the terminal, it is destroyed before it.
    std::optional<BancoServidor> servidor;
};

TEST_F(DestinatarioIdentificado, ConsumidorFinalDosMarcadores) {
    IdentificacaoCliente l(a.ctx);
    l.Form_Load();
    // Just the document is typed; the other recipient values checked below are the form's
    // placeholders.
    l.defineDocumento(QStringLiteral("52998224725"));
    l.Msk_Cpf_Cnpj_LostFocus();
    l.Cmd_Gravar_Click();
    ASSERT_TRUE(l.fechado());
    const QString xml = emiteEConfere();
    const QString dest = tagDestinatario(xml, QStringLiteral("dest"));
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("CPF")), "52998224725");
    // In homologation the authority's rule replaces the recipient's name.
    EXPECT_EQ(a.g.ConsumidorNome, "CONSUMIDOR FINAL");
    EXPECT_TRUE(tagDestinatario(dest, QStringLiteral("xNome")).startsWith(QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO")));
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("xLgr")), "Endereco nao informado");
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("nro")), "S/N");
    // Null, not merely empty: tagDestinatario gives a null text when the element is absent, so a
    // missing complement must leave no xCpl at all.
    EXPECT_TRUE(tagDestinatario(dest, QStringLiteral("xCpl")).isNull());
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("cMun")), "3550308");
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("CEP")), "01001000");
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("fone")), "0000000000");
}

TEST_F(DestinatarioIdentificado, ClienteComMascarasECelular) {
    IdentificacaoCliente l(a.ctx);
    l.Form_Load();
    l.defineTipo(QStringLiteral("CNPJ"));
    l.Cbo_Tipo_Doc_LostFocus();
    l.defineDocumento(QStringLiteral("12345678000195"));
    l.Msk_Cpf_Cnpj_LostFocus();
    l.defineNome(QStringLiteral("MERCADO BOA VISTA LTDA"));
    l.defineEndereco(QStringLiteral("AVENIDA PAULISTA"));
    l.defineNumero(QStringLiteral("1578"));
    l.defineComplemento(QStringLiteral("LOJA 3"));
    l.defineBairro(QStringLiteral("BELA VISTA"));
    // No municipality code is typed anywhere, so the cMun of 3304557 expected below has to be
    // found from the state and the city.
    l.defineUF(QStringLiteral("RJ"));
    l.Cbo_UF_LostFocus();
    l.defineCidade(QStringLiteral("RIO DE JANEIRO"));
    l.defineCep(QStringLiteral("20040002"));
    l.defineTelefone(QStringLiteral("21987654321"));
    l.Cmd_Gravar_Click();
    ASSERT_TRUE(l.fechado());
    // The form stores the masked values, 20.040-002 and (21)98765-4321, and the note must carry
    // the bare digits again, 20040002 and 21987654321.
    EXPECT_EQ(a.g.ConsumidorCEP, "20.040-002");
    EXPECT_EQ(a.g.ConsumidorFone, "(21)98765-4321");
    const QString xml = emiteEConfere();
    const QString dest = tagDestinatario(xml, QStringLiteral("dest"));
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("CNPJ")), "12345678000195");
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("xCpl")), "LOJA 3");
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("cMun")), "3304557");
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("UF")), "RJ");
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("CEP")), "20040002");
    EXPECT_EQ(tagDestinatario(dest, QStringLiteral("fone")), "21987654321");
}

} // namespace
} // namespace lumivo::teste
