// The reading dialog and the MFD mirror and type-E dialogs over the real printer-library
// stand-ins (BemaFI32, Daruma32, BemaMFD, BemaMFD2) and the real signing library: the call
// sequences read from the stand-ins' call logs, every signed file checked with openssl.

#include "base/AbreArquivo.h"
#include "device/BibliotecaECF.h"
#include "device/DriverECF.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "fiscalmenu/LeiturasFiscais.h"
#include "fiscalmenu/ui/Frm_Tp_Fiscal.h"
#include "support/Caminhos.h"
#include "support/Fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::teste::ead;

// Replaces the service that opens a finished file on the desktop: each path handed over is kept in
// abertos, so a test can require that nothing was opened after a printed or refused reading.
class AbreArquivoLeituras : public AbreArquivo {
public:
    void abrir(const QString& caminho) override { abertos << caminho; }
    QStringList abertos;
};

// The printers, the MFD libraries and the signer copied into a folder of the test's own (a fresh
// printer memory each time); the computer's and the printers' clock on 16/12/2026.
class LeiturasMenuFiscal : public ::testing::Test {
protected:
    // Runs before each test and again from recomecar. An ASSERT inside a helper like this one
    // leaves only the helper, so a test body that called it carries on after the failure has been
    // reported.
    void SetUp() override {
        ASSERT_TRUE(tmp->isValid());
        // The copies matter because the libraries' settings and call logs are read and written
        // beside them, in tmp. With the shared platform folder, one test would see another's
        // printer state.
        for (const char* nome : {"libBemaFI32.so", "libDaruma32.so", "libBemaMFD.so", "libBemaMFD2.so", "libsign_bema.so"})
            ASSERT_TRUE(QFile::copy(QDir(pastaPlataforma()).filePath(QLatin1String(nome)), tmp->filePath(QLatin1String(nome))))
                << nome;
        configurar();
        a->amb.pastaPlataforma = tmp->path();
        a->g.TituloSistema = QStringLiteral("Lumivo");
        a->g.DataECF = QStringLiteral("16/12/2026");
        a->g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
        const ChaveEad& k = chave();
        // Both halves of one key pair: the modulus goes to the globals, the private exponent into
        // the key store. conferirAssinatura later checks the signed files against the same
        // chave(), so the two must come from one k.
        a->g.ChavePublicaEAD = k.modulo;
        EXPECT_TRUE(a->cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
        // ctx keeps the addresses of the fixture's own members, so a new AmbienteTeste has to be
        // wired again. That is why recomecar ends by calling SetUp.
        a->ctx.driverECF = &driver;
        a->ctx.abreArquivo = &abridor;
    }
    // A fresh folder, printers and program state, for the next case of a table.
    void recomecar() {
        // The libraries go first, while the folder they were loaded from and the environment they
        // were built with still exist. The driver's raw pointers to them are cleared next, before
        // anything can use them.
        bema.reset();
        dar.reset();
        driver = DriverECF{};
        abridor.abertos.clear();
        tmp = std::make_unique<QTemporaryDir>();
        a = std::make_unique<AmbienteTeste>(false);
        // Has to come before any vendas of the next case, which writes this model into the
        // settings. A case for another model sets modeloAtual again after recomecar.
        modeloAtual = QStringLiteral("MP-4000 TH FI");
        SetUp();
    }
    // Rewrites the settings of both makers' printers from scratch, so whatever an earlier call
    // added in extra is gone afterwards. Tests also call it while a library is loaded, to move the
    // clock, change the model or make a function fail.
    void configurar(const QString& extra = {}, const QString& modelo = QStringLiteral("MP-4000 TH FI"),
                    const QString& relogio = QStringLiteral("2026-12-16T10:00:00")) {
        // extra lands after the payment forms, so it has to open a section of its own, as
        // "[Falhas]\n..." does. Without a header its keys would fall under FormasPagamento.
        const QString ini = QStringLiteral("[Relogio]\nFixo=") + relogio +
                            QStringLiteral("\n[Identificacao]\nNumeroSerie=SERIE0000000000001\nModelo=") + modelo +
                            QStringLiteral("\n[FormasPagamento]\nForma1=Dinheiro\n") + extra;
        for (const char* nome : {"BemaFI32-ecf.ini", "Daruma32-ecf.ini"}) {
            QFile f(tmp->filePath(QLatin1String(nome)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(ini.toUtf8());
        }
    }
    // Selects the maker, loads its library and points the driver at it. Any name but BEMATECH
    // takes the Daruma branch. It must run before vendas, vende or abreCupom: they test bema and
    // otherwise go straight to dar, which is null until this call. To change maker within a test,
    // call recomecar first, or bema would still be set and take the sales.
    void usar(const char* tecnologia) {
        a->g.TecnologiaECF = QLatin1String(tecnologia);
        if (a->g.TecnologiaECF == QLatin1String("BEMATECH")) {
            bema = std::make_unique<BibliotecaBematech>(a->amb);
            ASSERT_TRUE(bema->disponivel());
            bema->definirPastaPrograma(a->amb.pastaPrograma);
            driver.bematech = bema.get();
            // The idle value of EstadoCupom differs by maker here: 1 for Bematech, 0 for Daruma.
            // The open-receipt refusals come from a receipt really opened by abreCupom, not from
            // changing this value.
            a->g.EstadoCupom = 1;
        } else {
            dar = std::make_unique<BibliotecaDaruma>(a->amb);
            ASSERT_TRUE(dar->disponivel());
            dar->definirPastaPrograma(a->amb.pastaPrograma);
            driver.daruma = dar.get();
            a->g.EstadoCupom = 0;
        }
    }
    // Day 15/12: one receipt and a Z; day 16/12: two receipts (COO 3 and 4 on both makers).
    void vendas() {
        // The clock goes back one day for the first sale. That receipt takes COO 1 and the Z takes
        // COO 2 as CRZ 1, which is the "CRZ 0001  COO 000002" line looked for in the memory
        // readings.
        configurar({}, modeloAtual, QStringLiteral("2026-12-15T09:00:00"));
        vende();
        if (bema)
            ASSERT_EQ(bema->Bematech_FI_ReducaoZ("", ""), 1);
        else
            ASSERT_EQ(dar->Daruma_FI_ReducaoZ("", ""), 1);
        // Moves the clock to 16/12 at 10:00. It also wipes extra settings, so a test that wants a
        // fault must configure it after vendas, not before.
        configurar({}, modeloAtual);
        vende();
        vende();
        // The sales have filled the call log. Dropping it here leaves in the log just what the
        // code under test calls, which the tables compare as a complete list.
        esquecerChamadas();
    }
    // One whole receipt: a single item at 12,50, quantity 1,000, paid in full in Dinheiro, the
    // form the settings register as Forma1. Bematech takes the payment as fourteen digits without
    // a comma (00000000001250), Daruma as "12,50".
    void vende() {
        if (bema) {
            ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
            ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "12,50", "1,000", "0", "0", "01", "UN"), 1);
            ASSERT_EQ(bema->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000000"), 1);
            ASSERT_EQ(bema->Bematech_FI_EfetuaFormaPagamento("Dinheiro", "00000000001250"), 1);
            ASSERT_EQ(bema->Bematech_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
        } else {
            ASSERT_EQ(dar->Daruma_FI_AbreCupom(""), 1);
            ASSERT_EQ(dar->Daruma_FI_VendeItem("1", "ARROZ", "FF", "I", "1,000", 2, "12,50", "$", "0"), 1);
            ASSERT_EQ(dar->Daruma_FI_IniciaFechamentoCupom("D", "$", "0"), 1);
            ASSERT_EQ(dar->Daruma_FI_EfetuaFormaPagamento("Dinheiro", "12,50"), 1);
            ASSERT_EQ(dar->Daruma_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
        }
    }
    // A receipt left open on the printer, with one item.
    void abreCupom() {
        // The same opening and item as vende, stopped before the closing calls, so the printer
        // itself holds an open receipt. The log is emptied afterwards, which lets a test tell
        // whether a refused run made a given call.
        if (bema) {
            ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
            ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "12,50", "1,000", "0", "0", "01", "UN"), 1);
        } else {
            ASSERT_EQ(dar->Daruma_FI_AbreCupom(""), 1);
            ASSERT_EQ(dar->Daruma_FI_VendeItem("1", "ARROZ", "FF", "I", "1,000", 2, "12,50", "$", "0"), 1);
        }
        esquecerChamadas();
    }
    // Gives the logged calls in order, one per line. A log that cannot be opened yields an empty
    // list, so a library that was never called compares equal to an expected {}.
    QStringList chamadas(const char* biblioteca) const {
        QFile f(tmp->filePath(QLatin1String(biblioteca) + QStringLiteral("-chamadas.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void esquecerChamadas() {
        for (const char* n : {"BemaFI32", "Daruma32", "BemaMFD", "BemaMFD2"})
            QFile::remove(tmp->filePath(QLatin1String(n) + QStringLiteral("-chamadas.txt")));
    }
    // The files of the program folder and the C:\ root, but the database and the key store.
    QStringList arquivos() const {
        QStringList l;
        // Two folders are searched because the Daruma type-E generator is pointed at C:\, which is
        // raizWindows here, while the other results are looked for in the program folder. Names
        // alone are returned, sorted, so the expected lists must be sorted too.
        for (const QString& pasta : {a->pasta.caminho(), a->amb.raizWindows})
            for (const QFileInfo& fi : QDir(pasta).entryInfoList(QDir::Files))
                if (fi.suffix() == QLatin1String("txt") || fi.suffix().toLower() == QLatin1String("mfd") ||
                    fi.suffix().toLower() == QLatin1String("log"))
                    l << fi.fileName();
        l.sort();
        return l;
    }
    QByteArray naPasta(const QString& nome) const { return lerArquivo(a->pasta.arquivo(nome)); }

    // Members are destroyed in reverse order of declaration: the libraries first, then the
    // environment, and last this folder, which deletes itself with its contents. Keep tmp and a
    // above bema and dar.
    std::unique_ptr<QTemporaryDir> tmp = std::make_unique<QTemporaryDir>();
    std::unique_ptr<AmbienteTeste> a = std::make_unique<AmbienteTeste>(false);
    DriverECF driver;
    AbreArquivoLeituras abridor;
    std::unique_ptr<BibliotecaBematech> bema;
    std::unique_ptr<BibliotecaDaruma> dar;
    // vendas rewrites the settings twice with this model. A test for another printer must set it
    // beforehand; passing the model to configurar alone would be undone by the sales.
    QString modeloAtual = QStringLiteral("MP-4000 TH FI");
};

// ---- range checks ----

TEST(ValidaFaixaLeitura, MensagensDeCadaDialogo) {
    // A row with a message also names the title of its box. The format complaint carries the title
    // passed in by the caller, the others the system's title, so both columns are needed to tell
    // the refusals apart.
    struct Caso {
        bool porData;
        const char *ini, *fim, *contador, *mensagem, *titulo; // mensagem empty: accepted
    };
    const char* formato = "Datas Incorretas!\r\nFavor Informar as Datas no Formato ddmmaaaa";
    // The rows show the order of the checks on dates. Length comes first: "0112202" has seven
    // characters and gets the format message. "0112202a" has eight, passes that step and fails as
    // a date, as do 31/02 and month 13. Then comes the order, 02/12 against 01/12. Equal ends are
    // accepted. A blank or non-numeric counter also gets the "Datas Validas" text, though no date
    // is involved.
    const Caso casos[] = {
        {true, "01122026", "31122026", "CRZ", "", ""},
        {true, "15122026", "15122026", "COO", "", ""},
        {true, "0112202", "31122026", "CRZ", formato, "T1"},
        {true, "01122026", "0", "COO", formato, "ILVO"},
        {true, "31022026", "31122026", "CRZ", "Favor Informar Datas Validas!", "Lumivo"},
        {true, "01132026", "31122026", "COO", "Favor Informar Datas Validas!", "Lumivo"},
        {true, "0112202a", "31122026", "COO", "Favor Informar Datas Validas!", "Lumivo"},
        {true, "02122026", "01122026", "CRZ", "Data Inicial maior que Data Final!", "Lumivo"},
        {false, "0010", "0009", "CRZ", "CRZ Inicial maior que CRZ Final", "Lumivo"},
        {false, "000010", "000009", "COO", "COO Inicial maior que COO Final", "Lumivo"},
        {false, "0009", "0009", "CRZ", "", ""},
        {false, "", "000009", "COO", "Favor Informar Datas Validas!", "Lumivo"},
        {false, "12a", "0013", "CRZ", "Favor Informar Datas Validas!", "Lumivo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ini) + " " + c.fim + " " + c.contador);
        // A new environment for each row starts with no boxes, so the count of one further down
        // belongs to this row alone.
        AmbienteTeste v(false);
        v.g.TituloSistema = QStringLiteral("Lumivo");
        // Follows the table: CRZ rows expect T1 and COO rows ILVO on the format message. A new row
        // for that message must use the title that goes with its counter.
        const QString tituloFormato = QLatin1String(c.contador) == QLatin1String("COO") ? QStringLiteral("ILVO") : QStringLiteral("T1");
        const bool ok = validaFaixaLeitura(v.ctx, c.porData, QLatin1String(c.ini), QLatin1String(c.fim), tituloFormato,
                                           QLatin1String(c.contador));
        EXPECT_EQ(ok, *c.mensagem == '\0');
        if (*c.mensagem == '\0') {
            EXPECT_TRUE(v.msg.caixas.isEmpty());
            continue;
        }
        ASSERT_EQ(v.msg.caixas.size(), 1);
        // Compares the whole box at once, with its title, text, critical icon and lone OK button,
        // so a right text under a wrong title still fails.
        EXPECT_EQ(v.msg.caixas[0], (Caixa{QString::fromUtf8(c.titulo), QString::fromUtf8(c.mensagem), Icone::Critico, Botoes::Ok, 1}));
    }
}

// ---- Frm_Tp_Fiscal1: the reading table per brand ----

struct CasoLeitura {
    const char* tecnologia;
    // Copied to TipoRelatorioFiscal, from which the run takes the kind of reading: 1 is the X
    // reading, 2 the complete fiscal memory and 3 the simplified one.
    int modo;
    bool porData, impressa;
    const char *ini, *fim;
    // The complete log of the printer library, in order and with arguments. An extra status call
    // or a swapped pair fails the row just as a missing call does.
    QStringList chamadas;
    const char* arquivoFinal; // the signed file, or empty
};

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class LeituraPorMarca : public LeiturasMenuFiscal, public ::testing::WithParamInterface<CasoLeitura> {};

TEST_P(LeituraPorMarca, ChamadasArgumentosEArquivoAssinado) {
    LUMIVO_EXIGE_OPENSSL();
    const CasoLeitura& c = GetParam();
    usar(c.tecnologia);
    vendas();
    a->g.TipoRelatorioFiscal = c.modo;
    LeituraFiscal leitura(a->ctx);
    EXPECT_EQ(leitura.executar({c.impressa, c.porData, QLatin1String(c.ini), QLatin1String(c.fim)}), FimLeitura::Concluida);
    EXPECT_EQ(chamadas(c.tecnologia == QLatin1String("BEMATECH") ? "BemaFI32" : "Daruma32"), c.chamadas);
    // A printed reading leaves nothing to sign. The run must end without a box and without opening
    // a file, and the checks on a signed body below do not apply.
    if (*c.arquivoFinal == '\0') {
        EXPECT_TRUE(a->msg.caixas.isEmpty()) << a->msg.textos().join(u'|').toStdString();
        EXPECT_TRUE(abridor.abertos.isEmpty());
        return;
    }
    const QString final = a->pasta.arquivo(QLatin1String(c.arquivoFinal));
    // The box shows the path with the platform's separators, so the expected text goes through
    // toNativeSeparators as well. ASSERT stops here, because reading the file makes no sense when
    // no success was announced.
    ASSERT_EQ(a->msg.textos(), QStringList{QDir::toNativeSeparators(final) + QStringLiteral("\r\nArquivo criado com sucesso!")});
    const QByteArray corpo = lerArquivo(final);
    EXPECT_EQ(conferirAssinatura(corpo, chave()), "");
    // The library's text, not the program's: the reading names its kind and lists CRZ 1.
    if (c.modo == 1) {
        EXPECT_TRUE(corpo.startsWith("LEITURA X\r\n")) << corpo.left(60).toStdString();
    } else {
        // The library's text uses one byte per accented letter, hence \xd3 for Ó and not its UTF-8
        // pair. The escape ends by itself at the R, which is not a hexadecimal digit; before a
        // letter from A to F the literal would have to be split.
        EXPECT_TRUE(corpo.startsWith(c.modo == 2 ? "LEITURA DA MEM\xd3RIA FISCAL COMPLETA\r\n" : "LEITURA DA MEM\xd3RIA FISCAL SIMPLIFICADA\r\n"))
            << corpo.left(60).toStdString();
        EXPECT_TRUE(corpo.contains("CRZ 0001  COO 000002"));
        // The grand total appears in the complete reading and must be absent from the simplified
        // one. This shows that the "c" or "s" argument, or the Daruma registry value, really had
        // its effect.
        EXPECT_EQ(corpo.contains("GT final"), c.modo == 2);
    }
    // The signed file must be the sole one left: a working file of the library still in either
    // folder would show up in this list.
    EXPECT_EQ(arquivos(), QStringList{QLatin1String(c.arquivoFinal)});
}

// Expected log entries are spelled as the libraries write them: the function name, then the
// arguments in quotes, separated by a comma and a space.
const QString kStatusMFD = QStringLiteral("Bematech_FI_RetornoImpressoraMFD()");
const QString kEstendido = QStringLiteral("Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD(\"1\")");

// Names with Serial write to a file, the others print. Bematech picks complete or simplified by
// the last argument, "c" or "s", with extended status switched on before and queried after. Daruma
// sets it in the registry first, "1" or "0". The file name follows: mode 3 by CRZ gives LMFS_RZ,
// mode 2 by date gives LMFC_DT, then the serial number and 16122026. The X reading has no range in
// its name.
INSTANTIATE_TEST_SUITE_P(
    Tabela, LeituraPorMarca,
    ::testing::Values(
        CasoLeitura{"BEMATECH", 1, true, false, "", "", {"Bematech_FI_LeituraXSerial()", "Bematech_FI_RetornoImpressora()"},
                    "LeituraXSerialSERIE0000000000001_16122026.txt"},
        CasoLeitura{"BEMATECH", 2, true, true, "01122026", "16122026",
                    {kEstendido, "Bematech_FI_LeituraMemoriaFiscalDataMFD(\"01122026\", \"16122026\", \"c\")", kStatusMFD}, ""},
        CasoLeitura{"BEMATECH", 3, false, true, "0001", "0001",
                    {kEstendido, "Bematech_FI_LeituraMemoriaFiscalReducaoMFD(\"0001\", \"0001\", \"s\")", kStatusMFD}, ""},
        CasoLeitura{"BEMATECH", 2, true, false, "01122026", "16122026",
                    {kEstendido, "Bematech_FI_LeituraMemoriaFiscalSerialDataMFD(\"01122026\", \"16122026\", \"c\")", kStatusMFD},
                    "LMFC_DT_SERIE0000000000001_16122026.txt"},
        CasoLeitura{"BEMATECH", 3, false, false, "0001", "0001",
                    {kEstendido, "Bematech_FI_LeituraMemoriaFiscalSerialReducaoMFD(\"0001\", \"0001\", \"s\")", kStatusMFD},
                    "LMFS_RZ_SERIE0000000000001_16122026.txt"},
        CasoLeitura{"DARUMA", 1, true, false, "", "", {"Daruma_FI_LeituraXSerial()"}, "LeituraXSerialSERIE0000000000001_16122026.txt"},
        CasoLeitura{"DARUMA", 2, true, true, "01122026", "16122026",
                    {"Daruma_Registry_MFD_LeituraMFCompleta(\"1\")", "Daruma_FI_LeituraMemoriaFiscalData(\"01122026\", \"16122026\")"}, ""},
        CasoLeitura{"DARUMA", 3, false, true, "0001", "0001",
                    {"Daruma_Registry_MFD_LeituraMFCompleta(\"0\")", "Daruma_FI_LeituraMemoriaFiscalReducao(\"0001\", \"0001\")"}, ""},
        CasoLeitura{"DARUMA", 3, true, false, "01122026", "16122026",
                    {"Daruma_Registry_MFD_LeituraMFCompleta(\"0\")", "Daruma_FI_LeituraMemoriaFiscalSerialData(\"01122026\", \"16122026\")"},
                    "LMFS_DT_SERIE0000000000001_16122026.txt"},
        CasoLeitura{"DARUMA", 2, false, false, "0001", "0001",
                    {"Daruma_Registry_MFD_LeituraMFCompleta(\"1\")", "Daruma_FI_LeituraMemoriaFiscalSerialReducao(\"0001\", \"0001\")"},
                    "LMFC_RZ_SERIE0000000000001_16122026.txt"}));

// Refusals of a reading to a file: the message, no signed file, and what the printer saw.
TEST_F(LeiturasMenuFiscal, RecusasDaLeituraEmArquivo) {
    LUMIVO_EXIGE_OPENSSL();
    struct Caso {
        const char* falhas;
        const char* mensagem;
        // Tells a refusal before the reading from one after it: whether the serial date reading is
        // in the printer's log.
        bool chegaALeitura;
    };
    const Caso casos[] = {
        {"CupomAberto=1", "Cupom Fiscal Aberto ou  Redução Z Pendente!", false},
        // The status call decides on Bematech: a reading it disowns is no reading.
        {"Bematech_FI_RetornoImpressoraMFD=0", "Problemas na Geração do Registro!", true},
        // ...and one it vouches for whose file is not there cannot be signed.
        {"Bematech_FI_LeituraMemoriaFiscalSerialDataMFD=0", "Erro na Assinatura do Arquivo!", true},
        {"Desligada=1", "Problemas na Geração do Registro!", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falhas);
        recomecar();
        usar("BEMATECH");
        vendas();
        // This row is a marker and not a setting: it opens a real receipt. The other rows are
        // lines for the [Falhas] section, each making a function fail or switching the printer
        // off.
        if (QLatin1String(c.falhas) == QLatin1String("CupomAberto=1"))
            abreCupom();
        else
            configurar(QStringLiteral("[Falhas]\n") + QLatin1String(c.falhas));
        a->msg.caixas.clear();
        a->g.TipoRelatorioFiscal = 2;
        LeituraFiscal leitura(a->ctx);
        // Even a refused run returns Concluida, so the return value cannot tell success from
        // failure here. The box, the log and the files do.
        EXPECT_EQ(leitura.executar({false, true, QStringLiteral("01122026"), QStringLiteral("16122026")}), FimLeitura::Concluida);
        EXPECT_EQ(a->msg.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(chamadas("BemaFI32").join(u'|').contains(QStringLiteral("SerialDataMFD")), c.chegaALeitura);
        // LMFC is the prefix of the signed file in mode 2, the one set above, so any file with
        // this name would mean the run had signed something it refused.
        for (const QString& f : arquivos())
            EXPECT_FALSE(f.startsWith(QStringLiteral("LMFC"))) << f.toStdString();
        EXPECT_TRUE(abridor.abertos.isEmpty());
    }
}

// A missing library or function: "Problemas na Geração do Registro!" and no file, whatever the
// first call managed to write.
TEST_F(LeiturasMenuFiscal, BibliotecaOuFuncaoAusenteNaoDeixaArquivo) {
    usar("BEMATECH");
    vendas();
    a->g.TipoRelatorioFiscal = 3;
    // The status call is gone from this library: the reading runs, the program cannot vouch for it.
    bema->Bematech_FI_RetornoImpressoraMFD = nullptr;
    LeituraFiscal leitura(a->ctx);
    (void)leitura.executar({false, false, QStringLiteral("0001"), QStringLiteral("0001")});
    EXPECT_EQ(a->msg.textos(), QStringList{QStringLiteral("Problemas na Geração do Registro!")});
    // Not just the signed file: the text that the reading itself wrote before the status call was
    // found missing must be gone as well.
    EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(u' ').toStdString();

    a->msg.caixas.clear();
    // Now no library at all, as far as the driver can tell. bema still owns the loaded one, so it
    // is released normally at the end of the test.
    driver.bematech = nullptr;
    (void)leitura.executar({false, false, QStringLiteral("0001"), QStringLiteral("0001")});
    EXPECT_EQ(a->msg.textos(), QStringList{QStringLiteral("Problemas na Geração do Registro!")});
    EXPECT_TRUE(arquivos().isEmpty());
}

// ---- Frm_Tp_Fiscal2: productions per brand and dialog ----

struct CasoMFD {
    const char* tecnologia;
    const char* modelo;
    // Here 4 is the MFD mirror and 5 the type-E file. The mode also decides the wording of the
    // success box and the prefix of the signed file, EspelhoMFD or arquivoMFD.
    int modo;
    bool porData;
    const char *ini, *fim;
    QStringList chamadas;       // of the printer library
    QStringList chamadasTipoE;  // of BemaMFD or BemaMFD2
    const char* arquivoFinal;
    const char* inicioCorpo;
};

class MfdPorMarca : public LeiturasMenuFiscal, public ::testing::WithParamInterface<CasoMFD> {};

TEST_P(MfdPorMarca, ChamadasArgumentosEArquivoAssinado) {
    LUMIVO_EXIGE_OPENSSL();
    const CasoMFD& c = GetParam();
    // The model has to be in place before vendas, which writes it into the settings again, and
    // before the family is worked out from it further down.
    modeloAtual = QLatin1String(c.modelo);
    configurar({}, modeloAtual);
    usar(c.tecnologia);
    vendas();
    // A leftover of the name the original moved after the Daruma generator: never taken.
    gravarArquivo(a->pasta.arquivo(QStringLiteral("EspelhoMFD_DT_17012013.txt")), "SOBRA\r\n");
    a->g.TipoRelatorioFiscal = c.modo;
    // The family decides which library builds the type-E file: BemaMFD for MP2000, BemaMFD2 for
    // the other. Rows that never reach either, the mirrors and Daruma, expect an empty log.
    const FamiliaMFD familia = EspelhoMFD::familiaDoModelo(modeloAtual);
    EspelhoMFD mfd(a->ctx, familia);
    const ResultadoMFD r = mfd.executar({c.porData, QLatin1String(c.ini), QLatin1String(c.fim)});
    EXPECT_EQ(r.fim, ResultadoMFD::Fim::Concluida);
    const bool bematech = a->g.TecnologiaECF == QLatin1String("BEMATECH");
    EXPECT_EQ(chamadas(bematech ? "BemaFI32" : "Daruma32"), c.chamadas);
    EXPECT_EQ(chamadas(familia == FamiliaMFD::MP2000 ? "BemaMFD" : "BemaMFD2"), c.chamadasTipoE);
    const QString final = a->pasta.arquivo(QLatin1String(c.arquivoFinal));
    // The two texts differ on purpose, down to the space before the exclamation mark in the
    // mirror's message, and the comparison is exact.
    const QString sucesso = c.modo == 4 ? QStringLiteral("Arquivo criado com sucesso !") : QStringLiteral("Assinatura gerada com sucesso!");
    EXPECT_EQ(a->msg.textos(), QStringList{QDir::toNativeSeparators(final) + QStringLiteral("\r\n") + sucesso});
    const QByteArray corpo = lerArquivo(final);
    EXPECT_EQ(conferirAssinatura(corpo, chave()), "");
    EXPECT_TRUE(corpo.startsWith(c.inicioCorpo)) << corpo.left(80).toStdString();
    // Only the two receipts of 16/12 (COO 3 and 4), whatever the range kind.
    EXPECT_TRUE(corpo.contains("000003")) << corpo.toStdString();
    // COO 1 was sold on 15/12. Finding it would mean that the range was not applied and the whole
    // memory had been taken.
    EXPECT_FALSE(corpo.contains("COO:000001"));
    EXPECT_EQ(naPasta(QStringLiteral("EspelhoMFD_DT_17012013.txt")), "SOBRA\r\n");
    // The end of the run leaves the signed file and the leftover only.
    QStringList esperados{QStringLiteral("EspelhoMFD_DT_17012013.txt"), QLatin1String(c.arquivoFinal)};
    esperados.sort();
    EXPECT_EQ(arquivos(), esperados);
    // A Bematech run leaves user number "1" in the globals; a Daruma run leaves it empty.
    EXPECT_EQ(a->g.NumeroUsuarioECF, bematech ? QStringLiteral("1") : QString());
}

const QString kModelo = QStringLiteral("Bematech_FI_ModeloImpressora()");
const QString kRetorno = QStringLiteral("Bematech_FI_RetornoImpressora()");
// Builds the one log line expected of the type-E call: eight leading arguments plus thirteen empty
// ones, 21 in all, each in quotes. The fields are positional, so the empty ones count. The list
// holds a single entry because a run must make this call exactly once.
QStringList tipoE(const char* ini, const char* fim) {
    QStringList args{"Download.MFD", "ArquivoMFD-PAF.txt", QLatin1String(ini), QLatin1String(fim), "", "   ", "", "2"};
    for (int i = 0; i < 13; ++i)
        args << QString();
    QStringList citados;
    for (const QString& s : args)
        citados << u'"' + s + u'"';
    return {QStringLiteral("BemaGeraRegistrosTipoE(") + citados.join(QStringLiteral(", ")) + u')'};
}

// The second download argument is "1" for dates and "2" for COO. The type-E function takes dates,
// so a COO run first formats a mirror and reads them there; they arrive as 16/12/2026, while typed
// dates stay 16122026. The Daruma mirror wants 16/12/26. "3" and "4" become 000003 and 000004 in
// the run itself, without the window's padding.
INSTANTIATE_TEST_SUITE_P(
    Tabela, MfdPorMarca,
    ::testing::Values(
        CasoMFD{"BEMATECH", "MP-4000 TH FI", 4, true, "16122026", "16122026",
                {kModelo, kRetorno, kEstendido, "Bematech_FI_DownloadMFD(\"Download.MFD\", \"1\", \"16122026\", \"16122026\", \"1\")",
                 kStatusMFD,
                 "Bematech_FI_FormatoDadosMFD(\"Download.MFD\", \"EspelhodaMFD-PAF.txt\", \"0\", \"1\", \"16122026\", \"16122026\", \"1\")",
                 kStatusMFD},
                {}, "EspelhoMFD_DT_16122026.txt", "ESPELHO DA MEMORIA"},
        CasoMFD{"BEMATECH", "MP-2000 TH FI", 4, false, "000003", "000004",
                {kModelo, kRetorno, kEstendido, "Bematech_FI_DownloadMFD(\"Download.MFD\", \"2\", \"000003\", \"000004\", \"1\")",
                 kStatusMFD,
                 "Bematech_FI_FormatoDadosMFD(\"Download.MFD\", \"EspelhodaMFD-PAF.txt\", \"0\", \"2\", \"000003\", \"000004\", \"1\")",
                 kStatusMFD},
                {}, "EspelhoMFD_COO_16122026.txt", "ESPELHO DA MEMORIA"},
        CasoMFD{"BEMATECH", "MP-2000 TH FI", 5, true, "16122026", "16122026",
                {kModelo, kRetorno, kEstendido, "Bematech_FI_DownloadMFD(\"Download.MFD\", \"1\", \"16122026\", \"16122026\", \"1\")",
                 kStatusMFD},
                tipoE("16122026", "16122026"), "arquivoMFD_DT_16122026.txt", "E01SERIE0000000000001"},
        // By COO the dates come from the mirror: line 6 and the third from the end (MP-2000)...
        CasoMFD{"BEMATECH", "MP-6000 TH FI", 5, false, "000003", "000004",
                {kModelo, kRetorno, "Bematech_FI_DownloadMFD(\"Download.MFD\", \"2\", \"000003\", \"000004\", \"1\")",
                 "Bematech_FI_FormatoDadosMFD(\"Download.MFD\", \"Espelho.TXT\", \"0\", \"2\", \"000003\", \"000004\", \"1\")"},
                tipoE("16/12/2026", "16/12/2026"), "arquivoMFD_COO_16122026.txt", "E01SERIE0000000000001"},
        // ...line 7 and the second from the end on the others, over the whole download.
        CasoMFD{"BEMATECH", "MP-4000 TH FI", 5, false, "000003", "000004",
                {kModelo, kRetorno, "Bematech_FI_DownloadMFD(\"Download.MFD\", \"2\", \"000003\", \"000004\", \"1\")",
                 "Bematech_FI_FormatoDadosMFD(\"Download.MFD\", \"Espelho.TXT\", \"0\", \"0\", \"\", \"\", \"\")"},
                tipoE("16/12/2026", "16/12/2026"), "arquivoMFD_COO_16122026.txt", "E01SERIE0000000000001"},
        CasoMFD{"DARUMA", "FS700", 4, true, "16122026", "16122026", {"Daruma_FIMFD_DownloadDaMFD(\"16/12/26\", \"16/12/26\")"}, {},
                "EspelhoMFD_DT_16122026.txt", "ESPELHO DA MEMORIA"},
        CasoMFD{"DARUMA", "FS700", 4, false, "3", "4", {"Daruma_FIMFD_DownloadDaMFD(\"000003\", \"000004\")"}, {},
                "EspelhoMFD_COO_16122026.txt", "ESPELHO DA MEMORIA"},
        CasoMFD{"DARUMA", "FS700", 5, true, "16122026", "16122026",
                {"Daruma_Registry_AlterarRegistry(\"AtoCotepe\", \"Path\", \"C:\\\")",
                 "Daruma_Registry_AlterarRegistry(\"AtoCotepe\", \"Beep\", \"1\")",
                 "Daruma_FIMFD_GerarAtoCotepePafData(\"16122026\", \"16122026\")"},
                {}, "arquivoMFD_DT_16122026.txt", "E01SERIE0000000000001"},
        CasoMFD{"DARUMA", "FS700", 5, false, "000003", "000004",
                {"Daruma_Registry_AlterarRegistry(\"AtoCotepe\", \"Path\", \"C:\\\")",
                 "Daruma_Registry_AlterarRegistry(\"AtoCotepe\", \"Beep\", \"1\")",
                 "Daruma_FIMFD_GerarAtoCotepePafCOO(\"000003\", \"000004\")"},
                {}, "arquivoMFD_COO_16122026.txt", "E01SERIE0000000000001"}));

// Each refusal of an MFD run: its message, what reached the libraries, no file, the end-of-run
// files cleared (but on the zero COO, which ends at once).
TEST_F(LeiturasMenuFiscal, RecusasDoMFD) {
    LUMIVO_EXIGE_OPENSSL();
    struct Caso {
        const char* tecnologia;
        const char* modelo;
        const char* falhas;
        int modo;
        bool porData;
        const char *ini, *fim;
        const char* mensagem; // empty: none
        // When empty, the check is skipped below: a search for an empty text would succeed in any
        // log.
        const char* naoChega; // a call that must not be in the printer's log
        ResultadoMFD::Fim fim_;
    };
    // Apart from CupomAberto=1, which opens a real receipt, falhas is the whole text added to the
    // settings, section header included. A failed download ends the mirror run silently, yet gives
    // a message on the type-E path by COO. The Daruma generator's failure is silent too. Those
    // rows expect no box, so the missing file is what shows the failure.
    const Caso casos[] = {
        {"BEMATECH", "MP-4000 TH FI", "CupomAberto=1", 4, true, "16122026", "16122026", "Cupom Fiscal Aberto",
         "Bematech_FI_ModeloImpressora", ResultadoMFD::Fim::Concluida},
        {"BEMATECH", "MP-4000 TH FI", "[Identificacao]\nCodigoModelo=MP25FI", 4, true, "16122026", "16122026",
         "Este modelo de impressora não possui MFD.", "Bematech_FI_DownloadMFD", ResultadoMFD::Fim::Concluida},
        {"BEMATECH", "MP-4000 TH FI", "[Falhas]\nBematech_FI_DownloadMFD=0", 4, true, "16122026", "16122026", "",
         "Bematech_FI_FormatoDadosMFD", ResultadoMFD::Fim::Concluida},
        // The COO path of the type-E file tests what the original did not: download and format.
        {"BEMATECH", "MP-2000 TH FI", "[Falhas]\nBematech_FI_DownloadMFD=0", 5, false, "000003", "000004",
         "Problemas na Geração do Registro!", "Bematech_FI_FormatoDadosMFD", ResultadoMFD::Fim::Concluida},
        {"BEMATECH", "MP-4000 TH FI", "[Falhas]\nBematech_FI_FormatoDadosMFD=0", 5, false, "000003", "000004",
         "Problemas na Geração do Registro!", "", ResultadoMFD::Fim::Concluida},
        {"DARUMA", "FS700", "", 4, false, "0", "4", "COO Inicial não pode ser igual a ZERO !", "Daruma_FIMFD_DownloadDaMFD",
         ResultadoMFD::Fim::ZeroCOO},
        {"DARUMA", "FS700", "[Falhas]\nDaruma_FIMFD_GerarAtoCotepePafData=0", 5, true, "16122026", "16122026", "", "",
         ResultadoMFD::Fim::Concluida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tecnologia) + " " + c.falhas);
        recomecar();
        modeloAtual = QLatin1String(c.modelo);
        configurar({}, modeloAtual);
        usar(c.tecnologia);
        vendas();
        if (QLatin1String(c.falhas) == QLatin1String("CupomAberto=1"))
            abreCupom();
        else
            configurar(QLatin1String(c.falhas), modeloAtual);
        // Planted before the run as if left by an earlier one. Even a run that stops before its
        // own download has to clear it, except on the zero COO. It is written after vendas and the
        // fault settings so that nothing but the run can remove it.
        gravarArquivo(a->pasta.arquivo(QStringLiteral("Download.MFD")), "ANTERIOR\r\n");
        a->msg.caixas.clear();
        a->g.TipoRelatorioFiscal = c.modo;
        EspelhoMFD mfd(a->ctx, EspelhoMFD::familiaDoModelo(modeloAtual));
        const ResultadoMFD r = mfd.executar({c.porData, QLatin1String(c.ini), QLatin1String(c.fim)});
        EXPECT_EQ(r.fim, c.fim_);
        EXPECT_EQ(a->msg.textos(), *c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        const QString log = chamadas(a->g.TecnologiaECF == QLatin1String("BEMATECH") ? "BemaFI32" : "Daruma32").join(u'|');
        if (*c.naoChega) {
            EXPECT_FALSE(log.contains(QLatin1String(c.naoChega))) << log.toStdString();
        }
        EXPECT_TRUE(chamadas("BemaMFD").isEmpty());
        EXPECT_TRUE(chamadas("BemaMFD2").isEmpty());
        EXPECT_TRUE(abridor.abertos.isEmpty());
        const QStringList restam = arquivos();
        // Capitals matter in these prefixes: arquivoMFD and EspelhoMFD begin signed files, while
        // ArquivoMFD and Espelhoda begin the working texts they are made from. Neither kind may
        // remain.
        for (const QString& f : restam)
            EXPECT_FALSE(f.startsWith(QStringLiteral("arquivoMFD")) || f.startsWith(QStringLiteral("EspelhoMFD")) ||
                         f.startsWith(QStringLiteral("ArquivoMFD")) || f.startsWith(QStringLiteral("Espelhoda")))
                << f.toStdString();
        EXPECT_EQ(restam.contains(QStringLiteral("Download.MFD")), r.fim == ResultadoMFD::Fim::ZeroCOO);
        if (r.fim == ResultadoMFD::Fim::ZeroCOO) {
            // The result carries the start in its padded form, so "0" comes back as six zeros.
            EXPECT_EQ(r.inicial, QStringLiteral("000000"));
        }
    }
}

// A missing MFD library (53) or type-E function (453): "Problemas na Geração do Registro!", no file.
TEST_F(LeiturasMenuFiscal, BibliotecaTipoEAusente) {
    // The first pass removes the library and the second puts another one under its name. Both must
    // end in the same message, though one fails on loading and the other on looking up the
    // function.
    for (bool semFuncao : {false, true}) {
        SCOPED_TRACE(semFuncao ? "sem função" : "sem biblioteca");
        QFile::remove(tmp->filePath(QStringLiteral("libBemaMFD2.so")));
        // Another stand-in under its name: the library loads, the function is not there.
        if (semFuncao) {
            ASSERT_TRUE(QFile::copy(QDir(pastaPlataforma()).filePath(QStringLiteral("libP05.so")),
                                    tmp->filePath(QStringLiteral("libBemaMFD2.so"))));
        }
        // The printer library is loaded once and kept for the second pass. No sales are needed,
        // since the run is expected to fail at the type-E step.
        if (!bema)
            usar("BEMATECH");
        a->msg.caixas.clear();
        a->g.TipoRelatorioFiscal = 5;
        // MP2100 is the family that uses BemaMFD2, the library taken away above. With MP2000 the
        // run would go to BemaMFD, still in the folder.
        EspelhoMFD mfd(a->ctx, FamiliaMFD::MP2100);
        (void)mfd.executar({true, QStringLiteral("16122026"), QStringLiteral("16122026")});
        EXPECT_EQ(a->msg.textos(), QStringList{QStringLiteral("Problemas na Geração do Registro!")});
        EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(u' ').toStdString();
    }
}

// ---- the windows, through the keyboard ----

// Keys typed on the window as a keyboard types them: to whatever has the focus.
void digitaLeituras(QWidget& janela, const QString& texto) {
    // The keys go to the window and not to a box, so the focus decides who receives them. A wrong
    // tab order or a lost focus then makes the test fail.
    for (const QChar c : texto)
        QTest::keyClick(janela.windowHandle(), c.toLatin1());
}

// A message service that notes whether "&OK" could be pressed while each box was up.
class MensagensComBotao : public MensagensRoteiro {
public:
    // The states are noted before the base class records the box and answers, that is, while the
    // run is still waiting on it. Looking after the run would find the controls already restored.
    Resposta mostrar(const Caixa& caixa) override {
        if (botao)
            okHabilitado << botao->isEnabled();
        if (aguarde)
            aguardeComBoxesOff << (aguarde->isVisible() && !faixa->isEnabled());
        return MensagensRoteiro::mostrar(caixa);
    }
    // Optional: with no button set, nothing is noted. aguarde and faixa go together, because faixa
    // is used whenever aguarde is set.
    QPushButton* botao = nullptr;
    QList<bool> okHabilitado;
    // The wait box shown and the range box off at each box the run shows.
    QWidget* aguarde = nullptr;
    QWidget* faixa = nullptr;
    QList<bool> aguardeComBoxesOff;
};

TEST_F(LeiturasMenuFiscal, JanelaLeituraTeclasFocoEBotaoOcupado) {
    usar("BEMATECH");
    // Declared before the window so that it outlives it; the window reaches it through ctx.
    MensagensComBotao msg;
    a->ctx.msg = &msg;
    a->g.TipoRelatorioFiscal = 2;
    Frm_Tp_Fiscal1 f(a->ctx);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* text2 = f.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* text3 = f.findChild<QLineEdit*>(QStringLiteral("Text3"));
    auto* ok = f.findChild<QPushButton*>(QStringLiteral("Command1"));
    msg.botao = ok;
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("LMFC"));
    // Filled by hand so that the emptying can be seen: focus entering the start box must clear the
    // end box too.
    text3->setText(QStringLiteral("99"));
    text2->setFocus();
    EXPECT_TRUE(text3->text().isEmpty()) << "entering the start box empties both";
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Inicial (ddmmaaaa)"));
    // The letter and the slash must be dropped as they are typed, leaving the eight digits
    // 01122026.
    digitaLeituras(f, QStringLiteral("01a/122026"));
    EXPECT_EQ(text2->text(), QStringLiteral("01122026"));
    QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(text3->hasFocus());
    EXPECT_EQ(text2->text(), QStringLiteral("01122026")) << "entering the end box keeps the texts";
    digitaLeituras(f, QStringLiteral("0112202"));
    // "&OK": seven digits are refused; the boxes emptied, the focus back in the start box.
    QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(ok->hasFocus());
    QTest::keyClick(f.windowHandle(), Qt::Key_Space);
    ASSERT_EQ(msg.caixas.size(), 1);
    EXPECT_TRUE(msg.caixas[0].texto.startsWith(QStringLiteral("Datas Incorretas!")));
    // Exactly one box was shown, with the button off at that moment. The next line checks that it
    // comes back on, also after a refusal.
    EXPECT_EQ(msg.okHabilitado, QList<bool>{false});
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(text2->text().isEmpty() && text3->text().isEmpty());
    EXPECT_TRUE(text2->hasFocus());

    // Counters: "Redução" relabels and pads on leaving the box; a blank box becomes 0000.
    f.findChild<QRadioButton*>(QStringLiteral("Option4"))->setChecked(true);
    text2->setFocus();
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Final (0000)"));
    // Counters here are four digits wide, so 12 becomes 0012 on leaving the box. The COO boxes of
    // the MFD window use six.
    digitaLeituras(f, QStringLiteral("12"));
    QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(text2->text(), QStringLiteral("0012"));
    QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(text3->text(), QStringLiteral("0000"));
}

TEST_F(LeiturasMenuFiscal, JanelaMFDTeclasEFoco) {
    usar("BEMATECH");
    a->g.TipoRelatorioFiscal = 4;
    for (FamiliaMFD familia : {FamiliaMFD::MP2000, FamiliaMFD::MP2100}) {
        Frm_Tp_Fiscal2 f(a->ctx, familia);
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        auto* text4 = f.findChild<QLineEdit*>(QStringLiteral("Text4"));
        auto* text5 = f.findChild<QLineEdit*>(QStringLiteral("Text5"));
        EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Espelho MFD"));
        // Option6 switches the window from dates to COO, which the label of the start box then
        // shows by its six zeros.
        f.findChild<QRadioButton*>(QStringLiteral("Option6"))->setChecked(true);
        text4->setFocus();
        EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("Inicial (000000)"));
        digitaLeituras(f, QStringLiteral("5x"));
        QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(text4->text(), QStringLiteral("000005"));
        digitaLeituras(f, QStringLiteral("7"));
        // Going back leaves the end box first, which pads 7 to 000007, and then enters the start
        // box. The wipe in the MP-2100 window therefore takes away an already padded text.
        QTest::keyClick(f.windowHandle(), Qt::Key_Backtab);
        // Back in the start box: the MP-2100 window empties both boxes, the MP-2000 one keeps them.
        EXPECT_EQ(text4->text().isEmpty(), familia == FamiliaMFD::MP2100);
        EXPECT_EQ(text5->text(), familia == FamiliaMFD::MP2100 ? QString() : QStringLiteral("000007"));
        // "&OK" from the keyboard: whatever box the run shows, the button is off meanwhile.
        MensagensComBotao msg;
        msg.botao = f.findChild<QPushButton*>(QStringLiteral("Command1"));
        msg.aguarde = f.findChild<QLineEdit*>(QStringLiteral("txtMsg"));
        // A Qt widget counts as disabled when the box around it is, so this one field is enough to
        // tell whether the range controls are off.
        msg.faixa = text4;
        a->ctx.msg = &msg;
        QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
        QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
        ASSERT_TRUE(msg.botao->hasFocus());
        QTest::keyClick(f.windowHandle(), Qt::Key_Space);
        // Needed before the next two checks, which would pass on empty lists. The two families
        // hold different ranges by now, so the text of the box is left out of the test.
        ASSERT_FALSE(msg.okHabilitado.isEmpty());
        EXPECT_FALSE(msg.okHabilitado.contains(true));
        EXPECT_FALSE(msg.aguardeComBoxesOff.contains(false)) << "both families wait with the boxes off";
        EXPECT_TRUE(msg.aguarde->isHidden() && text4->isEnabled());
        EXPECT_TRUE(msg.botao->isEnabled());
        // msg dies at the end of this pass while ctx lives on. Without putting the fixture's
        // service back, the next window would work with a dangling pointer.
        a->ctx.msg = &a->msg;
        f.close();
    }
}

// Pictures of both windows for a person to look at, when LUMIVO_FOTOS names a folder (run under
// a real X server by the screenshot command of the README); nothing otherwise.
TEST_F(LeiturasMenuFiscal, Fotos) {
    const QString pasta = qEnvironmentVariable("LUMIVO_FOTOS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_FOTOS não definido";
    usar("BEMATECH");
    a->g.TipoRelatorioFiscal = 2;
    {
        Frm_Tp_Fiscal1 f(a->ctx);
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.findChild<QLineEdit*>(QStringLiteral("Text2"))->setFocus();
        digitaLeituras(f, QStringLiteral("01122026"));
        QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
        digitaLeituras(f, QStringLiteral("16122026"));
        // Handles pending events first, so that the picture shows the typed text and the labels as
        // they finally stand.
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.grab().save(QDir(pasta).filePath(QStringLiteral("frm_tp_fiscal1.png"))));
    }
    a->g.TipoRelatorioFiscal = 5;
    for (FamiliaMFD familia : {FamiliaMFD::MP2000, FamiliaMFD::MP2100}) {
        Frm_Tp_Fiscal2 f(a->ctx, familia);
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.findChild<QLineEdit*>(QStringLiteral("Text4"))->setFocus();
        digitaLeituras(f, QStringLiteral("01122026"));
        QCoreApplication::processEvents();
        // One picture for each family, under its own name, so the second does not overwrite the
        // first. save returns false when it cannot write the file, for instance in a folder that
        // does not exist, and the test then fails.
        EXPECT_TRUE(f.grab().save(QDir(pasta).filePath(familia == FamiliaMFD::MP2000 ? QStringLiteral("frm_tp_fiscal2_mp2000.png")
                                                                                      : QStringLiteral("frm_tp_fiscal2_mp2100.png"))));
    }
}

} // namespace
