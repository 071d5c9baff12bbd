// The older readings windows on the printer libraries (Bematech's X reading and fiscal memory in
// its reading file, Daruma's fiscal memory printed by dates), the date checks of the fiscal memory
// print, and the Z-reduction viewer over the server and the local file.

#include "device/BibliotecaECF.h"
#include "device/DriverECF.h"
#include "fiscalmenu/ArquivoFiscal.h"
#include "fiscalmenu/LeiturasAntigas.h"
#include "fiscalmenu/ReducoesZ.h"
#include "fiscalmenu/ui/Frm_RZ.h"
#include "fiscalmenu/ui/frmImpMF.h"
#include "fiscalmenu/ui/frmLeituraX.h"
#include "fiscalmenu/ui/frmMemoriaFiscal.h"
#include "fiscalmenu/ui/frmMostraParametros.h"
#include "support/Caminhos.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

namespace lumivo::teste {
namespace {

// A list that isn't found gives the same empty result as a list without items, because the loop
// condition tests the pointer first. Comparisons with expected lines then fail normally instead of
// crashing the test run.
QStringList itensAntigos(const QWidget& janela, const char* nome) {
    QStringList r;
    const auto* l = janela.findChild<QListWidget*>(QLatin1String(nome));
    for (int i = 0; l && i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// Reads the file as the tests expect to see it in a list: Latin-1 text, every CR removed, split at
// LF. A file that can't be opened gives a marker line, so it is never mistaken for an empty one.
QStringList linhasDoArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<sem arquivo>")};
    QString t = QString::fromLatin1(f.readAll());
    t.remove(u'\r');
    QStringList l = t.split(u'\n');
    // The LF that ends the last line leaves one empty piece after it, and only that piece goes.
    // "A\r\n\r\n" becomes "A", "", "" after the split and ends as "A", "", so a real blank last
    // line survives. An empty file ends as no lines.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// ---- the reading file's lines ----------------------------------------------------------------

TEST(LeiturasAntigasArquivo, EveryLineOfTheReadingFileIsAnItem) {
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QStringList itens;
    };
    // The cases fix four rules: CR LF, LF and a lone CR each end one line; a blank line in the
    // middle stays an item; a final line end adds no item; ETX disappears without splitting the
    // text. Empty content gives no items rather than one empty item. In "LEI\x03TURA" the escape
    // stops at T because T is no hex digit; a letter from A to F there would be read as part of
    // the escape.
    const Caso casos[] = {
        {"CR LF", "LEITURA X\r\nCOO: 000010\r\n\r\nFIM\r\n", {"LEITURA X", "COO: 000010", "", "FIM"}},
        {"LF", "LEITURA X\nCOO: 000010\n", {"LEITURA X", "COO: 000010"}},
        {"CR sozinho", "A\rB", {"A", "B"}},
        {"sem fim de linha", "A\r\nB", {"A", "B"}},
        {"ETX retirado", "LEI\x03TURA\x03\r\nX|Y\r\n", {"LEITURA", "X|Y"}},
        {"curta com barra", "A|B\r\n", {"A|B"}},
        {"vazio", "", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(frmLeituraXLogica::linhasArquivo(c.conteudo), c.itens) << c.nome;
}

// ---- Bematech and Daruma libraries ----------------------------------------------------------------

class LeiturasAntigasBiblioteca : public ::testing::Test {
protected:
    // Each test gets its own copy of the libraries in a temporary folder, and the environment
    // points there. The settings files and the call log live in the same folder, so a failure set
    // up or a call logged by one test can't reach another. A fatal failure here keeps the test
    // body from running.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const char* nome : {"libBemaFI32.so", "libDaruma32.so"})
            ASSERT_TRUE(QFile::copy(QDir(pastaPlataforma()).filePath(QLatin1String(nome)), tmp.filePath(QLatin1String(nome))));
        configurar();
        a.amb.pastaPlataforma = tmp.path();
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.ctx.driverECF = &driver;
    }
    // Rewrites both settings files from scratch, so a call without arguments also removes an
    // earlier [Falhas] section and puts the clock back to 16/12/2026 10:00. Tests call it again
    // after the library is loaded and count on the next library call obeying the new contents.
    void configurar(const QString& extra = {}, const QString& relogio = QStringLiteral("2026-12-16T10:00:00")) {
        // The extra text goes last because it brings its own section header; keys without one
        // would fall under [FormasPagamento].
        const QString ini = QStringLiteral("[Relogio]\nFixo=") + relogio +
                            QStringLiteral("\n[Identificacao]\nNumeroSerie=SERIE0000000000001\n[FormasPagamento]\nForma1=Dinheiro\n") +
                            extra;
        for (const char* nome : {"BemaFI32-ecf.ini", "Daruma32-ecf.ini"}) {
            QFile f(tmp.filePath(QLatin1String(nome)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(ini.toUtf8());
        }
    }
    // Selects the technology and connects the library to the driver. The driver gets a plain
    // pointer while the fixture keeps ownership. SetUp must have filled the temporary folder
    // first, since the library is looked up through a.amb.
    void bematech() {
        a.g.TecnologiaECF = QStringLiteral("BEMATECH");
        bema = std::make_unique<BibliotecaBematech>(a.amb);
        ASSERT_TRUE(bema->disponivel());
        bema->definirPastaPrograma(a.amb.pastaPrograma);
        driver.bematech = bema.get();
    }
    void daruma() {
        a.g.TecnologiaECF = QStringLiteral("DARUMA");
        dar = std::make_unique<BibliotecaDaruma>(a.amb);
        ASSERT_TRUE(dar->disponivel());
        dar->definirPastaPrograma(a.amb.pastaPrograma);
        driver.daruma = dar.get();
    }
    // The log starts absent in each test's folder and grows over the whole test, so counts taken
    // from it cover all calls made so far. No log yet reads as empty text, which counts as zero
    // calls.
    QString chamadasDaruma() {
        QFile f(tmp.filePath(QStringLiteral("Daruma32-chamadas.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are destroyed in reverse order: the library objects go first, then the driver that
    // points to them, then the environment that points to the driver, and last the folder holding
    // their files. Keep this order when adding members.
    QTemporaryDir tmp;
    AmbienteTeste a{false};
    DriverECF driver;
    std::unique_ptr<BibliotecaBematech> bema;
    std::unique_ptr<BibliotecaDaruma> dar;
};

TEST_F(LeiturasAntigasBiblioteca, BematechXReadingListsEveryLineOfTheLibraryFile) {
    bematech();
    // Text is put in the status line beforehand so that the empty text checked at the end proves
    // the window cleared it.
    a.status.mostrar(QStringLiteral("AGUARDE..."));
    frmLeituraX janela(a.ctx);
    janela.carregar();
    const QStringList itens = itensAntigos(janela, "list1");
    // The expected lines come from the file the library left on disk, not from a fixed text, so
    // the test follows the reading's layout. The size and content checks below keep two empty
    // lists from passing as equal.
    EXPECT_EQ(itens, linhasDoArquivo(arquivoRetornoBematech(a.ctx)));
    ASSERT_GT(itens.size(), 5) << "the whole reading, not its first line";
    EXPECT_EQ(itens.first(), "LEITURA X");
    EXPECT_TRUE(itens.contains("Número de série: SERIE0000000000001"));
    // The window is never shown here, so isVisible() would be false for every child. isHidden()
    // tells only whether the widget itself was hidden, which is what separates the list from the
    // tabs.
    EXPECT_FALSE(janela.findChild<QListWidget*>(QStringLiteral("list1"))->isHidden());
    EXPECT_TRUE(janela.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->isHidden());
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    EXPECT_EQ(a.status.texto(), "");
}

// A reading the library refused leaves no file: an earlier reading's file is not shown for it.
TEST_F(LeiturasAntigasBiblioteca, BematechRefusedXReadingShowsNoEarlierFile) {
    bematech();
    const QString arquivo = arquivoRetornoBematech(a.ctx);
    // No reading has been taken yet in this test, so the folder of the return file may not exist
    // and the stale file could not be created.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile velho(arquivo);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("60M LEITURA ANTIGA\r\n");
    // Closing flushes the stale text to disk; the window must find a complete old file for the
    // empty list below to mean anything.
    velho.close();
    // Makes the library call answer 0. The window has to pass that on in RetornoECF, leave the
    // list empty and keep the tabs unhidden, the opposite of the successful reading in the test
    // above.
    configurar(QStringLiteral("[Falhas]\nBematech_FI_LeituraXSerial=0\n"));
    frmLeituraX janela(a.ctx);
    janela.carregar();
    EXPECT_TRUE(itensAntigos(janela, "list1").isEmpty());
    EXPECT_FALSE(janela.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->isHidden());
    EXPECT_EQ(a.g.RetornoECF.toInt(), 0);
}

TEST_F(LeiturasAntigasBiblioteca, BematechFiscalMemoryListsTheLibraryReading) {
    bematech();
    // The clock goes to the 15th for an X reading and a Z reduction called directly on the
    // library, so that the fiscal memory holds a reduction. The later configurar() returns to the
    // 16th, and the window reads the memory on the day after it.
    configurar({}, QStringLiteral("2026-12-15T09:00:00"));
    ASSERT_EQ(bema->Bematech_FI_LeituraX(), 1);
    ASSERT_EQ(bema->Bematech_FI_ReducaoZ("", ""), 1);
    configurar();
    frmMemoriaFiscal janela(a.ctx);
    janela.ler();
    const QStringList itens = itensAntigos(janela, "list1");
    EXPECT_EQ(itens, linhasDoArquivo(arquivoRetornoBematech(a.ctx)));
    ASSERT_GT(itens.size(), 1);
    EXPECT_FALSE(itens.join(QString()).trimmed().isEmpty()) << "the library's reading, not empty items";

    // Another fiscal file being written meanwhile: saving closes only the .MF file.
    ArquivoFiscal::EscritorArquivoFiscal outro(QDir(a.amb.pastaPrograma).filePath(QStringLiteral("OUTRO.TXT")),
                                               ArquivoFiscal::Codificacao::Latin1);
    // This writer stays open across the click on Command2, with one line already written.
    ASSERT_TRUE(outro.abrir());
    ASSERT_TRUE(outro.escreverTexto(QStringLiteral("ANTES")));
    janela.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    // The saved file must hold the same lines the list shows, in the same order.
    EXPECT_EQ(linhasDoArquivo(QDir(a.amb.pastaPrograma).filePath(QStringLiteral("BEMATECH.MF"))), itens);
    // This second write works only if the save left the other writer open, and the final
    // comparison shows that both lines reached the same file in order.
    ASSERT_TRUE(outro.escreverTexto(QStringLiteral("DEPOIS")));
    // Finished without a signature, so the file holds just the two lines and can be compared
    // whole.
    ASSERT_TRUE(outro.concluir(nullptr, ArquivoFiscal::Assinatura::Nenhuma)) << outro.erro().toStdString();
    EXPECT_EQ(linhasDoArquivo(outro.caminhoFinal()), QStringList({"ANTES", "DEPOIS"}));
}

TEST_F(LeiturasAntigasBiblioteca, DarumaPrintsTheRangeThroughTheLibrary) {
    daruma();
    struct Caso {
        const char* nome;
        QString falha;
        bool fecha;
        QString caixa;
    };
    // The first case prints and closes the window. In the second the library answers 0, which must
    // give the ERRO box and keep the window open so that the user can try again.
    const Caso casos[] = {{"impressa", {}, true, {}},
                          {"recusada", QStringLiteral("[Falhas]\nDaruma_FI_LeituraMemoriaFiscalData=0\n"), false,
                           QStringLiteral("ERRO")}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        configurar(c.falha);
        // Both cases share one environment. Without clearing, the check on the first box could
        // read one left by an earlier case.
        a.msg.caixas.clear();
        frmImpMFLogica logica(a.ctx);
        // The boxes hold day, month and year of each date as typed. "1", "2", "24" must reach the
        // library as 01/02/2024, zero-filled and with a four-digit year.
        const auto r = logica.btOK_Click({"1", "2", "24", "31", "12", "24"});
        EXPECT_EQ(r.fechar, c.fecha);
        if (c.caixa.isEmpty())
            EXPECT_TRUE(a.msg.caixas.isEmpty());
        else
            EXPECT_EQ(a.msg.caixas.value(0), (Caixa{"Lumivo", c.caixa, Icone::Nenhum, Botoes::Ok, 1}));
    }
    // Two calls are expected because the refused case also reaches the library, and the log isn't
    // cleared between cases. Both must carry the same dates.
    EXPECT_EQ(chamadasDaruma().count(QStringLiteral("Daruma_FI_LeituraMemoriaFiscalData(\"01/02/2024\", \"31/12/2024\")")), 2)
        << chamadasDaruma().toStdString();
}

// A second Enter typed while the memory prints (the notice lets events run) prints nothing more.
TEST_F(LeiturasAntigasBiblioteca, SecondEnterDuringThePrintIsDropped) {
    daruma();
    frmImpMF janela(a.ctx);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    // Keys go to the window and not to a given box, so the focus decides who receives them. Each
    // Return moves on to the next box, and after the sixth it rests on btOK, which the assertion
    // below confirms before the print starts.
    for (const char* t : {"1", "2", "24", "31", "12", "24"}) {
        for (const char* c = t; *c; ++c)
            QTest::keyClick(w, *c);
        QTest::keyClick(w, Qt::Key_Return);
    }
    ASSERT_EQ(QApplication::focusWidget(), janela.findChild<QPushButton*>(QStringLiteral("btOK")));
    // Posting leaves this Return in the event queue until events next run, so that two Enters
    // compete for one print.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QTest::keyClick(w, Qt::Key_Return);
    // Runs whatever is still queued before counting; otherwise a second print waiting its turn
    // would go unnoticed.
    QCoreApplication::processEvents();
    // The search text stops at the opening parenthesis, so a call with any dates is counted.
    EXPECT_EQ(chamadasDaruma().count(QStringLiteral("Daruma_FI_LeituraMemoriaFiscalData(")), 1)
        << chamadasDaruma().toStdString();
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
}

// ---- frmImpMF: the dates ----------------------------------------------------------------------

TEST(LeiturasAntigasImpMF, DatesAreCheckedBeforeAnythingIsSent) {
    // One row per situation: the six boxes in the order day, month, year of the first date and
    // then of the last, followed by the message, the box that takes the focus and whether the
    // waiting notice is reached.
    struct Caso {
        const char* nome;
        std::array<QString, 6> caixas;
        QString caixa; // the box shown; empty: none
        frmImpMFLogica::Foco foco;
        bool aguarde;
    };
    using F = frmImpMFLogica::Foco;
    // An invalid first date sends the focus to d1 and an invalid last date to d2. A reversed
    // range, such as 02/02/24 to 01/02/24, also goes to d2. The last row writes the same day as
    // "1", "2" and as "01", "02", so the comparison must be made on dates and not on the typed
    // text.
    const Caso casos[] = {
        {"ano vazio", {"01", "02", "", "31", "12", "24"}, QStringLiteral("Data Inicial Inválida"), F::d1, false},
        {"dia 31/02", {"31", "02", "24", "31", "12", "24"}, QStringLiteral("Data Inicial Inválida"), F::d1, false},
        {"letras na final", {"01", "02", "24", "3x", "12", "24"}, QStringLiteral("Data Final Inválida"), F::d2, false},
        {"mês final vazio", {"01", "02", "24", "31", "", "24"}, QStringLiteral("Data Final Inválida"), F::d2, false},
        {"final antes", {"02", "02", "24", "01", "02", "24"}, QStringLiteral("Data Inicial é maior que Data Final"), F::d2,
         false},
        // Equal dates pass; a technology that prints no fiscal memory from here sends nothing.
        {"iguais", {"1", "2", "24", "01", "02", "24"}, {}, F::d1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteTeste a{false};
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.g.TecnologiaECF = QStringLiteral("NFC-e");
        frmImpMFLogica logica(a.ctx);
        bool aguardou = false;
        // The callback stands for the notice shown before printing. It must run only once the
        // dates have passed, so the refused rows expect it untouched, and r.aguarde has to tell
        // the same story.
        const auto r = logica.btOK_Click(c.caixas, [&] { aguardou = true; });
        // False in all rows: refused dates keep the window open, and so does a technology for
        // which nothing is printed.
        EXPECT_FALSE(r.fechar);
        EXPECT_EQ(r.foco, c.foco);
        EXPECT_EQ(aguardou, c.aguarde);
        EXPECT_EQ(r.aguarde, c.aguarde);
        if (c.caixa.isEmpty())
            EXPECT_TRUE(a.msg.caixas.isEmpty());
        else
            EXPECT_EQ(a.msg.caixas.value(0), (Caixa{"Lumivo", c.caixa, Icone::Nenhum, Botoes::Ok, 1}));
    }
    // A single digit gets a leading zero, while an empty box stays empty. Filling it with zeros
    // would hide from the user that nothing was typed.
    EXPECT_EQ(frmImpMFLogica::doisDigitos(QStringLiteral("1")), "01");
    EXPECT_EQ(frmImpMFLogica::doisDigitos(QString()), "");
}

// The window: a refused date puts the focus back, the notice stays hidden, the boxes keep what
// was typed (zero-filled); Esc closes.
TEST(LeiturasAntigasImpMF, WindowKeys) {
    AmbienteTeste a{false};
    a.g.TituloSistema = QStringLiteral("Lumivo");
    a.g.TecnologiaECF = QStringLiteral("NFC-e");
    frmImpMF janela(a.ctx);
    EXPECT_EQ(janela.windowTitle(), "Memória Fiscal");
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    // "\r" stands for Return. The sequence types 1, 2 and nothing for the first date, then 5, 1
    // and 24 for the second; the seventh Return falls on btOK. The missing year makes the first
    // date invalid, though day and month were already filled as "01" and "02".
    for (const char* t : {"1", "\r", "2", "\r", "\r", "5", "\r", "1", "\r", "24", "\r", "\r"}) {
        if (*t == '\r')
            QTest::keyClick(w, Qt::Key_Return);
        else
            for (const char* c = t; *c; ++c)
                QTest::keyClick(w, *c);
    }
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, "Data Inicial Inválida");
    EXPECT_EQ(QApplication::focusWidget(), janela.findChild<QLineEdit*>(QStringLiteral("d1")));
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("d1"))->text(), "01");
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("m2"))->text(), "01");
    // The dates were refused before the notice was due, so it must not have been left showing.
    EXPECT_TRUE(janela.findChild<QLabel*>(QStringLiteral("msg"))->isHidden());
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

// ---- Frm_RZ -----------------------------------------------------------------------------------

const QString kSerieRZ = QStringLiteral("BE091010100011234567");

// Inserts one reduction into whichever database is given, so the same helper serves the server and
// the local file. The reduction is dated the day after its movement, and numbers are stored as six
// digits: Z 10 becomes "000010" with final COO "000110". CX, CRO and both grand totals are the
// same for every row.
void reducaoRZ(const QSqlDatabase& db, int z, const QDate& mov, const QString& serie, const char* vb) {
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_Fin, CRO, GT_Inicial, GT, VB) "
                              "VALUES (?, ?, ?, ?, '0001', ?, '000002', ?, ?, ?)"),
               {QString::number(z).rightJustified(6, u'0'), serie, mov.addDays(1), mov,
                QString::number(100 + z).rightJustified(6, u'0'), QStringLiteral("1000.00"), QStringLiteral("1234567.89"),
                QString::fromLatin1(vb)});
}

// Data_Z receives the movement day here, while reducaoRZ stores the following day in its column of
// that name. A lookup by the reduction's own Data_Z would therefore miss these rows. "F" gets type
// FT and any other code gets T01.
void totalizadorRZ(const QSqlDatabase& db, int z, const QDate& mov, const QString& serie, const char* st, const char* v) {
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Z) VALUES (?, ?, ?, ?, ?, ?)"),
               {mov, serie, QString::fromLatin1(st), QString::fromLatin1(v),
                QLatin1String(st) == QLatin1String("F") ? QStringLiteral("FT") : QStringLiteral("T01"),
                QString::number(z).rightJustified(6, u'0')});
}

// In this table the printer's serial is stored in NFiscal, and both date columns carry the
// movement day.
void naoFiscalRZ(const QSqlDatabase& db, int z, const QDate& mov, const QString& serie, const char* codigo, const char* v) {
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {serie, mov, mov, QString::fromLatin1(codigo), QString::fromLatin1(v), QString::number(z).rightJustified(6, u'0')});
}

// Money keeps at least four digits before the comma, grouped by thousands: 12.5 becomes 0012,50
// and then 0.012,50. Zero filling works on the number, so "000012" in four places is 12 and then
// "0012", shorter than the input. Text that isn't a number passes unchanged.
TEST(LeiturasAntigasRZ, Formats) {
    EXPECT_EQ(Frm_RZLogica::formatoMoeda(QStringLiteral("12.5")), "0.012,50");
    EXPECT_EQ(Frm_RZLogica::formatoMoeda(1234567.89), "1.234.567,89");
    EXPECT_EQ(Frm_RZLogica::formatoMoeda(0), "0.000,00");
    EXPECT_EQ(Frm_RZLogica::formatoMoeda(QStringLiteral("-5.00")), "-0.005,00");
    EXPECT_EQ(Frm_RZLogica::formatoZeros(QStringLiteral("000012"), 4), "0012");
    EXPECT_EQ(Frm_RZLogica::formatoZeros(QStringLiteral("12"), 6), "000012");
    EXPECT_EQ(Frm_RZLogica::formatoZeros(QStringLiteral("BE0910"), 20), "BE0910") << "a serial with letters stays";
    EXPECT_EQ(Frm_RZLogica::formatoData(QDate(2026, 12, 3)), "03/12/2026");
}

// Reductions 10 and 11 were uploaded (server), 12 is still local: the viewer shows the three with
// their own totalizers, matched by serial and by Z as a number.
TEST(LeiturasAntigasRZ, BrowsesUploadedAndLocalReductions) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s;
    ASSERT_TRUE(s.ok()) << s.erro().toStdString();
    AmbienteTeste a;
    // The trailing spaces must neither stop the serial from matching the stored rows nor appear in
    // txtSerie, which is compared below with the bare serial.
    a.g.NumeroSerieECF = kSerieRZ + QStringLiteral("  ");
    // The window's first selection follows this clock: with the 20th of December, reductions 10 to
    // 12 fall inside the month and reduction 9, from 30 November, outside it.
    a.relogio.definir(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
    const QDate d10(2026, 12, 1), d11(2026, 12, 2), d12(2026, 12, 3);
    reducaoRZ(s.banco(), 10, d10, kSerieRZ, "150.00");
    totalizadorRZ(s.banco(), 10, d10, kSerieRZ, "1800", "120.00");
    totalizadorRZ(s.banco(), 10, d10, kSerieRZ, "F", "30.00");
    naoFiscalRZ(s.banco(), 10, d10, kSerieRZ, "OPNF", "15.00");
    reducaoRZ(s.banco(), 11, d11, kSerieRZ, "999.99");
    totalizadorRZ(s.banco(), 11, d11, kSerieRZ, "1800", "999.99");
    // Another printer's reduction 11: neither it nor its totalizers belong here.
    reducaoRZ(s.banco(), 11, d11, QStringLiteral("OUTRA000000000000001"), "1.00");
    // Same Z and same day as the row for 11 above, so only the serial can keep this 1200 line out
    // of the grid.
    totalizadorRZ(s.banco(), 11, d11, QStringLiteral("OUTRA000000000000001"), "1200", "1.00");
    reducaoRZ(a.pasta.banco(), 12, d12, kSerieRZ, "2500.00");
    totalizadorRZ(a.pasta.banco(), 12, d12, kSerieRZ, "1800", "2500.00");
    naoFiscalRZ(a.pasta.banco(), 12, d12, kSerieRZ, "DS", "5.00");
    // Last month's reduction 9 stays out of this month's selection.
    reducaoRZ(s.banco(), 9, QDate(2026, 11, 30), kSerieRZ, "1.00");

    Frm_RZ janela(a.ctx);
    const auto servidor = s.fonte();
    const auto local = a.pasta.local();
    // Must be set before carregar(), which makes the first query. The lambda keeps its own copies
    // of both sources, because later clicks may call it again.
    janela.logica().origem = [servidor, local] { return ArquivoFiscal::origemPeriodo(servidor, local, true); };
    janela.carregar();
    EXPECT_EQ(janela.windowTitle(), " Redução Z");
    auto caixa = [&](int n) { return janela.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(n))->text(); };
    // Joins the first three columns of each row with "|", in the order shown, so a whole grid is
    // compared in one check and a change in row order fails too.
    auto grade = [&](const char* nome) {
        QStringList r;
        const auto* t = janela.findChild<QTableWidget*>(QLatin1String(nome));
        for (int i = 0; i < t->rowCount(); ++i)
            r << t->item(i, 0)->text() + u'|' + t->item(i, 1)->text() + u'|' + t->item(i, 2)->text();
        return r;
    };
    auto clica = [&](const char* botao) { janela.findChild<QPushButton*>(QLatin1String(botao))->click(); };

    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("txtSerie"))->text(), kSerieRZ);
    EXPECT_EQ(janela.logica().quantidade(), 3);
    // Text1 to Text10 for reduction 10, traced from reducaoRZ: serial, Data_Z, Data_Mov, Z in four
    // digits, CX "0001" in three, final COO, GT, VB, GT_Inicial and CRO "000002" in three.
    const QStringList caixas10{"BE091010100011234567", "02/12/2026", "01/12/2026", "0010", "001", "000110",
                               "1.234.567,89",         "0.150,00",   "1.000,00",   "002"};
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(caixa(n), caixas10[n - 1]) << "Text" << n;
    EXPECT_EQ(grade("DataGrid1"), QStringList({"01/12/2026|1800|0.120,00", "01/12/2026|F|0.030,00"}));
    EXPECT_EQ(grade("DataGrid2"), QStringList{"01/12/2026|OPNF|0.015,00"});

    // Command2 goes forward, and the grids have to follow the boxes: reduction 11 has no
    // non-fiscal rows, so DataGrid2 must empty instead of keeping the OPNF line of reduction 10.
    clica("Command2");
    EXPECT_EQ(caixa(4), "0011");
    EXPECT_EQ(grade("DataGrid1"), QStringList{"02/12/2026|1800|0.999,99"}) << "not the other printer's";
    EXPECT_TRUE(grade("DataGrid2").isEmpty());
    clica("Command2");
    EXPECT_EQ(caixa(4), "0012");
    EXPECT_EQ(caixa(8), "2.500,00");
    EXPECT_EQ(grade("DataGrid1"), QStringList{"03/12/2026|1800|2.500,00"});
    EXPECT_EQ(grade("DataGrid2"), QStringList{"03/12/2026|DS|0.005,00"});
    // Past the last: empty boxes and grids.
    clica("Command2");
    EXPECT_EQ(caixa(4), "");
    EXPECT_TRUE(grade("DataGrid1").isEmpty());
    // A second click past the end must not move the position any further, or the single click back
    // below would not land on 12.
    clica("Command2");
    EXPECT_EQ(caixa(1), "");
    // "<<==" goes back one at a time.
    clica("Command1");
    EXPECT_EQ(caixa(4), "0012");
    clica("Command1");
    EXPECT_EQ(caixa(4), "0011");
    clica("Command1");
    EXPECT_EQ(caixa(4), "0010");
    // One step before the first reduction also shows empty boxes, and one step forward returns to
    // 10, so both ends behave alike.
    clica("Command1");
    EXPECT_EQ(caixa(4), "");
    EXPECT_TRUE(grade("DataGrid2").isEmpty());
    clica("Command2");
    EXPECT_EQ(caixa(4), "0010");
    EXPECT_TRUE(a.msg.caixas.isEmpty());

    // Another month: no reduction, empty boxes, and the buttons keep the window usable.
    janela.findChild<QDateEdit*>(QStringLiteral("dtInicial"))->setDate(QDate(2026, 10, 1));
    janela.findChild<QDateEdit*>(QStringLiteral("dtFinal"))->setDate(QDate(2026, 10, 31));
    clica("cmdMostrar");
    EXPECT_EQ(janela.logica().quantidade(), 0);
    EXPECT_EQ(caixa(1), "");
    // With nothing selected there is no position to move to; both directions must leave the boxes
    // and grids empty.
    clica("Command1");
    clica("Command2");
    EXPECT_EQ(caixa(4), "");
    EXPECT_TRUE(grade("DataGrid1").isEmpty());
}

// In network mode a silent server is a message, never a partial list passed off as the month.
TEST(LeiturasAntigasRZ, SilentServerInNetworkModeIsAMessage) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    a.g.NumeroSerieECF = kSerieRZ;
    // This row is in the local file, so a viewer that fell back to local data when the server
    // fails would have something to show. The expected quantity of 0 rules that out.
    reducaoRZ(a.pasta.banco(), 12, QDate(2026, 12, 3), kSerieRZ, "2500.00");
    ServidorConfig morto;
    morto.host = QStringLiteral("127.0.0.1");
    // Nothing is expected to listen on this port of the local machine, so the connection fails
    // without needing a network.
    morto.porta = 1;
    morto.usuario = QStringLiteral("lumivo");
    morto.banco = QStringLiteral("nenhum");
    const auto servidor = FonteDados::doServidor(morto);
    const auto local = a.pasta.local();
    Frm_RZ janela(a.ctx);
    janela.logica().origem = [servidor, local] { return ArquivoFiscal::origemPeriodo(servidor, local, true); };
    janela.carregar();
    EXPECT_EQ(janela.logica().quantidade(), 0);
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("Text4"))->text(), "");
    // Exactly one box: the failure must not be reported again for the totalizers after it was
    // reported for the reductions.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
    EXPECT_FALSE(a.msg.caixas[0].texto.isEmpty());
}

} // namespace
} // namespace lumivo::teste

namespace lumivo::teste {
namespace {

// Pictures of the windows, written when LUMIVO_TELAS names a folder
// (scripts/screenshot-leituras-antigas.sh).
TEST_F(LeiturasAntigasBiblioteca, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    // Events run between show and grab so that the window is laid out before the picture is taken.
    // The folder must already exist, because saving doesn't create it; a failed save is reported
    // with the picture's name. Hiding leaves the screen free for the next window.
    auto foto = [&](QWidget& janela, const char* nome) {
        janela.show();
        QApplication::processEvents();
        EXPECT_TRUE(janela.grab().save(pasta + u'/' + QLatin1String(nome) + QStringLiteral(".png"))) << nome;
        janela.hide();
    };

    // The parameters as a printer initialisation leaves them.
    EstadoGlobal& g = a.g;
    g.TecnologiaECF = QStringLiteral("DARUMA");
    g.CabecalhoECF1 = QStringLiteral("           LOJA EXEMPLO LTDA              ");
    g.CabecalhoECF2 = QStringLiteral("   RUA DAS FLORES, 100 - CENTRO           ");
    // The blank header line is 42 characters wide, like the other three.
    g.CabecalhoECF3 = QString(42, u' ');
    g.CabecalhoECF4 = QStringLiteral("CNPJ 12.345.678/0001-95 IE 123.456.789    ");
    // All slots get the filler first and the loop then replaces those that have a name. The null
    // entry leaves the third slot as filler, which puts an unused position between used ones in
    // the picture.
    g.FormasPagamento.fill(QStringLiteral("            ---"));
    const char* formas[] = {"Dinheiro", "Cheque", nullptr, "Cartao Credito", "Cartao Debito"};
    for (size_t i = 0; i < 5; ++i)
        if (formas[i])
            g.FormasPagamento[i] = QLatin1String(formas[i]);
    g.AliquotasECF.fill(QStringLiteral("-0000"));
    g.AliquotasECF[0] = QStringLiteral("T1800");
    g.AliquotasECF[1] = QStringLiteral("T1200");
    g.AliquotasECF[2] = QStringLiteral("T0700");
    g.AliquotasECF[3] = QStringLiteral("S0500");
    g.SimboloMoeda = QStringLiteral("R$");
    g.CasasDecimais = 2;
    g.VersaoECF = QStringLiteral("10");
    g.NumeroLoja = QStringLiteral("001");
    g.NumeroCaixa = QStringLiteral("007");
    g.DataHoraParametroECF = QStringLiteral("161226-10:00:00");
    g.ReducoesParametroECF = QStringLiteral("0012");
    g.ReiniciosParametroECF = QStringLiteral("0003");
    g.OrdemOperacaoParametroECF = QStringLiteral("0345");
    frmMostraParametros parametros(a.ctx);
    parametros.carregar();
    foto(parametros, "frmMostraParametros");

    // The Yanco totals, register n answering n * 1234 hundredths.
    g.TecnologiaECF = QStringLiteral("YANCO");
    frmLeituraX totais(a.ctx);
    // Set before carregar() so that the totals come from this function and not from a printer.
    // Register 3, for example, answers 3702, which is 37,02.
    totais.logica().registrador = [](int n) -> std::optional<qint64> { return qint64(n) * 1234; };
    totais.carregar();
    foto(totais, "frmLeituraX-Yanco");
    // A grab shows only the current tab, so the second one needs its own picture.
    totais.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
    foto(totais, "frmLeituraX-Yanco-Finalizadoras");

    bematech();
    // The same preparation as in the fiscal memory test: a reduction on the 15th, then the clock
    // back on the 16th, so that the memory window has a reading worth showing.
    configurar({}, QStringLiteral("2026-12-15T09:00:00"));
    ASSERT_EQ(bema->Bematech_FI_LeituraX(), 1);
    ASSERT_EQ(bema->Bematech_FI_ReducaoZ("", ""), 1);
    configurar();
    ASSERT_EQ(bema->Bematech_FI_LeituraX(), 1);
    frmLeituraX leitura(a.ctx);
    leitura.carregar();
    foto(leitura, "frmLeituraX-Bematech");
    frmMemoriaFiscal memoria(a.ctx);
    memoria.ler();
    foto(memoria, "frmMemoriaFiscal");

    frmImpMF imp(a.ctx);
    const char* datas[] = {"01", "12", "26", "16", "12", "26"};
    const char* caixas[] = {"d1", "m1", "a1", "d2", "m2", "a2"};
    // The boxes are filled directly instead of typed, so no focus moves and nothing is checked or
    // printed.
    for (size_t i = 0; i < 6; ++i)
        imp.findChild<QLineEdit*>(QLatin1String(caixas[i]))->setText(QLatin1String(datas[i]));
    foto(imp, "frmImpMF");
    // No print runs here, so the notice is shown by hand to get the window as it looks while
    // waiting.
    imp.findChild<QLabel*>(QStringLiteral("msg"))->show();
    foto(imp, "frmImpMF-aguarde");
}

TEST(LeiturasAntigasRZ, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    AmbienteTeste a;
    a.g.NumeroSerieECF = kSerieRZ;
    const QDate d10(2026, 12, 1), d11(2026, 12, 2);
    reducaoRZ(a.pasta.banco(), 10, d10, kSerieRZ, "150.00");
    totalizadorRZ(a.pasta.banco(), 10, d10, kSerieRZ, "1800", "120.00");
    totalizadorRZ(a.pasta.banco(), 10, d10, kSerieRZ, "F", "30.00");
    naoFiscalRZ(a.pasta.banco(), 10, d10, kSerieRZ, "OPNF", "15.00");
    naoFiscalRZ(a.pasta.banco(), 10, d10, kSerieRZ, "DS", "2.50");
    reducaoRZ(a.pasta.banco(), 11, d11, kSerieRZ, "999.99");
    const auto local = a.pasta.local();
    Frm_RZ janela(a.ctx);
    // No server and no network mode: the viewer works from the local file alone, so this picture
    // needs no database server.
    janela.logica().origem = [local] { return ArquivoFiscal::origemPeriodo(std::nullopt, local, false); };
    janela.carregar();
    janela.show();
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_RZ.png")));
}

} // namespace
} // namespace lumivo::teste
