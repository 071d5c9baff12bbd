// The older readings windows over a real serial link to the Yanco, NCR and raw-Bematech printer
// simulators (a socat pseudo-terminal pair): the printer parameters, the X reading, the whole
// fiscal memory on screen and in its .MF file, and the fiscal memory printed for a range of dates.

#include "device/Comandos_Impressora.h"
#include "device/DispositivosVenda.h"
#include "device/SerialLigacao.h"
#include "fiscalmenu/LeiturasAntigas.h"
#include "fiscalmenu/ui/frmImpMF.h"
#include "fiscalmenu/ui/frmLeituraX.h"
#include "fiscalmenu/ui/frmMemoriaFiscal.h"
#include "fiscalmenu/ui/frmMostraParametros.h"
#include "fiscalops/OperacoesFiscais.h"
#include "support/Caminhos.h"

#include <Persistencia.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <map>

namespace lumivo::teste {
namespace {

using pares::Falha;

// The command texts the program sent: Yanco packets carry four sequence digits before the
// command and two sum bytes after ETX, NCR frames no digits and one sum byte.
QStringList comandosLeitura(const QByteArray& recebidos, int sequencia, int soma) {
    QStringList r;
    qsizetype i = 0;
    // Frames are found by their STX (0x02) and ETX (0x03) marks. With four sequence digits, a
    // packet STX 0011 2D0 ETX has its end at i + 8, so mid(i + 5, 3) gives "2D0". A frame sent
    // twice is listed twice.
    while ((i = recebidos.indexOf('\x02', i)) >= 0) {
        const qsizetype fim = recebidos.indexOf('\x03', i);
        // A start mark with no end mark after it closes the walk: the unfinished command is left
        // out of the list.
        if (fim < 0)
            break;
        r << QString::fromLatin1(recebidos.mid(i + 1 + sequencia, fim - i - 1 - sequencia));
        // The sum bytes are skipped along with the ETX, because a sum can have the value 0x02 and
        // would then pass for the start of another frame.
        i = fim + 1 + soma;
    }
    return r;
}

QByteArray goldenLeituras(const char* nome) {
    QFile f(pastaFontes() + QStringLiteral("/tests/console/golden/") + QLatin1String(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file that does not open reads as a marker, while goldenLeituras gives empty bytes for it. If
// both files were absent the comparison would still fail instead of matching empty with empty.
QByteArray arquivoLeituras(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

QStringList itensLista(const QWidget& janela, const char* nome) {
    QStringList r;
    const auto* l = janela.findChild<QListWidget*>(QLatin1String(nome));
    // The test of l in the loop condition covers a list the window does not have: the result is
    // then an empty list, just as for a list with no items.
    for (int i = 0; l && i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

QString textoCaixa(const QWidget& janela, const QString& nome) {
    const auto* t = janela.findChild<QLineEdit*>(nome);
    // The marker keeps an absent box apart from an empty one, so a check for "" fails when the box
    // name is wrong.
    return t ? t->text() : QStringLiteral("<sem caixa>");
}

// The printer's fiscal memory holding `quantas` reductions (CRZ 1, 2, ...; movement days from
// 05/01/2026; gross sales 123,45 times the CRZ), written through the printer core's own saver.
template <class Simulador>
void memoriaComReducoes(Simulador& sim, int quantas) {
    // The lock lasts until the function returns, so reading the file, rewriting it and reloading
    // the core form one step for the simulator.
    auto trava = sim.travar();
    const QString arquivo = sim.nucleo().arquivoMemoria();
    // A memory that cannot be read starts from the default one. Only the capacity, the reductions
    // and the CRZ counter are changed below; whatever else the file held is written back as it
    // was.
    ecfvirtual::Memoria m = ecfvirtual::lerMemoria(arquivo).value_or(ecfvirtual::Memoria{});
    // The capacity is only ever raised: three reductions need room for at least four, and a larger
    // capacity already in the file stays.
    m.capacidadeReducoes = std::max(m.capacidadeReducoes, quantas + 1);
    m.reducoes.clear();
    // The second turn (i = 1) gives CRZ 2, movement day 06/01/2026 and gross sales of 24690
    // hundredths, that is 246,90. The tests find these values again in the text of each block.
    for (int i = 0; i < quantas; ++i) {
        ecfvirtual::ReducaoZ z;
        z.crz = i + 1;
        z.coo = i + 1;
        z.dataMovimento = QDate(2026, 1, 5).addDays(i);
        z.dataHora = z.dataMovimento.startOfDay();
        z.vendaBruta = 12345LL * (i + 1);
        m.reducoes << z;
    }
    // The counter has to agree with the last reduction written above, whose CRZ is also quantas.
    m.contadores.crz = quantas;
    // An ASSERT can be used here because the function returns void. On failure it leaves this
    // helper only: the calling test goes on to its next line.
    ASSERT_TRUE(ecfvirtual::salvarMemoria(arquivo, m));
    // The file was changed behind the running core, so the core has to load it again before a
    // reading can show the new reductions.
    sim.nucleo().recarregar();
}

// ---- Yanco --------------------------------------------------------------------------------------

class LeiturasYanco : public LigacaoSerial<pares::SimuladorYanco> {
protected:
    // The base set-up runs first, and the values this printer needs are then laid over it.
    void SetUp() override {
        LigacaoSerial::SetUp();
        amb.g.TecnologiaECF = QStringLiteral("YANCO");
        amb.g.SequenciaYanco = 10;
        amb.g.NumeroSerieECF = QStringLiteral("YANCO00000000000001");
    }
    QStringList enviados() { return comandosLeitura(sim->recebidos(), 4, 2); }
};

TEST_F(LeiturasYanco, FiscalMemoryWalksTheBlocksToTheEndAndSavesTheGoldenFile) {
    memoriaComReducoes(*sim, 3);
    frmMemoriaFiscal janela(amb.ctx);
    janela.ler();
    const QStringList itens = itensLista(janela, "list1");
    // The three reductions give three items and the printer's end text gives the fourth. The
    // ASSERT also guards first() and last() below, which must not be called on an empty list.
    ASSERT_EQ(itens.size(), 4) << itens.join(u'|').toStdString();
    // The item reads as "00", CRZ 0001, the day 050126 and fourteen digits of gross sales, 12345
    // hundredths.
    EXPECT_EQ(itens.first(), "00000105012600000000012345");
    EXPECT_EQ(itens.last(), "(67)Leitura de Memória Fiscal chegou ao fim") << "the printer's end of the reading stays listed";
    // Five commands bring four items: 2D0 opens the reading and lists nothing, then each 2D1
    // brings one item, the last being the end text.
    EXPECT_EQ(enviados(), QStringList({"2D0", "2D1", "2D1", "2D1", "2D1"}));
    EXPECT_EQ(amb.status.texto(), "");

    janela.show();
    // The key below goes to the window handle and from there to the focused widget, so the window
    // must be active before it is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(arquivoLeituras(janela.logica().caminhoArquivo()), goldenLeituras("YANCO.MF"));
    EXPECT_TRUE(janela.logica().caminhoArquivo().endsWith(QLatin1String("/YANCO.MF")));
    // One box for the whole test: the reading itself showed none, and saving shows only the
    // success text, with the file name and its folder on separate lines.
    ASSERT_EQ(amb.msg.caixas.size(), 1);
    EXPECT_EQ(amb.msg.caixas[0], (Caixa{"Lumivo",
                                        QStringLiteral("Memória Fiscal gravada com sucesso!\n\nArquivo: YANCO.MF\nPasta: ") +
                                            QDir::toNativeSeparators(amb.amb.pastaPrograma),
                                        Icone::Nenhum, Botoes::Ok, 1}));
}

TEST_F(LeiturasYanco, FirstAnswerNotBeginningWithTheOkCodeGivesOneItem) {
    struct Caso {
        const char* nome;
        std::function<std::optional<QByteArray>(const QByteArray&)> roteiro;
        QString item;
    };
    const Caso casos[] = {
        // An empty memory: the printer ends the reading at once.
        {"memória vazia", nullptr, QStringLiteral("(67)Leitura de Memória Fiscal chegou ao fim")},
        // A block whose data does not begin with "00".
        {"bloco sem 00",
         [](const QByteArray& c) -> std::optional<QByteArray> {
             // 2D0 only opens the reading. The 2D1 answer loses its first three characters, "001",
             // and what is left begins with "12" instead of "00", so it is listed and the read
             // ends there.
             if (c == "2D0")
                 return QByteArray("00");
             // For a command without a scripted value the simulator gives its own answer.
             return c == "2D1" ? std::optional<QByteArray>("00112000105012600000000012345") : std::nullopt;
         },
         QStringLiteral("12000105012600000000012345")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sim->roteiro = c.roteiro;
        // Each case gets a new window, so its list holds nothing from the case before.
        frmMemoriaFiscal janela(amb.ctx);
        janela.ler();
        EXPECT_EQ(itensLista(janela, "list1"), QStringList{c.item});
    }
}

// A printer that never ends the reading: Esc stops it at the next block and the window stays
// with what was read; left alone, the read ends after the most blocks a memory has. Either way
// the read is said to be cut short and is not saved as the memory: an earlier file stays.
TEST_F(LeiturasYanco, EndlessMemoryStopsOnEscOrAtTheLimit) {
    // Both commands get the same block and the end text never comes, so only Esc or the block
    // limit can finish this read.
    sim->roteiro = [](const QByteArray& c) -> std::optional<QByteArray> {
        return c == "2D0" || c == "2D1" ? std::optional<QByteArray>("00000105012600000000012345") : std::nullopt;
    };
    const Caixa interrompida{"Lumivo", frmMemoriaFiscalLogica::kInterrompida, Icone::Exclamacao, Botoes::Ok, 1};
    const Caixa naoGravada{"Lumivo", frmMemoriaFiscalLogica::kNaoGravada, Icone::Exclamacao, Botoes::Ok, 1};
    {
        frmMemoriaFiscal janela(amb.ctx);
        // An earlier file with known content is put where the window would save. If the cut-short
        // read were saved after all, these bytes would be gone.
        QFile anterior(janela.logica().caminhoArquivo());
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("ANTERIOR\r\n");
        // Closing writes the bytes to disk before the window or the later check opens the same
        // path.
        anterior.close();
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        // The hook runs inside the read with the number of items listed so far. Pressing Esc from
        // it at item 5 fixes the stopping point, so the list must hold exactly five.
        janela.aCadaItem = [&](int itens) {
            if (itens == 5)
                QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
        };
        janela.ler();
        EXPECT_EQ(itensLista(janela, "list1").size(), 5);
        EXPECT_EQ(amb.msg.caixas, QList<Caixa>{interrompida});
        EXPECT_TRUE(janela.isVisible()) << "Esc stops the read, not the window";
        // The save button stays enabled after a cut-short read; the refusal comes from the logic
        // when the save is tried, with a box of its own.
        EXPECT_TRUE(janela.findChild<QPushButton*>(QStringLiteral("Command2"))->isEnabled());
        QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
        EXPECT_EQ(amb.msg.caixas, (QList<Caixa>{interrompida, naoGravada}));
        EXPECT_EQ(arquivoLeituras(janela.logica().caminhoArquivo()), QByteArray("ANTERIOR\r\n"));
        // Esc has two meanings: during a read it stops the read, and with no read running, as
        // here, it closes the window.
        QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(janela.isVisible());
    }
    // The second half counts its boxes from zero, with a new window and no key pressed.
    amb.msg.caixas.clear();
    frmMemoriaFiscal janela(amb.ctx);
    janela.ler();
    // The limit constant is the number of the last block, counted from 0, so the list holds one
    // item more than its value.
    EXPECT_EQ(itensLista(janela, "list1").size(), frmMemoriaFiscalLogica::kBlocosYanco + 1);
    EXPECT_EQ(amb.msg.caixas, QList<Caixa>{interrompida});
    // The logic remembers that its read was cut short: even when handed a full list directly it
    // saves nothing and returns false.
    EXPECT_FALSE(janela.logica().Command2_Click(itensLista(janela, "list1")));
    EXPECT_EQ(amb.msg.caixas.last(), naoGravada);
}

TEST_F(LeiturasYanco, ParametersWindowShowsTheGoldenParameterBlock) {
    const QByteArray bloco = goldenLeituras("ParametrosYanco.txt");
    // The size check also catches a golden file that did not open, since goldenLeituras would then
    // give zero bytes.
    ASSERT_EQ(bloco.size(), 763);
    // The script holds its own copy of the block, because the simulator belongs to the fixture and
    // keeps the script after this test's local variables are gone.
    sim->roteiro = [bloco](const QByteArray& c) -> std::optional<QByteArray> {
        return c == "2E" ? std::optional<QByteArray>(bloco) : std::nullopt;
    };
    // A text is put on the status line first, so that finding it empty afterwards shows that
    // loading cleared it.
    amb.status.mostrar(QStringLiteral("Aguarde..."));
    frmMostraParametros janela(amb.ctx);
    janela.carregar();
    EXPECT_EQ(amb.status.texto(), "");
    EXPECT_EQ(itensLista(janela, "txtCabecalho"),
              QStringList({"LOJA EXEMPLO LTDA", "RUA DAS FLORES, 100", "", "CNPJ 12.345.678/0001-95"}));
    // Slot 2 is not in use: the numbering keeps its gap.
    EXPECT_EQ(itensLista(janela, "lstFinalizadoras"),
              QStringList({"1 - DINHEIRO       ", "2 - CHEQUE         ", "4 - CARTAO         "}));
    EXPECT_EQ(textoCaixa(janela, "st1"), "18,00%");
    EXPECT_EQ(textoCaixa(janela, "st2"), "12,00%");
    // Rates the block does not fill in show as 0,00%, from st3 to the last box, st13; they are not
    // left blank.
    EXPECT_EQ(textoCaixa(janela, "st3"), "0,00%");
    EXPECT_EQ(textoCaixa(janela, "st13"), "0,00%");
    const std::pair<const char*, const char*> caixas[] = {
        {"txtMoeda", "R$"},     {"txtDecimais", "2"},           {"txtVersao", "1.0"},
        {"txtLoja", "001"},     {"txtCaixa", "007"},            {"txtDataHora", "161226-10:00:00"},
        {"txtReducaoZ", "000012"}, {"txtReinicio", "000003"}, {"txtOrdemOperacao", "000345"}};
    for (const auto& [nome, valor] : caixas)
        EXPECT_EQ(textoCaixa(janela, QLatin1String(nome)), QLatin1String(valor)) << nome;
    EXPECT_EQ(janela.findChild<QPushButton*>(QStringLiteral("Command1"))->text(), "FECHAR   [ESC]");

    // A block cut short is refused: every box stays empty.
    sim->roteiro = [bloco](const QByteArray& c) -> std::optional<QByteArray> {
        // The first 600 of the 763 bytes hold the header and the rates intact, yet nothing of them
        // may be shown: the block is taken whole or not at all.
        return c == "2E" ? std::optional<QByteArray>(bloco.left(600)) : std::nullopt;
    };
    frmMostraParametros recusada(amb.ctx);
    recusada.carregar();
    EXPECT_TRUE(itensLista(recusada, "txtCabecalho").isEmpty());
    EXPECT_EQ(textoCaixa(recusada, "st1"), "");
    EXPECT_EQ(textoCaixa(recusada, "txtReducaoZ"), "");
}

TEST_F(LeiturasYanco, XReadingLaysTheRegistersOutOnTheTabs) {
    // Register n answers n * 1001 hundredths, so each box shows which register it came from.
    sim->roteiro = [](const QByteArray& c) -> std::optional<QByteArray> {
        if (!c.startsWith("34"))
            return std::nullopt;
        // For "34007" the number is 7, so the answer is "00" followed by 0000000007007, which a
        // box shows as 70,07.
        return "00" + QByteArray::number(c.mid(2).toInt() * 1001).rightJustified(13, '0');
    };
    amb.g.CasasDecimais = 2;
    // Entries filled with dashes count as unused. The used ones are put at 0 and 2, with a gap
    // between, to show how registers are matched to entries.
    amb.g.FormasPagamento.fill(QStringLiteral("            ---"));
    amb.g.FormasPagamento[0] = QStringLiteral("Dinheiro       ");
    amb.g.FormasPagamento[2] = QStringLiteral("Cheque         ");
    amb.g.AliquotasECF.fill(QStringLiteral("-0000"));
    amb.g.AliquotasECF[0] = QStringLiteral("T1800");
    amb.g.AliquotasECF[2] = QStringLiteral("S0500");
    amb.status.mostrar(QStringLiteral("AGUARDE..."));

    frmLeituraX janela(amb.ctx);
    janela.carregar();
    // Register 11 is not asked for, so 110,11 comes from no single register: a box can hold a sum,
    // in which case the register numbers add up, here to 11.
    const std::pair<const char*, const char*> caixas[] = {
        {"txtGTAnterior", "10,01"},  {"txtVendasBrutas", "20,02"}, {"txtAcrescimos", "70,07"},
        {"txtDescontos", "110,11"}, {"txtCancelamentos", "70,07"}, {"txtLiquidoDia", "80,08"}, {"txtGTAtual", ""}};
    for (const auto& [nome, valor] : caixas)
        EXPECT_EQ(textoCaixa(janela, QLatin1String(nome)), QLatin1String(valor)) << nome;
    // The label takes register 9 as a plain count, 9 * 1001 = 9009, with no decimal comma.
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lbCancela"))->text(), "Cancelamentos(9009):");
    // The registers follow the order of the used entries, not their position: Cheque sits at index
    // 2 but takes register 029, right after Dinheiro with 028. Amounts are right-aligned in 20
    // columns, here 14 blanks and six characters.
    EXPECT_EQ(itensLista(janela, "lstFinalizadoras"),
              QStringList({"Dinheiro        - " + QString(14, u' ') + "280,28", "Cheque          - " + QString(14, u' ') + "290,29"}));
    // The rates go on where the forms end. With two forms in 028 and 029, the first used rate
    // takes 030 and the next 031; a third form would push both up by one.
    EXPECT_EQ(itensLista(janela, "lstAliquotas"),
              QStringList({"T18,00%-" + QString(14, u' ') + "300,30", "S05,00%-" + QString(14, u' ') + "310,31"}));
    EXPECT_TRUE(itensLista(janela, "lstNaoFiscais").isEmpty());
    EXPECT_TRUE(janela.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->isTabEnabled(3));
    // One command goes out for each register: the nine fixed ones first, then the used forms, then
    // the used rates. Unused entries cost no command.
    EXPECT_EQ(enviados(), QStringList({"34001", "34002", "34003", "34004", "34005", "34006", "34007", "34008", "34009",
                                       "34028", "34029", "34030", "34031"}));
    EXPECT_EQ(amb.status.texto(), "");
}

// The printer's own registers after a receipt: gross sales and the payment form's day total.
TEST_F(LeiturasYanco, XReadingShowsThePrinterDayTotals) {
    QString forma;
    {
        // The lock ends with this inner block, so the simulator is no longer held when the window
        // reads it over the serial link.
        auto trava = sim->travar();
        auto& n = sim->nucleo();
        (void)n.programarAliquota(1800, false);
        (void)n.programarFormaPagamento(QStringLiteral("Dinheiro"), false);
        ASSERT_FALSE(n.formas().isEmpty());
        // The name is taken back from the printer core, so the program's entry and the expected
        // line carry it exactly as the printer keeps it.
        forma = n.formas()[0].nome;
        ASSERT_EQ(n.leituraX(), ecfvirtual::Erro::Nenhum);
        ASSERT_EQ(n.abrirCupom({}, {}, {}), ecfvirtual::Erro::Nenhum);
        // Quantity and unit price both carry three decimals: 2,000 times 12,500 makes 25,00, which
        // the payment of 2500 hundredths below covers exactly.
        ASSERT_EQ(n.venderItem(QStringLiteral("1"), QStringLiteral("ARROZ"), QStringLiteral("01"), 2000, 12500, 0,
                               QStringLiteral("UN")),
                  ecfvirtual::Erro::Nenhum);
        ASSERT_EQ(n.iniciarFechamento({}), ecfvirtual::Erro::Nenhum);
        ASSERT_EQ(n.efetuarPagamento(forma, 2500), ecfvirtual::Erro::Nenhum);
        ASSERT_EQ(n.terminarFechamento({}), ecfvirtual::Erro::Nenhum);
    }
    amb.g.CasasDecimais = 2;
    amb.g.FormasPagamento.fill(QStringLiteral("            ---"));
    amb.g.FormasPagamento[0] = forma;
    amb.g.AliquotasECF.fill(QStringLiteral("-0000"));
    frmLeituraX janela(amb.ctx);
    janela.carregar();
    EXPECT_EQ(textoCaixa(janela, "txtVendasBrutas"), "25,00");
    EXPECT_EQ(textoCaixa(janela, "txtLiquidoDia"), "25,00");
    EXPECT_EQ(itensLista(janela, "lstFinalizadoras"), QStringList{forma + " - " + QString(15, u' ') + "25,00"});
}

TEST_F(LeiturasYanco, ImpMFSendsZeroFilledDatesAndClosesOnOk) {
    frmImpMF janela(amb.ctx);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    ASSERT_EQ(QApplication::focusWidget(), janela.findChild<QLineEdit*>(QStringLiteral("d1")));
    const char* caixas[] = {"d1", "m1", "a1", "d2", "m2", "a2"};
    const char* digitado[] = {"1", "2", "24", "31", "12", "24"};
    // The digits go to whichever box has the focus, and each Return moves on to the next one. The
    // order of the names above is therefore the tab order under test, and the sixth Return must
    // land on btOK.
    for (size_t i = 0; i < 6; ++i) {
        for (const char* c = digitado[i]; *c; ++c)
            QTest::keyClick(w, *c);
        // The box still shows "1" as typed after its digits: the zero is filled in later, by the
        // OK button.
        EXPECT_EQ(textoCaixa(janela, QLatin1String(caixas[i])), QLatin1String(digitado[i]));
        QTest::keyClick(w, Qt::Key_Return);
    }
    ASSERT_EQ(QApplication::focusWidget(), janela.findChild<QPushButton*>(QStringLiteral("btOK")));
    QTest::keyClick(w, Qt::Key_Return);
    // The command is 28, then 010224 and 311224 for the two dates, then zeros. Day 1 and month 2
    // were typed with a single digit each.
    EXPECT_EQ(enviados(), QStringList{"28010224311224000000000"});
    EXPECT_EQ(textoCaixa(janela, "d1"), "01");
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(amb.msg.caixas.isEmpty());
}

// ---- NCR --------------------------------------------------------------------------------------

class LeiturasNCR : public LigacaoSerial<pares::SimuladorNCR> {
protected:
    void SetUp() override {
        LigacaoSerial::SetUp();
        amb.g.TecnologiaECF = QStringLiteral("NCR");
    }
    QStringList enviados() { return comandosLeitura(sim->recebidos(), 0, 1); }
};

TEST_F(LeiturasNCR, FiscalMemoryStopsPastTheEndAndSavesTheGoldenFile) {
    memoriaComReducoes(*sim, 3);
    frmMemoriaFiscal janela(amb.ctx);
    janela.ler();
    // Block n holds the reduction with CRZ n + 1: 460 gives 0001, and 462 gives 0003 with 3 *
    // 12345 = 37035. Unlike the Yanco items, these have no "00" in front.
    EXPECT_EQ(itensLista(janela, "list1"),
              QStringList({"000105012600000000012345", "000206012600000000024690", "000307012600000000037035"}));
    EXPECT_EQ(enviados(), QStringList({"460", "461", "462", "463"})) << "block 3 answers 255 and is not listed";
    janela.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    EXPECT_EQ(arquivoLeituras(janela.logica().caminhoArquivo()), goldenLeituras("NCR.MF"));
    EXPECT_TRUE(janela.logica().caminhoArquivo().endsWith(QLatin1String("/NCR.MF")));

    // Saving again replaces the file with the same lines.
    janela.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    EXPECT_EQ(arquivoLeituras(janela.logica().caminhoArquivo()), goldenLeituras("NCR.MF"));

    // A program folder that cannot take the file: the failure box, never the success one.
    amb.msg.caixas.clear();
    // The new path names a folder that was never created, so the file cannot be opened for
    // writing. The read was complete, hence the box is the one for a failed file and not the one
    // for a cut-short read.
    amb.amb.pastaPrograma += QStringLiteral("/sem-pasta");
    EXPECT_FALSE(janela.logica().Command2_Click({QStringLiteral("X")}));
    ASSERT_EQ(amb.msg.caixas.size(), 1);
    EXPECT_EQ(amb.msg.caixas[0], (Caixa{"Lumivo", "Erro ao gerar arquivo.", Icone::Nenhum, Botoes::Ok, 1}));
    EXPECT_FALSE(QFile::exists(janela.logica().caminhoArquivo()));
}

TEST_F(LeiturasNCR, FailedBlockOneLeavesOnlyBlockZero) {
    memoriaComReducoes(*sim, 3);
    sim->roteiro = [this](const QByteArray& c) -> std::optional<QByteArray> {
        // The fault is armed only when the request for block 1 arrives, so block 0 has already
        // been answered normally. The script returns no value, which leaves the reply to the
        // simulator with the fault in place.
        if (c == "461")
            sim->injetar(Falha::Nak, 1);
        return std::nullopt;
    };
    frmMemoriaFiscal janela(amb.ctx);
    janela.ler();
    EXPECT_EQ(itensLista(janela, "list1"), QStringList{"000105012600000000012345"});
}

// The whole memory: 2,731 blocks, read while the window stays up, modal and painted; Esc pressed
// half-way stops the read at the next block, which is then said to be cut short and not saved.
TEST_F(LeiturasNCR, FullMemoryGivesEveryBlockWhileTheWindowKeepsRunningEvents) {
    // As the constant is the number of the last block, 2730, one more reduction is needed to fill
    // blocks 0 to 2730.
    memoriaComReducoes(*sim, frmMemoriaFiscalLogica::kBlocosNCR + 1);
    {
        frmMemoriaFiscal janela(amb.ctx);
        janela.show();
        janela.aCadaItem = [&](int itens) {
            // The key is sent from a zero timer instead of straight from the hook, so it arrives
            // only if the read lets the event loop run. The list stopping at exactly 10 shows that
            // it did, before the next block.
            if (itens == 10)
                QTimer::singleShot(0, &janela, [&] { QTest::keyClick(&janela, Qt::Key_Escape); });
        };
        janela.ler();
        EXPECT_EQ(itensLista(janela, "list1").size(), 10);
        EXPECT_TRUE(janela.isVisible()) << "Esc stops the read, not the window";
        EXPECT_EQ(amb.msg.textos(), QStringList{frmMemoriaFiscalLogica::kInterrompida});
        janela.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        EXPECT_EQ(amb.msg.textos().last(), frmMemoriaFiscalLogica::kNaoGravada);
        EXPECT_FALSE(QFile::exists(janela.logica().caminhoArquivo()));
    }
    amb.msg.caixas.clear();
    // The received bytes are emptied so that the last command checked below belongs to this
    // second, complete read.
    sim->limparRecebidos();
    frmMemoriaFiscal janela(amb.ctx);
    janela.show();
    // The value stays -1 if the timer never fires, and the check for more than 999 then fails.
    int itensNoMeio = -1;
    janela.aCadaItem = [&](int itens) {
        if (itens == 1000)
            QTimer::singleShot(0, &janela, [&] { itensNoMeio = itensLista(janela, "list1").size(); });
    };
    // The time is only printed at the end; no limit is checked, so a slow machine does not fail
    // the test.
    QElapsedTimer tempo;
    tempo.start();
    janela.ler();
    const qint64 ms = tempo.elapsed();
    const QStringList itens = itensLista(janela, "list1");
    ASSERT_EQ(itens.size(), 2731);
    // The last item is CRZ 2731, the day 270633 (05/01/2026 plus 2730 days) and 12345 * 2731 =
    // 33714195 filled to fourteen digits.
    EXPECT_EQ(itens.last(), "2731" + QDate(2026, 1, 5).addDays(2730).toString(QStringLiteral("ddMMyy")) +
                                QString::number(12345LL * 2731).rightJustified(14, u'0'));
    EXPECT_GT(itensNoMeio, 999) << "events ran during the read";
    // A count of 2731 would mean that the timer ran only after the read had ended, and not during
    // it.
    EXPECT_LT(itensNoMeio, 2731);
    EXPECT_TRUE(amb.msg.caixas.isEmpty()) << "the whole memory is no read cut short";
    EXPECT_EQ(enviados().last(), "462730");
    std::cout << "[ leitura NCR completa: 2731 blocos em " << ms << " ms ]\n";
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

// A reading the printer does not answer as a table of "\\"-ended fields leaves every amount
// empty, never zeros passed off as the day; the names still list and the rates tab is off.
TEST_F(LeiturasNCR, XReadingNotAnsweredLeavesTheAmountsEmpty) {
    // The names of the forms come from this earlier reading and not from the table, which is why
    // they still list when the table fails. It has to run before a case's script is set.
    ASSERT_TRUE(Funcoes_Genericas::LeParametrosNCR(amb.ctx));
    struct Caso {
        const char* nome;
        std::function<std::optional<QByteArray>(const QByteArray&)> roteiro;
    };
    const Caso casos[] = {
        {"recusada",
         [this](const QByteArray& c) -> std::optional<QByteArray> {
             if (c == "45")
                 sim->injetar(Falha::Nak, 1);
             return std::nullopt;
         }},
        {"sem separador", [](const QByteArray& c) { return c == "45" ? std::optional<QByteArray>("1234") : std::nullopt; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sim->roteiro = c.roteiro;
        sim->limparRecebidos();
        frmLeituraX janela(amb.ctx);
        janela.carregar();
        EXPECT_EQ(enviados(), QStringList{"45"}) << "one reading for the whole table";
        for (const char* caixa : {"txtGTAnterior", "txtVendasBrutas", "txtCancelamentos", "txtLiquidoDia"})
            EXPECT_EQ(textoCaixa(janela, QLatin1String(caixa)), "") << caixa;
        // With no table there is no count either: the parentheses stay empty, not 0.
        EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lbCancela"))->text(), "Cancelamentos():");
        const QStringList formas = itensLista(janela, "lstFinalizadoras");
        ASSERT_FALSE(formas.isEmpty());
        // The name fills 16 columns and the amount keeps its 20, all blank, so the line has the
        // same width as one with a value.
        EXPECT_EQ(formas[0], "Dinheiro         - " + QString(20, u' '));
        EXPECT_FALSE(janela.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->isTabEnabled(3));
    }
}

TEST_F(LeiturasNCR, ParametersWindowListsTheUnreadFormSlotsAndBlankRates) {
    {
        auto trava = sim->travar();
        (void)sim->nucleo().programarFormaPagamento(QStringLiteral("Dinheiro"), false);
    }
    frmMostraParametros janela(amb.ctx);
    janela.carregar();
    const QStringList formas = itensLista(janela, "lstFinalizadoras");
    // All 30 entries are listed, used or not, and the number shown is the index plus one: index 15
    // shows as 16.
    ASSERT_EQ(formas.size(), 30);
    EXPECT_EQ(formas[0], "1 - Dinheiro        ") << "the printer's 16-character name";
    EXPECT_EQ(formas[15], "16 - ") << "entries 15 to 29 are not read on NCR";
    for (const char* caixa : {"st10", "st11", "st12", "st13"})
        EXPECT_EQ(textoCaixa(janela, QLatin1String(caixa)), "0,00%") << caixa << ": slots past 9 are not read on NCR";
}

TEST_F(LeiturasNCR, ImpMFAsksTheStatusAfterTheCommand) {
    struct Caso {
        int status;
        bool fecha;
        QString caixa;
    };
    // The text "<status>" is only a mark that a box is expected. It is not compared: the checks
    // ask for one box whose text is neither empty nor "OK".
    const Caso casos[] = {{61, true, {}}, {34, false, QStringLiteral("<status>")}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.status);
        sim->limparRecebidos();
        amb.msg.caixas.clear();
        const int status = c.status;
        sim->roteiro = [status](const QByteArray& cmd) -> std::optional<QByteArray> {
            // The status travels as the value of the first byte, not as digits: 61 is the single
            // byte 0x3D. The fields after it end in a backslash each.
            if (cmd == "30")
                return QByteArray(1, static_cast<char>(status)) + "000001\\0\\";
            return std::nullopt;
        };
        frmImpMFLogica logica(amb.ctx);
        const auto r = logica.btOK_Click({"01", "12", "26", "16", "12", "26"});
        EXPECT_EQ(r.fechar, c.fecha);
        EXPECT_TRUE(r.aguarde);
        // The command is 67 with the dates 011226 and 161226 parted by a backslash. The status
        // request 30 must come second, as its answer decides whether the window closes.
        EXPECT_EQ(enviados(), QStringList({"67011226\\161226", "30"}));
        if (c.fecha) {
            EXPECT_TRUE(amb.msg.caixas.isEmpty());
        } else {
            ASSERT_EQ(amb.msg.caixas.size(), 1);
            EXPECT_FALSE(amb.msg.caixas[0].texto.isEmpty());
            EXPECT_NE(amb.msg.caixas[0].texto, "OK");
            // After a refusal the focus goes back to the first box, so the operator can correct
            // the dates.
            EXPECT_EQ(r.foco, frmImpMFLogica::Foco::d1);
        }
    }
}

// ---- NCR X reading over a day sold through the driver ---------------------------------------

// The printer closed an earlier day with 1.234,56 in its grand total and two receipts cancelled
// since it was new; today it sold ARROZ 20,00 and FEIJAO 4,50 with the FEIJAO cancelled, paid
// 15,00 in cash and 5,00 by cheque, then FEIJAO 1,50 in a receipt cancelled while in progress.
TEST(LeituraXNCR, ShowsTheDaySoldThroughTheDriver) {
    namespace CI = Comandos_Impressora;
    AmbienteTeste a;
    preparaVenda(a, QStringLiteral("NCR"));
    SerialVenda<pares::SimuladorNCR> disp;
    ASSERT_TRUE(disp.preparar(a));
    auto& sim = disp.sim();
    {
        auto trava = sim.travar();
        sim.nucleo().recarregar();
        const QString arquivo = sim.nucleo().arquivoMemoria();
        auto m = ecfvirtual::lerMemoria(arquivo);
        ASSERT_TRUE(m);
        ecfvirtual::ReducaoZ z;
        z.crz = 1;
        z.coo = 9;
        z.cfd = 2;
        z.dataMovimento = QDate::currentDate().addDays(-1);
        z.dataHora = z.dataMovimento.startOfDay().addSecs(22 * 3600);
        // 123456 hundredths is the 1.234,56 expected as the earlier grand total.
        z.grandeTotalFinal = z.vendaBruta = 123456;
        z.aliquotas = m->aliquotas;
        m->reducoes = {z};
        m->contadores.crz = 1;
        m->contadores.coo = 9;
        // Both the closed day and the running counter stand at 2 cancelled receipts. The one
        // cancelled below makes 3, so the day's share is 3 - 2 = 1.
        m->contadores.cfd = 2;
        // The grand total and its value at the start of the day are equal, so today's gross sales
        // begin at zero and not at 1.234,56.
        m->grandeTotal = m->grandeTotalInicioDia = 123456;
        ASSERT_TRUE(ecfvirtual::salvarMemoria(arquivo, *m));
        sim.nucleo().recarregar();
    }
    // The start-up reads the printer's forms and rates.
    ASSERT_TRUE(Funcoes_Genericas::LeParametrosNCR(a.ctx));
    ASSERT_EQ(CI::VendeItem(a.ctx, "1", "ARROZ", "10,000", "2,00", "20,00", "01", "0"), "OK");
    ASSERT_EQ(CI::VendeItem(a.ctx, "2", "FEIJAO", "3,000", "1,50", "4,50", "02", "0"), "OK");
    ASSERT_EQ(CI::CancelaItemGenerico(a.ctx, 2, "FEIJAO", "2", "4,50", "T02"), "OK");
    // The two payments of 15,00 and 5,00 make up the 20,00 left once the FEIJAO of 4,50 is
    // cancelled.
    ASSERT_EQ(CI::Finalizadora(a.ctx, "15,00", "01", true).toString(), "OK");
    // The test itself keeps the running total paid, recording the 15,00 between the two payments.
    a.g.ValorPago = Dinheiro::centavos(1500);
    ASSERT_EQ(CI::Finalizadora(a.ctx, "5,00", "02", true).toString(), "OK");
    ASSERT_EQ(CI::FechaCupom(a.ctx, false), "OK");
    // The sale screen's clearing between two receipts.
    a.g.ValorPago = Dinheiro();
    a.g.CupomAberto = false;
    ASSERT_EQ(CI::VendeItem(a.ctx, "2", "FEIJAO", "1,000", "1,50", "1,50", "02", "0"), "OK");
    a.g.NumeroItem = QStringLiteral("2");
    ASSERT_EQ(CI::CancelaCupomAtual(a.ctx), "OK");
    // Boxes from the sales are dropped, so the last check speaks only for the X reading.
    a.msg.caixas.clear();

    // Opened as the console opens it; the operator looks at the totals and the forms, then Esc.
    struct Visto {
        std::map<QString, QString> caixas;
        QString cancela;
        QStringList formas, aliquotas;
        // These starting values are the opposite of what is expected (tab 1, rates tab off), so a
        // check that never ran cannot pass. The struct holds copies because the window is gone
        // once mostrar returns.
        int abaFormas = -1;
        bool aliquotasLigada = true;
    } visto;
    bool viu = false;
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        // mostrar blocks in its own event loop, so the operator has to act from a timer. Until the
        // window is the active modal one the cast gives null and the next tick tries again.
        auto* w = qobject_cast<frmLeituraX*>(QApplication::activeModalWidget());
        if (!w || viu)
            return;
        // The flag is set and the timer stopped before the wait below, because that wait runs
        // events and another tick would start the whole visit again.
        viu = true;
        operador.stop();
        if (!QTest::qWaitForWindowActive(w))
            return;
        for (const char* c : {"txtGTAtual", "txtGTAnterior", "txtVendasBrutas", "txtLiquidoDia", "txtAcrescimos",
                              "txtDescontos", "txtCancelamentos"})
            visto.caixas[QLatin1String(c)] = textoCaixa(*w, QLatin1String(c));
        visto.cancela = w->findChild<QLabel*>(QStringLiteral("lbCancela"))->text();
        visto.formas = itensLista(*w, "lstFinalizadoras");
        visto.aliquotas = itensLista(*w, "lstAliquotas");
        auto* abas = w->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        visto.aliquotasLigada = abas->isTabEnabled(3);
        // Pictures of the window are saved only when this environment variable names a folder; the
        // checks do not depend on them.
        const QString telas = qEnvironmentVariable("LUMIVO_TELAS");
        if (!telas.isEmpty())
            w->grab().save(telas + QStringLiteral("/frmLeituraX-NCR.png"));
        QTest::keyClick(w->windowHandle(), Qt::Key_F, Qt::AltModifier);
        visto.abaFormas = abas->currentIndex();
        if (!telas.isEmpty())
            w->grab().save(telas + QStringLiteral("/frmLeituraX-NCR-Finalizadoras.png"));
        // Esc closes the modal window, which lets mostrar return to the test.
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    });
    operador.start(10);
    sim.limparRecebidos();
    a.status.mostrar(QStringLiteral("AGUARDE..."));
    frmLeituraX::mostrar(a.ctx);
    operador.stop();
    ASSERT_TRUE(viu);

    // Gross sales count the cancelled items too: 20,00 + 4,50 + 1,50 = 26,00. Cancellations are
    // 4,50 for the item plus 1,50 for the receipt, 6,00, which leaves 20,00 for the day.
    const std::map<QString, QString> caixas{
        {"txtGTAtual", ""},          {"txtGTAnterior", "1.234,56"}, {"txtVendasBrutas", "26,00"},
        {"txtCancelamentos", "6,00"}, {"txtDescontos", "0,00"},      {"txtAcrescimos", "0,00"},
        {"txtLiquidoDia", "20,00"}};
    EXPECT_EQ(visto.caixas, caixas);
    EXPECT_EQ(visto.cancela, "Cancelamentos(1):") << "the day's cancelled receipt, not the earlier days'";
    auto linha = [](const QString& nome, const char* valor) -> QString {
        return nome + QStringLiteral(" - ") + QString::fromLatin1(valor).rightJustified(20);
    };
    auto forma = [&](const char* nome, const char* valor) { return linha(QString::fromLatin1(nome).leftJustified(16), valor); };
    // Entry 15 is not one the printer's forms reading fills: it lists with no name.
    EXPECT_EQ(visto.formas, QStringList({forma("Dinheiro", "15,00"), forma("Cheque", "5,00"),
                                         forma("Rec. Diversos", "0,00"), forma("Outros", "0,00"),
                                         forma("Cartao", "0,00"), forma("Cartao Debito", "0,00"),
                                         forma("PIX", "0,00"), linha({}, "0,00")}));
    auto aliquota = [](const char* slot, const char* valor) -> QString {
        return QLatin1String(slot) + u'-' + QString::fromLatin1(valor).rightJustified(20);
    };
    // Only the ARROZ stays in a rate, 20,00 under T18,00%. The FEIJAO sales went to the second
    // rate, and with both cancelled it is back to 0,00.
    EXPECT_EQ(visto.aliquotas, QStringList({aliquota("T18,00%", "20,00"), aliquota("T12,00%", "0,00"),
                                            aliquota("T07,00%", "0,00"), aliquota("T25,00%", "0,00"),
                                            aliquota("S05,00%", "0,00")}));
    EXPECT_FALSE(visto.aliquotasLigada);
    EXPECT_EQ(visto.abaFormas, 1) << "Alt+F brings the forms' tab";
    EXPECT_EQ(comandosLeitura(sim.recebidos(), 0, 1), QStringList{"45"});
    EXPECT_EQ(a.status.texto(), "");
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
}

// ---- Bematech raw packets ---------------------------------------------------------------------

class LeiturasBematechSerial : public LigacaoSerial<pares::RespondedorBematech> {
protected:
    void SetUp() override {
        LigacaoSerial::SetUp();
        amb.g.TecnologiaECF = QStringLiteral("BEMATECH");
    }
};

TEST_F(LeiturasBematechSerial, ImpMFSendsCommandEightAndDecodesTheStatus) {
    struct Caso {
        const char* nome;
        QByteArray resposta;
        bool fecha;
        QString caixa;
    };
    // The accepted and refused commands answer with 0x06 and two status bytes; 0 and 8 become the
    // text "000-008". The lengths are given because the zero bytes would otherwise end the data
    // early. The last case is a single byte 0x0F: the window stays open but no box is shown.
    const Caso casos[] = {
        {"impressa", QByteArray("\x06\x00\x00", 3), true, {}},
        {"comando recusado", QByteArray("\x06\x00\x08", 3), false, Funcoes_Genericas::StatusBematechTexto(QStringLiteral("000-008"))},
        {"recusada", QByteArray(1, '\x0f'), false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sim->limparRecebidos();
        amb.msg.caixas.clear();
        const auto resposta = c.resposta;
        // Whatever the command, the reply is the case's answer, held as a copy in the script.
        sim->roteiro = [resposta](const QByteArray&) { return std::optional<QByteArray>(resposta); };
        frmImpMFLogica logica(amb.ctx);
        const auto r = logica.btOK_Click({"1", "2", "24", "31", "12", "24"});
        EXPECT_EQ(r.fechar, c.fecha);
        // The packet carries ESC, command byte 8, both dates zero-filled and the letter I. The
        // literal is split because \x08 followed directly by digits would be read as one longer
        // hexadecimal escape.
        const QByteArray comando = QByteArray("\x1b\x08") + "010224311224I";
        EXPECT_TRUE(sim->recebidos().contains(comando)) << hex(sim->recebidos());
        if (c.caixa.isEmpty())
            EXPECT_TRUE(amb.msg.caixas.isEmpty());
        else
            EXPECT_EQ(amb.msg.caixas.value(0).texto, c.caixa);
    }
    // An empty text here would send the refused case down the branch that expects no box, and the
    // decoding would go unchecked.
    EXPECT_FALSE(Funcoes_Genericas::StatusBematechTexto(QStringLiteral("000-008")).isEmpty());
}

} // namespace
} // namespace lumivo::teste
