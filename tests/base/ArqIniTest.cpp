// INI files with the profile-file behaviour outside programs expect: missing pieces read as
// empty, writes keep everything else, names match in any case, values are cut at 254.
#include "base/Arq_INI.h"
#include "support/Fixtures.h"

#include <QFile>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// Reads without text translation, so that the tests compare the exact line endings. A file that
// cannot be opened gives empty bytes, the same as an empty file.
QByteArray conteudoIni(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so a second call on the same path replaces the whole file. The ASSERT
// leaves only this helper: the calling test goes on after a failed open.
void escrever(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

TEST(ArqINI, ArquivoSecaoOuChaveAusentesLeemVazio) {
    PastaDados p(false);
    EstadoGlobal g;
    // An old value is planted so that the test can tell a read that empties ValorIni from one that
    // leaves it alone.
    g.ValorIni = QStringLiteral("antigo");
    const QString ini = p.arquivo(QStringLiteral("atualizador.ini"));
    EXPECT_EQ(Arq_INI::LeINI(g, ini, QStringLiteral("MODULO"), QStringLiteral("WHO")), QString());
    EXPECT_EQ(g.ValorIni, QString());

    escrever(ini, "[MODULO]\r\nWHO=LUMIVO\r\n");
    // First the key is missing, then the section. The last read finds WHO in the same file, which
    // shows that the two empty results come from the names and not from an unreadable file.
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("MODULO"), QStringLiteral("DONE")), QString());
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("OUTRA"), QStringLiteral("WHO")), QString());
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("MODULO"), QStringLiteral("WHO")), QStringLiteral("LUMIVO"));
}

TEST(ArqINI, GravarCriaArquivoSecaoEChave) {
    PastaDados p(false);
    EstadoGlobal g;
    const QString ini = p.arquivo(QStringLiteral("sub/atualizador.ini"));
    Arq_INI::GravaINI(g, ini, QStringLiteral("MODULO"), QStringLiteral("WHO"), QStringLiteral("LUMIVO"));
    EXPECT_EQ(g.ResultadoGravaIni, 1);
    EXPECT_EQ(conteudoIni(ini), QByteArray("[MODULO]\r\nWHO=LUMIVO\r\n"));
    // The second key joins the existing section after WHO, without a second [MODULO] header.
    Arq_INI::GravaINI(g, ini, QStringLiteral("MODULO"), QStringLiteral("DONE"), QStringLiteral("0"));
    EXPECT_EQ(conteudoIni(ini), QByteArray("[MODULO]\r\nWHO=LUMIVO\r\nDONE=0\r\n"));
}

TEST(ArqINI, GravarMantemOutrasChavesSecoesEComentarios) {
    PastaDados p(false);
    const QString ini = p.arquivo(QStringLiteral("BemaFI32.ini"));
    escrever(ini,
             "; configuracao\r\n"
             "[Sistema]\r\n"
             "Porta=COM1\r\n"
             "Path=C:\\\r\n"
             "\r\n"
             "[Outra]\r\n"
             "Porta=manter\r\n");
    // The names are given in another case than the file's. The old line is replaced where it
    // stands, and the file keeps its own spelling, [Sistema] and Porta.
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("sistema"), QStringLiteral("PORTA"), QStringLiteral("USB")));
    // A new key goes right after the section's last key: Log=1 lands below Path and above the
    // blank line before [Outra].
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("Sistema"), QStringLiteral("Log"), QStringLiteral("1")));
    // A section that does not exist is added at the end of the file, with no blank line before it.
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("Nova"), QStringLiteral("Chave"), QStringLiteral("v")));
    EXPECT_EQ(conteudoIni(ini), QByteArray("; configuracao\r\n"
                                        "[Sistema]\r\n"
                                        "Porta=USB\r\n"
                                        "Path=C:\\\r\n"
                                        "Log=1\r\n"
                                        "\r\n"
                                        "[Outra]\r\n"
                                        "Porta=manter\r\n"
                                        "[Nova]\r\n"
                                        "Chave=v\r\n"));
    // Porta is in both sections, so this also checks that the write to Sistema did not reach the
    // second one.
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("OUTRA"), QStringLiteral("porta")), QStringLiteral("manter"));
}

TEST(ArqINI, NomesSemDiferencaDeCaixaEValoresAparados) {
    PastaDados p(false);
    const QString ini = p.arquivo(QStringLiteral("a.ini"));
    // Bare line feeds, spaces around the equals sign and after the value, and a quoted path: the
    // reads below expect the spaces and the quotes gone.
    escrever(ini, "[Modulo]\nWho = LUMIVO  \nPath=\"C:\\Lumivo\\Lumivo.exe\"\n");
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("MODULO"), QStringLiteral("WHO")), QStringLiteral("LUMIVO"));
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("modulo"), QStringLiteral("path")), QStringLiteral("C:\\Lumivo\\Lumivo.exe"));

    // A repeated section: the first one is the section, for reads and writes alike.
    escrever(ini, "[S]\r\nA=1\r\n[T]\r\nB=2\r\n[s]\r\nA=9\r\nC=3\r\n");
    // A is 1 in the first [S] and 9 in the later [s], so reading 1 shows which one counts. C is
    // only in the later one and reads as empty.
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("S"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("S"), QStringLiteral("C")), QString());
    // The write must put C into the first section; had it changed the C=3 of the later one, the
    // next read would still be empty.
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("4")));
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("S"), QStringLiteral("C")), QStringLiteral("4"));
}

TEST(ArqINI, ValorLongoCortadoEm254) {
    PastaDados p(false);
    EstadoGlobal g;
    const QString ini = p.arquivo(QStringLiteral("longo.ini"));
    QString valor;
    // The letters run through the alphabet, so a cut at the wrong place also shows in the text.
    // Index 253, the last one kept, is 253 % 26 = 19, the letter t.
    for (int i = 0; i < 300; ++i)
        valor += QChar(QLatin1Char(static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("S"), QStringLiteral("K"), valor));
    // The whole value is written; the read gives what the 255-character buffer held.
    EXPECT_TRUE(conteudoIni(ini).contains(valor.toLatin1()));
    // 254 characters are what a 255-character buffer holds beside its closing zero. The returned
    // value and ValorIni must both be cut.
    EXPECT_EQ(Arq_INI::LeINI(g, ini, QStringLiteral("S"), QStringLiteral("K")), valor.left(254));
    EXPECT_EQ(g.ValorIni.size(), 254);
}

TEST(ArqINI, ValorComAcentoEQuebraDeLinha) {
    PastaDados p(false);
    const QString ini = p.arquivo(QStringLiteral("c.ini"));
    // On disk each ã is the single byte E3, where UTF-8 would have C3 A3, so both the write and
    // the read have to convert.
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("S"), QStringLiteral("Nome"), QString::fromUtf8("Padaria São João")));
    EXPECT_TRUE(conteudoIni(ini).contains("Padaria S\xe3o Jo\xe3o")); // ANSI on disk
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("S"), QStringLiteral("Nome")), QString::fromUtf8("Padaria São João"));
    // A line break cannot smuggle another key into the file.
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("S"), QStringLiteral("X"), QStringLiteral("a\r\nDONE=1")));
    // Reads from S, the section where a raw line break would have put the DONE line.
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("S"), QStringLiteral("DONE")), QString());
}

TEST(ArqINI, GravacaoQueFalhaInformaZero) {
    PastaDados p(false);
    EstadoGlobal g;
    // A folder where the file should be: nothing can be written.
    const QString ini = p.arquivo(QStringLiteral("pasta.ini"));
    // A folder cannot be opened as a file whoever runs the tests, whereas a read-only file would
    // not stop an administrator.
    ASSERT_TRUE(QDir().mkpath(ini));
    Arq_INI::GravaINI(g, ini, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    // Zero reports the failed write, against the 1 that GravarCriaArquivoSecaoEChave expects after
    // a good one.
    EXPECT_EQ(g.ResultadoGravaIni, 0);
}

} // namespace
