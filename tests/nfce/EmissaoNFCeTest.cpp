// The note of a closed receipt, built from its rows on a fresh if.db: the field stream of each
// receipt case, the note itself checked by xmllint against the official schema and by xmlsec1
// against the test certificate, the contingency file, the failures that give the number back,
// the GTIN check and the answer reader.

#include "nfce/ComponenteNFCe.h"
#include "support/Caminhos.h"
#include "nfce/ComponenteNFCeCertificado.h"
#include "nfce/ContingenciaNFCe.h"
#include "nfce/EmissaoNFCe.h"
#include "nfce/CupomNFCeTeste.h"
#include "nfce/FluxoNFCe.h"
#include "nfce/Le_Tag_Xml.h"
#include "nfce/MontaNFCe.h"
#include "salerecord/Grava_Finalizadora_Cupom.h"
#include "support/VendaTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <memory>

using namespace lumivo;
using namespace lumivo::teste;
namespace NFCe = lumivo::Funcoes_NFCe;

namespace {

const QString kEsquemas = ::lumivo::teste::pastaFontes() + QStringLiteral("/data/Esquemas");
// Stands for a null column when passed to item(), as in the row whose CST_PIS is null.
const QVariant Nulo = NuloNFCe;

// Runs an outside tool and returns its two output channels as one text. The code is -1 when the
// program cannot start, takes over two minutes or crashes, so a missing tool fails the check for 0
// just as a refused note does.
QString executa(const QString& programa, const QStringList& argumentos, int* codigo) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    *codigo = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// The map names just the columns that differ from the standard item row, which keeps each case
// down to what it tests.
QVariantMap item(const QVariantMap& mudancas = {}) { return itemNFCe(mudancas); }
using Venda = VendaNFCe;

// The terminal is built by a static method rather than in SetUp, so that one test can run through
// many cases with a fresh database and state for each. The certificate is shared by the suite
// because nothing in the tests changes it.
class EmissaoNFCe : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_certificados = std::make_unique<QTemporaryDir>();
        // Both forms of the certificate are needed: the component signs with the pfx file, and
        // xmlsec1 checks the signature against the pem file.
        ASSERT_TRUE(CriaCertificadoPkcs12(s_certificados->filePath("loja.pfx"),
                                          QDateTime::currentDateTimeUtc().addYears(1), "1234", true,
                                          s_certificados->filePath("loja.pem")));
    }
    static void TearDownTestSuite() { s_certificados.reset(); }

    // A terminal in NFC-e mode with its device row (next note 1234), its settings row and the
    // receipt of CCF 57 from `v`.
    static std::unique_ptr<AmbienteTeste> terminal(const Venda& v) {
        auto a = std::make_unique<AmbienteTeste>();
        // The shop's clock at 10:00 in its own zone, whatever zone the test machine runs in.
        a->relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(10, 0), QTimeZone(-3 * 3600)));
        apontaCursoresVenda(*a);
        EstadoGlobal& g = a->g;
        identidadeVenda(g, QStringLiteral("NFCE"));
        emitenteNFCe(g);
        // The payments are read from the global state, not from the receipt rows, so a case
        // changes them through the sale's pagamentos.
        g.PagamentosCupom = v.pagamentos;
        auto comp = std::make_shared<spdNFe>();
        comp->PastaPrograma = s_certificados->path();
        comp->NomeCertificado = "loja.pfx";
        comp->DefineSenhaCertificado("1234");
        comp->PastaEsquemas = kEsquemas;
        comp->DefineEnderecosConsulta(35, 2, "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
                                      "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
        // Both environments get their addresses, because one receipt case switches the terminal
        // from homologation (2) to production (1).
        comp->DefineEnderecosConsulta(35, 1, "https://www.nfce.fazenda.sp.gov.br/qrcode",
                                      "https://www.nfce.fazenda.sp.gov.br/consulta");
        comp->Servicos.diretorioXml = a->pasta.arquivo("xml") + QLatin1Char('/');
        g.ComponenteNFCe = comp;
        // Run after the defaults so that a case can override any of them. It is skipped when the
        // case sets nothing, since calling an empty function would throw.
        if (v.estado)
            v.estado(g);

        gravaCupomNFCe(a->pasta.banco(), v);
        return a;
    }

    // Gives the first column of the first row. The queries have no WHERE, so they count on tables
    // that hold one row, and a query that fails or finds nothing is itself reported as a failure.
    static QVariant consulta(const AmbienteTeste& a, const QString& sql) {
        QSqlQuery q(a.pasta.banco());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0);
    }

    // The field stream of a receipt case, built as the emission builds it for note 1234.
    static QStringList fluxo(const Venda& v) {
        // The terminal is thrown away afterwards, so state changed while the stream is built, such
        // as cleaned customer fields, does not leak into a later emission.
        auto a = terminal(v);
        // Set by hand because the stream builder is called directly here, without the emission
        // that takes the number from the device row.
        a->g.NumeroNFCe = 1234;
        NFCe::CamposNFCe campos;
        const ResultadoOperacao r = NFCe::MontaNFCe(a->ctx, campos);
        EXPECT_TRUE(r.ok()) << r.mensagem.toStdString();
        return campos.texto();
    }

    // The signed note checked by the two independent tools.
    static void confere(const AmbienteTeste& a, const QString& caso) {
        const QString arquivo = a.pasta.arquivo("nota.xml");
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a.g.XMLNFCe.toUtf8());
        f.close();
        int codigo = -1;
        const QString lint =
            executa("xmllint", {"--noout", "--nonet", "--schema", kEsquemas + "/nfe_v4.00.xsd", arquivo}, &codigo);
        EXPECT_EQ(codigo, 0) << caso.toStdString() << ": " << lint.toStdString();
        // The signature refers to infNFe by its Id. No DTD tells xmlsec1 that this attribute is an
        // identifier, so the option names it; without that the reference could not be resolved.
        // The test certificate signed itself into no public chain, hence the trusted pem.
        const QString sec = executa("xmlsec1",
                                    {"--verify", "--trusted-pem", s_certificados->filePath("loja.pem"), "--id-attr:Id",
                                     "http://www.portalfiscal.inf.br/nfe:infNFe", arquivo},
                                    &codigo);
        EXPECT_EQ(codigo, 0) << caso.toStdString() << ": " << sec.toStdString();
    }

    static inline std::unique_ptr<QTemporaryDir> s_certificados;
};

// Whether `esperado` appears in `fluxo` in that order (other fields may come between).
::testing::AssertionResult emOrdem(const QStringList& fluxo, const QStringList& esperado) {
    qsizetype p = 0;
    for (const QString& e : esperado) {
        p = fluxo.indexOf(e, p);
        if (p < 0)
            return ::testing::AssertionFailure() << "missing or out of order: " << e.toStdString() << "\nin: "
                                                 << fluxo.join(" ; ").toStdString();
        // Stepping past the match makes repeated fields need separate entries. With A, B, A in the
        // stream, expecting A, A matches positions 0 and 2, while expecting A three times fails.
        ++p;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(EmissaoNFCe, ReceiptWithoutCustomerGivesTheWholeStreamInOrder) {
    // The figures follow from the rows: 2 x 10.00 gives 20.00, on which 18% is 3.60, 1.65% is 0.33
    // and 7.6% is 1.52. The ICMS base totals 20.00, not 40.00, because the item in situation 60
    // sends no base. The note is worth 40.00 - 2.00 = 38.00, and the approximate taxes add up to
    // 6.92 + 6.23 = 13.15.
    const QStringList esperado{
        "versao_A02=4.00", "cUF_B02=35", "natOp_B04=VENDA DE MERCADORIA", "mod_B06=65", "serie_B07=1",
        "nNF_B08=1234", "dhEmi_B09=2026-12-16T10:00:00-03:00", "tpNF_B11=1", "idDest_B11a=1", "cMunFG_B12=3550308",
        "tpImp_B21=4", "tpEmis_B22=1", "tpAmb_B24=2", "finNFe_B25=1", "indFinal_B25a=1", "indPres_B25b=1",
        "procEmi_B26=0", "verProc_B27=000",
        "CNPJ_C02=11222333000181", "xNome_C03=LOJA EXEMPLO COMERCIO LTDA", "xFant_C04=LOJA EXEMPLO",
        "xLgr_C06=RUA DAS FLORES SALA 2", "nro_C07=100", "xBairro_C09=CENTRO", "cMun_C10=3550308",
        "xMun_C11=SAO PAULO", "UF_C12=SP", "CEP_C13=01001000", "cPais_C14=1058", "xPais_C15=BRASIL",
        "fone_C16=1133334444", "IE_C17=111222333444", "CRT_C21=3", "CNPJ_GA02=33444555000172",
        // Item 1, tax situation 00 with PIS and COFINS; no customer state, so no FCP fields.
        "NovoItem", "nItem_H02=1", "cProd_I02=78912345", "xProd_I04=ARROZ TIPO 1 5KG", "NCM_I05=10063021",
        "CFOP_I08=5102", "uCom_I09=UN", "qCom_I10=2.000", "vUnCom_I10a=10.00000", "vProd_I11=20.00",
        "cEAN_I03=SEM GTIN", "cEANTrib_I12=SEM GTIN", "uTrib_I13=UN", "qTrib_I14=2.000", "vUnTrib_I14a=10.00000",
        "indTot_I17b=1", "vTotTrib_M02=6.92", "CST_N12=00", "orig_N11=0", "modBC_N13=3", "vBC_N15=20.00",
        "pICMS_N16=18.00", "vICMS_N17=3.60", "CST_Q06=01", "pPIS_Q08=1.65", "vBC_Q07=20.00", "vPIS_Q09=0.33",
        "CST_S06=01", "pCOFINS_S08=7.60", "vBC_S07=20.00", "vCOFINS_S11=1.52", "FechaItem",
        // Item 2, tax situation 60 with its discount.
        "NovoItem", "nItem_H02=2", "cProd_I02=78912345", "xProd_I04=ARROZ TIPO 1 5KG", "NCM_I05=10063021",
        "CFOP_I08=5102", "uCom_I09=UN", "qCom_I10=2.000", "vUnCom_I10a=10.00000", "vProd_I11=20.00",
        "cEAN_I03=SEM GTIN", "cEANTrib_I12=SEM GTIN", "uTrib_I13=UN", "qTrib_I14=2.000", "vUnTrib_I14a=10.00000",
        "vDesc_I17=2.00", "indTot_I17b=1", "vTotTrib_M02=6.23", "CST_N12=60", "orig_N11=0", "CST_Q06=01",
        "pPIS_Q08=1.65", "vBC_Q07=20.00", "vPIS_Q09=0.33", "CST_S06=01", "pCOFINS_S08=7.60", "vBC_S07=20.00",
        "vCOFINS_S11=1.52", "FechaItem",
        "vBC_W03=20.00", "vICMS_W04=3.60", "vICMSDeson_W04a=0.00", "vBCST_W05=0.00", "vST_W06=0.00",
        "vProd_W07=40.00", "vFrete_W08=0.00", "vSeg_W09=0.00", "vDesc_W10=2.00", "vII_W11=0.00", "vIPI_W12=0.00",
        "vPIS_W13=0.66", "vCOFINS_W14=3.04", "vOutro_W15=0.00", "vNF_W16=38.00", "vTotTrib_W16a=13.15",
        "modFrete_X02=9", "vFCP_W04h=0.00", "vFCPST_W06a=0.00", "vFCPSTRet_W06b=0.00", "vIPIDevol_W12a=0.00",
        "IncluirParte YA", "indPag_YA01b=0", "tPag_YA02=01", "vPag_YA03=50.00", "SalvarParte YA",
        "infCpl_Z03=Valor Aproximado dos Tributos R$ 13,15 Fonte IBPT", "vTroco_YA09=7.70"};
    // The whole lists are compared, so an extra field, a missing one or a changed order fails
    // here, unlike the later cases that use emOrdem.
    EXPECT_EQ(fluxo(Venda{}), esperado);
}

// Each receipt case: what its stream carries (in order), what it must not carry, and its note
// checked by the schema and the signature.
// dhEmi and dhCont are the true instant in the shop's zone, whatever zone the machine runs in:
// 13:00 UTC is 10:00 at -03:00 on a machine in UTC, in Tokyo or in the shop's own zone.
TEST_F(EmissaoNFCe, NoteTimesAreTheInstantInTheConfiguredZone) {
    const QDateTime instante(QDate(2026, 12, 16), QTime(13, 0), Qt::UTC);
    struct Maquina {
        const char* zona;
        QDateTime relogio;
    };
    // One instant written in three ways: 13:00 in UTC, 22:00 at +09:00 and 10:00 at -03:00. Code
    // that printed the clock's local time without converting it would pass for the last one alone.
    const Maquina maquinas[] = {
        {"UTC", instante},
        {"+09:00", instante.toOffsetFromUtc(9 * 3600)},
        {"-03:00", instante.toOffsetFromUtc(-3 * 3600)},
    };
    for (const Maquina& m : maquinas) {
        SCOPED_TRACE(m.zona);
        auto a = terminal(Venda{});
        // Replaces the 10:00 shop time that terminal set, which is already in the expected zone
        // and would prove nothing.
        a->relogio.definir(m.relogio);
        a->g.NumeroNFCe = 1234;
        NFCe::CamposNFCe campos;
        ASSERT_TRUE(NFCe::MontaNFCe(a->ctx, campos).ok());
        EXPECT_TRUE(campos.texto().contains("dhEmi_B09=2026-12-16T10:00:00-03:00")) << campos.texto().join(" ; ").toStdString();

        // Entering contingency stamps the time from the same clock. The state keeps the full date
        // with its zone, while the settings row is checked for the time of day alone.
        ASSERT_TRUE(NFCe::Entra_Contingencia(a->ctx).ok());
        EXPECT_EQ(a->g.DataHoraContingencia, "2026-12-16T10:00:00-03:00");
        EXPECT_EQ(consulta(*a, "SELECT Hora_Contingencia FROM Tb_Configuracao_NFCe").toString(), "10:00:00");
    }

    // The machine's own clock: dhEmi names the shop's zone and lies within a minute of now.
    auto a = terminal(Venda{});
    Relogio sistema;
    // The context holds a pointer, so the clock object must still be alive when the note is built.
    a->ctx.relogio = &sistema;
    a->g.NumeroNFCe = 1234;
    NFCe::CamposNFCe campos;
    ASSERT_TRUE(NFCe::MontaNFCe(a->ctx, campos).ok());
    const QStringList dhEmi = campos.texto().filter(QStringLiteral("dhEmi_B09="));
    ASSERT_EQ(dhEmi.size(), 1);
    // Drops the 10 characters of dhEmi_B09= and leaves the bare date.
    const QString texto = dhEmi[0].mid(10);
    EXPECT_TRUE(texto.endsWith("-03:00")) << texto.toStdString();
    const QDateTime lido = QDateTime::fromString(texto, Qt::ISODate);
    ASSERT_TRUE(lido.isValid()) << texto.toStdString();
    // secsTo compares instants, so the two dates may be in different zones. The minute allows for
    // the time between building the note and this line, in either direction.
    EXPECT_LE(qAbs(lido.secsTo(QDateTime::currentDateTimeUtc())), 60) << texto.toStdString();
    EXPECT_EQ(lido.offsetFromUtc(), -3 * 3600);
}

// Each case is run twice on separate terminals: first the field stream alone, then a full emission
// whose signed note goes to the two outside tools. Apart from the contingency case, the emission
// ends in a refusal, since no authority is configured.
TEST_F(EmissaoNFCe, ReceiptCasesGiveTheirFieldsAndValidSignedNotes) {
    struct Caso {
        const char* nome;
        Venda venda;
        // Must appear in this order, though other fields may stand between them; a repeated entry
        // needs its own occurrence.
        QStringList presentes;
        QStringList ausentes; // field prefixes ("idDest_B11a=2", "tBand_YA06")
        // Whole field texts, not prefixes. This catches a field that is right on one item but must
        // not be repeated on another, which presentes alone would let through.
        QStringList umaVez{};  // fields sent exactly once
    };
    std::vector<Caso> casos;
    {
        Venda v;
        // The customer lives in RJ and the shop is in SP, yet idDest must stay 1. The document,
        // postcode and phone go in with their masks and must come out as digits. The complement is
        // not set, and its field is still sent, empty.
        v.estado = [](EstadoGlobal& g) {
            g.ConsumidorDocumento = "123.456.789-09";
            g.ConsumidorNome = "JOSE DA SILVA";
            g.ConsumidorEndereco = "AVENIDA ATLANTICA";
            g.ConsumidorNumero = "10";
            g.ConsumidorBairro = "COPACABANA";
            g.ConsumidorCodigoMunicipio = "3304557";
            g.ConsumidorCidade = "RIO DE JANEIRO";
            g.ConsumidorUF = "RJ";
            g.ConsumidorCEP = "22010-000";
            g.ConsumidorFone = "(21) 2222-3333";
        };
        casos.push_back({"CPF com mascara, outro estado", v,
                         {"idDest_B11a=1", "CPF_E03=12345678909", "xNome_E04=JOSE DA SILVA", "xCpl_E08=",
                          "UF_E12=RJ", "CEP_E13=22010000", "cPais_E14=1058", "xPais_E15=BRASIL",
                          "fone_E16=2122223333", "indIEDest_E16a=9", "vICMS_N17=3.60", "CST_Q06=01"},
                         {"idDest_B11a=2", "CNPJ_E02", "pFCP_N17b"}});
    }
    {
        Venda v;
        // Customer and shop share a state here, and the stream gains the FCP fields, with zero
        // values. They are absent in the case above, where the states differ.
        v.estado = [](EstadoGlobal& g) {
            g.AmbienteNFCe = 1;
            g.ConsumidorDocumento = "11.444.777/0001-61";
            g.ConsumidorNome = "MERCADO BOM PRECO LTDA";
            g.ConsumidorEndereco = "RUA AUGUSTA";
            g.ConsumidorNumero = "500";
            g.ConsumidorBairro = "CONSOLACAO";
            g.ConsumidorCodigoMunicipio = "3550308";
            g.ConsumidorCidade = "SAO PAULO";
            g.ConsumidorUF = "SP";
            g.ConsumidorCEP = "01305-000";
            // Texts made of blanks count as missing: no trade name is sent, the street loses the
            // SALA 2 it has by default, and the accountant is identified by CPF because the CNPJ
            // is blank.
            g.EmitenteNomeFantasia = "  ";
            g.EmitenteComplemento = " ";
            g.ContadorCNPJ = " ";
            g.ContadorCPF = "12345678909";
        };
        casos.push_back({"CNPJ do mesmo estado, producao, emitente sem fantasia, contador CPF", v,
                         {"tpAmb_B24=1", "xLgr_C06=RUA DAS FLORES", "IE_C17=111222333444", "CPF_GA03=12345678909",
                          "CNPJ_E02=11444777000161", "xNome_E04=MERCADO BOM PRECO LTDA", "UF_E12=SP",
                          "CEP_E13=01305000", "pICMS_N16=18.00", "pFCP_N17b=0.00", "vFCP_N17c=0.00"},
                         {"xFant_C04", "CNPJ_GA02", "CPF_E03"}});
    }
    {
        // Known only by the document: the address fields go out empty and the note has no address.
        Venda v;
        v.estado = [](EstadoGlobal& g) { g.ConsumidorDocumento = "123.456.789-09"; };
        casos.push_back({"so o CPF", v, {"CPF_E03=12345678909", "xNome_E04=", "UF_E12=", "indIEDest_E16a=9"},
                         {"CNPJ_E02"}});
    }
    {
        Venda v;
        // Five rows give four items. The row with Status 1 is skipped and the numbering closes up,
        // so the fourth row becomes nItem 3. The first row's base of 41.67 is sent as a reduction
        // of 100 - 41.67 = 58.33. The second row's code ends in the wrong check digit and goes out
        // as SEM GTIN. On the last row a discount of 0.004 rounds to 0.00, so no vDesc is sent.
        v.itens = {
            item({{"CST", "20"}, {"BC_ICMS", 41.67}, {"Cod_Produto", QVariant::fromValue<qint64>(7891000315507)},
                  {"CST_PIS", "07"}, {"CST_Cofins", "99"}}),
            item({{"CST", "40"}, {"cBenef", "SP810001"}, {"Cod_Produto", QVariant::fromValue<qint64>(7891000315508)}}),
            item({{"CST", "41"}, {"Status", 1}}),
            item({{"CST", "00"}, {"cBenef", "SP810001"}, {"CST_PIS", Nulo}, {"Codigo_CEST", "0100100"}}),
            item({{"CST", "61"}, {"Desconto_Item", 0.004}, {"CST_PIS", "99"}}),
        };
        // The benefit code is set on two rows, with situations 40 and 00, and must be sent once,
        // for the 40. PIS or COFINS situations that are null or 99 must leave neither a 99 nor a
        // blank code in the stream.
        casos.push_back({"cada linha de tributacao e GTIN", v,
                         {"nItem_H02=1", "cEAN_I03=7891000315507", "cEANTrib_I12=7891000315507", "CST_N12=20",
                          "pRedBC_N14=58.33", "vBCFCP_N17a=0.00", "pFCP_N17b=2.00", "CST_Q06=07", "FechaItem",
                          "nItem_H02=2", "cEAN_I03=SEM GTIN", "cBenef_I05f=SP810001", "CST_N12=40", "FechaItem",
                          "nItem_H02=3", "CEST_I05c=0100100", "CST_N12=00", "CST_S06=01",
                          "nItem_H02=4", "CST_N12=61", "qBCMonoRet_N43a=0.00", "adRemICMSRet_N44=0.00",
                          "vICMSMonoRet_N45=0.00", "CST_S06=01", "FechaItem"},
                         {"nItem_H02=5", "CST_N12=41", "pPIS_Q08", "vPIS_Q09", "vDesc_I17", "pCredSN_N29",
                          "CST_S06=99", "CST_Q06=99", "CST_Q06=  ", "CSOSN_N12a"},
                         {"cBenef_I05f=SP810001"}});
    }
    {
        // The Simples Nacional's items carry a CSOSN.
        Venda v;
        v.estado = [](EstadoGlobal& g) { g.CodigoRegimeTributario = 1; };
        // The situations are mapped before sending: 101 goes out as CSOSN 102 and 202 as 500.
        // Since 101 does not survive, its credit field pCredSN must not appear either. The first
        // code is a valid 14-digit GTIN; the second has a prefix that is not accepted.
        v.itens = {
            item({{"CST", "101"}, {"Cod_Produto", QVariant::fromValue<qint64>(10012345678902)}}),
            item({{"CST", "202"}, {"Cod_Produto", QVariant::fromValue<qint64>(2001234567893)}}),
        };
        casos.push_back({"Simples Nacional", v,
                         {"CRT_C21=1", "nItem_H02=1", "cEAN_I03=10012345678902", "CSOSN_N12a=102", "orig_N11=0",
                          "FechaItem", "nItem_H02=2", "cEAN_I03=SEM GTIN", "CSOSN_N12a=500", "vBCSTRet_N26=0.00",
                          "vICMSSTRet_N27=0.00", "pST_N26a=2.00", "vBCFCPSTRet_N27a=0.00", "pFCPSTRet_N27b=2.00",
                          "vFCPSTRet_N27d=0.00", "FechaItem"},
                         {"CST_N12", "pCredSN_N29"}});
    }
    {
        Venda v;
        // The unit sold and the unit taxed differ: the items are sold by UN and by L, while both
        // are taxed in KG. The three percentages of the first product add up to 100: 70.5945 +
        // 25.8214 + 3.5841.
        v.itens = {item({{"Codigo_ANP", "210203001"}, {"CST", "60"}}),
                   item({{"Codigo_ANP", "820101034"}, {"CST", "60"}, {"UN", "L"}})};
        casos.push_back({"combustiveis", v,
                         {"uCom_I09=UN", "uTrib_I13=KG", "cProdANP_LA02=210203001", "descANP_LA03=GLP",
                          "pGLP_LA03a=70.5945", "pGNn_LA03b=25.8214", "pGNI_LA03c=3.5841", "vPart_LA03d=0.00",
                          "UFCons_LA06=SP", "uCom_I09=L", "uTrib_I13=KG", "cProdANP_LA02=820101034",
                          "descANP_LA03=OUTROS ÓLEOS LUBRIFICANTES AUTOMOTIVOS", "UFCons_LA06=SP"},
                         {}});
    }
    {
        Venda v;
        // Each entry is code, value and name, and the value may use a comma or a point. The
        // terminal's codes become the note's: 01 stays 01, 05 becomes 03, 06 becomes 04, 07
        // becomes 17 and 09 becomes 99, which also needs a description. Just the two card payments
        // carry the acquirer's CNPJ.
        v.pagamentos = {"01|10,50|Dinheiro", "05|20,00|Cartao", "06|5.00|Debito", "07|4,00|PIX", "09|10,50|Vale"};
        v.estado = [](EstadoGlobal& g) {
            g.CNPJCredenciadora = "01027058000191";
            // The five payments add up to 50.00 (10.50 + 20.00 + 5.00 + 4.00 + 10.50), the same as
            // the subtotal, which is why the change is 0.00. The amounts here are in cents.
            g.ValorPago = Dinheiro::centavos(5000);
            g.SubTotalCupom = Dinheiro::centavos(5000);
            // The message goes between the ### marks, ahead of the tax text. The amount saved adds
            // nothing to infCpl, since the expected text is compared whole.
            g.InformacaoAdicional = "OBRIGADO PELA PREFERENCIA";
            g.ValorEconomizado = 3.5;
        };
        casos.push_back({"pagamentos, mensagem, sem troco", v,
                         {"IncluirParte YA", "indPag_YA01b=0", "tPag_YA02=01", "vPag_YA03=10.50", "SalvarParte YA",
                          "tPag_YA02=03", "tpIntegra_YA04a=2", "CNPJ_YA05=01027058000191", "vPag_YA03=20.00",
                          "tPag_YA02=04", "tpIntegra_YA04a=2", "CNPJ_YA05=01027058000191", "vPag_YA03=5.00",
                          "indPag_YA01b=0", "tPag_YA02=17", "vPag_YA03=4.00", "tPag_YA02=99",
                          "xPag_YA02a=Outra forma de pagamento não definida anteriormente", "vPag_YA03=10.50",
                          "infCpl_Z03=###            OBRIGADO PELA PREFERENCIA             ###Valor Aproximado dos "
                          "Tributos R$ 13,15 Fonte IBPT",
                          "vTroco_YA09=0.00"},
                         {"tBand_YA06"}});
    }
    {
        Venda v;
        // Bases and amounts go to zero in the items and in the totals, but the rates, the discount
        // and the approximate taxes keep their values: pICMS is still 18.00 beside a vICMS of
        // 0.00.
        v.estado = [](EstadoGlobal& g) { g.AutorizaTotalizadoresZerados = true; };
        casos.push_back({"totalizadores zerados", v,
                         {"vBC_N15=0.00", "pICMS_N16=18.00", "vICMS_N17=0.00", "pPIS_Q08=1.65", "vBC_Q07=0.00",
                          "vPIS_Q09=0.00", "vBC_S07=0.00", "vCOFINS_S11=0.00", "vBC_W03=0.00", "vICMS_W04=0.00",
                          "vDesc_W10=2.00", "vPIS_W13=0.00", "vCOFINS_W14=0.00", "vTotTrib_W16a=13.15"},
                         {"vBC_N15=20.00", "vPIS_Q09=0.33"}});
    }
    {
        Venda v;
        // The state's 1 is sent as tpEmis 9, which also brings in the date and reason of the
        // contingency.
        v.estado = [](EstadoGlobal& g) { g.TipoEmissaoNFCe = 1; };
        casos.push_back({"contingencia", v,
                         {"tpEmis_B22=9", "dhCont_B28=2026-12-16T10:00:00-03:00",
                          "xJust_B29=NFC-e emitida em modo contingência devido a problemas tecnicos", "tpAmb_B24=2"},
                         {"tpEmis_B22=1", "cNF_B03", "cDV_B23"}});
    }

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The contingency stamp is the emission's; the stream alone takes it as set.
        Venda v = c.venda;
        // Copied out and captured by value, because v.estado is replaced on the next line; a
        // wrapper that called v.estado would end up calling itself.
        const auto estado = v.estado;
        v.estado = [estado](EstadoGlobal& g) {
            if (estado)
                estado(g);
            if (g.TipoEmissaoNFCe == 1)
                g.DataHoraContingencia = "2026-12-16T10:00:00-03:00";
        };
        const QStringList f = fluxo(v);
        EXPECT_TRUE(emOrdem(f, c.presentes));
        // Compared by prefix, so that a bare field name such as CNPJ_E02 rules out the field with
        // any value, and a longer text such as idDest_B11a=2 rules out one value.
        for (const QString& a : c.ausentes)
            for (const QString& campo : f)
                EXPECT_FALSE(campo.startsWith(a)) << a.toStdString() << " in " << campo.toStdString();
        for (const QString& u : c.umaVez)
            EXPECT_EQ(f.count(u), 1) << u.toStdString();

        // Built from the case as written, without the stamp added above. The DataHoraContingencia
        // checked further down must therefore come from the emission itself.
        auto a = terminal(c.venda);
        qint16 serie = 1;
        const NFCe::EmissaoNFCe r = NFCe::Emite_NFCe(a->ctx, serie);
        const bool contingencia = a->g.TipoEmissaoNFCe == 1;
        // The key names the file read next and is cut by position further down, so the case cannot
        // go on with a wrong length.
        ASSERT_EQ(a->g.ChaveNFCe.size(), 44);
        if (!contingencia) {
            // No authority is configured here: the note kept before sending never left, and
            // the refusal emptied XMLNFCe.
            EXPECT_TRUE(a->g.XMLNFCe.isEmpty());
            // The copy is put back into XMLNFCe so that the checks below, confere included, read
            // the note from one place for both outcomes.
            QFile enviado(a->g.ComponenteNFCe->DiretorioXml() + a->g.ChaveNFCe + "-env.xml");
            ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
            a->g.XMLNFCe = QString::fromUtf8(enviado.readAll());
        }
        EXPECT_TRUE(a->g.XMLNFCe.contains("<nNF>1234</nNF>"));
        // The key starts with state (2), year and month (4), CNPJ (14), model (2), series (3) and
        // number (9). That makes 34 digits, so the emission type is the one at index 34.
        EXPECT_EQ(a->g.ChaveNFCe.mid(34, 1), contingencia ? "9" : "1");
        confere(*a, c.nome);
        // What belonged to this sale must be cleared whether or not the note was issued, or it
        // would turn up in the next customer's note.
        EXPECT_TRUE(a->g.MotivoRetornoNFCe.isEmpty());
        EXPECT_TRUE(a->g.InformacaoAdicional.isEmpty());
        EXPECT_EQ(a->g.ValorEconomizado, 0);
        EXPECT_TRUE(a->g.CodigoItemPrevenda.isEmpty() && a->g.QuantidadeItemPrevenda.isEmpty() &&
                    a->g.PrecoItemPrevenda.isEmpty());
        if (contingencia) {
            // Issued off-line: the note stays stored and its row marked, its number used.
            EXPECT_EQ(r, NFCe::EmissaoNFCe::Contingencia);
            QFile arquivo(NFCe::ArquivoXmlContingencia(a->ctx));
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
            // The stored file must match the state byte for byte, because the note is already
            // signed and any change would break the signature.
            EXPECT_EQ(arquivo.readAll(), a->g.XMLNFCe.toUtf8());
            EXPECT_EQ(consulta(*a, "SELECT Ocorrencia FROM Tb_Cupom").toString(), "CONTINGENCIA");
            EXPECT_EQ(consulta(*a, "SELECT Chave_NFCe FROM Tb_Cupom").toString(), a->g.ChaveNFCe);
            EXPECT_EQ(consulta(*a, "SELECT Tipo_Emissao FROM Tb_Configuracao_NFCe").toInt(), 1);
            EXPECT_EQ(consulta(*a, "SELECT Hora_Contingencia FROM Tb_Configuracao_NFCe").toString(), "10:00:00");
            EXPECT_EQ(a->g.DataHoraContingencia, "2026-12-16T10:00:00-03:00");
            // The device row holds the next number to use. Note 1234 was really issued off-line,
            // so the counter moves on to 1235, whereas the refused note below leaves it at 1234.
            EXPECT_EQ(consulta(*a, "SELECT nNFCe FROM Tb_ECF").toInt(), 1235);
            EXPECT_TRUE(a->g.XMLNFCe.contains("<dhCont>2026-12-16T10:00:00-03:00</dhCont>"));
        } else {
            // Signed, then refused by the component before sending: the number goes back and
            // the sale is not issued.
            EXPECT_EQ(r, NFCe::EmissaoNFCe::NaoEmitida);
            EXPECT_EQ(consulta(*a, "SELECT nNFCe FROM Tb_ECF").toInt(), 1234);
            EXPECT_TRUE(consulta(*a, "SELECT Ocorrencia FROM Tb_Cupom").isNull());
        }
    }
}

TEST_F(EmissaoNFCe, IssuerWithoutStateRegistrationOrAccountantOmitsThem) {
    Venda v;
    v.estado = [](EstadoGlobal& g) {
        g.EmitenteIE = " ";
        g.ContadorCNPJ.clear();
        g.ContadorCPF = "  ";
    };
    const QStringList f = fluxo(v);
    // emOrdem lets other fields stand between these, so it cannot show that the registration is
    // gone; the checks that follow do that.
    EXPECT_TRUE(emOrdem(f, {"fone_C16=1133334444", "CRT_C21=3", "NovoItem"}));
    EXPECT_FALSE(f.contains("IE_C17= "));
    for (const QString& campo : f)
        EXPECT_FALSE(campo.startsWith("CNPJ_GA02") || campo.startsWith("CPF_GA03")) << campo.toStdString();
}

// Building the note writes the cleaned document, postcode and phone back into the global state, so
// code that runs after MontaNFCe sees digits without a mask.
TEST_F(EmissaoNFCe, CustomerFieldsStayCleanedAfterTheNote) {
    Venda v;
    v.estado = [](EstadoGlobal& g) {
        g.ConsumidorDocumento = "123.456.789-09";
        g.ConsumidorCEP = "01.310-100";
        g.ConsumidorFone = "(11) 9 8888-7777";
    };
    auto a = terminal(v);
    a->g.NumeroNFCe = 1;
    NFCe::CamposNFCe campos;
    ASSERT_TRUE(NFCe::MontaNFCe(a->ctx, campos).ok());
    EXPECT_EQ(a->g.ConsumidorDocumento, "12345678909");
    EXPECT_EQ(a->g.ConsumidorCEP, "01310100");
    EXPECT_EQ(a->g.ConsumidorFone, "11988887777");
    EXPECT_TRUE(campos.texto().contains("CPF_E03=12345678909"));
    // Whatever the cleaned document is, anything but 11 characters is a CNPJ.
    Venda curto;
    // Cleaning leaves 123456789, which has 9 characters. It is sent as a CNPJ as it stands; the
    // builder does not refuse it for its length.
    curto.estado = [](EstadoGlobal& g) { g.ConsumidorDocumento = "1234.5678-9"; };
    EXPECT_TRUE(fluxo(curto).contains("CNPJ_E02=123456789"));
    // Left on the receipt row for the transmission to write on.
    EXPECT_EQ(a->form2.Ado_NFCe.campo("CCF").toInt(), 57);
}

// Failures before anything left the terminal: one critical box with the description, the
// number back at the note's, the sale not issued, nothing stored.
TEST_F(EmissaoNFCe, FailuresShowOneBoxAndGiveTheNumberBack) {
    struct Caso {
        const char* nome;
        // Spoils one thing on a terminal that is otherwise able to sign a note, so the box that
        // appears can be traced to that one change.
        std::function<void(AmbienteTeste&)> prepara;
        QString texto; // the box text, or its start when it ends with "..."
        // False for the case without a device row, where there is no counter to read back.
        bool numeroTomado = true;
    };
    // The cases fail at different depths: reading the receipt, taking the number, checking
    // payments and items, converting a field and opening the certificate. The same outcome is
    // expected from each, with just the text of the box changing.
    const std::vector<Caso> casos{
        {"conversor recusa a situacao tributaria",
         [](AmbienteTeste& a) { executaSql(a.pasta.banco(), "UPDATE Tb_ItemXCupom SET CST = '99'"); }, "...CST_N12"},
        {"conversor recusa em contingencia",
         [](AmbienteTeste& a) {
             // The refusal comes before the note is stored, so being in contingency must not turn
             // the sale into an issued one.
             a.g.TipoEmissaoNFCe = 1;
             executaSql(a.pasta.banco(), "UPDATE Tb_ItemXCupom SET Cod_NCM = 'X'");
         },
         "...NCM_I05"},
        {"cupom nao encontrado",
         [](AmbienteTeste& a) { executaSql(a.pasta.banco(), "DELETE FROM Tb_Cupom"); },
         "Cupom 57 não encontrado: NFC-e não emitida!"},
        {"dois cupons",
         [](AmbienteTeste& a) {
             // Tb_Cupom then has two rows with CCF 57, and the emission must refuse rather than
             // pick one of them.
             executaSql(a.pasta.banco(), "INSERT INTO Tb_Cupom (Cod_Cupom, CCF) VALUES (8, 57)");
         },
         "Há 2 cupons com o número 57: NFC-e não emitida!"},
        {"sem pagamento", [](AmbienteTeste& a) { a.g.PagamentosCupom.clear(); }, "Venda sem pagamento: NFC-e não emitida!"},
        {"pagamento sem valor", [](AmbienteTeste& a) { a.g.PagamentosCupom = {"01|dez|Dinheiro"}; },
         "Pagamento inválido (01|dez|Dinheiro): NFC-e não emitida!"},
        {"total nulo", [](AmbienteTeste& a) { executaSql(a.pasta.banco(), "UPDATE Tb_Cupom SET Valor_Total_NFCe = NULL"); },
         "Cupom 57 sem Valor_Total_NFCe: NFC-e não emitida!"},
        {"sem itens vivos", [](AmbienteTeste& a) { executaSql(a.pasta.banco(), "UPDATE Tb_ItemXCupom SET Status = 1"); },
         "Cupom sem itens: NFC-e não emitida!"},
        {"certificado com PIN errado", [](AmbienteTeste& a) { a.g.ComponenteNFCe->DefineSenhaCertificado("9999"); },
         "..."},
        {"sem dispositivo", [](AmbienteTeste& a) { executaSql(a.pasta.banco(), "DELETE FROM Tb_ECF"); },
         "ECF não cadastrado: NFC-e sem numeração!", false},
        // The authority refuses a CST under the Simples Nacional (and a CSOSN under another regime).
        {"regime do emitente contra a situacao tributaria", [](AmbienteTeste& a) { a.g.CodigoRegimeTributario = 1; },
         "Regime tributário do emitente (CRT 1) não combina com a situação tributária 00 do produto 78912345: NFC-e não "
         "emitida!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto a = terminal(Venda{});
        a->g.TituloSistema = "Lumivo PDV";
        // The sale's payment, as the payment key records it.
        a->g.CodigoFinalizadora = "01";
        a->g.ValorAuxiliar = 50;
        // Recorded before the case spoils the data, so that there is a payment for the failed
        // emission to remove. Without it, finding no rows afterwards would prove nothing.
        ASSERT_TRUE(PAF::Grava_Finalizadora_Cupom(a->ctx));
        c.prepara(*a);
        qint16 serie = 1;
        EXPECT_EQ(NFCe::Emite_NFCe(a->ctx, serie), NFCe::EmissaoNFCe::NaoEmitida);
        // No note, no payment: the sale is paid again.
        EXPECT_EQ(contaLinhas(a->pasta.banco(), "Tb_FinalizadoraXCupom"), 0);
        // Must be an ASSERT, since taking the first element of an empty list is undefined.
        ASSERT_EQ(a->msg.caixas.size(), 1);
        const Caixa& caixa = a->msg.caixas.front();
        EXPECT_EQ(caixa.titulo, "Lumivo PDV");
        EXPECT_EQ(caixa.icone, Icone::Critico);
        if (c.texto.startsWith("...")) {
            // The three dots are cut off and the rest may stand anywhere in the text. For the
            // wrong PIN nothing is left after the cut, so that case accepts any wording, and the
            // check for a non-empty text below is what counts.
            EXPECT_TRUE(caixa.texto.contains(c.texto.mid(3))) << caixa.texto.toStdString();
        } else {
            EXPECT_EQ(caixa.texto, c.texto);
        }
        EXPECT_FALSE(caixa.texto.isEmpty());
        EXPECT_TRUE(a->g.MotivoRetornoNFCe.isEmpty());
        EXPECT_TRUE(a->g.XMLNFCe.isEmpty());
        if (c.numeroTomado) {
            EXPECT_EQ(consulta(*a, "SELECT nNFCe FROM Tb_ECF").toInt(), 1234);
        }
        // With its receipt deleted, the case named cupom nao encontrado has no row to query. The
        // name dois cupons does not contain cupom, so that case is still checked, on the first row
        // returned.
        if (!QString(c.nome).contains("cupom")) {
            EXPECT_TRUE(consulta(*a, "SELECT Ocorrencia FROM Tb_Cupom").isNull());
        }
        // Passes when the folder was never created and also when it exists without files.
        EXPECT_FALSE(QDir(a->pasta.arquivo("xml")).exists() &&
                     !QDir(a->pasta.arquivo("xml")).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(EmissaoNFCe, NumberGoesBackOnlyWhileTheCounterStandsRightAfterIt) {
    auto a = terminal(Venda{});
    // The counter is at 1234, exactly 1233 + 1, so giving 1233 back moves it to 1233.
    a->g.NumeroNFCe = 1233;
    ASSERT_TRUE(NFCe::DevolveNumeroNFCe(a->ctx).ok());
    EXPECT_EQ(consulta(*a, "SELECT nNFCe FROM Tb_ECF").toInt(), 1233);
    // A later note took the next number meanwhile: nothing is taken back.
    a->g.NumeroNFCe = 1200;
    ASSERT_TRUE(NFCe::DevolveNumeroNFCe(a->ctx).ok());
    EXPECT_EQ(consulta(*a, "SELECT nNFCe FROM Tb_ECF").toInt(), 1233);
}

TEST_F(EmissaoNFCe, GtinNeedsDigitsARegisteredPrefixAndItsCheckDigit) {
    struct Caso {
        const char* codigo;
        bool valido;
    };
    // The check digit weighs the digits 1 and 3 in turn. For 789100031550 the sums are 22 and 17 x
    // 3 = 51, together 73, and 7 more reach 80, hence the final 7. The prefix is the first three
    // characters as written, even for 14 digits, where the packaging indicator is one of them.
    const Caso casos[] = {
        {"7891000315507", true},   // GTIN-13, Brazil
        {"7891000315508", false},  // wrong check digit
        {"012345678905", true},    // GTIN-12 read as it is
        {"012345678904", false},
        {"10012345678902", true},  // GTIN-14: prefix "100" with its packaging indicator
        {"17891000315504", false}, // right check digit, "178" not registered
        {"2001234567893", false},  // restricted circulation
        {"0401234567893", false},  // restricted circulation
        {"789100031550A", false},  // a letter
        {"78912345", false},       // GTIN-8 is not looked up
        {"78910003155077", false}, // 14 digits, wrong check digit
        {"789100031550712", false}, // 15 digits
        {"", false},
    };
    AmbienteTeste a;
    for (const Caso& c : casos) {
        QString erro;
        EXPECT_EQ(NFCe::Valida_GTIN(a.ctx, c.codigo, &erro), c.valido) << c.codigo;
        // A code that is not a GTIN is an ordinary answer, so the error text must stay empty for
        // the refused codes too; it is kept apart from the false result.
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    }
    // A note's items share their prefixes' answers; each code's check digit is still its own.
    NFCe::PrefixosGtin lidos;
    for (const Caso& c : casos) {
        QString erro;
        EXPECT_EQ(NFCe::Valida_GTIN(a.ctx, c.codigo, &erro, &lidos), c.valido) << c.codigo << " (prefixos lidos)";
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    }
    // Refused prefixes are remembered as well, with false. The empty code leaves no entry.
    EXPECT_EQ(lidos, (NFCe::PrefixosGtin{{"789", true}, {"012", true}, {"100", true}, {"178", false},
                                         {"200", false}, {"040", false}}));
}

TEST_F(EmissaoNFCe, GtinPrefixesComeFromTheServerWhenItAnswers) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    AmbienteTeste a;
    // Points the prefix query at the server's table, while the terminal's local database keeps its
    // own copy.
    a.form2.Ado_PrefixoGtin.apontar(servidor.fonte());
    EXPECT_TRUE(NFCe::Valida_GTIN(a.ctx, "7891000315507"));
    // The shop's own table decides: a prefix it lacks is not a GTIN, whatever the local copy says.
    executaSql(servidor.banco(), "DELETE FROM Tb_PrefixoGtin WHERE Prefixo = '789'");
    // The same code was accepted a moment ago. No map of prefixes is passed here, so the second
    // call has to see the deleted row.
    EXPECT_FALSE(NFCe::Valida_GTIN(a.ctx, "7891000315507"));
    // A server that does not answer: the local copy.
    ServidorConfig morto = servidor.config();
    // Everything but the port stays right, so the failure is one of connection, and the answer
    // must come from the local copy, where 789 was not deleted.
    morto.porta = 1;
    a.form2.Ado_PrefixoGtin.apontar(FonteDados::doServidor(morto));
    EXPECT_TRUE(NFCe::Valida_GTIN(a.ctx, "7891000315507"));
}

// The last element counts because an answer nests one result in another: in the first case cStat
// 104 is about the batch and the inner 100 about the note itself.
TEST(LeTagXml, ReadsTheLastElementOfThatName) {
    struct Caso {
        const char* tag;
        const char* xml;
        const char* esperado;
    };
    // An empty element, an absent one, a missing closing tag and an empty answer give the same
    // empty text, so a caller cannot tell them apart by the result.
    const Caso casos[] = {
        {"xMotivo", "<retEnviNFe><cStat>104</cStat><protNFe><infProt><cStat>100</cStat><xMotivo>Autorizado o uso da "
                    "NF-e</xMotivo></infProt></protNFe></retEnviNFe>",
         "Autorizado o uso da NF-e"},
        {"cStat", "<a><cStat>104</cStat><b><cStat>100</cStat></b></a>", "100"}, // the last one
        {"xMotivo", "<a><xMotivo></xMotivo></a>", ""},                          // empty element
        {"xMotivo", "<a><xMotivo>Rejeição: Duplicidade de NF-e</a>", ""},       // no closing tag
        {"nProt", "<a><cStat>100</cStat></a>", ""},                             // absent
        {"digVal", "<digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal>", "vFL68WETQ+mvj1aJAMDx+oVi928="},
        {"cStat", "", ""},
        // Only the bare tag: an element of that name with attributes is not the value sought.
        {"cStat", "<a><cStat>100</cStat></a><cStat x=\"1\"/>", "100"},
        {"infProt", "<protNFe><infProt Id=\"ID1\"><cStat>100</cStat></infProt></protNFe>", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(NFCe::Le_Tag_Xml(c.tag, QString::fromUtf8(c.xml)), QString::fromUtf8(c.esperado)) << c.xml;
}

} // namespace
