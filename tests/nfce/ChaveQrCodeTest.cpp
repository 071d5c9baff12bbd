/*
 * Checks the access key and the QR Code text of an NFC-e against values worked out outside the
 * program. The key tests go from the check digit to the assembled 44-digit key and the rules for
 * its eight-digit code; the QR tests then hand finished keys to MontaQrCode. Failures come back as
 * values: -1 from DigitoVerificador, an empty string from ComporChave, and an empty texto with a
 * filled erro from MontaQrCode.
 */
#include "nfce/ChaveAcessoNFCe.h"
#include "nfce/QrCodeNFCe.h"

#include <gtest/gtest.h>

using namespace lumivo::nfce;

namespace {

// Check digits worked by hand (weights 2..9 from the right, sum mod 11).
TEST(ChaveAcesso, DigitoVerificadorDeVetoresCalculadosAMao) {
    struct Caso {
        const char* digitos43;
        int dv;
    };
    // A remainder of 0 or 1 gives digit 0, otherwise the digit is 11 minus the remainder: 644 mod
    // 11 = 6 gives 5. The last two vectors differ only in the ninth digit from the right, 1
    // against 9, where the weights have wrapped round to 2, so the sum rises by 8 × 2 = 16.
    const Caso casos[] = {
        {"5206043300991100250655012000000780026730161", 5}, // sum 644, remainder 6
        {"3526121122233300018165001000001234110000014", 0}, // sum 385, remainder 0
        {"3526121122233300018165001000001234110000023", 0}, // sum 386, remainder 1
        {"3526121122233300018165001000001234127180465", 1}, // sum 538, remainder 10
        {"3526121122233300018165001000001234927180465", 7}, // sum 554, remainder 4
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DigitoVerificador(QString::fromLatin1(c.digitos43)), c.dv) << c.digitos43;
    // Too few digits, or a letter among 43 characters, give -1, which cannot be taken for a digit.
    EXPECT_EQ(DigitoVerificador(u"123"), -1);
    EXPECT_EQ(DigitoVerificador(u"520604330099110025065501200000078002673016X"), -1);
}

TEST(ChaveAcesso, ComporChaveAjustaAsLargurasDasPartes) {
    PartesChave p{"35", "2612", "11222333000181", "65", "1", "1234", "1", "27180465"};
    EXPECT_EQ(ComporChave(p), QStringLiteral("35261211222333000181650010000012341271804651"));
    p.emitente = "12345678909"; // CPF issuer: zero-padded to 14
    EXPECT_TRUE(ComporChave(p).startsWith(QStringLiteral("352612000123456789096500")));
    // Four digits do not fit the three places of the series, so no key comes out rather than a
    // truncated one.
    p.serie = "1000";
    EXPECT_TRUE(ComporChave(p).isEmpty());
}

TEST(ChaveAcesso, CodigoNumericoRecusaONumeroDaNotaRepeticoesESequencias) {
    // 90123456 and 89012345 count as sequences because 0 follows 9.
    for (const char* recusado : {"00000000", "99999999", "12345678", "90123456", "01234567", "89012345", "00001234"})
        EXPECT_FALSE(CodigoNumericoAceito(QString::fromLatin1(recusado), 1234)) << recusado;
    EXPECT_TRUE(CodigoNumericoAceito(u"27180465", 1234));
    EXPECT_TRUE(CodigoNumericoAceito(u"00001234", 1235));

    // A source that first yields refused codes: the draw goes on until one is accepted.
    const quint32 sequencia[] = {1234, 11111111, 23456789, 27180465};
    // Counts the draws: 1234 pads to 00001234, the note's own number, 11111111 repeats and
    // 23456789 is a sequence. The fourth must stay acceptable, since the array ends there.
    int i = 0;
    EXPECT_EQ(SorteiaCodigoNumerico(1234, [&] { return sequencia[i++]; }), QStringLiteral("27180465"));
    EXPECT_EQ(i, 4);

    const FonteCodigoNumerico sistema = FonteCodigoNumericoSistema();
    EXPECT_NE(SorteiaCodigoNumerico(1234, sistema), SorteiaCodigoNumerico(1234, sistema));
}

// Expected hashes computed outside the program from the documented text (parameters after
// "p=", then the CSC with no separator):
//   printf '%s' '35261211222333000181650010000012341271804651|2|2|1A1B2C...E5F6' | sha1sum
TEST(QrCode, VersaoDoisOnLineEOffLineConferemComSha1Externo) {
    const QString csc = QStringLiteral("A1B2C3D4E5F6A1B2C3D4E5F6A1B2C3D4E5F6");
    DadosQrCode d;
    d.urlQrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
    d.chave = QStringLiteral("35261211222333000181650010000012341271804651");
    d.tpAmb = 2;
    d.idCsc = QStringLiteral("000001");
    d.csc = csc;
    // The identifier 000001 is written as 1, and the CSC enters the hash but not the text.
    QrCode qr = MontaQrCode(d);
    ASSERT_TRUE(qr.erro.isEmpty()) << qr.erro.toStdString();
    EXPECT_EQ(qr.texto, QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
                                       "35261211222333000181650010000012341271804651|2|2|1|"
                                       "050CD02F0EB1AF89A0E0CD36FD7BEDB724BC684A"));

    d.tpAmb = 1;
    d.idCsc = QStringLiteral("123456");
    EXPECT_TRUE(MontaQrCode(d).texto.endsWith(QStringLiteral("|2|1|123456|61FA82D873494BA34CBC7838C79BBDF6DFA15D50")));

    // Off-line: printf '%s' 'OwXqRMs6YcTmCMl4bT4/TxPzqJY=' | od -An -tx1 gives the digVal.
    d.tpAmb = 2;
    d.idCsc = QStringLiteral("000001");
    d.chave = QStringLiteral("35261211222333000181650010000012349271804657");
    // Contingency puts the day, the amount and the digest between the environment and the CSC
    // identifier.
    d.contingencia = true;
    d.diaEmissao = QStringLiteral("16");
    d.vNF = QStringLiteral("42.30");
    d.digestValue = QStringLiteral("OwXqRMs6YcTmCMl4bT4/TxPzqJY=");
    // The digest is the hexadecimal of its Base64 characters, not of the decoded bytes: O gives
    // 4F, w gives 77, and 28 characters give 56 digits.
    EXPECT_EQ(DigValQrCode(d.digestValue), QStringLiteral("4F775871524D73365963546D434D6C346254342F5478507A714A593D"));
    qr = MontaQrCode(d);
    EXPECT_EQ(qr.texto, QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
                                       "35261211222333000181650010000012349271804657|2|2|16|42.30|"
                                       "4F775871524D73365963546D434D6C346254342F5478507A714A593D|1|"
                                       "D438EBE0B1C1938256C1E4092E58A5D0F242A6D0"));
}

TEST(QrCode, FaltasDizemOQueFalta) {
    DadosQrCode d;
    d.urlQrCode = QStringLiteral("https://qr.exemplo/qrcode");
    d.chave = QStringLiteral("35261211222333000181650010000012341271804651");
    d.idCsc = QStringLiteral("000001");
    d.csc = QStringLiteral("SEGREDO");
    struct Caso {
        void (*muda)(DadosQrCode&);
        const char* trecho;
    };
    const Caso casos[] = {
        {[](DadosQrCode& x) { x.csc.clear(); }, "CSC"},
        {[](DadosQrCode& x) { x.idCsc = "1A"; }, "Identificador do CSC"},
        {[](DadosQrCode& x) { x.urlQrCode.clear(); }, "Endereço de consulta"},
        {[](DadosQrCode& x) { x.contingencia = true; }, "contingência"},
    };
    for (const Caso& c : casos) {
        // A fresh copy for each case, so that one fault alone explains the error.
        DadosQrCode x = d;
        c.muda(x);
        const QrCode qr = MontaQrCode(x);
        EXPECT_TRUE(qr.texto.isEmpty());
        EXPECT_TRUE(qr.erro.contains(QString::fromUtf8(c.trecho))) << qr.erro.toStdString();
        EXPECT_FALSE(qr.erro.contains(QStringLiteral("SEGREDO")));
    }
}

} // namespace
