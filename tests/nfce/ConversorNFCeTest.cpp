/*
 * Turns notes handed over as ID=value fields into NFC-e XML and compares the text, or the errors,
 * with what is expected. A FluxoNFCe holds the fields; aplica feeds them to a ConversorNFCe,
 * FechaNota checks and assembles the note, and XmlGerado returns it. Problems are gathered and
 * raised together by FechaNota as one ErroComponenteNFCe, after which the XML is empty. Most tests
 * fix the numeric code, because the key and its check digit depend on it.
 */
#include "nfce/ComponenteNFCe.h"
#include "nfce/ConversorNFCe.h"
#include "nfce/FluxoNFCe.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// 35 2612 11222333000181 65 001 000001234 1 27180465: check digit 1 (sum 538, remainder 10).
const QString kChave = QStringLiteral("35261211222333000181650010000012341271804651");

// A converter whose numeric code is always 27180465, so the same fields give the same key and the
// texts can be compared exactly.
ConversorNFCe conversorFixo() {
    ConversorNFCe c;
    c.DefineVersaoEsquema(QStringLiteral("PL_009k"));
    c.DefineFonteCodigoNumerico([] { return 27180465u; });
    return c;
}

// Uses a new converter each time, so no state passes from one note to the next. An error from
// FechaNota is not caught and fails the calling test.
QString gera(const FluxoNFCe& f) {
    ConversorNFCe c = conversorFixo();
    f.aplica(c);
    c.FechaNota();
    return c.XmlGerado();
}

// The problems FechaNota raised, or none.
QStringList errosDe(const FluxoNFCe& f, QString* xml = nullptr) {
    // The XML is copied out only when FechaNota fails. On success xml keeps what the caller put
    // there, and the empty list is the sign that the note closed.
    ConversorNFCe c = conversorFixo();
    f.aplica(c);
    try {
        c.FechaNota();
    } catch (const ErroComponenteNFCe& e) {
        if (xml)
            *xml = c.XmlGerado();
        return e.erros();
    }
    return {};
}

std::string mostra(const QStringList& l) { return l.join(u'\n').toStdString(); }

TEST(ConversorNFCe, NotaComChaveIdPrimeiroESemEspacosEntreElementos) {
    const QString xml = gera(FluxoBase());
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe") +
                               kChave + QStringLiteral("\" versao=\"4.00\"><ide><cUF>35</cUF><cNF>27180465</cNF>")))
        << xml.left(200).toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpEmis>1</tpEmis><cDV>1</cDV><tpAmb>2</tpAmb>")));
    // What the emission reads back: 44 characters 14 after "infNFe Id=".
    EXPECT_EQ(xml.mid(xml.lastIndexOf(QStringLiteral("infNFe Id=")) + 14, 44), kChave);
    EXPECT_FALSE(xml.contains(u'\n'));
    EXPECT_FALSE(xml.contains(QStringLiteral("> <")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</infNFe></NFe>")));
    // Schema order whatever the hand-over order: totals and payments after the items.
    EXPECT_TRUE(xml.contains(QStringLiteral("</det><total><ICMSTot><vBC>20.00</vBC><vICMS>3.60</vICMS>"
                                            "<vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<transp><modFrete>9</modFrete></transp><pag><detPag><indPag>0</indPag>"
                                            "<tPag>01</tPag><vPag>50.00</vPag></detPag><vTroco>7.70</vTroco></pag>"
                                            "<infAdic><infCpl>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<autXML><CNPJ>33444555000172</CNPJ></autXML><det nItem=\"1\">")));
}

// Shuffles the hand-over of the fields and expects identical text, so the converter must place
// fields by its own layout and not by arrival. The seeds are fixed, so a failing order can be
// reproduced.
TEST(ConversorNFCe, OrdemDeEntregaNaoMudaOsBytes) {
    const FluxoNFCe base = FluxoBase();
    const QString esperado = gera(base);
    for (unsigned semente : {1u, 7u, 42u, 2026u})
        EXPECT_EQ(gera(base.embaralhado(semente)), esperado) << "semente " << semente;
}

// The tax situation of the item picks the ICMS group, and with it the fields that are written. 40,
// 41 and 50 share the group ICMS40 and differ only in the CST inside it.
TEST(ConversorNFCe, VarianteDoICMSPelaSituacaoTributaria) {
    struct Caso {
        const char* situacao;
        const char* grupo; // the ICMS group as written
        bool pisCofins;
    };
    // In the case of 20 the figures tie together: a base of 20.00 reduced by 58.33% is 8.33, and
    // 18% of that is 1.50. The flag at the end of each case says whether the taxed PIS and COFINS
    // groups are expected.
    const Caso casos[] = {
        {"00", "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>20.00</vBC><pICMS>18.00</pICMS>"
               "<vICMS>3.60</vICMS><pFCP>0.00</pFCP><vFCP>0.00</vFCP></ICMS00></ICMS>", true},
        {"20", "<ICMS><ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>58.33</pRedBC><vBC>8.33</vBC>"
               "<pICMS>18.00</pICMS><vICMS>1.50</vICMS><vBCFCP>0.00</vBCFCP><pFCP>2.00</pFCP><vFCP>0.00</vFCP>"
               "</ICMS20></ICMS>", true},
        {"40", "<ICMS><ICMS40><orig>0</orig><CST>40</CST></ICMS40></ICMS>", false},
        {"41", "<ICMS><ICMS40><orig>0</orig><CST>41</CST></ICMS40></ICMS>", false},
        {"50", "<ICMS><ICMS40><orig>0</orig><CST>50</CST></ICMS40></ICMS>", false},
        {"60", "<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>", true},
        {"61", "<ICMS><ICMS61><orig>0</orig><CST>61</CST><qBCMonoRet>0.00</qBCMonoRet><adRemICMSRet>0.00"
               "</adRemICMSRet><vICMSMonoRet>0.00</vICMSMonoRet></ICMS61></ICMS>", true},
        {"102", "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>", false},
        {"500", "<ICMS><ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>0.00</vBCSTRet><pST>2.00</pST>"
                "<vICMSSTRet>0.00</vICMSSTRet><vBCFCPSTRet>0.00</vBCFCPSTRet><pFCPSTRet>2.00</pFCPSTRet>"
                "<vFCPSTRet>0.00</vFCPSTRet></ICMSSN500></ICMS>", false},
    };
    for (const Caso& c : casos) {
        FluxoNFCe f = FluxoBase();
        // A single item replaces those of the base flow, so a group found in the XML can only come
        // from the situation being tested.
        f.itens = {Item(1, QString::fromLatin1(c.situacao))};
        const QString xml = gera(f);
        EXPECT_TRUE(xml.contains(QString::fromLatin1(c.grupo))) << c.situacao << "\n" << xml.toStdString();
        // Compared in both directions: the group must be present where the flag is true and absent
        // where it is false. Its amount is 1.65% of 20.00, or 0.33.
        EXPECT_EQ(xml.contains(QStringLiteral("<PIS><PISAliq><CST>01</CST><vBC>20.00</vBC><pPIS>1.65</pPIS>"
                                              "<vPIS>0.33</vPIS></PISAliq></PIS><COFINS><COFINSAliq>")),
                  c.pisCofins)
            << c.situacao;
    }
}

// PIS and COFINS choose their groups independently, each by its own CST: here 04 leads to PISNT
// and 99 to COFINSOutr in the same item.
TEST(ConversorNFCe, PisECofinsPeloCst) {
    FluxoNFCe f = FluxoBase();
    f.itens = {Item(1, "60")};
    // PISNT carries the CST alone, so the rate, the base and the amount are taken out of the flow.
    f.remove("pPIS_Q08");
    f.remove("vBC_Q07");
    f.remove("vPIS_Q09");
    f.troca("CST_Q06", "04");
    f.troca("CST_S06", "99");
    // COFINSOutr is still written without its rate, with just the base and the amount.
    f.remove("pCOFINS_S08");
    const QString xml = gera(f);
    EXPECT_TRUE(xml.contains(QStringLiteral("<PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS><COFINSOutr><CST>99</CST>"
                                            "<vBC>20.00</vBC><vCOFINS>1.52</vCOFINS></COFINSOutr></COFINS>")))
        << xml.toStdString();
}

// The recipient is optional, and when given it goes between the issuer and autXML, identified by
// CPF or by CNPJ.
TEST(ConversorNFCe, DestinatarioCpfCnpjOuNenhum) {
    FluxoNFCe f = FluxoBase();
    EXPECT_FALSE(gera(f).contains(QStringLiteral("<dest>")));

    f.inicio += DestinatarioCpf();
    // Homologation names the recipient as the authority requires.
    EXPECT_TRUE(gera(f).contains(QStringLiteral(
        "</emit><dest><CPF>12345678909</CPF><xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"
        "<enderDest><xLgr>AVENIDA PAULISTA</xLgr><nro>1000</nro><xBairro>BELA VISTA</xBairro><cMun>3550308</cMun>"
        "<xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01310100</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderDest>"
        "<indIEDest>9</indIEDest></dest><autXML>")));

    // Replaces the whole opening part, because adding to it would keep the CPF recipient of the
    // step before.
    f.inicio = IdentificacaoEmitente() + DestinatarioSoCnpj();
    // A document without address: the empty address group is left out.
    EXPECT_TRUE(gera(f).contains(
        QStringLiteral("</emit><dest><CNPJ>11444777000161</CNPJ><indIEDest>9</indIEDest></dest><autXML>")));
}

// In the test environment the first item alone takes the fixed description. The base flow has two
// items of the same name, so one keeps its own there, and both do in production.
TEST(ConversorNFCe, HomologacaoTrocaADescricaoDoPrimeiroItemSo) {
    FluxoNFCe f = FluxoBase();
    QString xml = gera(f);
    EXPECT_EQ(xml.count(QStringLiteral("<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>")),
              1);
    EXPECT_TRUE(xml.contains(QStringLiteral("<xProd>ARROZ TIPO 1 5KG</xProd>")));
    f.troca("tpAmb_B24", "1");
    xml = gera(f);
    EXPECT_FALSE(xml.contains(QStringLiteral("HOMOLOGACAO")));
    EXPECT_EQ(xml.count(QStringLiteral("<xProd>ARROZ TIPO 1 5KG</xProd>")), 2);
}

// Numbers and texts are normalised on the way out: 050.5 becomes 50.50, leading zeros leave the
// series and the number, and outer spaces leave the name.
TEST(ConversorNFCe, ValoresNaFormaDoEsquema) {
    FluxoNFCe f = FluxoBase();
    f.troca("vPag_YA03", "050.5");
    f.troca("nNF_B08", "0001234");
    f.troca("serie_B07", "001");
    f.troca("xNome_C03", "  LOJA EXEMPLO COMERCIO LTDA  ");
    f.troca("vDesc_I17", "0.00"); // no zero discount in the schema: left out
    const QString xml = gera(f);
    EXPECT_TRUE(xml.contains(QStringLiteral("<vPag>50.50</vPag>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<serie>1</serie><nNF>1234</nNF>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<xNome>LOJA EXEMPLO COMERCIO LTDA</xNome>")));
    // The number of decimal places depends on the field: three in the quantity and five in the
    // unit price, against two in the payment.
    EXPECT_TRUE(xml.contains(QStringLiteral("<qCom>2.000</qCom><vUnCom>10.00000</vUnCom>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<vDesc>0")));
}

// The emission type is part of the key, so changing it from 1 to 9 also changes the check digit:
// the sum goes from 538 to 554, remainder 4, digit 7.
TEST(ConversorNFCe, ContingenciaLevaDataEJustificativaENaChave) {
    FluxoNFCe f = FluxoBase();
    Contingencia(f);
    const QString xml = gera(f);
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpEmis>9</tpEmis><cDV>7</cDV>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("NFe35261211222333000181650010000012349271804657")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<verProc>000</verProc><dhCont>2026-12-16T10:00:00-03:00</dhCont><xJust>"
                                            "NFC-e emitida em modo contingência devido a problemas tecnicos</xJust></ide>")));
}

// Issuing the same note twice must not repeat the key, which is why this test leaves the numeric
// code to the default source.
TEST(ConversorNFCe, MesmoNumeroDuasVezesDaDoisCodigosNumericos) {
    QStringList codigos;
    for (int i = 0; i < 2; ++i) {
        ConversorNFCe c; // the system's source
        FluxoBase().aplica(c);
        c.FechaNota();
        const QString xml = c.XmlGerado();
        // In the 44 digits the first 43 are what the check digit covers, and the numeric code
        // starts at offset 35, after 2+4+14+2+3+9+1 digits.
        const QString chave = xml.mid(xml.indexOf(QStringLiteral("infNFe Id=")) + 14, 44);
        EXPECT_EQ(chave.mid(43).toInt(), nfce::DigitoVerificador(chave.left(43)));
        codigos << chave.mid(35, 8);
    }
    // Both notes have the same fields, so only the drawn codes can differ.
    EXPECT_NE(codigos[0], codigos[1]);
}

// Each case spoils a good flow in one way and expects the affected fields to be named in the
// errors. FechaNota reports what it finds together instead of stopping at the first problem, as
// the case with three faults shows.
TEST(ConversorNFCe, EntradaRuimDaUmErroPorCampoESemXml) {
    struct Caso {
        const char* nome;
        void (*muda)(FluxoNFCe&);
        // Fragments to look for, not whole messages. Two of them may be met by the same error, as
        // could happen with the CPF and the CNPJ of one recipient.
        QStringList esperados; // each named in its own error
    };
    const Caso casos[] = {
        {"ID desconhecido", [](FluxoNFCe& f) { f.inicio << "xyz_B99=1"; }, {"xyz_B99"}},
        {"letras no valor", [](FluxoNFCe& f) { f.troca("vPag_YA03", "10,5x"); }, {"vPag_YA03"}},
        {"obrigatório vazio", [](FluxoNFCe& f) { f.troca("xNome_C03", ""); }, {"xNome_C03"}},
        {"obrigatório ausente", [](FluxoNFCe& f) { f.remove("vNF_W16"); }, {"vNF_W16"}},
        {"cNF informado", [](FluxoNFCe& f) { f.inicio << "cNF_B03=004640327"; }, {"cNF_B03"}},
        {"cDV informado", [](FluxoNFCe& f) { f.inicio << "cDV_B23=3"; }, {"cDV_B23"}},
        {"seis campos zero do CSOSN 102",
         [](FluxoNFCe& f) {
             // A zero does not excuse these fields: the group ICMSSN102 has no place for them, so
             // each of the six is reported even at 0.00.
             f.itens[0] = Item(1, "102") + QStringList{"pCredSN_N29=0.00", "vCredICMSSN_N30=0.00", "modBC_N13=3",
                                                       "vBC_N15=0.00", "pICMS_N16=0.00", "vICMS_N17=0.00"};
         },
         {"pCredSN_N29", "vCredICMSSN_N30", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"}},
        {"código de pagamento fora da tabela", [](FluxoNFCe& f) { f.pagamentos = {Pagamento("08", "50.00")}; },
         {"tPag_YA02"}},
        {"situação tributária não atendida", [](FluxoNFCe& f) { f.itens[0] = Item(1, "10"); }, {"CST_N12"}},
        {"sem situação tributária",
         [](FluxoNFCe& f) {
             // Without a situation no group can be chosen, and the one error names both codes that
             // could supply it.
             f.remove("CST_N12");
         },
         {"CST_N12 (item 1) ou CSOSN_N12a"}},
        {"ICMS00 sem alíquota", [](FluxoNFCe& f) { f.itens[0].removeAll("pICMS_N16=18.00"); }, {"pICMS_N16"}},
        {"contingência sem justificativa", [](FluxoNFCe& f) { f.troca("tpEmis_B22", "9"); }, {"dhCont_B28", "xJust_B29"}},
        {"número de item repetido", [](FluxoNFCe& f) { f.itens[1].replace(0, "nItem_H02=1"); }, {"nItem_H02"}},
        {"campo de item fora do item", [](FluxoNFCe& f) { f.totais << "cProd_I02=123"; }, {"cProd_I02"}},
        {"CNPJ com letras", [](FluxoNFCe& f) { f.troca("CNPJ_C02", "11.222.333/0001-81"); }, {"CNPJ_C02"}},
        {"CPF e CNPJ no destinatário",
         [](FluxoNFCe& f) {
             f.inicio += DestinatarioCpf();
             f.inicio << "CNPJ_E02=11444777000161";
         },
         {"CNPJ_E02", "CPF_E03"}},
        {"nome não confere com o ID", [](FluxoNFCe& f) { f.inicio << "xFant_C03=OUTRO"; }, {"xFant_C03"}},
        {"sem pagamento", [](FluxoNFCe& f) { f.pagamentos.clear(); }, {"pagamento"}},
        {"três erros de uma vez",
         [](FluxoNFCe& f) {
             f.troca("vProd_W07", "abc");
             f.troca("dhEmi_B09", "16/12/2026");
             f.troca("UF_C12", "");
         },
         {"vProd_W07", "dhEmi_B09", "UF_C12"}},
    };
    for (const Caso& c : casos) {
        FluxoNFCe f = FluxoBase();
        c.muda(f);
        // A marker that FechaNota cannot have produced. It has to be overwritten by an empty text,
        // which proves both that the exception came and that no XML was left.
        QString xml = QStringLiteral("?");
        const QStringList erros = errosDe(f, &xml);
        EXPECT_FALSE(erros.isEmpty()) << c.nome;
        EXPECT_TRUE(xml.isEmpty()) << c.nome;
        for (const QString& esperado : c.esperados) {
            const auto nomeia = [&](const QString& e) { return e.contains(esperado); };
            // Exactly one, so a field that is reported twice fails just like one that is not
            // reported.
            EXPECT_EQ(std::count_if(erros.begin(), erros.end(), nomeia), 1)
                << c.nome << ": " << esperado.toStdString() << " em\n" << mostra(erros);
        }
    }
}

// Amounts are handled as text: outer spaces, leading zeros and surplus trailing zeros go, and
// missing decimals are filled in. Anything that would need rounding or another separator is
// refused.
TEST(ConversorNFCe, DecimaisNaFormaDoEsquemaOuRecusadosComOTextoDoErro) {
    struct Caso {
        const char* dado;
        const char* xml;  // the value written, or none
        const char* erro; // the one error, or none
    };
    // vPag takes two decimals and up to 13 integer digits. 1.23000 passes because only zeros go
    // beyond the second place, while 1.234 would lose a digit; 12345678901234 has 14 digits and is
    // refused.
    const Caso casos[] = {
        {"0010.100", "<vPag>10.10</vPag>", nullptr},
        {"7", "<vPag>7.00</vPag>", nullptr},
        {"000", "<vPag>0.00</vPag>", nullptr},
        {" 1.23000 ", "<vPag>1.23</vPag>", nullptr},
        {"1.234", nullptr, "vPag_YA03 (pagamento 1): \"1.234\" tem mais de 2 casas decimais"},
        {"1.", nullptr, "vPag_YA03 (pagamento 1): \"1.\" não é um valor numérico (use ponto como separador decimal)"},
        {".5", nullptr, "vPag_YA03 (pagamento 1): \".5\" não é um valor numérico (use ponto como separador decimal)"},
        {"1.2.3", nullptr, "vPag_YA03 (pagamento 1): \"1.2.3\" não é um valor numérico (use ponto como separador decimal)"},
        {"1,5", nullptr, "vPag_YA03 (pagamento 1): \"1,5\" não é um valor numérico (use ponto como separador decimal)"},
        {"+1.5", nullptr, "vPag_YA03 (pagamento 1): \"+1.5\" não é um valor numérico (use ponto como separador decimal)"},
        {"12345678901234", nullptr, "vPag_YA03 (pagamento 1): \"12345678901234\" tem mais de 13 algarismos inteiros"},
    };
    for (const Caso& c : casos) {
        FluxoNFCe f = FluxoBase();
        f.troca("vPag_YA03", QString::fromUtf8(c.dado));
        QString xml;
        const QStringList erros = errosDe(f, &xml);
        if (c.erro) {
            // The whole list is compared, so a bad amount must not bring further errors with it.
            EXPECT_EQ(erros, QStringList{QString::fromUtf8(c.erro)}) << c.dado << ": " << mostra(erros);
        } else {
            EXPECT_TRUE(erros.isEmpty()) << c.dado << ": " << mostra(erros);
            // The note is generated again because errosDe returns no XML when the note closes
            // without errors.
            EXPECT_TRUE(gera(f).contains(QString::fromUtf8(c.xml))) << c.dado;
        }
    }
    // A zero where the schema takes none is no value; a second discount on the item is an error.
    FluxoNFCe f = FluxoBase();
    // Item 2 of the base flow already has a discount, so this line makes a second one. The zero
    // freight on item 1 must pass without a word, which the comparison with a single error
    // confirms.
    f.itens[1] << "vDesc_I17=3.00";
    f.itens[0] << "vFrete_I15=000.000";
    const QStringList erros = errosDe(f);
    EXPECT_EQ(erros, QStringList{"vDesc_I17 (item 2): informado mais de uma vez"}) << mostra(erros);
}

// The fields are handed over as N17, N13, N29 and the errors come back as N13, N17, N29, each with
// its item and the group that was chosen.
TEST(ConversorNFCe, CamposSemLugarNomeadosNaOrdemDoLeiaute) {
    FluxoNFCe f = FluxoBase();
    f.itens[0] = Item(1, "102") + QStringList{"vICMS_N17=1.00", "modBC_N13=3", "pCredSN_N29=2.00"};
    const QStringList esperados{
        "modBC_N13 (item 1): campo sem lugar nos grupos escolhidos para a nota (ICMSSN102)",
        "vICMS_N17 (item 1): campo sem lugar nos grupos escolhidos para a nota (ICMSSN102)",
        "pCredSN_N29 (item 1): campo sem lugar nos grupos escolhidos para a nota (ICMSSN102)"};
    const QStringList erros = errosDe(f);
    EXPECT_EQ(erros, esperados) << mostra(erros);
}

// Takes Qt's own XML writer as the reference for escaping: &, <, > and the double quote are
// replaced, while the apostrophe and the accented letters stay as they are.
TEST(ConversorNFCe, CaracteresEspeciaisEscritosComoOEscritorXmlDoQt) {
    FluxoNFCe f = FluxoBase();
    // Production, because in the test environment the description of the first item would be
    // replaced by the fixed text.
    f.troca("tpAmb_B24", "1");
    const QString descricao = QStringLiteral("FEIJÃO & ARROZ <5KG> \"TIPO 1\" D'ÁGUA ºª§");
    f.itens[0].replace(2, "xProd_I04=" + descricao);
    const QString xml = gera(f);
    QString esperado;
    QXmlStreamWriter w(&esperado);
    w.writeTextElement(QStringLiteral("xProd"), descricao);
    EXPECT_EQ(esperado, QStringLiteral("<xProd>FEIJÃO &amp; ARROZ &lt;5KG&gt; &quot;TIPO 1&quot; D'ÁGUA ºª§</xProd>"));
    EXPECT_TRUE(xml.contains(esperado)) << xml.toStdString();
}

// The converter expects NovaNota first, then the fields and closed items, then FechaNota. A field
// or a closing without an open note raises an error at the call itself.
TEST(ConversorNFCe, ChamadasForaDeOrdem) {
    ConversorNFCe c;
    EXPECT_THROW(c.SetCampo(QStringLiteral("mod_B06=65")), ErroComponenteNFCe);
    try {
        c.FechaNota();
        ADD_FAILURE() << "FechaNota sem NovaNota";
    } catch (const ErroComponenteNFCe& e) {
        EXPECT_EQ(e.descricao(), QStringLiteral("FechaNota chamado sem NovaNota."));
    }
    // A schema version that is not accepted is refused when it is set, before any note is begun.
    EXPECT_THROW(c.DefineVersaoEsquema(QStringLiteral("PL_008i2")), ErroComponenteNFCe);

    // An item left open is reported with the fields, and no XML comes out.
    FluxoNFCe f = FluxoBase();
    ConversorNFCe d = conversorFixo();
    f.aplica(d);
    // The flow is complete by itself, so the item opened here and not closed is the one thing
    // wrong with the note.
    d.NovoItem();
    EXPECT_THROW(d.FechaNota(), ErroComponenteNFCe);
    EXPECT_TRUE(d.XmlGerado().isEmpty());
}

} // namespace
