// Signed notes checked by independent tools: xmllint against the official schema package and
// xmlsec1 against the test certificate.

#include "nfce/ComponenteNFCe.h"
#include "support/Caminhos.h"
#include "nfce/ComponenteNFCeCertificado.h"
#include "nfce/ConversorNFCe.h"
#include "nfce/FluxoNFCe.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// The component and xmllint both read this folder, so a disagreement between them cannot come from
// two different sets of schemas.
const QString kEsquemas = ::lumivo::teste::pastaFontes() + QStringLiteral("/data/Esquemas");
const QString kUrlQr = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
const QString kUrlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");

// A code of -1 covers a tool that did not start, ran out of time or crashed, so none of these can
// pass for the exit code 0 of a successful check.
struct Saida {
    int codigo = -1;
    QString texto;
};

// Merges stderr into the output, so a tool's diagnostics reach the assertion message. The wait
// also fails when the program cannot be started; that and the two-minute limit return the default
// result, -1 with no text. A crash gives -1 too, but keeps what was printed.
Saida executa(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Tests build a note with notaDe, sign it through componente, save it with grava and pass the file
// to the outside tools. The certificate folder is shared by the suite, while componente and pasta
// are new for each test, so changed settings and saved files do not carry over.
class AssinaturaNFCe : public ::testing::Test {
protected:
    // One key pair for the suite: RSA generation is the slow part.
    static void SetUpTestSuite() {
        s_pasta = std::make_unique<QTemporaryDir>();
        // The component signs with the PFX, and xmlsec1 trusts the PEM produced by the same call.
        // The file name and password must stay equal to those in SetUp.
        ASSERT_TRUE(CriaCertificadoPkcs12(s_pasta->filePath("loja.pfx"), QDateTime::currentDateTimeUtc().addYears(1),
                                          "1234", true, s_pasta->filePath("loja.pem")));
    }
    static void TearDownTestSuite() { s_pasta.reset(); }

    void SetUp() override {
        componente.PastaPrograma = s_pasta->path();
        componente.NomeCertificado = "loja.pfx";
        componente.DefineSenhaCertificado("1234");
        componente.PastaEsquemas = kEsquemas;
        componente.DefineIdCsc("000001");
        componente.DefineCsc(kCscTeste);
        // The address pair is keyed by state code and environment: 35 is the cUF of the notes, 2
        // goes with the homologation addresses and 1 with production. The cases that set tpAmb_B24
        // to 1 rely on the second entry.
        componente.DefineEnderecosConsulta(35, 2, kUrlQr, kUrlChave);
        componente.DefineEnderecosConsulta(35, 1, "https://www.nfce.fazenda.sp.gov.br/qrcode",
                                           "https://www.nfce.fazenda.sp.gov.br/consulta");
    }

    // Runs the flow through a fresh converter. The numeric code is fixed because it becomes part
    // of the access key: with a random one, neither the literal key nor the byte comparison in the
    // tests below could hold. The note has to be closed before its XML is read.
    QString notaDe(const FluxoNFCe& f) const {
        ConversorNFCe c;
        c.DefineVersaoEsquema("PL_009k");
        c.DefineFonteCodigoNumerico([] { return 27180465u; });
        f.aplica(c);
        c.FechaNota();
        return c.XmlGerado();
    }

    // Uses EXPECT because GoogleTest's ASSERT macros need a void function. Opening write-only
    // truncates, so the loop can reuse one file name, and the QFile destructor flushes and closes
    // before the caller starts a tool on the path.
    QString grava(const QString& nome, const QByteArray& conteudo) const {
        const QString arquivo = pasta.filePath(nome);
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return arquivo;
    }

    Saida xmllint(const QString& arquivo) const {
        return executa("xmllint", {"--noout", "--nonet", "--schema", kEsquemas + "/nfe_v4.00.xsd", arquivo});
    }
    // Without a DTD, xmlsec1 does not know that Id is an identifier. The id-attr option declares
    // it for infNFe, so that the signature's "#NFe..." reference can be resolved.
    Saida xmlsec1(const QString& arquivo) const {
        return executa("xmlsec1", {"--verify", "--trusted-pem", s_pasta->filePath("loja.pem"), "--id-attr:Id",
                                   "http://www.portalfiscal.inf.br/nfe:infNFe", arquivo});
    }

    static inline std::unique_ptr<QTemporaryDir> s_pasta;
    QTemporaryDir pasta;
    spdNFe componente;
};

// Returns the text of the first element with this name, or an empty string when there is none. The
// opening tag must have no attributes and the content no child elements; entities are left
// escaped.
QString elemento(const QString& xml, const QString& nome) {
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(nome));
    return re.match(xml).captured(1);
}

TEST_F(AssinaturaNFCe, NotasValidasPeloEsquemaEAssinaturaConferida) {
    struct Caso {
        const char* nome;
        FluxoNFCe fluxo;
    };
    std::vector<Caso> casos;
    {
        // Every tax row of the items builder, and both kinds of fuel.
        FluxoNFCe f = FluxoBase();
        f.itens.clear();
        int n = 0;
        for (const char* s : {"00", "20", "40", "41", "50", "60", "61", "102", "500"})
            f.itens.push_back(Item(++n, s));
        // The three gas percentages add up to 100: 70.5945 + 25.8214 + 3.5841 = 100.0000. Keep
        // that sum when changing one of them.
        QStringList glp = Item(++n, "60", {"cProdANP_LA02=210203001", "descANP_LA03=GLP", "pGLP_LA03a=70.5945",
                                           "pGNn_LA03b=25.8214", "pGNI_LA03c=3.5841", "vPart_LA03d=0.00",
                                           "UFCons_LA06=SP"});
        glp.replaceInStrings("uTrib_I13=UN", "uTrib_I13=KG");
        f.itens.push_back(glp);
        f.itens.push_back(Item(++n, "60",
                               {"cProdANP_LA02=820101034", "descANP_LA03=OUTROS ÓLEOS LUBRIFICANTES AUTOMOTIVOS",
                                "UFCons_LA06=SP"}));
        casos.push_back({"tributacoes e combustiveis", f});
    }
    {
        FluxoNFCe f = FluxoBase();
        f.pagamentos.clear();
        // Seven payments of 10.00 make 70.00; less the note's 42.30, that leaves the change of
        // 27.70 set below. The string_view is needed because comparing a const char* with a
        // literal would compare addresses.
        for (const char* codigo : {"01", "02", "03", "04", "05", "06", "07"})
            f.pagamentos.push_back(Pagamento(codigo, "10.00", std::string_view(codigo) == "05" ? "01027058000191" : ""));
        f.troca("vTroco_YA09", "27.70");
        casos.push_back({"pagamentos 01 a 07 e grupo de cartao", f});
    }
    {
        FluxoNFCe f = FluxoBase();
        f.inicio += DestinatarioCpf();
        casos.push_back({"destinatario CPF", f});
        // Rebuilds the opening fields instead of appending, since f still carries the CPF
        // recipient. The case already stored holds its own copy of the flow and is not affected.
        f.inicio = IdentificacaoEmitente() + DestinatarioSoCnpj();
        f.troca("tpAmb_B24", "1");
        casos.push_back({"destinatario CNPJ, producao", f});
    }
    {
        FluxoNFCe f = FluxoBase();
        Contingencia(f);
        casos.push_back({"contingencia", f});
    }
    {
        // Characters the text and the canonical form escape, each its own way.
        FluxoNFCe f = FluxoBase();
        f.troca("tpAmb_B24", "1");
        // Index 2 has to be the item's description field, as the whole "name=value" string is
        // replaced. In canonical text &, < and > are escaped while quotes stay literal, so a
        // signer that escapes quotes in the digested text would fail at xmlsec1.
        f.itens[0].replace(2, "xProd_I04=FEIJÃO & ARROZ <5KG> \"TIPO 1\" D'ÁGUA ºª§");
        f.troca("infCpl_Z03", "Tributos R$ 5.45 > 5% & <IBPT>");
        casos.push_back({"caracteres especiais", f});
    }

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString assinado = componente.AssinaXml(notaDe(c.fluxo));
        ASSERT_FALSE(assinado.isEmpty());
        EXPECT_FALSE(assinado.contains(u'\n'));
        EXPECT_FALSE(assinado.startsWith(QStringLiteral("<?xml")));
        // With no XML declaration a parser assumes UTF-8, so the file must be written in that
        // encoding for the accented text to match the digest.
        const QString arquivo = grava(QStringLiteral("nota.xml"), assinado.toUtf8());
        const Saida esquema = xmllint(arquivo);
        EXPECT_EQ(esquema.codigo, 0) << esquema.texto.toStdString();
        const Saida verificacao = xmlsec1(arquivo);
        EXPECT_EQ(verificacao.codigo, 0) << verificacao.texto.toStdString() << assinado.toStdString();
    }
}

// The signature's canonical form drops comments, yet the comment must survive in the signed note.
// Inclusive canonicalization also renders the unused xmlns:x on infNFe, because it is in scope
// there; a digest that left it out would not verify.
TEST_F(AssinaturaNFCe, NotaDeOutraFormaAssinadaPeloCanonicoGeral) {
    // A comment and a prefixed namespace are outside the shape the converter writes.
    QString nota = notaDe(FluxoBase());
    nota.replace("<ide>", "<ide><!-- comentario -->");
    nota.replace("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">",
                 "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" xmlns:x=\"urn:lumivo:teste\">");
    const QString assinado = componente.AssinaXml(nota);
    ASSERT_TRUE(assinado.contains("<!-- comentario -->"));
    const Saida verificacao = xmlsec1(grava("nota.xml", assinado.toUtf8()));
    EXPECT_EQ(verificacao.codigo, 0) << verificacao.texto.toStdString();
}

TEST_F(AssinaturaNFCe, UmByteMudadoNaoConfere) {
    const QByteArray assinado = componente.AssinaXml(notaDe(FluxoBase())).toUtf8();
    // The untouched note must verify first. Otherwise a missing tool, which gives -1, would
    // satisfy the "not 0" check at the end.
    ASSERT_EQ(xmlsec1(grava("original.xml", assinado)).codigo, 0);
    QByteArray mudado = assinado;
    const qsizetype i = mudado.indexOf("<vNF>42.30</vNF>");
    ASSERT_GT(i, 0);
    // Offset 6 skips the five characters of <vNF> and the digit 4. The length stays the same and
    // the XML well formed, so only the digest can give the change away.
    mudado[i + 6] = '3'; // 42.30 -> 43.30
    const Saida s = xmlsec1(grava("mudado.xml", mudado));
    EXPECT_NE(s.codigo, 0) << s.texto.toStdString();
}

TEST_F(AssinaturaNFCe, EstruturaDaAssinaturaEQrCode) {
    FluxoNFCe f = FluxoBase();
    Contingencia(f);
    const QString assinado = componente.AssinaXml(notaDe(f));
    // Reads as state 35, year and month 2612, CNPJ 11222333000181, model 65, series 001, number
    // 000001234, emission type 9 for contingency, the 27180465 fixed in notaDe, and check digit 7.
    const QString chave = QStringLiteral("35261211222333000181650010000012349271804657");
    EXPECT_TRUE(assinado.startsWith(QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe") +
                                    chave));
    EXPECT_TRUE(assinado.contains(QStringLiteral(
        "</infNFe><infNFeSupl><qrCode>https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + chave));
    EXPECT_TRUE(assinado.contains(QStringLiteral(
        "<urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta</urlChave></infNFeSupl>"
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#NFe") + chave + QStringLiteral("\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>")));
    EXPECT_TRUE(assinado.endsWith(QStringLiteral("</X509Certificate></X509Data></KeyInfo></Signature></NFe>")));
    EXPECT_EQ(assinado.count(QStringLiteral("<X509Certificate>")), 1);

    // The QR's digVal is the signature's own digest.
    const QString digest = elemento(assinado, QStringLiteral("DigestValue"));
    // A SHA-1 digest has 20 bytes, which Base64 writes as 28 characters.
    ASSERT_EQ(digest.size(), 28);
    const QString qr = elemento(assinado, QStringLiteral("qrCode"));
    const QStringList p = qr.mid(qr.indexOf(QStringLiteral("?p=")) + 3).split(u'|');
    ASSERT_EQ(p.size(), 8) << qr.toStdString();
    EXPECT_EQ(p[3], QStringLiteral("16"));
    EXPECT_EQ(p[4], QStringLiteral("42.30"));
    // Field 5 is the hex of the Base64 text, not of the raw digest, so decoding it must give back
    // the same 28 characters.
    EXPECT_EQ(QByteArray::fromHex(p[5].toLatin1()), digest.toLatin1());
    // The CSC id was configured as 000001; the QR code carries it without leading zeros.
    EXPECT_EQ(p[6], QStringLiteral("1"));

    // The hash once more, by an outside tool over the documented text: parameters, then the CSC.
    QProcess sha1sum;
    sha1sum.start(QStringLiteral("sha1sum"), {});
    ASSERT_TRUE(sha1sum.waitForStarted());
    // The first seven fields are joined with bars, and the CSC follows with no bar before it.
    // Closing the write channel gives sha1sum its end of input; the tool prints 40 lowercase
    // digits and then a file name, hence the cut and the upper case.
    sha1sum.write((p.mid(0, 7).join(u'|') + kCscTeste).toUtf8());
    sha1sum.closeWriteChannel();
    ASSERT_TRUE(sha1sum.waitForFinished());
    EXPECT_EQ(p[7], QString::fromLatin1(sha1sum.readAll().left(40)).toUpper());
}

// Whole signed strings can be compared because the numeric code and the key are fixed and RSA-SHA1
// signatures of this kind have no random part.
TEST_F(AssinaturaNFCe, FluxoEmbaralhadoDaOsMesmosBytesAssinados) {
    const FluxoNFCe f = FluxoBase();
    EXPECT_EQ(componente.AssinaXml(notaDe(f.embaralhado(3))), componente.AssinaXml(notaDe(f)));
}

TEST_F(AssinaturaNFCe, FalhasNomeiamACausaESemNota) {
    const QString nota = notaDe(FluxoBase());
    struct Caso {
        const char* nome;
        // Lambdas without captures convert to this plain function pointer, so a row can change
        // only the component and the note it is given.
        void (*muda)(spdNFe&, QString&);
        const char* trecho;
    };
    const Caso casos[] = {
        {"certificado ausente", [](spdNFe& c, QString&) { c.NomeCertificado = "falta.pfx"; }, "falta.pfx"},
        {"PIN errado", [](spdNFe& c, QString&) { c.DefineSenhaCertificado("errado"); }, "senha do certificado"},
        {"sem certificado configurado", [](spdNFe& c, QString&) { c.NomeCertificado.clear(); }, "não configurado"},
        {"sem CSC", [](spdNFe& c, QString&) { c.DefineCsc(""); }, "CSC"},
        {"sem endereços da UF", [](spdNFe&, QString& x) { x.replace("<cUF>35</cUF>", "<cUF>43</cUF>"); },
         "UF 43"},
        {"esquema ausente", [](spdNFe& c, QString&) { c.PastaEsquemas = "/nao/existe"; }, "Esquema da NF-e"},
        {"CFOP fora do esquema",
         [](spdNFe&, QString& x) { x.replace("<CFOP>5102</CFOP>", "<CFOP>9102</CFOP>"); }, "CFOP_I08"},
        {"texto que não é NF-e", [](spdNFe&, QString& x) { x = "<nada/>"; }, "não é uma NF-e"},
    };
    for (const Caso& c : casos) {
        // Starts each row again from the working settings and the valid note, so the error can be
        // put down to that row's one change.
        spdNFe comp = componente;
        QString xml = nota;
        c.muda(comp, xml);
        try {
            (void)comp.AssinaXml(xml);
            ADD_FAILURE() << c.nome << ": assinou";
        } catch (const ErroComponenteNFCe& e) {
            // The fragments hold accented letters, so they are decoded as UTF-8 before the search.
            // The next check keeps the CSC out of error messages, which may be shown or logged.
            EXPECT_TRUE(e.descricao().contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << e.descricao().toStdString();
            EXPECT_FALSE(e.descricao().contains(kCscTeste));
        }
    }
}

} // namespace
