// The checker itself: a small file that follows the layout passes, and each broken copy of it is
// caught with a message naming the fault.

#include "cotep/VerificaEfd.h"

#include <gtest/gtest.h>

namespace lumivo::teste::efd {
namespace {

// Builds one complete file whose counts agree with each other: 49 lines in all, 7 in block 0 and 4
// in block H. The 9990 count of 28 takes in 9001, the 25 lines of 9900, 9990 itself and 9999.
// Adding or dropping a line here means correcting its block total, its 9900 line, 9999 and the
// fragments the tests below search for.
QByteArray arquivoMinimo() {
    const char* linhas[] = {
        "|0000|004|0|01032026|31032026|LOJA SÃO JOÃO|11222333000181||GO|101010101|5208707|||A|1|",
        "|0001|0|",
        "|0005|LOJA|74000000|RUA A|1||CENTRO|6232321234||loja@exemplo.com|",
        "|0100|ANA|12345678909|GO001234|||RUA B|2||CENTRO|6232320000|6232320000||5208707|",
        "|0190|UN|UNIDADE|",
        "|0200|00000000000007|ARROZ|00000000000007|00000000000007|UN|00|||||17,00|",
        "|0990|7|",
        "|C001|1|",
        "|C990|2|",
        "|D001|1|", "|D990|2|", "|E001|1|", "|E990|2|", "|G001|1|", "|G990|2|",
        "|H001|0|",
        "|H005|31032026|10,00|",
        "|H010|00000000000007|UN|2,500|4,000000|10,00|0||||",
        "|H990|4|",
        "|1001|1|", "|1990|2|",
        "|9001|0|",
        "|9900|0000|1|", "|9900|0001|1|", "|9900|0005|1|", "|9900|0100|1|", "|9900|0190|1|",
        "|9900|0200|1|", "|9900|0990|1|", "|9900|C001|1|", "|9900|C990|1|", "|9900|D001|1|",
        "|9900|D990|1|", "|9900|E001|1|", "|9900|E990|1|", "|9900|G001|1|", "|9900|G990|1|",
        "|9900|H001|1|", "|9900|H005|1|", "|9900|H010|1|", "|9900|H990|1|", "|9900|1001|1|",
        "|9900|1990|1|", "|9900|9001|1|", "|9900|9900|25|", "|9900|9990|1|", "|9900|9999|1|",
        "|9990|28|",
        "|9999|49|",
    };
    QByteArray b;
    // The literals are UTF-8 and the file is Latin-1, so Ã takes one byte. The last line ends in
    // CR LF too, which lets a test append the EAD line straight after it.
    for (const char* l : linhas)
        b += QString::fromUtf8(l).toLatin1() + "\r\n";
    return b;
}

TEST(VerificaEfd, UmArquivoNoLeiautePassaComOEadForaDasContagens) {
    const ResultadoEfd r = verificaEfd(arquivoMinimo() + "EAD" + QByteArray(256, 'A') + "\r\n");
    EXPECT_TRUE(r.ok()) << r.relatorio();
    EXPECT_EQ(r.linhas.size(), 49);
    // 3 letters plus 256 bytes, without the closing CR LF.
    EXPECT_EQ(r.ead.size(), 259);
    // Field 0 is the record type, so index 11 is the twelfth field. The messages in the next test
    // count from 1: UN at index 5 is campo 6.
    EXPECT_EQ(r.doTipo(QStringLiteral("0200")).at(0).at(11), QStringLiteral("17,00"));
    EXPECT_EQ(r.campos(0).at(5), QStringLiteral("LOJA SÃO JOÃO"));
}

TEST(VerificaEfd, CadaDefeitoEApontado) {
    struct Caso {
        const char* de;
        const char* para;
        const char* mensagem;
    };
    // One change may upset several rules: dropping block D also puts the 9999 total off. So
    // mensagem names the fault the case is about, and other messages in the report do no harm.
    const Caso casos[] = {
        {"|0990|7|", "|0990|8|", "0990 diz 8"},
        {"|0990|7|", "|0990|07|", "contagem \"07\""},
        {"|H990|4|", "|H990|5|", "H990 diz 5"},
        {"|9999|49|", "|9999|50|", "9999 diz 50"},
        {"|9990|28|", "|9990|29|", "9990 diz 29"},
        {"|9900|0190|1|", "|9900|0190|2|", "9900 de 0190 diz 2"},
        {"|0200|00000000000007|ARROZ|00000000000007|00000000000007|UN|00|||||17,00|",
         "|0200|00000000000007|ARROZ|00000000000007|00000000000007|UN|00|||||17.00|", "17.00"},
        {"|H010|00000000000007|UN|2,500|4,000000|10,00|0||||", "|H010|00000000000007|UN|2,500|4,000000|10,00|0|||",
         "H010 com 9 campos"},
        {"|H005|31032026|10,00|", "|H005|31022026|10,00|", "data \"31022026\""},
        {"|H005|31032026|10,00|", "|H005|2026-03-31|10,00|", "data"},
        {"|C001|1|", "|C001|0|", "C001 com dados (0)"},
        {"|0005|LOJA|", "|0005|LO\nJA|", "byte de controle 10"},
        {"|D001|1|\r\n|D990|2|\r\n", "", "falta o bloco D"},
        {"|0190|UN|UNIDADE|", "0190|UN|UNIDADE|", "moldura"},
        {"|H010|00000000000007|UN|", "|H010|00000000000008|UN|", "H010 campo 2: \"00000000000008\" sem 0200"},
        {"|H010|00000000000007|UN|", "|H010|00000000000007|KG|", "H010 campo 3: \"KG\" sem 0190"},
        {"|0190|UN|UNIDADE|", "|0190|PC|PECA|", "0200 campo 6: \"UN\" sem 0190"},
    };
    for (const Caso& c : casos) {
        QByteArray b = arquivoMinimo();
        const QByteArray de = QString::fromUtf8(c.de).toLatin1();
        // replace() leaves the file as it was when the fragment is absent, so a stale fragment
        // stops the test here instead of looking like a fault the checker missed.
        ASSERT_TRUE(b.contains(de)) << c.de;
        // All matches are replaced: |C001|1| also occurs inside |9900|C001|1|, so both lines
        // change.
        b.replace(de, QString::fromUtf8(c.para).toLatin1());
        const ResultadoEfd r = verificaEfd(b);
        EXPECT_FALSE(r.ok()) << c.para;
        EXPECT_NE(r.relatorio().find(c.mensagem), std::string::npos) << c.para << "\n" << r.relatorio();
    }
}

TEST(VerificaEfd, NoveMilENoveCentosSoParaOsTiposPresentes) {
    QByteArray b = arquivoMinimo();
    b.replace("|9900|9999|1|\r\n", "|9900|9999|1|\r\n|9900|0150|0|\r\n");
    const ResultadoEfd r = verificaEfd(b);
    EXPECT_NE(r.relatorio().find("9900 de 0150 (0) sem nenhuma linha"), std::string::npos) << r.relatorio();

    QByteArray semLinha = arquivoMinimo();
    // This also leaves 24 lines of 9900 against the 25 declared, so the test looks for its own
    // message in the report.
    semLinha.replace("|9900|H010|1|\r\n", "");
    EXPECT_NE(verificaEfd(semLinha).relatorio().find("sem 9900 para H010"), std::string::npos);
}

} // namespace
} // namespace lumivo::teste::efd
