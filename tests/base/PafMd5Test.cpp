// The program digest: the MD5 of the running executable, or a stop with the system's message.
#include "base/PAF_MD5.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// Checks Calcula_MD5, which digests the file named by amb.executavel and leaves the upper-case
// hexadecimal text in MD5Programa, with RetornoECF set to 1. On failure it returns false, shows
// one critical box, sets RetornoECF to 0 and leaves MD5Programa empty.
TEST(CalculaMD5, DigestoDoExecutavel) {
    AmbienteTeste a;
    const QString arquivo = a.pasta.arquivo(QStringLiteral("lumivo"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    // Closing writes out what QFile still buffers; otherwise the digest could be taken of an empty
    // file.
    f.close();
    a.amb.executavel = arquivo;
    ASSERT_TRUE(PAF::Calcula_MD5(a.ctx));
    // Published MD5 of "abc", in the upper-case form printed after "MD-5: ".
    EXPECT_EQ(a.g.MD5Programa, QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST(CalculaMD5, ConfereComFerramentaIndependente) {
    const QString md5sum = QStandardPaths::findExecutable(QStringLiteral("md5sum"));
    if (md5sum.isEmpty())
        GTEST_SKIP() << "md5sum não instalado";
    AmbienteTeste a;
    // The test program itself, so a real executable is digested and not just three bytes.
    a.amb.executavel = QCoreApplication::applicationFilePath();
    ASSERT_TRUE(PAF::Calcula_MD5(a.ctx));
    QProcess p;
    p.start(md5sum, {a.amb.executavel});
    ASSERT_TRUE(p.waitForFinished(30000));
    // md5sum prints 32 lower-case digits followed by the file name, hence the cut and the change
    // of case.
    EXPECT_EQ(a.g.MD5Programa, QString::fromLatin1(p.readAllStandardOutput().left(32)).toUpper());
    // Two empty texts would also compare equal, so the length is checked on its own.
    EXPECT_EQ(a.g.MD5Programa.size(), 32);
}

TEST(CalculaMD5, SemArquivoMostraErroEFalha) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo NFC-e 2026");
    // A file that does not exist, the test folder itself and an empty path must all fail in the
    // same way.
    for (const QString& caminho : {a.pasta.arquivo(QStringLiteral("nao-existe")), a.pasta.caminho(), QString()}) {
        // Cleared in each round so that the count of 1 belongs to this path alone.
        a.msg.caixas.clear();
        a.amb.executavel = caminho;
        EXPECT_FALSE(PAF::Calcula_MD5(a.ctx)) << caminho.toStdString();
        ASSERT_EQ(a.msg.caixas.size(), 1);
        EXPECT_EQ(a.msg.caixas[0], (Caixa{QStringLiteral("Lumivo NFC-e 2026"), QString::fromUtf8("Erro MD5 não gerado!"),
                                          Icone::Critico, Botoes::Ok, 1}));
        EXPECT_EQ(a.g.RetornoECF.toInt(), 0);
        EXPECT_TRUE(a.g.MD5Programa.isEmpty());
    }
}

} // namespace
