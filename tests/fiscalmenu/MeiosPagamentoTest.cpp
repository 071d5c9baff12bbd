// The payment-means report of a period and its period dialog: rows on the test server and in a
// real if.db, printed on the Bematech and Daruma library stand-ins (their journals read back).

#include "device/Comandos_Impressora.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalmenu/MeiosPagamento.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalmenu/Periodo.h"
#include "fiscalmenu/ui/Frm_Periodo.h"
#include "support/Caminhos.h"
#include "support/LinhasBanco.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace lumivo::teste {
namespace {

const QString kSemLinhasMeios = QStringLiteral("Não Existe Informações Cadastradas que satisfaça sua Consulta!");
const QString kDatasValidasMeios = QStringLiteral("Favor Informar Datas Validas!");

// Reads the golden file as raw bytes, with no text mode, so its CRLF line ends and single-byte
// characters reach the comparison unchanged. The open is checked with EXPECT because a function
// returning a value cannot use ASSERT; if the file is missing the result is empty.
QByteArray goldenMeios() {
    QFile f(pastaFontes() + QStringLiteral("/tests/fiscalmenu/golden/MeiosDePagamento.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Fixture for the whole report path. Payment rows can sit in two places, the server database held
// by srv and the local one in a.pasta, and imprime() makes the report from both for 15 to 16
// December 2026. Results are read back from three sides: the work file (conteudo), the printer
// journal (relatorios) and the recorded documents (linhasRG). A test chooses its printer with
// usarBematech() or usarDaruma() before calling abreDia().
class MeiosPagamento : public ImpressoraBiblioteca {
protected:
    MeiosPagamento() : ImpressoraBiblioteca(true) {}
    // The base set-up comes before anything that touches the context a. A fatal failure here keeps
    // the test body from running, so the tests can use srv without checking it.
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        ImpressoraBiblioteca::SetUp();
        srv = std::make_unique<BancoServidor>();
        ASSERT_TRUE(srv->ok()) << srv->erro().toStdString();
        apontaCursoresVenda(a);
        // The report finds the server through this configuration, while the tests insert through
        // srv directly. That separation lets a test break the report's connection and still fill
        // the server's tables.
        a.g.ServidorBD = srv->config();
        // Must equal the serial written by linha(): the report takes only rows carrying this
        // printer's serial, so changing one without the other would leave most tests with an empty
        // period.
        a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    }

    // Each day is a reduction of its own, as the printer counts them.
    void linha(const QSqlDatabase& db, const char* nome, const char* valor, const QDate& data) {
        // The reduction number is the day of the month padded to six digits: 15 December gives
        // 000015, so rows of one day share it and rows of different days never clash within the
        // month. Values are bound, not pasted into the SQL, which lets a name with an apostrophe
        // through.
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                  "VALUES (?, 'CUPOM FISCAL', ?, ?, 'SERIE0000000000001', ?)"),
                   {QString::fromUtf8(nome), QLatin1String(valor), data,
                    QStringLiteral("%1").arg(data.day(), 6, 10, QLatin1Char('0'))});
    }
    // Half the rows uploaded by an earlier day end, half still here; and rows on both sides of
    // the period.
    void linhasPeriodo() {
        // ANTES (14th) and DEPOIS (17th) must not appear; the other five rows must. Dinheiro
        // occurs on both sides, so its total has to join 10,00 and 1.234,56 into 1.244,56. The
        // 20-character voucher name is longer than the 14 columns a detail line gives to a name,
        // and D'AVILA carries a quote.
        const QSqlDatabase s = srv->banco();
        linha(s, "ANTES", "1.00", QDate(2026, 12, 14));
        linha(s, "Dinheiro", "10.00", QDate(2026, 12, 15));
        linha(s, "VALE ALIMENTACAO ESP", "5.50", QDate(2026, 12, 15));
        linha(s, "D'AVILA", "3.00", QDate(2026, 12, 15));
        linha(a.pasta.banco(), "Dinheiro", "1234.56", QDate(2026, 12, 16));
        linha(a.pasta.banco(), "CHEQUE", "7.25", QDate(2026, 12, 16));
        linha(a.pasta.banco(), "DEPOIS", "2.00", QDate(2026, 12, 17));
    }
    void imprime() { PAF::Imprime_Meios_Pagamento(a.ctx, QDate(2026, 12, 15), QDate(2026, 12, 16)); }
    QString arquivo() const { return PAF::ArquivoMeiosPagamento(a.ctx); }
    // A file that cannot be opened and an empty one both give empty bytes, so the tests that care
    // about deletion ask QFile::exists instead.
    QByteArray conteudo() const {
        QFile f(arquivo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The golden lines as paper shows them: cut at 48, the journal keeping no trailing blanks.
    static QStringList impressas() {
        QStringList r;
        // Empty parts are dropped so that the CRLF ending the last line does not add a line to the
        // expected paper.
        for (QString l : QString::fromLatin1(goldenMeios()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // The cut comes before the trimming because cutting can itself leave blanks at the
            // end. The row for 1.234,56 is 50 characters long, so its date prints as 16/12/20; a
            // total line is shorter and loses only its padding.
            l = l.left(48);
            while (l.endsWith(u' '))
                l.chop(1);
            r << l;
        }
        return r;
    }
    // The journal's lines of each management report, title first.
    QList<QStringList> relatorios(const char* nome) const {
        QList<QStringList> r;
        const QStringList b = bobina(nome).split(u'\n');
        // One index serves both loops. The inner one collects lines until a rule of exactly 48
        // dashes or the end of the journal, and the outer increment then steps over that rule. A
        // report body containing such a rule would therefore be cut short here.
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (!b[i].startsWith(QStringLiteral("RELATÓRIO GERENCIAL")))
                continue;
            QStringList rel{b[i]};
            for (++i; i < b.size() && b[i] != QString(48, u'-'); ++i)
                rel << b[i];
            r << rel;
        }
        return r;
    }
    // The report rows (the Daruma's opening float has rows of its own, "02" and "CN").
    QStringList linhasRG() const {
        // Each row comes back as its columns joined by a bar, for example RG|000002|1|1| and the
        // serial: name, COO, GNF, GRG, fiscal number. Ordering by ID keeps several reports in the
        // order they were recorded.
        return linhasSql(a.pasta.banco(), QStringLiteral("SELECT Denominacao, COO, GNF, GRG, N_Fiscal FROM Tb_NFiscal "
                                                         "WHERE Denominacao = 'RG' ORDER BY ID"));
    }
    void abreDia() { ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK"); }

    std::unique_ptr<BancoServidor> srv;
};

// Compares lists as one multi-line string, so a failure prints readable text rather than a list of
// QString objects.
std::string juntaMeios(const QStringList& l) { return l.join(u'\n').toStdString(); }

// The report body of each printed report, whatever the printer puts before the first line.
QStringList corpo(const QStringList& relatorio, qsizetype linhas) { return relatorio.mid(relatorio.size() - linhas); }

// With the printer switched off the work file stays on disk, the one way these tests can see its
// full width; a finished print deletes it. Other tests that check file contents use the same
// Desligada setting.
TEST_F(MeiosPagamento, WorkFileMatchesTheGoldenFromServerAndLocalRows) {
    linhasPeriodo();
    // The printer does not answer: the file is left, and the box says so rather than "Z pending".
    configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\nDesligada=1\n"));
    usarBematech();
    imprime();
    EXPECT_EQ(conteudo(), goldenMeios());
    EXPECT_EQ(a.msg.caixas, QList<Caixa>({Caixa{"Lumivo", "Impressora desligada ou cabo de comunicação desconectado",
                                                Icone::Critico, Botoes::Ok, 1}}));
    EXPECT_TRUE(linhasRG().isEmpty());
}

// Runs the same rows through both printer libraries. They differ in the title line and in how far
// the counters have moved, but the body on paper has to be identical.
TEST_F(MeiosPagamento, PrintedCutAt48AndRecordedAsRG) {
    for (const char* tecnologia : {"BEMATECH", "DARUMA"}) {
        SCOPED_TRACE(tecnologia);
        const bool bematech = QLatin1String(tecnologia) == QLatin1String("BEMATECH");
        // Both passes share one fixture, so rows and recorded documents of the first printer must
        // go from both databases before the second starts; otherwise amounts would be counted
        // again and a second RG row would appear.
        executaSql(a.pasta.banco(), QStringLiteral("DELETE FROM Tb_NFiscal"));
        executaSql(a.pasta.banco(), QStringLiteral("DELETE FROM Tb_Finalizadoras"));
        executaSql(srv->banco(), QStringLiteral("DELETE FROM Tb_Finalizadoras"));
        linhasPeriodo();
        bematech ? usarBematech() : usarDaruma();
        abreDia();
        imprime();
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
        const auto rel = relatorios(bematech ? "BemaFI32" : "Daruma32");
        // Fatal, because the following lines index the first report.
        ASSERT_EQ(rel.size(), 1);
        // Bematech names the report by its number and Daruma by its text, so only the title
        // depends on the library.
        EXPECT_EQ(rel[0].first(), bematech ? QStringLiteral("RELATÓRIO GERENCIAL 02")
                                           : QStringLiteral("RELATÓRIO GERENCIAL Meios de Pgto"));
        EXPECT_EQ(juntaMeios(corpo(rel[0], impressas().size())), juntaMeios(impressas()));
        // Index 4 and not 3: three rows of the 15th come first, then one line where the date
        // changes, then the first local row of the 16th.
        EXPECT_EQ(impressas().value(4).toStdString(), "Dinheiro      CUPOM FISCAL R$ 1.234,56  16/12/20")
            << "cut at 48 on paper";
        // The report's own counters: after the opening X reading (and Daruma's opening float), the
        // day's first management report.
        EXPECT_EQ(linhasRG().join(u'\n').toStdString(),
                  bematech ? "RG|000002|1|1|SERIE0000000000001" : "RG|000004|2|1|SERIE0000000000001");
        EXPECT_FALSE(QFile::exists(arquivo()));
        EXPECT_FALSE(a.g.EntradaBloqueada) << "the console is given back after the report";
    }
}

TEST_F(MeiosPagamento, PrinterLostMidReportAsksAndRestartsFromTheFirstLine) {
    linhasPeriodo();
    // The check before printing and before the first two lines answer; the third does not.
    usarBematech();
    abreDia();
    // Set only after the day is open, so the opening runs on a printer that answers and the
    // failure falls inside the report.
    configurar(QStringLiteral("2026-12-16T10:00:00"),
               QStringLiteral("[Falhas]\nBematech_FI_VerificaImpressoraLigada=0,1,3\n"));
    // The answer is queued beforehand because imprime() asks the question and goes on within the
    // same call.
    a.msg.responder(Resposta::Sim);
    imprime();
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{"Atenção", "Impressora não responde.\rTentar imprimir novamente ?",
                                      Icone::Pergunta, Botoes::SimNao, 1}));
    const auto rel = relatorios("BemaFI32");
    // The broken attempt stays on the journal with its two lines, and the retry opens a report of
    // its own instead of continuing the first. That is why COO, GNF and GRG each rise by one
    // between the two recorded rows.
    ASSERT_EQ(rel.size(), 2);
    EXPECT_EQ(juntaMeios(corpo(rel[0], 2)), juntaMeios(impressas().mid(0, 2)));
    EXPECT_EQ(juntaMeios(corpo(rel[1], impressas().size())), juntaMeios(impressas())) << "the whole report again, from line one";
    // The printer counted both reports: both are recorded.
    EXPECT_EQ(linhasRG(), (QStringList{QStringLiteral("RG|000002|1|1|SERIE0000000000001"),
                                       QStringLiteral("RG|000003|2|2|SERIE0000000000001")}));
    EXPECT_FALSE(QFile::exists(arquivo()));
}

// Answering No gives up the remaining lines, not the document: the report was already opened and
// had taken two lines, so it still gets its one RG row and the work file is removed.
TEST_F(MeiosPagamento, NoToTheRetryStillClosesRecordsAndDeletes) {
    linhasPeriodo();
    usarBematech();
    abreDia();
    configurar(QStringLiteral("2026-12-16T10:00:00"),
               QStringLiteral("[Falhas]\nBematech_FI_VerificaImpressoraLigada=0,1,3\n"));
    a.msg.responder(Resposta::Nao);
    imprime();
    const auto rel = relatorios("BemaFI32");
    ASSERT_EQ(rel.size(), 1);
    EXPECT_EQ(juntaMeios(corpo(rel[0], 2)), juntaMeios(impressas().mid(0, 2)));
    EXPECT_EQ(linhasRG().size(), 1);
    EXPECT_FALSE(QFile::exists(arquivo()));
}

// A report the printer would not open is no document: no "RG" row, and the work file goes.
TEST_F(MeiosPagamento, RefusedOpeningRecordsNothing) {
    // The name of the failing function also selects the library: a value starting with Bema runs
    // on Bematech, the other on Daruma.
    for (const char* falha : {"Bematech_FI_AbreRelatorioGerencialMFD=0", "Daruma_FIMFD_AbreRelatorioGerencial=0"}) {
        SCOPED_TRACE(falha);
        linhasPeriodo();
        configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\n") + QLatin1String(falha));
        QLatin1String(falha).startsWith(QLatin1String("Bema")) ? usarBematech() : usarDaruma();
        abreDia();
        imprime();
        EXPECT_TRUE(relatorios(QLatin1String(falha).startsWith(QLatin1String("Bema")) ? "BemaFI32" : "Daruma32").isEmpty());
        EXPECT_TRUE(linhasRG().isEmpty());
        EXPECT_FALSE(QFile::exists(arquivo()));
        // The next pass inserts the same period again, so both databases are emptied here. The
        // document table needs no clearing, since this case leaves no RG row.
        executaSql(a.pasta.banco(), QStringLiteral("DELETE FROM Tb_Finalizadoras"));
        executaSql(srv->banco(), QStringLiteral("DELETE FROM Tb_Finalizadoras"));
    }
}

// The printer is ready and the day is open, so the lack of rows alone stops the report. It ends
// with an information box before any work file is left or any report is opened on the printer.
TEST_F(MeiosPagamento, EmptyPeriodShowsOnlyTheInformation) {
    usarBematech();
    abreDia();
    imprime();
    EXPECT_EQ(a.msg.caixas, QList<Caixa>({Caixa{"Lumivo", kSemLinhasMeios, Icone::Informacao, Botoes::Ok, 1}}));
    EXPECT_FALSE(QFile::exists(arquivo()));
    EXPECT_TRUE(relatorios("BemaFI32").isEmpty());
}

TEST_F(MeiosPagamento, SilentServerGivesTheLocalRowsAndSaysSo) {
    linhasPeriodo();
    // Changed after the rows are in place. Those of the 15th are on the server, but the report can
    // no longer reach them and must go on with the local ones.
    a.g.ServidorBD.porta = 1; // nothing listens there
    configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\nDesligada=1\n"));
    usarBematech();
    imprime();
    const QStringList texto = QString::fromLatin1(conteudo()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The file keeps the full year; the cut to 48 columns happens only on paper.
    EXPECT_EQ(texto.value(0), "Dinheiro      CUPOM FISCAL R$ 1.234,56  16/12/2026");
    // Two local rows of the 16th, three lines ahead of the totals and two total lines make seven.
    // With a single date there is no line for a change of date.
    EXPECT_EQ(texto.size(), 2 + 3 + 2);
    EXPECT_TRUE(a.status.historico.join(u'|').contains(QStringLiteral("incompleto"))) << a.status.historico.join(u'|').toStdString();
}

// The server holds every device's days: only this printer's rows are its report, and a set the
// day upload left on both sides counts once.
TEST_F(MeiosPagamento, OnlyThisDevicesRowsEachOnce) {
    // Unlike linha(), this helper fixes the date and leaves document type, serial and reduction to
    // the caller, the values that decide whose row it is and whether two rows are the same set.
    auto linhaDe = [](const QSqlDatabase& db, const char* nome, const char* tipo, const char* valor, const char* serie,
                      const char* z) {
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {QLatin1String(nome), QLatin1String(tipo), QLatin1String(valor), QDate(2026, 12, 15),
                    QLatin1String(serie), QLatin1String(z)});
    };
    const QSqlDatabase s = srv->banco();
    linhaDe(s, "Dinheiro", "CUPOM FISCAL", "10.00", "SERIE0000000000001", "000001");
    linhaDe(s, "Dinheiro", "CUPOM FISCAL", "500.00", "OUTRAECF0000000002", "000001");
    linhaDe(s, "CANCELAMENTO", "NFC-e", "77.00", "NFCE00000000000003", "000001");
    linhaDe(s, "Dinheiro", "NFC-e", "40.00", "NFCE00000000000003", "000001");
    // Uploaded and still here: the same set on both sides.
    linhaDe(s, "CHEQUE", "CUPOM FISCAL", "3.00", "SERIE0000000000001", "000001");
    // Same serial, reduction, form and amount as the server's row, so CHEQUE must come out as 3,00
    // and not 6,00. The next row has reduction 000002, which exists only locally, and so is added.
    linhaDe(a.pasta.banco(), "CHEQUE", "CUPOM FISCAL", "3.00", "SERIE0000000000001", "000001");
    linhaDe(a.pasta.banco(), "Dinheiro", "CUPOM FISCAL", "1.00", "SERIE0000000000001", "000002");
    configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\nDesligada=1\n"));
    usarBematech();
    imprime();
    const QStringList texto = QString::fromLatin1(conteudo()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Server rows come before local ones. The 500,00 and 40,00 in Dinheiro belong to other
    // serials, which leaves 10,00 and 1,00 and a Dinheiro total of 11,00.
    EXPECT_EQ(juntaMeios(texto.mid(0, 3)), juntaMeios({"Dinheiro      CUPOM FISCAL R$ 10,00  15/12/2026",
                                                       "CHEQUE        CUPOM FISCAL R$ 3,00  15/12/2026",
                                                       "Dinheiro      CUPOM FISCAL R$ 1,00  15/12/2026"}));
    EXPECT_EQ(juntaMeios(texto.mid(texto.size() - 2)),
              juntaMeios({"Dinheiro              R$ 11,00                ", "CHEQUE                R$ 3,00                 "}));
    EXPECT_FALSE(texto.join(u'\n').contains(QStringLiteral("CANCELAMENTO")));
}

// More forms in a period than a printer has slots (a changed programming, NFC-e turns): each
// still gets its total line, in first-seen order.
TEST(MeiosPagamentoLinhas, EveryFormOfThePeriodGetsItsTotal) {
    // Amounts are whole centavos: the forms run from 100 to 2100, and FORMA 1 returns on the next
    // day with 50, so its total is 150, printed as 1,50.
    QList<PAF::LinhaMeioPagamento> linhas;
    for (int i = 1; i <= 21; ++i)
        linhas.append({QStringLiteral("FORMA %1").arg(i), i * 100, QDate(2026, 12, 16)});
    linhas.append({QStringLiteral("FORMA 1"), 50, QDate(2026, 12, 17)});
    const QStringList r = PAF::LinhasMeiosPagamento(linhas);
    // Counted from zero: 21 rows of the 16th at 0 to 20, one line for the change of date at 21,
    // the row of the 17th at 22, three lines at 23 to 25, and the 21 totals at 26 to 46. The
    // repeated FORMA 1 adds a row but no second total.
    ASSERT_EQ(r.size(), 22 + 1 + 3 + 21);
    EXPECT_EQ(r[22].toStdString(), "FORMA 1       CUPOM FISCAL R$ 0,50  17/12/2026");
    EXPECT_EQ(r[26].toStdString(), "FORMA 1               R$ 1,50                 ");
    EXPECT_EQ(r.last().toStdString(), "FORMA 21              R$ 21,00                ");
}

// ---- the period dialog ----

class PeriodoMeios : public MeiosPagamento {};

TEST_F(PeriodoMeios, DatesAreCheckedInOrder) {
    struct Caso {
        const char* inicial;
        const char* final_;
        const char* mensagem;
    };
    // The cases follow the order of the checks: eight digits in each box first (seven and none
    // fail), then real calendar dates (31 February, day 00), then start not after end. Each
    // refusal must show exactly one box.
    const Caso casos[] = {
        {"1503202", "15032024", "Datas Incorretas!\r\nFavor Informar as Datas no Formato ddmmaaaa"},
        {"15032024", "", "Datas Incorretas!\r\nFavor Informar as Datas no Formato ddmmaaaa"},
        {"31022024", "15032024", "Favor Informar Datas Validas!"},
        {"01032024", "00032024", "Favor Informar Datas Validas!"},
        {"10032024", "09032024", "Data Inicial maior que Data Final!"},
    };
    Frm_PeriodoLogica p(a.ctx);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.inicial);
        a.msg.caixas.clear();
        EXPECT_FALSE(p.valida_dados(QLatin1String(c.inicial), QLatin1String(c.final_)));
        EXPECT_EQ(a.msg.caixas, QList<Caixa>({Caixa{"Lumivo", QString::fromUtf8(c.mensagem), Icone::Critico, Botoes::Ok, 1}}));
    }
    // The typed day stays the day, at or below 12 too.
    EXPECT_EQ(Frm_PeriodoLogica::dataDigitada(QStringLiteral("05032024")), QDate(2024, 3, 5));
    EXPECT_EQ(Frm_PeriodoLogica::dataDigitada(QStringLiteral("12012024")), QDate(2024, 1, 12));
    // One day is a period; in NFC-e mode nothing is recorded and the report runs.
    a.g.TecnologiaECF = QStringLiteral("NFC-e");
    a.msg.caixas.clear();
    // True means the period was accepted, not that something was printed: here the report finds no
    // rows and only informs.
    EXPECT_TRUE(p.valida_dados(QStringLiteral("05032024"), QStringLiteral("05032024")));
    EXPECT_EQ(p.DataInicial, QDate(2024, 3, 5));
    EXPECT_EQ(p.DataFinal, QDate(2024, 3, 5));
    EXPECT_EQ(a.msg.textos(), QStringList{kSemLinhasMeios});
}

// Gross sales decide whether the day's totals are recorded before the report.
TEST_F(PeriodoMeios, GrossSalesGateTheTotals) {
    for (const char* tecnologia : {"BEMATECH", "DARUMA"}) {
        SCOPED_TRACE(tecnologia);
        const bool bematech = QLatin1String(tecnologia) == QLatin1String("BEMATECH");
        executaSql(a.pasta.banco(), QStringLiteral("DELETE FROM Tb_Finalizadoras"));
        bematech ? usarBematech() : usarDaruma();
        abreDia();
        Frm_PeriodoLogica p(a.ctx);
        QList<bool> banner;
        // Records each switch of the wait notice. The expected true, false shows that it goes on
        // once and is taken down again, even when the report finds nothing.
        p.aguarde = [&banner](bool ligado) { banner << ligado; };
        a.msg.caixas.clear();
        // No sale yet: nothing recorded, the report still runs (and finds nothing).
        EXPECT_TRUE(p.valida_dados(QStringLiteral("16122026"), QStringLiteral("16122026")));
        EXPECT_EQ(a.msg.textos(), QStringList{kSemLinhasMeios});
        EXPECT_EQ(banner, QList<bool>({true, false}));

        // Both branches leave one sale of 12,50 paid in Dinheiro, so the expectations below serve
        // either printer.
        if (bematech)
            vendeCupomBematech();
        else {
            ASSERT_EQ(dar->Daruma_FI_AbreCupom(""), 1);
            ASSERT_EQ(dar->Daruma_FI_VendeItem("1", "ARROZ", "FF", "I", "1,000", 2, "12,50", "$", "0"), 1);
            ASSERT_EQ(dar->Daruma_FI_IniciaFechamentoCupom("D", "$", "0"), 1);
            ASSERT_EQ(dar->Daruma_FI_EfetuaFormaPagamento("Dinheiro", "12,50"), 1);
            ASSERT_EQ(dar->Daruma_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
        }
        a.msg.caixas.clear();
        EXPECT_TRUE(p.valida_dados(QStringLiteral("16122026"), QStringLiteral("16122026")));
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
        // Once there are sales, every form in this set-up gets a row, those with no movement
        // included: Dinheiro 12.5, Cheque and Cartao 0.
        EXPECT_EQ(linhasSql(a.pasta.banco(), QStringLiteral("SELECT Finalizadora, Valor FROM Tb_Finalizadoras "
                                                            "ORDER BY ID_Finalizadora")),
                  QStringList({"Dinheiro|12.5", "Cheque|0", "Cartao|0"}));
        const auto rel = relatorios(bematech ? "BemaFI32" : "Daruma32");
        ASSERT_FALSE(rel.isEmpty());
        // The match is on a whole journal line. With 12,50 the row is 47 characters long, so the
        // year survives the 48-column cut.
        EXPECT_TRUE(rel.last().contains(QStringLiteral("Dinheiro      CUPOM FISCAL R$ 12,50  16/12/2026")));
    }
}

// A cash sale of 33,39 paid with 50,00: the printer gave 16,61 back, and the report counts the
// 33,39 received, never the tender.
TEST_F(PeriodoMeios, ChangeIsNotMoneyReceived) {
    for (const char* tecnologia : {"BEMATECH", "DARUMA"}) {
        SCOPED_TRACE(tecnologia);
        const bool bematech = QLatin1String(tecnologia) == QLatin1String("BEMATECH");
        executaSql(a.pasta.banco(), QStringLiteral("DELETE FROM Tb_Finalizadoras"));
        bematech ? usarBematech() : usarDaruma();
        abreDia();
        if (bematech) {
            ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
            ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "33,39", "1,000", "0", "0", "01", "UN"), 1);
            ASSERT_EQ(bema->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000000"), 1);
            // This call takes the tender as digits ending in centavos: 5000 is 50,00, the same
            // amount the Daruma branch passes with a comma. Less the 33,39 sold, both leave 16,61
            // of change.
            ASSERT_EQ(bema->Bematech_FI_EfetuaFormaPagamento("Dinheiro", "00000000005000"), 1);
            ASSERT_EQ(bema->Bematech_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
        } else {
            ASSERT_EQ(dar->Daruma_FI_AbreCupom(""), 1);
            ASSERT_EQ(dar->Daruma_FI_VendeItem("1", "ARROZ", "FF", "I", "1,000", 2, "33,39", "$", "0"), 1);
            ASSERT_EQ(dar->Daruma_FI_IniciaFechamentoCupom("D", "$", "0"), 1);
            ASSERT_EQ(dar->Daruma_FI_EfetuaFormaPagamento("Dinheiro", "50,00"), 1);
            ASSERT_EQ(dar->Daruma_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
        }
        Frm_PeriodoLogica p(a.ctx);
        p.aguarde = [](bool) {};
        a.msg.caixas.clear();
        EXPECT_TRUE(p.valida_dados(QStringLiteral("16122026"), QStringLiteral("16122026")));
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
        const auto rel = relatorios(bematech ? "BemaFI32" : "Daruma32");
        // Fatal, because last() needs at least one report.
        ASSERT_FALSE(rel.isEmpty());
        EXPECT_TRUE(rel.last().contains(QStringLiteral("Dinheiro      CUPOM FISCAL R$ 33,39  16/12/2026")))
            << juntaMeios(rel.last());
    }
}

// An unreadable gross-sales answer records and prints nothing and leaves the dialog waiting.
TEST_F(PeriodoMeios, UnreadableGrossSalesRefuses) {
    for (const char* falha : {"Bematech_FI_VendaBruta=0", "Daruma_FI_VendaBruta=0"}) {
        SCOPED_TRACE(falha);
        QLatin1String(falha).startsWith(QLatin1String("Bema")) ? usarBematech() : usarDaruma();
        abreDia();
        // The failure is set after the day is opened, so it can only affect the reading of gross
        // sales made by the dialog.
        configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\n") + QLatin1String(falha));
        // A row inside the period rules out an empty report as the reason nothing is printed. The
        // count of 1 further down then shows that no totals were added beside it.
        linha(a.pasta.banco(), "Dinheiro", "1.00", QDate(2026, 12, 16));
        Frm_PeriodoLogica p(a.ctx);
        QList<bool> banner;
        p.aguarde = [&banner](bool ligado) { banner << ligado; };
        a.msg.caixas.clear();
        EXPECT_FALSE(p.valida_dados(QStringLiteral("16122026"), QStringLiteral("16122026")));
        // The refusal carries the same text as an invalid date, although both dates typed here are
        // good.
        EXPECT_EQ(a.msg.caixas, QList<Caixa>({Caixa{"Lumivo", kDatasValidasMeios, Icone::Critico, Botoes::Ok, 1}}));
        EXPECT_EQ(banner, QList<bool>({true, false}));
        EXPECT_EQ(linhasSql(a.pasta.banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_Finalizadoras")), QStringList{"1"});
        EXPECT_TRUE(relatorios(QLatin1String(falha).startsWith(QLatin1String("Bema")) ? "BemaFI32" : "Daruma32").isEmpty());
        executaSql(a.pasta.banco(), QStringLiteral("DELETE FROM Tb_Finalizadoras"));
    }
}

// The window through its keys, as typed: only digits reach the boxes, eight at most; Escape in a
// box asks to leave; a refused period empties both boxes and the dialog stays.
TEST_F(PeriodoMeios, WindowKeys) {
    // In this mode the dialog works without a printer, so the test can stay with keys, focus and
    // messages.
    a.g.TecnologiaECF = QStringLiteral("NFC-e");
    Frm_Periodo janela(a.ctx);
    EXPECT_EQ(janela.windowTitle(), " Período");
    auto* ini = janela.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* fim = janela.findChild<QLineEdit*>(QStringLiteral("Text3"));
    ASSERT_TRUE(ini && fim && janela.findChild<QPushButton*>(QStringLiteral("Command1")) &&
                janela.findChild<QPushButton*>(QStringLiteral("Command6")) &&
                janela.findChild<QLabel*>(QStringLiteral("txtMsg")));
    janela.show();
    // Focus checks and key delivery depend on the window being active, so nothing is typed before
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    // Keys go to the window, not to a chosen box, and land in whatever widget has the focus. A
    // wrong tab order therefore puts the text in the wrong place and fails the test.
    auto digita = [w](const char* teclas) {
        for (const char* c = teclas; *c; ++c)
            QTest::keyClick(w, *c);
    };
    EXPECT_EQ(QApplication::focusWidget(), ini) << "the start box takes the first key";
    // The digits in this string are 100320249. Letter, blank, dash and slash are dropped, and the
    // ninth digit finds the box full, leaving 10032024.
    digita("1a0 -/0320249");
    EXPECT_EQ(ini->text().toStdString(), "10032024");
    // Backspace has to pass the digit filter, and the place it frees can be typed into again; the
    // box ends with the same date.
    QTest::keyClick(w, Qt::Key_Backspace);
    digita("4");
    QTest::keyClick(w, Qt::Key_Tab);
    digita("09032024");
    EXPECT_EQ(fim->text().toStdString(), "09032024");

    // Escape, then No: the boxes keep their text and the start box takes the focus.
    a.msg.responder(Resposta::Nao);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(a.msg.caixas.value(0), (Caixa{QString(), "Deseja sair ?", Icone::Nenhum, Botoes::SimNao, 1}));
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), ini);
    EXPECT_EQ(fim->text().toStdString(), "09032024");

    // OK (Tab from the end box, Space) on a reversed period: refused, both boxes emptied, the
    // dialog still there.
    a.msg.caixas.clear();
    // Escape put the focus back on the start box, so two tabs lead through the end box to the OK
    // button.
    QTest::keyClick(w, Qt::Key_Tab);
    QTest::keyClick(w, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "Command1");
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(a.msg.textos().join(u'|').toStdString(), "Data Inicial maior que Data Final!");
    EXPECT_TRUE(ini->text().isEmpty() && fim->text().isEmpty());
    EXPECT_TRUE(janela.isVisible());

    // A good period runs the report and closes.
    QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
    // The refusal leaves the focus on the button; two steps back reach the start box again.
    QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ini);
    digita("05032024");
    QTest::keyClick(w, Qt::Key_Tab);
    digita("05032024");
    a.msg.caixas.clear();
    QTest::keyClick(w, Qt::Key_Tab);
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(a.msg.textos().join(u'|'), kSemLinhasMeios);
    EXPECT_FALSE(janela.isVisible());

    // Escape and Enter (Yes, the default) closes.
    Frm_Periodo outra(a.ctx);
    outra.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    a.msg.caixas.clear();
    // No answer is queued for this question, unlike the first Escape.
    QTest::keyClick(outra.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(a.msg.caixas.size(), 1);
    EXPECT_FALSE(outra.isVisible());
}

// Saves pictures of the dialog for viewing instead of checking behaviour, and is skipped unless
// LUMIVO_TELAS names a folder. It stands outside the fixture, so it does without the test server.
TEST(PeriodoMeiosJanela, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    AmbienteTeste a{false};
    Frm_Periodo janela(a.ctx);
    janela.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("01122026"));
    janela.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("16122026"));
    janela.show();
    // Lets the pending paint events run before the window is grabbed; the same is needed after the
    // wait notice is switched on.
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Periodo.png")));
    // Switches the notice on through the window's own logic object, the same callback that
    // valida_dados uses, so the second picture shows it without running a report.
    janela.logica().aguarde(true);
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Periodo-aguarde.png")));
}

} // namespace
} // namespace lumivo::teste
