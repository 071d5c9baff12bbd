/*
 * Builds a one-item NFC-e and has the external xmlsec1 program sign it, so tests get a signed note
 * without the program's own converter. The access key is computed first, because the note's Id,
 * its signature reference and its check-digit field are all derived from it. The filled template
 * then goes through a temporary folder to the tool, and the signed bytes are read back. A failed
 * write or signing is reported as text in the result, with the XML left empty.
 */
#include "nfce/NotaTeste.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace lumivo::teste {

QString ChaveTeste(int nNF, const QString& cNF, int tpEmis) {
    // The number is zero-padded to nine places (7 becomes 000000007), so an eight-digit cNF and a
    // one-digit tpEmis give 43 digits before the check digit.
    const QString k = QStringLiteral("3524030000000000019165") + QStringLiteral("001") + QString::number(nNF).rightJustified(9, QLatin1Char('0')) +
        QString::number(tpEmis) + cNF;
    int soma = 0, peso = 2;
    // Modulo 11 from the rightmost digit, with weights running 2 to 9 and starting over. For nNF
    // 1, cNF 12345670 and tpEmis 1 the sum is 350, the remainder 9 and the check digit 2.
    for (qsizetype i = k.size() - 1; i >= 0; --i) {
        soma += k[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which don't fit in one digit, so both become 0.
    return k + QString::number(r < 2 ? 0 : 11 - r);
}

NotaTeste NotaAssinada(const QString& pkcs12, const QString& pin, int nNF, const QString& cNF, int tpAmb) {
    NotaTeste n;
    // Relies on the default tpEmis of 1, which must match the fixed tpEmis in the template below.
    n.chave = ChaveTeste(nNF, cNF);
    // %1 fills both the Id and the Reference URI, which must agree for the signature to find its
    // target. The empty digest, signature and certificate elements are for xmlsec1 to fill.
    const QString xml =
        QStringLiteral(
            "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><cUF>35</cUF>"
            "<cNF>%2</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie><nNF>%3</nNF>"
            "<dhEmi>2024-03-05T14:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
            "<tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>%4</cDV><tpAmb>%5</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
            "<indPres>1</indPres><procEmi>0</procEmi><verProc>Lumivo 1.0</verProc></ide><emit><CNPJ>00000000000191</CNPJ>"
            "<xNome>LOJA TESTE LTDA</xNome><enderEmit><xLgr>RUA A</xLgr><nro>1</nro><xBairro>CENTRO</xBairro>"
            "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP></enderEmit><IE>111111111111</IE>"
            "<CRT>1</CRT></emit><det nItem=\"1\"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN>"
            "<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd><NCM>21069090</NCM>"
            "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.00</vUnCom><vProd>10.00</vProd>"
            "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>10.00</vUnTrib>"
            "<indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
            "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto></det>"
            "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
            "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>10.00</vProd>"
            "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
            "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>10.00</vNF>"
            "</ICMSTot></total><transp><modFrete>9</modFrete></transp><pag><detPag><tPag>01</tPag><vPag>10.00</vPag>"
            "</detPag></pag></infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#NFe%1\">"
            "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue></DigestValue></Reference>"
            "</SignedInfo><SignatureValue></SignatureValue><KeyInfo><X509Data/></KeyInfo></Signature></NFe>")
            .arg(n.chave, cNF, QString::number(nNF), n.chave.right(1), QString::number(tpAmb));
    // The folder is deleted on return, so the signed file must be read before then.
    QTemporaryDir dir;
    QFile modelo(dir.filePath(QStringLiteral("modelo.xml")));
    if (!modelo.open(QIODevice::WriteOnly) || modelo.write(xml.toUtf8()) < 0) {
        n.erro = QStringLiteral("modelo não gravado");
        return n;
    }
    // Closing flushes the buffered text, so the tool reads a complete file.
    modelo.close();
    QProcess p;
    // Without a DTD, xmlsec1 must be told that Id on infNFe is an identifier, or the "#NFe..."
    // reference can't be resolved.
    p.start(QStringLiteral("xmlsec1"),
            {"--sign", "--pkcs12", pkcs12, "--pwd", pin, "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe",
             "--output", dir.filePath(QStringLiteral("assinado.xml")), modelo.fileName()});
    // The wait also fails when the tool can't start, and then the error may hold only the prefix.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        n.erro = QStringLiteral("xmlsec1 --sign: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return n;
    }
    QFile assinado(dir.filePath(QStringLiteral("assinado.xml")));
    if (assinado.open(QIODevice::ReadOnly))
        n.xml = assinado.readAll();
    return n;
}

} // namespace lumivo::teste
