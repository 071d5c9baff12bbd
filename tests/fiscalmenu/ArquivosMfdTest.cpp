// Clearing, signing and naming of what the printer libraries leave: through the real
// libsign_bema.so, the C:\ root mapping and a fixed clock; every signed file checked by md5sum
// and the openssl command line.
#include "fiscalmenu/PAF_ArquivosMFD.h"

#include "base/AbreArquivo.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "support/Fixtures.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::teste::ead;

class AbreArquivoRegistro : public AbreArquivo {
public:
    void abrir(const QString& caminho) override { abertos << caminho; }
    // Paths in the order they were opened; empty means that nothing was shown to the user.
    QStringList abertos;
};

struct MfdAmbiente {
    MfdAmbiente() {
        const ChaveEad& k = chave();
        // The modulus goes in the globals and the exponent in the secrets store, both from one
        // key; the failure tests break this pair in several ways.
        a.g.ChavePublicaEAD = k.modulo;
        a.g.TituloSistema = QStringLiteral("Lumivo NFC-e 2026");
        a.g.NumeroSerieECF = QStringLiteral("ABC123");
        // EXPECT and not ASSERT: the fatal form returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
        // Signed on 15 December 2026: the computer's date, whatever the reading covered.
        a.relogio.definir(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        // The context keeps the address of a member of this struct, so an MfdAmbiente is used
        // where it was built and not copied.
        a.ctx.abreArquivo = &abridor;
    }
    // The printer library's C:\Retorno.txt, translated to its place under the test's root folder.
    QString retorno() const { return a.amb.caminhoWindows(QStringLiteral("C:\\Retorno.txt")); }
    QString naPasta(const QString& nome) const { return a.pasta.arquivo(nome); }
    // The files of the program folder and of the C:\ root, for "touches nothing".
    QStringList arquivos() const {
        QStringList l;
        for (const QString& pasta : {a.pasta.caminho(), a.amb.raizWindows})
            for (const QFileInfo& fi : QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden))
                l << fi.absoluteFilePath() + u':' + QString::fromLatin1(lerArquivo(fi.absoluteFilePath()).toHex());
        l.sort();
        return l;
    }
    AmbienteTeste a{false};
    AbreArquivoRegistro abridor;
};

TEST(ApagaArquivosMFD, ApagaOsCincoArquivosDeTrabalho) {
    AmbienteTeste a(false);
    const QStringList trabalho = PAF::arquivosTrabalhoMFD(a.ctx);
    EXPECT_EQ(trabalho, (QStringList{a.amb.raizWindows + QStringLiteral("/Retorno.txt"),
                                     a.pasta.arquivo(QStringLiteral("EspelhodaMFD-PAF.txt")),
                                     a.pasta.arquivo(QStringLiteral("ArquivoMFD-PAF.txt")),
                                     a.pasta.arquivo(QStringLiteral("BemaMFD.log")),
                                     a.pasta.arquivo(QStringLiteral("BemaMFD2.log"))}));
    for (const QString& c : trabalho)
        gravarArquivo(c, "x");
    // A finished report with a final name, which the clearing must leave alone.
    const QString outro = a.pasta.arquivo(QStringLiteral("LMFC_DT_ABC123_15122026.txt"));
    gravarArquivo(outro, "final");
    EXPECT_TRUE(PAF::Apaga_Arquivos_MFD(a.ctx));
    for (const QString& c : trabalho)
        EXPECT_FALSE(QFile::exists(c)) << c.toStdString();
    EXPECT_TRUE(QFile::exists(outro));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    // Nothing there: nothing to do, nothing shown.
    EXPECT_TRUE(PAF::Apaga_Arquivos_MFD(a.ctx));
}

// On a file system that tells case apart, RETORNO.TXT is a different name from Retorno.txt, so the
// clearing has to find the file whatever its case.
TEST(ApagaArquivosMFD, RetornoEmQualquerCaixaDaRaiz) {
    AmbienteTeste a(false);
    const QString maiusculo = a.amb.raizWindows + QStringLiteral("/RETORNO.TXT");
    gravarArquivo(maiusculo, "x");
    EXPECT_TRUE(PAF::Apaga_Arquivos_MFD(a.ctx));
    EXPECT_FALSE(QFile::exists(maiusculo));
}

// TipoRelatorioFiscal 0 to 6 with the "Data" choice and TipoLeituraMFD: the final name, the box,
// the file shown, and for 0 and 6 nothing at all.
TEST(AssinaArquivoMFD, TabelaDeTiposNomesECaixas) {
    LUMIVO_EXIGE_OPENSSL();
    struct Caso {
        int tipo;
        bool data;
        const char* leituraMFD;
        const char* origem; // work file the library left ("" = none for this kind)
        const char* final;  // "" = nothing happens
        const char* sucesso;
    };
    // Kind 1 has one name whatever the choices. Kinds 2 and 3 take DT or RZ from the "Data"
    // choice. In the rows for 4 and 5 the reading type decides: "1" gives DT, while "2" or empty
    // gives COO even with "Data" chosen, as in {5, true, ""}. Those two names carry no serial. The
    // texts are compared exactly, with the space before "!" in kind 4.
    const Caso casos[] = {
        {0, true, "1", "Retorno", "", ""},
        {1, true, "1", "Retorno", "LeituraXSerialABC123_15122026.txt", "Arquivo criado com sucesso!"},
        {1, false, "2", "Retorno", "LeituraXSerialABC123_15122026.txt", "Arquivo criado com sucesso!"},
        {2, true, "", "Retorno", "LMFC_DT_ABC123_15122026.txt", "Arquivo criado com sucesso!"},
        {2, false, "", "Retorno", "LMFC_RZ_ABC123_15122026.txt", "Arquivo criado com sucesso!"},
        {3, true, "1", "Retorno", "LMFS_DT_ABC123_15122026.txt", "Arquivo criado com sucesso!"},
        {3, false, "1", "Retorno", "LMFS_RZ_ABC123_15122026.txt", "Arquivo criado com sucesso!"},
        {4, true, "1", "EspelhodaMFD-PAF.txt", "EspelhoMFD_DT_15122026.txt", "Arquivo criado com sucesso !"},
        {4, true, "2", "EspelhodaMFD-PAF.txt", "EspelhoMFD_COO_15122026.txt", "Arquivo criado com sucesso !"},
        {4, false, "", "EspelhodaMFD-PAF.txt", "EspelhoMFD_COO_15122026.txt", "Arquivo criado com sucesso !"},
        {5, true, "1", "ArquivoMFD-PAF.txt", "arquivoMFD_DT_15122026.txt", "Assinatura gerada com sucesso!"},
        {5, false, "2", "ArquivoMFD-PAF.txt", "arquivoMFD_COO_15122026.txt", "Assinatura gerada com sucesso!"},
        {5, true, "", "ArquivoMFD-PAF.txt", "arquivoMFD_COO_15122026.txt", "Assinatura gerada com sucesso!"},
        {6, true, "1", "Retorno", "", ""},
        {6, true, "1", "ArquivoMFD-PAF.txt", "", ""},
    };
    for (const Caso& c : casos) {
        const std::string rotulo = std::to_string(c.tipo) + (c.data ? " Data " : " Redução ") + c.leituraMFD;
        MfdAmbiente m;
        m.a.g.TipoRelatorioFiscal = c.tipo;
        m.a.g.OpcaoDataLeitura = c.data;
        m.a.g.TipoLeituraMFD = QString::fromLatin1(c.leituraMFD);
        const QByteArray conteudo = "LEITURA DA IMPRESSORA\r\nLINHA 2\r\n";
        const QString origem = QLatin1String(c.origem) == QLatin1String("Retorno") ? m.retorno()
                                                                                   : m.naPasta(QString::fromLatin1(c.origem));
        gravarArquivo(origem, conteudo);
        // Taken after the work file is written, so that the file itself counts as something that
        // must not change.
        const QStringList antes = m.arquivos();

        PAF::Assina_Arquivo_MFD(m.a.ctx);

        // Kinds 0 and 6 return without a box, even in the last row, where a work file that kind 5
        // would sign is waiting.
        if (!*c.final) {
            EXPECT_TRUE(m.a.msg.caixas.isEmpty()) << rotulo;
            EXPECT_EQ(m.arquivos(), antes) << rotulo;
            EXPECT_TRUE(m.abridor.abertos.isEmpty()) << rotulo;
            continue;
        }
        const QString final = m.naPasta(QString::fromLatin1(c.final));
        // The count is fatal because the next check reads the first box.
        ASSERT_EQ(m.a.msg.caixas.size(), 1) << rotulo;
        EXPECT_EQ(m.a.msg.caixas[0],
                  (Caixa{QString::fromUtf8("Atenção"), QDir::toNativeSeparators(final) + QStringLiteral("\r\n") + QString::fromUtf8(c.sucesso),
                         Icone::Informacao, Botoes::Ok, 1}))
            << rotulo;
        // The work file is moved to its final name, not copied.
        EXPECT_FALSE(QFile::exists(origem)) << rotulo;
        EXPECT_EQ(m.abridor.abertos, QStringList{final}) << rotulo;
        // The result is also left in the globals as 1.
        EXPECT_EQ(m.a.g.RetornoECF.toInt(), 1) << rotulo;
        const QByteArray assinado = lerArquivo(final);
        // Signing adds to the end: what the printer wrote must still open the file, byte for byte.
        EXPECT_TRUE(assinado.startsWith(conteudo)) << rotulo;
        EXPECT_EQ(conferirAssinatura(assinado, chave()), "") << rotulo;
        // Nothing else left behind: no temporary file beside the final one.
        EXPECT_EQ(QDir(m.a.pasta.caminho()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".txt.")),
                  QStringList())
            << rotulo;
    }
}

// A second reading of the same kind, range type and day replaces the first; one by CRZ the same
// day gets a file of its own.
TEST(AssinaArquivoMFD, MesmoDiaSubstituiOutraFaixaTemArquivoProprio) {
    LUMIVO_EXIGE_OPENSSL();
    // One environment for the whole test, since it is about what successive readings leave in the
    // same folder.
    MfdAmbiente m;
    m.a.g.TipoRelatorioFiscal = 2;
    m.a.g.OpcaoDataLeitura = true;
    gravarArquivo(m.retorno(), "PRIMEIRA\r\n");
    PAF::Assina_Arquivo_MFD(m.a.ctx);
    gravarArquivo(m.retorno(), "SEGUNDA\r\n");
    PAF::Assina_Arquivo_MFD(m.a.ctx);
    const QByteArray porData = lerArquivo(m.naPasta(QStringLiteral("LMFC_DT_ABC123_15122026.txt")));
    // The signature follows the second text directly, so nothing of the first reading or of its
    // signature is left.
    EXPECT_TRUE(porData.startsWith("SEGUNDA\r\nEAD"));
    EXPECT_EQ(conferirAssinatura(porData, chave()), "");

    // Only the range choice changes, which turns DT into RZ in the name. The earlier file is then
    // compared byte for byte with the copy read before.
    m.a.g.OpcaoDataLeitura = false;
    gravarArquivo(m.retorno(), "POR CRZ\r\n");
    PAF::Assina_Arquivo_MFD(m.a.ctx);
    EXPECT_TRUE(lerArquivo(m.naPasta(QStringLiteral("LMFC_RZ_ABC123_15122026.txt"))).startsWith("POR CRZ\r\nEAD"));
    EXPECT_EQ(lerArquivo(m.naPasta(QStringLiteral("LMFC_DT_ABC123_15122026.txt"))), porData);
}

TEST(AssinaArquivoMFD, OrigemAusente) {
    LUMIVO_EXIGE_OPENSSL();
    // No work file is written here. Kinds 1 to 3 answer with one critical box titled with the
    // system's name; kinds 4 and 5 stay silent. In neither case is a file opened.
    for (int tipo = 1; tipo <= 5; ++tipo) {
        MfdAmbiente m;
        m.a.g.TipoRelatorioFiscal = tipo;
        PAF::Assina_Arquivo_MFD(m.a.ctx);
        if (tipo <= 3) {
            ASSERT_EQ(m.a.msg.caixas.size(), 1) << tipo;
            EXPECT_EQ(m.a.msg.caixas[0], (Caixa{QStringLiteral("Lumivo NFC-e 2026"), QStringLiteral("Erro na Assinatura do Arquivo!"),
                                                Icone::Critico, Botoes::Ok, 1}));
        } else {
            EXPECT_TRUE(m.a.msg.caixas.isEmpty()) << tipo;
        }
        EXPECT_TRUE(m.abridor.abertos.isEmpty());
    }
}

// Every way the signing or the move can fail: "Erro de execução!" (information, "Atenção"), no
// success text, nothing shown, no new final file and an earlier one intact, the work file kept.
TEST(AssinaArquivoMFD, FalhasDaoErroDeExecucaoEPreservamArquivos) {
    LUMIVO_EXIGE_OPENSSL();
    enum class Falha { ChaveAusente, ChaveCurta, ChaveDeOutroTerminal, AssinaturaRecusada, SemBiblioteca, SemFuncao, FinalOcupado };
    const Falha falhas[] = {Falha::ChaveAusente, Falha::ChaveCurta, Falha::ChaveDeOutroTerminal, Falha::AssinaturaRecusada,
                            Falha::SemBiblioteca, Falha::SemFuncao, Falha::FinalOcupado};
    for (int tipo : {1, 4}) {
        for (Falha f : falhas) {
            const std::string rotulo = "tipo " + std::to_string(tipo) + " falha " + std::to_string(int(f));
            MfdAmbiente m;
            m.a.g.TipoRelatorioFiscal = tipo;
            m.a.g.TipoLeituraMFD = QStringLiteral("1");
            const QString origem = tipo == 1 ? m.retorno() : m.naPasta(QStringLiteral("EspelhodaMFD-PAF.txt"));
            const QString final = m.naPasta(tipo == 1 ? QStringLiteral("LeituraXSerialABC123_15122026.txt")
                                                      : QStringLiteral("EspelhoMFD_DT_15122026.txt"));
            const QByteArray conteudo = "DA IMPRESSORA\r\n";
            gravarArquivo(origem, conteudo);
            // An earlier report under the very name the call will use, so that a failure which had
            // already overwritten it would show.
            gravarArquivo(final, "ARQUIVO ANTERIOR\r\n");
            QTemporaryDir plataforma;
            // Declared outside the switch because the context is given its address in one case and
            // uses it in the call after the switch.
            std::optional<CofreSegredos> outroCofre;
            QTemporaryDir outraPasta;
            switch (f) {
            case Falha::ChaveAusente: ASSERT_TRUE(m.a.cofre->remover(QStringLiteral("ChavePrivadaEAD"))); break;
            // Cuts the last digit from the modulus, leaving a key of the wrong length.
            case Falha::ChaveCurta: m.a.g.ChavePublicaEAD.chop(1); break;
            case Falha::ChaveDeOutroTerminal: {
                // Sealed under another terminal's key file: that store's secrets read here.
                CofreSegredos deOutro(outraPasta.path());
                ASSERT_TRUE(deOutro.gravar(QStringLiteral("ChavePrivadaEAD"), chave().expoente));
                const QString aqui = m.a.cofre->arquivoSegredos();
                ASSERT_TRUE(QFile::remove(aqui));
                ASSERT_TRUE(QFile::copy(deOutro.arquivoSegredos(), aqui));
                // A new store is opened on the same folder after the secrets file was swapped, so
                // it works from the copied file and not from anything the first store had already
                // read.
                outroCofre.emplace(m.a.pasta.caminho());
                m.a.ctx.cofre = &*outroCofre;
                break;
            }
            case Falha::AssinaturaRecusada:
                // The exponent of a second key beside the modulus of the first: both are well
                // formed, but they do not belong together.
                ASSERT_TRUE(m.a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), chave(1).expoente));
                break;
            // Points the library search at an empty folder.
            case Falha::SemBiblioteca: m.a.amb.pastaPlataforma = plataforma.path(); break;
            case Falha::SemFuncao:
                // Another library under the expected name: the file can be found and loaded, but
                // the signing function is not in it.
                ASSERT_TRUE(QFile::copy(QDir(m.a.amb.pastaPlataforma).filePath(QStringLiteral("libP05.so")),
                                        plataforma.filePath(QStringLiteral("libsign_bema.so"))));
                m.a.amb.pastaPlataforma = plataforma.path();
                break;
            case Falha::FinalOcupado:
                // The final name cannot be replaced: a folder with a file in it stands there.
                ASSERT_TRUE(QFile::remove(final));
                gravarArquivo(final + QStringLiteral("/dentro.txt"), "x");
                break;
            }

            PAF::Assina_Arquivo_MFD(m.a.ctx);

            ASSERT_EQ(m.a.msg.caixas.size(), 1) << rotulo;
            EXPECT_EQ(m.a.msg.caixas[0], (Caixa{QString::fromUtf8("Atenção"), QString::fromUtf8("Erro de execução!"),
                                                Icone::Informacao, Botoes::Ok, 1}))
                << rotulo;
            EXPECT_TRUE(m.abridor.abertos.isEmpty()) << rotulo;
            // The one failure that comes after the signing: only the move fails, so the work file
            // already carries a valid signature. In the other cases it must equal what was written
            // at the start.
            if (f == Falha::FinalOcupado) {
                EXPECT_TRUE(QFileInfo(final).isDir()) << rotulo;
                // The work file stays, signed.
                const QByteArray trabalho = lerArquivo(origem);
                EXPECT_TRUE(trabalho.startsWith(conteudo)) << rotulo;
                EXPECT_EQ(conferirAssinatura(trabalho, chave()), "") << rotulo;
            } else {
                EXPECT_EQ(lerArquivo(final), QByteArray("ARQUIVO ANTERIOR\r\n")) << rotulo;
                EXPECT_EQ(lerArquivo(origem), conteudo) << rotulo << ": the work file is not touched";
            }
            // A temporary file beside the final one would have ".txt." inside its name; the final
            // names end in ".txt" and do not match.
            EXPECT_EQ(QDir(m.a.pasta.caminho()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".txt.")),
                      QStringList())
                << rotulo;
        }
    }
}

// The serial becomes part of the file name for kind 1, so one holding a slash or backslash is
// refused: a single critical box quotes it, and both folders stay as they were, the unsigned work
// file included.
TEST(AssinaArquivoMFD, SerieComSeparadorDeCaminhoRecusada) {
    LUMIVO_EXIGE_OPENSSL();
    for (const char* serie : {"../../x", "AB/12", "AB\\12"}) {
        MfdAmbiente m;
        m.a.g.TipoRelatorioFiscal = 1;
        m.a.g.NumeroSerieECF = QString::fromLatin1(serie);
        gravarArquivo(m.retorno(), "LX\r\n");
        const QStringList antes = m.arquivos();
        PAF::Assina_Arquivo_MFD(m.a.ctx);
        ASSERT_EQ(m.a.msg.caixas.size(), 1) << serie;
        EXPECT_TRUE(m.a.msg.caixas[0].texto.contains(QString::fromLatin1(serie))) << m.a.msg.caixas[0].texto.toStdString();
        EXPECT_EQ(m.a.msg.caixas[0].icone, Icone::Critico);
        EXPECT_EQ(m.arquivos(), antes) << serie;
    }
}

TEST(ListaArquivosAutenticados, AcrescentaOsOnzeNomesSemEsvaziar) {
    const QStringList onze = {"BEMAFI32.LIB", "BEMAFI32.DLL", "BemaInteger.JAVA", "BemaMFD2.DLL",
                              "BemaMFD.DLL",  "BEMATECH.JAVA", "Daruma32.DLL",    "AX6R32.DLL",
                              "MSJET35.DLL",  "DAO2535.TLB",   "DAO350.DLL"};
    QStringList lista;
    // The names are appended to what the caller passes in, without clearing it or dropping
    // repeats: a second call takes the list from 11 to 22 entries, in the same order twice. A
    // caller that wants the names once must start from an empty list.
    PAF::Lista_Arquivos_Autenticados(lista);
    EXPECT_EQ(lista, onze);
    PAF::Lista_Arquivos_Autenticados(lista);
    EXPECT_EQ(lista.size(), 22);
    EXPECT_EQ(lista.mid(0, 11), onze);
    EXPECT_EQ(lista.mid(11), onze);
}

} // namespace
