// Start of day, Z reduction, readings, daylight-saving switch, linked receipts, reports and the
// printer's mechanics on the Yanco and NCR printers, over a pseudo-terminal pair with the
// printer simulators: what each operation sends, and what it makes of the answers.

#include "device/Comandos_Impressora.h"
#include "device/HorarioVeraoYanco.h"
#include "device/ProtocoloYanco.h"
#include "device/SerialLigacao.h"
#include "fiscalops/OperacoesFiscais.h"
#include "support/Caminhos.h"
#include "support/LinhasBanco.h"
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
    EXPECT_EQ(enviados(), QStringList({"121MARIA        ", "25", "2E", "2E", "2E", "221Processando Redução Z", "2E",
                                       "2E", "2E"}));
    EXPECT_EQ(sim->nucleo().contadores().crz, 1);
}

TEST_F(YancoDia, RefusedPacketsLeaveTheDayUnopenedAndTheZUnclosed) {
    EstadoGlobal& g = amb.g;
    sim->injetar(Falha::Nak, 2);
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
              QStringList({"010\\42\\0", "39", "38", "700", "090", "39", "38", "460", "67011226\\311226"}));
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

// The day rows of a Yanco or NCR printer over two days and two reductions: the first closed from
// the printer's counters at its Z; the second made while the program was away (never closed here)
// and closed at the next start of day, said once; a row per day, none left open behind.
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
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("000001|%1|%2|%3|2026-12-16|NULL|NULL|0").arg(inicio1, fim1, cro)});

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

} // namespace
} // namespace lumivo::teste
