// Start of day, Z reduction, readings, daylight-saving switch, linked receipts, reports and the
// printer's mechanics on the Yanco and NCR printers, over a pseudo-terminal pair with the
// printer simulators: what each operation sends, and what it makes of the answers.

#include "device/Comandos_Impressora.h"
#include "device/DispositivosVenda.h"
#include "device/HorarioVeraoYanco.h"
#include "device/ProtocoloYanco.h"
#include "device/SerialLigacao.h"
#include "fiscalops/OperacoesFiscais.h"
#include "support/Caminhos.h"
#include "support/LinhasBanco.h"
#include "base/Exato.h"
#include "support/VendaTeste.h"

namespace lumivo::teste {
namespace {

namespace CI = lumivo::Comandos_Impressora;
using pares::Falha;

// The command texts of the frames the program sent, in order: Yanco packets carry four sequence
// digits before the command and two sum bytes after ETX, NCR frames no digits and one sum byte.
QStringList comandos(const QByteArray& recebidos, int sequencia, int soma) {
    QStringList r;
    qsizetype i = 0;
    while ((i = recebidos.indexOf('\x02', i)) >= 0) {
        const qsizetype fim = recebidos.indexOf('\x03', i);
        if (fim < 0)
            break;
        r << QString::fromLatin1(recebidos.mid(i + 1 + sequencia, fim - i - 1 - sequencia));
        i = fim + 1 + soma;
    }
    return r;
}

// The day's rows go to a local file of the test's own.
template <class Simulador>
void comArquivoLocal(LigacaoSerial<Simulador>& t, AmbienteTeste& amb, const char* serie) {
    (void)t;
    ErroBanco e;
    ASSERT_TRUE(Banco::criarArquivoLocal(amb.pasta.caminho(), ::lumivo::teste::pastaBanco() + QStringLiteral("/local"), &e))
        << e.descricao.toStdString();
    apontaCursoresVenda(amb);
    amb.g.NumeroSerieECF = QLatin1String(serie);
    amb.g.ModeloECF = QLatin1String(serie).left(5);
}

class YancoDia : public LigacaoSerial<pares::SimuladorYanco> {
protected:
    void SetUp() override {
        LigacaoSerial::SetUp();
        amb.g.TecnologiaECF = QStringLiteral("YANCO");
        amb.g.SequenciaYanco = 10;
        comArquivoLocal(*this, amb, "YANCO00000000000001");
    }
    QStringList enviados() { return comandos(sim->recebidos(), 4, 2); }
};

class NCRDia : public LigacaoSerial<pares::SimuladorNCR> {
protected:
    void SetUp() override {
        LigacaoSerial::SetUp();
        amb.g.TecnologiaECF = QStringLiteral("NCR");
        amb.g.CodigoOperador = QStringLiteral("42");
        comArquivoLocal(*this, amb, "NCR0000000000000001");
    }
    // NCR commands other than the status reads that follow them.
    QStringList enviados() {
        QStringList r = comandos(sim->recebidos(), 0, 1);
        r.removeAll(QStringLiteral("30"));
        r.removeAll(QStringLiteral("31"));
        return r;
    }
};

TEST_F(YancoDia, StartOfDayAndZSendTheNameOrTextAfterTheCommand) {
    EstadoGlobal& g = amb.g;
    g.DiaNaoIniciado = 1;
    EXPECT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA        ")), "OK");
    EXPECT_EQ(g.DiaNaoIniciado, 0);
    EXPECT_EQ(CI::ReducaoZ(amb.ctx, QStringLiteral("Processando Redução Z")), "OK");
    EXPECT_EQ(amb.status.texto(), "Caixa Fechado");
    // The start of day checks the printer ("25") before it prepares the day's row; the day's row
    // takes the COO, reduction and restart counters from the parameter block ("2E"), at the
    // start and after the Z.
    // Before the Z, the day's totals ("34", register by register: no rate slot is known here).
    EXPECT_EQ(enviados(), QStringList({"121MARIA        ", "25", "2E", "2E", "2E", "34001", "34002", "34003", "34004",
                                       "34005", "34006", "34007", "34008", "221Processando Redução Z", "2E", "2E",
                                       "2E"}));
    EXPECT_EQ(sim->nucleo().contadores().crz, 1);
}

TEST_F(YancoDia, RefusedPacketsLeaveTheDayUnopenedAndTheZUnclosed) {
    EstadoGlobal& g = amb.g;
    // The start of day, the Z's first totals register and the Z itself.
    sim->injetar(Falha::Nak, 3);
    EXPECT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "Problema de comunicação");
    EXPECT_EQ(g.DiaNaoIniciado, 1);
    EXPECT_EQ(CI::ReducaoZ(amb.ctx), "ERRO");
    EXPECT_FALSE(amb.status.historico.contains("Caixa Fechado"));
}

TEST_F(YancoDia, XReadingAndFiscalMemory) {
    EXPECT_EQ(CI::LeituraX(amb.ctx), "00") << "the data part of the reply";
    EXPECT_EQ(amb.g.RetornoOperacao, "00");

    // No reduction yet: block 0 fails and comes back whole, without a "2D1".
    sim->limparRecebidos();
    const QString semMemoria = CI::LeituraMemoriaFiscalCompleta(amb.ctx, 0);
    EXPECT_FALSE(semMemoria.isEmpty());
    EXPECT_EQ(enviados(), QStringList{"2D0"});

    // An empty "2D0" answer (a code the error table does not know) ends the block at once.
    sim->limparRecebidos();
    sim->roteiro = [](const QByteArray& c) -> std::optional<QByteArray> {
        return c.startsWith("2D") ? std::optional<QByteArray>("99") : std::nullopt;
    };
    EXPECT_EQ(CI::LeituraMemoriaFiscalCompleta(amb.ctx, 0), "");
    EXPECT_EQ(enviados(), QStringList{"2D0"});
    sim->roteiro = nullptr;

    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    ASSERT_EQ(CI::ReducaoZ(amb.ctx), "OK");
    sim->limparRecebidos();
    const QString bloco = CI::LeituraMemoriaFiscalCompleta(amb.ctx, 0);
    EXPECT_EQ(enviados(), QStringList({"2D0", "2D1"}));
    EXPECT_EQ(bloco.left(6), "000001") << "from the 4th character of \"001\" + \"00\" + \"0001\"...";

    sim->limparRecebidos();
    (void)CI::LeituraMemoriaFiscalYanco(amb.ctx, QStringLiteral("011226"), QStringLiteral("311226"));
    EXPECT_EQ(enviados(), QStringList{"28011226311226000000000"});
    EXPECT_EQ(CI::LeituraMemoriaFiscalNCR(amb.ctx, QStringLiteral("011226"), QStringLiteral("311226")),
              "Não implementado");
}

TEST_F(YancoDia, DaylightSavingWindowSendsTheChoice) {
    HorarioVeraoYancoLogica janela(amb.ctx);
    janela.Cmd_Enviar_Click(true);
    EXPECT_EQ(amb.g.HorarioVeraoYanco, 1);
    janela.Cmd_Enviar_Click(false);
    EXPECT_EQ(amb.g.HorarioVeraoYanco, 0);
    EXPECT_EQ(enviados(), QStringList({"081", "080"}));
    EXPECT_EQ(amb.msg.caixas.value(0), (Caixa{"Atenção", "Comando executado", Icone::Informacao, Botoes::Ok, 1}));

    // With the day open the printer refuses.
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    amb.msg.caixas.clear();
    janela.Cmd_Enviar_Click(true);
    EXPECT_EQ(amb.msg.caixas.value(0),
              (Caixa{"Atenção", "Erro ao enviar comando\r\nA Impressora só executará o comando antes do inicio do dia!",
                     Icone::Critico, Botoes::Ok, 1}));
}

TEST_F(YancoDia, LinkedReceiptAndReportFramesFollowTheCommandLetter) {
    EstadoGlobal& g = amb.g;
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    sim->limparRecebidos();
    amb.status.historico.clear();
    g.LetraComandoYanco = QStringLiteral("B");
    CI::AbreComprovanteNaoFiscalVinculado(amb.ctx);
    g.LinhaImpressao = QStringLiteral("CARTAO 1234");
    CI::UsaComprovanteNaoFiscalVinculado(amb.ctx);
    (void)CI::FechaComprovanteNaoFiscalVinculado(amb.ctx);
    EXPECT_EQ(enviados(), QStringList({"131", "2B0CARTAO 1234" + QString(46, u' '), "25", "1600"}));
    EXPECT_TRUE(amb.status.historico.isEmpty()) << "the linked close shows nothing";

    sim->limparRecebidos();
    g.LetraComandoYanco = QStringLiteral("A");
    CI::AbreRelatorioGerencial(amb.ctx);
    g.LinhaImpressao = QStringLiteral("RELATORIO");
    CI::UsaComprovanteNaoFiscalVinculado(amb.ctx);
    (void)CI::FechaComprovanteNaoFiscalVinculado(amb.ctx);
    EXPECT_EQ(enviados(), QStringList({"240", "2A0RELATORIO" + QString(46, u' '), "25", "2C"}));
    EXPECT_EQ(amb.status.texto(), "OK") << "the report close shows the printer's answer";

    // Any other letter closes nothing.
    sim->limparRecebidos();
    g.LetraComandoYanco = QStringLiteral("C");
    (void)CI::FechaComprovanteNaoFiscalVinculado(amb.ctx);
    EXPECT_EQ(enviados(), QStringList{"25"});
}

TEST_F(YancoDia, DrawerPaperAndOperator) {
    EXPECT_EQ(CI::AbreGaveta(amb.ctx), "OK");
    EXPECT_EQ(CI::AvancaPapel(amb.ctx, 3), "OK");
    EXPECT_EQ(CI::IdentificaOperador(amb.ctx, QStringLiteral("JOSE DA SILVA SAURO"), QStringLiteral("7")), "OK");
    EXPECT_EQ(CI::IdentificaOperador(amb.ctx, QStringLiteral("ANA"), QStringLiteral("7")), "OK");
    EXPECT_EQ(enviados(), QStringList({"26", "213", "11JOSE DA SILVA", "11ANA          "}));
}

TEST_F(NCRDia, StartOfDayAsksDaylightSavingWithTheRememberedDefault) {
    EstadoGlobal& g = amb.g;
    amb.msg.responder(Resposta::Sim);
    EXPECT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    ASSERT_EQ(amb.msg.caixas.size(), 1);
    EXPECT_EQ(amb.msg.caixas[0],
              (Caixa{QString(), "Estamos em Horário de Verão ?", Icone::Nenhum, Botoes::SimNaoCancelar, 2}));
    EXPECT_TRUE(g.HorarioVeraoNCR);
    EXPECT_EQ(g.DiaNaoIniciado, 0);
    // The day's row reads the reduction ("39") and restart ("38") counters.
    EXPECT_EQ(enviados(), QStringList({"011\\42\\0", "39", "38"}));

    // Yes is now the default; Cancel sends nothing and answers Empty.
    sim->limparRecebidos();
    amb.msg.responder(Resposta::Cancelar);
    g.DiaNaoIniciado = 5;
    EXPECT_TRUE(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")).isNull());
    EXPECT_EQ(amb.msg.caixas[1].padrao, 1);
    EXPECT_TRUE(sim->recebidos().isEmpty());
    EXPECT_EQ(g.DiaNaoIniciado, 5);
}

TEST_F(NCRDia, RefusedStartOfDayIsNotOpened) {
    sim->injetar(Falha::Nak, 2); // both tries refused
    amb.msg.responder(Resposta::Nao);
    EXPECT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "Erro");
    EXPECT_EQ(amb.g.DiaNaoIniciado, 1);
    EXPECT_FALSE(amb.g.HorarioVeraoNCR);
    EXPECT_EQ(enviados(), QStringList({"010\\42\\0", "010\\42\\0"}));
}

TEST_F(NCRDia, ZXReadingsAndFiscalMemory) {
    amb.msg.responder(Resposta::Nao);
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    EXPECT_EQ(CI::LeituraX(amb.ctx), "OK");
    EXPECT_EQ(CI::ReducaoZ(amb.ctx, QStringLiteral("ignorado")), "OK");
    EXPECT_EQ(amb.status.texto(), "Caixa Fechado");
    EXPECT_EQ(CI::LeituraMemoriaFiscalCompleta(amb.ctx, 0).left(4), "0001");
    EXPECT_EQ(CI::LeituraMemoriaFiscalNCR(amb.ctx, QStringLiteral("011226"), QStringLiteral("311226")), "OK");
    EXPECT_EQ(CI::LeituraMemoriaFiscalYanco(amb.ctx, QStringLiteral("011226"), QStringLiteral("311226")),
              "Não implementado");
    EXPECT_EQ(enviados(),
              QStringList({"010\\42\\0", "39", "38", "700", "45", "090", "39", "38", "460", "67011226\\311226"}));
}

TEST_F(NCRDia, CardReceiptLinesPrintTheLineGiven) {
    EstadoGlobal& g = amb.g;
    CI::AbreComprovanteNaoFiscalVinculado(amb.ctx);
    g.CodigoFinalizadora = QStringLiteral("05");
    g.LinhaImpressao = QStringLiteral("VIA CLIENTE");
    CI::ImprimeLinhaTEF(amb.ctx);
    g.CodigoFinalizadora = QStringLiteral("04");
    g.LinhaImpressao = QStringLiteral("VIA LOJA");
    CI::ImprimeLinhaTEF(amb.ctx);
    g.LinhaImpressao = QString(48, u'A') + u'\n' + QString(48, u'B');
    g.CodigoFinalizadora = QStringLiteral("07");
    CI::ImprimeLinhaTEF(amb.ctx);
    g.LinhaImpressao = QStringLiteral("LINHA");
    CI::UsaComprovanteNaoFiscalVinculado(amb.ctx);
    EXPECT_TRUE(g.LinhaImpressao.isEmpty());
    EXPECT_EQ(amb.status.texto(), "OK");
    (void)CI::FechaComprovanteNaoFiscalVinculado(amb.ctx);
    EXPECT_EQ(enviados(), QStringList({"04X0", "08" + QString(29, u' ') + "VIA CLIENTE", "08VIA LOJA",
                                       "08" + QString(48, u'A') + u'\n' + QString(48, u'B'), "08LINHA", "190"}));
}

TEST_F(NCRDia, ReportDrawerPaperAndOperator) {
    CI::AbreRelatorioGerencial(amb.ctx);
    EXPECT_EQ(amb.g.RetornoRelatorioGerencial.toInt(), 1);
    EXPECT_TRUE(amb.g.EntradaBloqueada);
    EXPECT_EQ(CI::AbreGaveta(amb.ctx), "OK");
    EXPECT_EQ(CI::AvancaPapel(amb.ctx, 2), "OK");
    EXPECT_EQ(CI::IdentificaOperador(amb.ctx, QStringLiteral("ANA"), QStringLiteral("42")), "OK");
    EXPECT_EQ(enviados(), QStringList({"701", "21", "062", "0742"}));
}

// The day rows of a Yanco or NCR printer over two days and two reductions: the first closed at its
// Z from the printer's counters and the day's totals; the second made while the program was away
// (never closed here) and closed at the next start of day from the counters alone, said once; a
// row per day, none left open behind.
template <class Fixture>
void doisDias(Fixture& t, AmbienteTeste& amb, ecfvirtual::EcfVirtual& nucleo) {
    // NCR asks about daylight saving at every start of day.
    const bool pergunta = amb.g.TecnologiaECF == QLatin1String("NCR");
    // The printer's and the computer's clock together.
    int vez = 0;
    auto relogio = [&](const QDateTime& quando) {
        amb.relogio.definir(quando);
        QFile f(nucleo.arquivoConfiguracao());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A comment of another length each time: the printer reads its settings again.
        f.write("[Relogio]\nFixo=" + quando.toString(Qt::ISODate).toLatin1() + "\n;" + QByteArray(++vez, 'x') + "\n");
    };
    relogio(QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
    auto linhas = [&] {
        return linhasSql(amb.pasta.banco(), QStringLiteral("SELECT Z, COO_INI, COO_Fin, CRO, Data_Mov, GT_Inicial, VB, "
                                                           "Movimento FROM Tb_Z ORDER BY Cod_Z"));
    };
    auto coo = [&] { return QStringLiteral("%1").arg(nucleo.contadores().coo, 6, 10, QLatin1Char('0')); };
    if (pergunta)
        amb.msg.responder(Resposta::Nao);
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    EXPECT_EQ(amb.status.texto(), "OK");
    const QString inicio1 = QStringLiteral("%1").arg(nucleo.contadores().coo + 1, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("000001|") + inicio1 + QStringLiteral("|NULL|NULL|NULL|NULL|NULL|NULL")});

    ASSERT_EQ(CI::ReducaoZ(amb.ctx, QStringLiteral("Processando Redução Z")), "OK");
    EXPECT_EQ(amb.status.texto(), "Caixa Fechado");
    const QString fim1 = coo();
    const QString cro = QStringLiteral("%1").arg(nucleo.contadores().cro, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(linhas().join(u'\n').toStdString(),
              QStringLiteral("000001|%1|%2|%3|2026-12-16|0|0|0").arg(inicio1, fim1, cro).toStdString())
        << "closed with the day's totals (nothing sold), read before the Z";

    // The next day; its reduction is made with the program away.
    relogio(QDateTime(QDate(2026, 12, 17), QTime(8, 0)));
    if (pergunta)
        amb.msg.responder(Resposta::Nao);
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    EXPECT_EQ(amb.status.texto(), "OK");
    const QString inicio2 = QStringLiteral("%1").arg(nucleo.contadores().coo + 1, 6, 10, QLatin1Char('0'));
    ASSERT_EQ(nucleo.reducaoZ(), ecfvirtual::Erro::Nenhum);
    const QString fim2 = coo();

    relogio(QDateTime(QDate(2026, 12, 18), QTime(8, 0)));
    amb.status.historico.clear();
    if (pergunta)
        amb.msg.responder(Resposta::Nao);
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    EXPECT_EQ(amb.status.texto(), "Redução Z sem captura: dia fechado pelos contadores da impressora");
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 3) << l.join(u'\n').toStdString();
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("000002|") + inicio2 + u'|')) << l[1].toStdString();
    EXPECT_TRUE(l[1].endsWith(QStringLiteral("|2026-12-17|NULL|NULL|0"))) << l[1].toStdString();
    EXPECT_GE(l[1].section(u'|', 2, 2).toLongLong(), fim2.toLongLong()) << "closed by the counters";
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("000003|"))) << l[2].toStdString();
    EXPECT_EQ(l[2].section(u'|', 2, 2), "NULL") << "the new day is open";

    // Said once: the next start finds nothing left behind and adds nothing.
    if (pergunta)
        amb.msg.responder(Resposta::Nao);
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    EXPECT_EQ(amb.status.texto(), "OK");
    EXPECT_EQ(linhas().size(), 3);
    EXPECT_FALSE(amb.status.historico.contains(QStringLiteral("Inicio do Dia: Redução Z pendente: arquivo de retorno "
                                                               "da impressora não encontrado")));
    (void)t;
}

TEST_F(YancoDia, TwoDaysAreClosedFromThePrinterCounters) { doisDias(*this, amb, sim->nucleo()); }
TEST_F(NCRDia, TwoDaysAreClosedFromThePrinterCounters) { doisDias(*this, amb, sim->nucleo()); }

// The sale's settings and the printer's start-up reading (its rate slots and till), then the
// day opened: as the console leaves a terminal before its first sale.
void abreDiaParaVenda(AmbienteTeste& amb) {
    const bool ncr = amb.g.TecnologiaECF == QLatin1String("NCR");
    const QString serie = amb.g.NumeroSerieECF;
    preparaVenda(amb, amb.g.TecnologiaECF);
    amb.g.NumeroSerieECF = serie;
    ASSERT_TRUE(ncr ? Funcoes_Genericas::LeParametrosNCR(amb.ctx) : Funcoes_Genericas::LeParametrosYanco(amb.ctx));
    if (ncr)
        amb.msg.responder(Resposta::Nao);
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
}

// A receipt sold, paid and closed through the driver.
void vendeCupomSerial(AmbienteTeste& amb, const QList<std::array<const char*, 6>>& itens, const char* pago,
                      const char* forma = "01") {
    for (const auto& i : itens)
        ASSERT_EQ(CI::VendeItem(amb.ctx, i[0], i[1], i[2], i[3], i[4], i[5], "0").toStdString(), "OK")
            << amb.msg.textos().join(u'|').toStdString();
    ASSERT_EQ(CI::Finalizadora(amb.ctx, QLatin1String(pago), QLatin1String(forma), true).toString(), "OK");
    amb.g.NumeroItem = QStringLiteral("3");
    // The sale screen marks its empty customer block as chosen when it loads.
    amb.g.ClienteSelecionado = 1;
    ASSERT_EQ(CI::FechaCupom(amb.ctx, false), "OK") << amb.msg.textos().join(u'|').toStdString();
    // The sale screen's next receipt starts clean.
    amb.g.CupomAberto = false;
}

// A day sold through the driver and closed by the Z: the day row takes the totals the printer
// kept (read before the Z) and the day's Tb_60A rows split them by rate, in step with the
// receipts sold and with what the printer's own reduction recorded.
template <class Simulador>
void diaComTotais(AmbienteTeste& amb, pares::SimuladorBase& sim, ecfvirtual::EcfVirtual& nucleo) {
    const bool ncr = amb.g.TecnologiaECF == QLatin1String("NCR");
    abreDiaParaVenda(amb);
    vendeCupomSerial(amb, {{"1", "ARROZ", "10,000", "2,00", "20,00", "01"}, {"2", "FEIJAO", "3,000", "1,50", "4,50", "02"}},
                     "30,00");
    vendeCupomSerial(amb, {{"1", "ARROZ", "1,000", "2,00", "2,00", "01"}}, "2,00", "02");
    amb.msg.caixas.clear();
    ASSERT_EQ(CI::ReducaoZ(amb.ctx, QStringLiteral("Processando Redução Z")), "OK");
    EXPECT_EQ(amb.msg.textos(), QStringList{"Redução Z emitida.\nDia fiscal gravado (Tb_Z).\nO dia fiscal está "
                                            "encerrado: novas vendas somente no próximo dia."});
    ecfvirtual::ReducaoZ z;
    {
        const auto trava = sim.travar();
        ASSERT_FALSE(nucleo.reducoes().isEmpty());
        z = nucleo.reducoes().last();
    }
    EXPECT_EQ(z.vendaBruta, 2650);
    const QSqlDatabase db = amb.pasta.banco();
    // The receipts' net totals add up to the day's net sales.
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT printf('%.2f', SUM(Valor_Liquido)) FROM Tb_Cupom")),
              QStringList{"26.50"});
    const QString caixa = QStringLiteral("%1").arg(nucleo.identificacao().caixa, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT Z, printf('%.2f|%.2f|%.2f|%.2f|%.2f', VB, GT_Inicial, GT, "
                                           "Venda_Liquida, Cancelamento), CX, Movimento FROM Tb_Z"))
                  .join(u'\n')
                  .toStdString(),
              QStringLiteral("000001|26.50|%1|%2|26.50|0.00|%3|0")
                  .arg(Exato::banco(z.grandeTotalInicial, 2), Exato::banco(z.grandeTotalFinal, 2), caixa)
                  .toStdString());
    // Every programmed slot: 01 (18 %) sold 22,00, 02 (12 %) 4,50, the others nothing; NCR also
    // keeps exempt, not taxed and substitution apart.
    const QString especiais = ncr ? QStringLiteral("I/IT=0.00 IS/IS=0.00 N/NT=0.00 NS/NS=0.00 F/FT=0.00 FS/FS=0.00 ")
                                  : QString();
    QStringList l60a;
    for (const QString& r : linhasSql(db, QStringLiteral("SELECT ST_IF || '/' || Tp_ST || '=' || printf('%.2f', VT_A), "
                                                         "Z, Serie_IF, Data_Z FROM Tb_60A ORDER BY ID"))) {
        EXPECT_TRUE(r.endsWith(QStringLiteral("|000001|%1|2026-12-16").arg(amb.g.NumeroSerieECF))) << r.toStdString();
        l60a << r.section(u'|', 0, 0);
    }
    EXPECT_EQ(l60a.join(u' ').toStdString(),
              QString(QStringLiteral("1800/T01=22.00 1200/T02=4.50 0700/T03=0.00 2500/S04=0.00 0500/T05=0.00 ") + especiais +
                      QStringLiteral("CANC/CT=0.00 DESC/DT=0.00"))
                  .toStdString());
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT Totalizador || '=' || printf('%.2f', Valor) FROM Tb_Totalizadores "
                                           "ORDER BY ID_Totalizador"))
                  .join(u' ')
                  .toStdString(),
              std::string(ncr ? "DS=0.00 AT=0.00 AS=0.00 Can-S=0.00" : "DS=0.00 AT=0.00 AS=0.00"));
    // One row per programmed payment form, with what it took: the cash net of the 5,50 change.
    QStringList formas;
    for (const QString& r : linhasSql(db, QStringLiteral("SELECT Finalizadora || '=' || printf('%.2f', Valor), Tp_Doc, "
                                                         "Data, NFiscal, Z FROM Tb_Finalizadoras ORDER BY ID_Finalizadora"))) {
        EXPECT_TRUE(r.endsWith(QStringLiteral("|CUPOM FISCAL|2026-12-16|%1|000001").arg(amb.g.NumeroSerieECF.trimmed())))
            << r.toStdString();
        formas << r.section(u'|', 0, 0);
    }
    EXPECT_EQ(formas.join(u' ').toStdString(), "Dinheiro=24.50 Cheque=2.00 Rec. Diversos=0.00 Outros=0.00 Cartao=0.00 "
                                               "Cartao Debito=0.00 PIX=0.00");
}

// A totals reading that fails before the Z: the printer closes its day all the same, the box
// says the day stayed pending, and the day row stays open for the next start of day, which
// closes it from the counters.
template <class Simulador>
void totaisNaoLidos(AmbienteTeste& amb, Simulador& sim, const QByteArray& leitura) {
    abreDiaParaVenda(amb);
    vendeCupomSerial(amb, {{"1", "ARROZ", "1,000", "2,00", "2,00", "01"}}, "2,00");
    amb.msg.caixas.clear();
    sim.roteiro = [leitura](const QByteArray& c) -> std::optional<QByteArray> {
        return c.startsWith(leitura) ? std::optional<QByteArray>("99") : std::nullopt;
    };
    ASSERT_EQ(CI::ReducaoZ(amb.ctx, QStringLiteral("Processando Redução Z")), "OK");
    sim.roteiro = nullptr;
    ASSERT_EQ(amb.msg.caixas.size(), 1);
    const Caixa& c = amb.msg.caixas.first();
    EXPECT_EQ(c.icone, Icone::Critico);
    EXPECT_TRUE(c.texto.startsWith(QStringLiteral("Redução Z emitida, mas o dia fiscal ficou pendente:\nRedução Z "
                                                  "pendente: totais do dia não lidos")))
        << c.texto.toStdString();
    EXPECT_FALSE(amb.status.historico.contains(QStringLiteral("Caixa Fechado")));
    const QSqlDatabase db = amb.pasta.banco();
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT Z, COO_Fin FROM Tb_Z")), QStringList{"000001|NULL"});
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT COUNT(*) FROM Tb_60A")), QStringList{"0"});
    if (amb.g.TecnologiaECF == QLatin1String("NCR"))
        amb.msg.responder(Resposta::Nao);
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    EXPECT_EQ(amb.status.texto(), "Redução Z sem captura: dia fechado pelos contadores da impressora");
}

// A Z of the 16th's movement taken the next morning leaves the 17th open: its box says nothing of
// the next day, the day row keeps the 16th as its movement day, and the till sells on the 17th;
// the 17th's own Z then closes the 17th.
TEST_F(YancoDia, LateZLeavesTheNextDayOpen) {
    int vez = 0;
    auto relogios = [&](const QDateTime& quando) {
        amb.relogio.definir(quando);
        QFile f(sim->nucleo().arquivoConfiguracao());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Relogio]\nFixo=" + quando.toString(Qt::ISODate).toLatin1() + "\n;" + QByteArray(++vez, 'x') + "\n");
    };
    const QString diaFechado = QStringLiteral("Dia fiscal encerrado pela Redução Z de hoje.\nNovas vendas somente no "
                                              "próximo dia.");
    relogios(QDateTime(QDate(2026, 12, 16), QTime(18, 0)));
    abreDiaParaVenda(amb);
    vendeCupomSerial(amb, {{"1", "ARROZ", "1,000", "2,00", "2,00", "01"}}, "2,00");

    relogios(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    amb.msg.caixas.clear();
    ASSERT_EQ(CI::ReducaoZ(amb.ctx, QStringLiteral("Processando Redução Z")), "OK");
    EXPECT_EQ(amb.msg.textos(), QStringList{"Redução Z emitida.\nDia fiscal gravado (Tb_Z)."});
    EXPECT_EQ(linhasSql(amb.pasta.banco(), QStringLiteral("SELECT Data_Mov FROM Tb_Z WHERE COO_Fin IS NOT NULL")),
              QStringList{"2026-12-16"});
    amb.msg.caixas.clear();
    vendeCupomSerial(amb, {{"2", "FEIJAO", "1,000", "1,50", "1,50", "02"}}, "1,50");
    EXPECT_TRUE(amb.msg.caixas.isEmpty()) << amb.msg.textos().join(u'|').toStdString();

    // The 17th's own Z, that evening: the 17th is over.
    relogios(QDateTime(QDate(2026, 12, 17), QTime(22, 0)));
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    amb.msg.caixas.clear();
    ASSERT_EQ(CI::ReducaoZ(amb.ctx, QStringLiteral("Processando Redução Z")), "OK");
    EXPECT_EQ(amb.msg.textos(), QStringList{"Redução Z emitida.\nDia fiscal gravado (Tb_Z).\nO dia fiscal está "
                                            "encerrado: novas vendas somente no próximo dia."});
    amb.msg.caixas.clear();
    EXPECT_TRUE(CI::VendeItem(amb.ctx, "1", "ARROZ", "1,000", "2,00", "2,00", "01", "0").isEmpty());
    EXPECT_EQ(amb.msg.textos(), QStringList{diaFechado});
}

TEST_F(YancoDia, ZRecordsTheDayTotalsThePrinterKept) { diaComTotais<pares::SimuladorYanco>(amb, *sim, sim->nucleo()); }
TEST_F(NCRDia, ZRecordsTheDayTotalsThePrinterKept) { diaComTotais<pares::SimuladorNCR>(amb, *sim, sim->nucleo()); }
TEST_F(YancoDia, UnreadTotalsLeaveTheDayPendingAndSaySo) { totaisNaoLidos(amb, *sim, "34"); }
TEST_F(NCRDia, UnreadTotalsLeaveTheDayPendingAndSaySo) { totaisNaoLidos(amb, *sim, "45"); }

// A day sold and reduced, then the next one opened and sold without leaving the program: each Z
// closes its own movement day, not the day of the last receipt sold before the start.
void diasSeguidos(AmbienteTeste& amb, ecfvirtual::EcfVirtual& nucleo) {
    const bool ncr = amb.g.TecnologiaECF == QLatin1String("NCR");
    int vez = 0;
    auto relogio = [&](const QDateTime& quando) {
        amb.relogio.definir(quando);
        QFile f(nucleo.arquivoConfiguracao());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Relogio]\nFixo=" + quando.toString(Qt::ISODate).toLatin1() + "\n;" + QByteArray(++vez, 'x') + "\n");
    };
    relogio(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    abreDiaParaVenda(amb);
    vendeCupomSerial(amb, {{"1", "ARROZ", "1,000", "2,00", "2,00", "01"}}, "2,00");
    relogio(QDateTime(QDate(2026, 12, 16), QTime(22, 0)));
    ASSERT_EQ(CI::ReducaoZ(amb.ctx, QStringLiteral("Processando Redução Z")), "OK");

    relogio(QDateTime(QDate(2026, 12, 17), QTime(8, 0)));
    if (ncr)
        amb.msg.responder(Resposta::Nao);
    ASSERT_EQ(CI::InicioDia(amb.ctx, QStringLiteral("MARIA")), "OK");
    vendeCupomSerial(amb, {{"2", "FEIJAO", "1,000", "1,50", "1,50", "02"}}, "1,50");
    relogio(QDateTime(QDate(2026, 12, 17), QTime(22, 0)));
    ASSERT_EQ(CI::ReducaoZ(amb.ctx, QStringLiteral("Processando Redução Z")), "OK");
    EXPECT_EQ(linhasSql(amb.pasta.banco(), QStringLiteral("SELECT Z, Data_Mov, printf('%.2f', Venda_Liquida) FROM Tb_Z "
                                                          "WHERE COO_Fin IS NOT NULL ORDER BY Cod_Z")),
              (QStringList{"000001|2026-12-16|2.00", "000002|2026-12-17|1.50"}));
}

TEST_F(YancoDia, EachZClosesItsOwnDayAfterADaySold) { diasSeguidos(amb, sim->nucleo()); }
TEST_F(NCRDia, EachZClosesItsOwnDayAfterADaySold) { diasSeguidos(amb, sim->nucleo()); }

} // namespace
} // namespace lumivo::teste
