// The EAD signing step through the real libsign_bema.so, each signature checked by md5sum and
// the openssl command line only; the file digest of the same library against PAF::md5DeArquivo.
#include "fiscalmenu/AssinaturaEAD.h"

#include "base/Arq_INI.h"
#include "base/CofreSegredos.h"
#include "base/Instalacao.h"
#include "base/PAF_MD5.h"
#include "device/BibliotecaAssinatura.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "support/Caminhos.h"
#include "support/Fixtures.h"

#include <QCoreApplication>

namespace {

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::teste::ead;

struct AssinaturaAmbiente {
    AssinaturaAmbiente() {
        const ChaveEad& k = chave();
        a.g.ChavePublicaEAD = k.modulo;
        EXPECT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
    }
    AmbienteTeste a{false};
};

TEST(AssinaturaEAD, ArquivoAssinadoConfereComOpenssl) {
    LUMIVO_EXIGE_OPENSSL();
    AssinaturaAmbiente amb;
    // A file ending in CR LF, one ending in a bare line, and an empty one.
    const QList<QPair<QByteArray, QByteArray>> casos = {
        {"E1LINHA UM\r\nE2LINHA DOIS\r\n", "E1LINHA UM\r\nE2LINHA DOIS\r\n"},
        {"SEM FIM DE LINHA", "SEM FIM DE LINHA\r\n"},
        {"", ""},
    };
    for (const auto& [conteudo, corpo] : casos) {
        const QString arq = amb.a.pasta.arquivo(QStringLiteral("arquivo.txt"));
        gravarArquivo(arq, conteudo);
        const EAD::Resultado r = EAD::assinar(amb.a.ctx, arq);
        ASSERT_TRUE(r.assinadoUm()) << conteudo.toStdString();
        EXPECT_EQ(amb.a.g.RetornoECF.toInt(), 1);
        const QByteArray assinado = lerArquivo(arq);
        EXPECT_EQ(assinado.left(corpo.size()), corpo);
        EXPECT_EQ(assinado.size(), corpo.size() + 261) << "a linha EAD é a última: 259 caracteres + CR LF";
        EXPECT_EQ(conferirAssinatura(assinado, chave()), "") << conteudo.toStdString();

        // One body byte changed, the signature kept: the outside check fails.
        if (!corpo.isEmpty()) {
            QByteArray alterado = assinado;
            alterado[0] = char(alterado[0] ^ 0x01);
            EXPECT_NE(conferirAssinatura(alterado, chave()), "");
        }
    }
}

// The installer's step: a pair made by openssl is kept whole (the modulus past the 254 characters
// other settings are cut to), beside what lumivo.ini already held, and a file signed with what the
// program loads back verifies. A refused pair leaves both places as they were.
TEST(AssinaturaEAD, GravarChavesDoInstalador) {
    LUMIVO_EXIGE_OPENSSL();
    AmbienteTeste a{false};
    const QString pasta = a.amb.pastaPrograma;
    const QString ini = InstalacaoConfig::arquivo(pasta);
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("PORTAS"), QStringLiteral("COM1"), QStringLiteral("/dev/pts/9")));
    const ChaveEad& k = chave();

    const QString hex255 = k.modulo.left(255);
    const QString naoHex = QString(k.expoente).replace(10, 1, QStringLiteral("G"));
    const struct {
        QString modulo, privada;
    } recusados[] = {{hex255, k.expoente},        {k.modulo, naoHex},  {QString(), k.expoente},
                     {k.modulo, QString()},       {k.expoente, k.modulo}, // the lines swapped
                     {k.modulo, chave(1).expoente}}; // from two pairs
    for (const auto& c : recusados) {
        const QString erro = EAD::gravarChaves(pasta, *a.cofre, c.modulo, c.privada);
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_EQ(erro.contains(QStringLiteral("não forma um par")), EAD::chaveValida(c.modulo) && EAD::chaveValida(c.privada))
            << erro.toStdString();
        EXPECT_TRUE(Arq_INI::lerInteiro(ini, QStringLiteral("DESENVOLVEDOR"), QStringLiteral("ChavePublicaEAD")).isEmpty());
        EXPECT_FALSE(CofreSegredos(pasta).contem(QStringLiteral("ChavePrivadaEAD")));
    }

    ASSERT_EQ(EAD::gravarChaves(pasta, *a.cofre, k.modulo, k.expoente), QString());
    const InstalacaoConfig lida = InstalacaoConfig::carregar(pasta, a.cofre.get());
    EXPECT_EQ(lida.ChavePublicaEAD, k.modulo);
    EXPECT_EQ(CofreSegredos(pasta).ler(QStringLiteral("ChavePrivadaEAD")), k.expoente);
    EXPECT_EQ(Arq_INI::ler(ini, QStringLiteral("PORTAS"), QStringLiteral("COM1")), QStringLiteral("/dev/pts/9"));
    EXPECT_FALSE(QString::fromLatin1(lerArquivo(ini)).contains(k.expoente)) << "a chave privada não vai em texto claro";

    a.g.ChavePublicaEAD = lida.ChavePublicaEAD;
    const QString arq = a.pasta.arquivo(QStringLiteral("movimento.txt"));
    gravarArquivo(arq, "E1LINHA UM\r\n");
    ASSERT_TRUE(EAD::assinar(a.ctx, arq).assinadoUm());
    EXPECT_EQ(conferirAssinatura(lerArquivo(arq), k), "");
}

// lumivo.ini cannot take the modulus: the store keeps the key it held (or none), never a new
// private key beside the old modulus.
TEST(AssinaturaEAD, GravacaoDoIniFalhaDeixaOCofreComoEstava) {
    LUMIVO_EXIGE_OPENSSL();
    for (const bool tinhaPar : {false, true}) {
        SCOPED_TRACE(tinhaPar ? "com par anterior" : "sem par anterior");
        AmbienteTeste a{false};
        const QString pasta = a.amb.pastaPrograma;
        if (tinhaPar) {
            ASSERT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), chave(1).expoente));
        }
        // A folder where the file should be: it cannot be read or written.
        ASSERT_TRUE(QDir().mkpath(InstalacaoConfig::arquivo(pasta)));
        const QString erro = EAD::gravarChaves(pasta, *a.cofre, chave().modulo, chave().expoente);
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível gravar a chave pública em"))) << erro.toStdString();
        EXPECT_TRUE(erro.endsWith(QLatin1String("Nenhuma chave foi trocada."))) << erro.toStdString();
        CofreSegredos relido(pasta);
        EXPECT_EQ(relido.contem(QStringLiteral("ChavePrivadaEAD")), tinhaPar);
        EXPECT_EQ(relido.ler(QStringLiteral("ChavePrivadaEAD")), tinhaPar ? chave(1).expoente : QString());
    }
}

TEST(AssinaturaEAD, ChaveAusenteMalFormadaOuDeOutroTerminalNaoTocaArquivo) {
    LUMIVO_EXIGE_OPENSSL();
    const QByteArray conteudo = "R01 CONTEUDO\r\n";
    const ChaveEad& k = chave();
    struct Caso {
        const char* nome;
        QString publica;
        std::optional<QString> privada; // nullopt: not in the store
    };
    const QList<Caso> casos = {
        {"privada ausente", k.modulo, std::nullopt},
        {"privada com 255 dígitos", k.modulo, k.expoente.left(255)},
        {"privada com letra não hexadecimal", k.modulo, k.expoente.left(255) + u'G'},
        {"privada com 258 dígitos", k.modulo, k.expoente + QStringLiteral("00")},
        {"pública vazia", QString(), k.expoente},
        {"pública com 128 dígitos", k.modulo.left(128), k.expoente},
    };
    for (const Caso& c : casos) {
        AmbienteTeste a(false);
        a.g.ChavePublicaEAD = c.publica;
        if (c.privada) {
            ASSERT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), *c.privada));
        }
        const QString arq = a.pasta.arquivo(QStringLiteral("arquivo.txt"));
        gravarArquivo(arq, conteudo);
        const EAD::Resultado r = EAD::assinar(a.ctx, arq);
        EXPECT_TRUE(r.chaveInvalida) << c.nome;
        EXPECT_FALSE(r.retorno.has_value()) << c.nome;
        EXPECT_EQ(a.g.RetornoECF.toInt(), 0) << c.nome;
        EXPECT_EQ(lerArquivo(arq), conteudo) << c.nome;
    }

    // Sealed under another terminal's key: the store of another folder, its secrets file copied here.
    AmbienteTeste outro(false);
    ASSERT_TRUE(outro.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
    AmbienteTeste a(false);
    a.g.ChavePublicaEAD = k.modulo;
    ASSERT_TRUE(a.cofre->gravar(QStringLiteral("Outro"), QStringLiteral("x"))); // this terminal's own key file
    const QString segredos = CofreSegredos(a.pasta.caminho()).arquivoSegredos();
    ASSERT_TRUE(QFile::remove(segredos));
    ASSERT_TRUE(QFile::copy(outro.cofre->arquivoSegredos(), segredos));
    CofreSegredos relido(a.pasta.caminho());
    a.ctx.cofre = &relido;
    const QString arq = a.pasta.arquivo(QStringLiteral("arquivo.txt"));
    gravarArquivo(arq, conteudo);
    const EAD::Resultado r = EAD::assinar(a.ctx, arq);
    EXPECT_TRUE(r.chaveInvalida);
    EXPECT_EQ(lerArquivo(arq), conteudo);
}

TEST(AssinaturaEAD, ChavePrivadaDeOutroParRecusadaSemTocarArquivo) {
    LUMIVO_EXIGE_OPENSSL();
    AssinaturaAmbiente amb;
    ASSERT_TRUE(amb.a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), chave(1).expoente));
    const QString arq = amb.a.pasta.arquivo(QStringLiteral("arquivo.txt"));
    gravarArquivo(arq, "LINHA\r\n");
    const EAD::Resultado r = EAD::assinar(amb.a.ctx, arq);
    ASSERT_TRUE(r.retorno.has_value());
    EXPECT_EQ(*r.retorno, 0);
    EXPECT_FALSE(r.assinadoNaoZero());
    EXPECT_EQ(lerArquivo(arq), QByteArray("LINHA\r\n"));
}

TEST(AssinaturaEAD, BibliotecaOuFuncaoAusente) {
    LUMIVO_EXIGE_OPENSSL();
    AssinaturaAmbiente amb;
    const QString arq = amb.a.pasta.arquivo(QStringLiteral("arquivo.txt"));
    gravarArquivo(arq, "LINHA\r\n");

    QTemporaryDir vazia;
    amb.a.amb.pastaPlataforma = vazia.path();
    EAD::Resultado r = EAD::assinar(amb.a.ctx, arq);
    ASSERT_TRUE(r.falha.has_value());
    EXPECT_EQ(r.falha->numero, 53);
    EXPECT_EQ(r.falha->descricao, QString::fromUtf8("Arquivo não encontrado: sign_bema.dll"));

    // A library of that name without the function: the scale stand-in under the signer's name.
    ASSERT_TRUE(QFile::copy(QDir(pastaPlataforma()).filePath(QStringLiteral("libP05.so")),
                            QDir(vazia.path()).filePath(QStringLiteral("libsign_bema.so"))));
    r = EAD::assinar(amb.a.ctx, arq);
    ASSERT_TRUE(r.falha.has_value());
    EXPECT_EQ(r.falha->numero, 453);
    EXPECT_FALSE(r.retorno.has_value());
    EXPECT_EQ(lerArquivo(arq), QByteArray("LINHA\r\n"));
}

// The program digest: md5FromFile of the signing library gives what PAF::md5DeArquivo and
// md5sum give, 32 upper-case digits and the buffer's 33rd character left out; 0 for a file that
// cannot be read.
TEST(AssinaturaEAD, Md5DaBibliotecaIgualAoDigestoDoPrograma) {
    LUMIVO_EXIGE_OPENSSL();
    BibliotecaAssinatura lib(pastaPlataforma());
    ASSERT_TRUE(lib.possui("md5FromFile"));
    const QString programa = QCoreApplication::applicationFilePath();
    QByteArray buffer(33, ' ');
    ASSERT_NE(lib.md5FromFile(QFile::encodeName(programa).constData(), buffer.data()), 0);
    const QString daBiblioteca = QString::fromLatin1(buffer.constData(), 32);
    EXPECT_EQ(buffer.at(32), '\0');
    EXPECT_EQ(daBiblioteca, PAF::md5DeArquivo(programa).value_or(QString()));
    EXPECT_EQ(daBiblioteca, QString::fromLatin1(rodar(QStringLiteral("md5sum"), {programa}).left(32)).toUpper());

    QTemporaryDir dir;
    for (const QString& caminho : {dir.filePath(QStringLiteral("nao-existe")), dir.path()}) {
        QByteArray b(33, ' ');
        EXPECT_EQ(lib.md5FromFile(QFile::encodeName(caminho).constData(), b.data()), 0) << caminho.toStdString();
        EXPECT_EQ(b, QByteArray(33, ' '));
    }
}

// The digest follows the program file: the same bytes give the same digest, one changed byte
// another one, always exactly 32 characters.
TEST(CalculaMD5Revisao, DigestoMudaSoComOArquivo) {
    AmbienteTeste a(false);
    const QString exe = a.pasta.arquivo(QStringLiteral("lumivo"));
    gravarArquivo(exe, QByteArray(100000, 'x'));
    a.amb.executavel = exe;
    ASSERT_TRUE(PAF::Calcula_MD5(a.ctx));
    const QString primeiro = a.g.MD5Programa;
    EXPECT_EQ(primeiro.size(), 32);
    ASSERT_TRUE(PAF::Calcula_MD5(a.ctx));
    EXPECT_EQ(a.g.MD5Programa, primeiro);
    QByteArray outro(100000, 'x');
    outro[99999] = 'y';
    gravarArquivo(exe, outro);
    ASSERT_TRUE(PAF::Calcula_MD5(a.ctx));
    EXPECT_NE(a.g.MD5Programa, primeiro);
    EXPECT_EQ(a.g.MD5Programa.size(), 32);
}

} // namespace
