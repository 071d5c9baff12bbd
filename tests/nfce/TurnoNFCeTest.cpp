// The NFC-e cash turn on a real if.db with a fixed clock: its opening through the start of day,
// the payments every note adds, the report with its totals, the close through the end of day,
// and what a file that refuses a write or a print that did not happen leave behind.

#include "CaixaNFCeTeste.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"
#include "nfce/AcumulaFinalizadoras.h"
#include "nfce/MovimentoCaixa.h"
#include "nfce/TurnoNFCe.h"
#include "nfce/VerificaTurno.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace lumivo::teste {
namespace {

namespace CI = lumivo::Comandos_Impressora;
namespace FG = lumivo::Funcoes_Genericas;

class Turno : public ::testing::Test, public TerminalCaixa {
protected:
    QString abrir() {
        a.g.TituloOperacaoCaixa = QStringLiteral("Inicio Turno");
        return CI::InicioDia(a.ctx, QStringLiteral("MARIA"));
    }
    // The menu's road: the operation's title is still the opening's.
    QString fechar() { return CI::ReducaoZ(a.ctx, QStringLiteral("Processando Redução Z")); }
    void pagamentos(const QStringList& p) {
        a.g.PagamentosCupom = p;
        a.g.QtdPagamentosCupom = int(p.size());
        FG::AcumulaFinalizadoras(a.ctx);
    }
    QStringList totais() { return linhasLocais(QStringLiteral("SELECT Finalizadora, Valor FROM Tb_Finalizadoras ORDER BY ID_Finalizadora")); }
};

TEST_F(Turno, OpensAddsEveryNoteAndClosesWithItsReports) {
    a.g.ModoRede = true;
    ASSERT_EQ(abrir(), "OK");
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
    // One row for cancellations, one per named payment form, in code order; the blank slot has none.
    EXPECT_EQ(linhasLocais("SELECT Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z FROM Tb_Finalizadoras ORDER BY "
                           "ID_Finalizadora"),
              QStringList({"CANCELAMENTO|NFC-e|0|2026-12-16|" + SerieCaixa + "|000057",
                           "DINHEIRO|NFC-e|0|2026-12-16|" + SerieCaixa + "|000057",
                           "CHEQUE|NFC-e|0|2026-12-16|" + SerieCaixa + "|000057"}));
    // The turn's row takes the number the last close left, with its Z; its first document is the
    // next note, number 200.
    EXPECT_EQ(linhasLocais("SELECT Cod_Z, Z, Serie_IF, Data_Z, CX, COO_INI, CRO, GT_Inicial, Modelo, Usuario, CCF_INI, "
                           "Serie_NFCe, Data_Mov FROM Tb_Z"),
              QStringList({"57|000057|" + SerieCaixa + "|2026-12-16|0001|000200|000001|0|NFC-e|1|000200|1|NULL"}));
    ASSERT_EQ(dialogo->textos.size(), 1);
    EXPECT_EQ(dialogo->legendas, QStringList{"Inicio do Dia"});
    const QString abertura = dialogo->textos[0];
    for (const char* t : {"MERCADO BOM PRECO LTDA", "RUA DAS FLORES 100 SALA 2", "CENTRO CAMPINAS SP 13010000",
                          "1933334444", "CNPJ: 12.345.678/0001-95", "I.E.: 123456789", "Inicio Turno",
                          "Data: 16/12/2026 10:00:00", "Venda Bruta: 0,00", "Venda Líquida: 0,00",
                          "Fundo de Caixa: 0,00", "Sangria: 0,00", "CANCELAMENTO 0,00 DINHEIRO 0,00 CHEQUE 0,00",
                          "NFC-e Versão: 2023 Série: 001", "Fabricação: LU12345678000195001"})
        EXPECT_TRUE(abertura.contains(QString::fromUtf8(t))) << t << "\n" << abertura.toStdString();
    FG::VerificaTurno(a.ctx);
    EXPECT_EQ(a.g.EstadoTurno, 1);

    // What each payment registered: cash of 50,00 on 30,00 adds 30,00; two forms both add; a
    // code whose form has no row says so and the other payment is still added.
    pagamentos({"01|50,00|30,00"});
    EXPECT_EQ(totais(), QStringList({"CANCELAMENTO|0", "DINHEIRO|30", "CHEQUE|0"}));
    pagamentos({"01|10,00|10,00", "03|40,50|40,50"});
    EXPECT_EQ(totais(), QStringList({"CANCELAMENTO|0", "DINHEIRO|40", "CHEQUE|40.5"}));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    pagamentos({"02|7,00|7,00", "03|19,50|19,50", "09|1,00|1,00"});
    EXPECT_EQ(a.msg.caixas, QList<Caixa>(2, Caixa{"Lumivo", "Erro ao Gravar Total da NFC-e", Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(totais(), QStringList({"CANCELAMENTO|0", "DINHEIRO|40", "CHEQUE|60"}));
    // A cancelled note, as the query window adds it.
    executaSql(local(), QStringLiteral("UPDATE Tb_Finalizadoras SET Valor = 20 WHERE Finalizadora = 'CANCELAMENTO'"));
    executaSql(local(), QStringLiteral("UPDATE Tb_ECF SET nCOO = 31, nNFCe = 230"));

    a.msg.caixas.clear();
    a.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(22, 15, 30)));
    EXPECT_EQ(fechar(), "OK") << "the turn closed; its upload waits for the server";
    ASSERT_EQ(dialogo->textos.size(), 2);
    EXPECT_EQ(dialogo->legendas, QStringList({"Inicio do Dia", "Fim do Turno"}));
    const QString fechamento = dialogo->textos[1];
    EXPECT_FALSE(fechamento.contains(QStringLiteral("Inicio"))) << fechamento.toStdString();
    EXPECT_EQ(a.msg.textos(), QStringList{"Fim do Turno gravado, mas ficou pendente:\nServidor não atualizado! Redução Z "
                                          "pendente.\nO caixa está fechado: novas vendas somente após o próximo Inicio do Dia."});
    for (const char* t : {"Fechamento Turno", "Data: 16/12/2026 22:15:30", "Venda Bruta: 100,00",
                          "Venda Líquida: 80,00", "Fundo de Caixa: 0,00", "Sangria: 0,00",
                          "CANCELAMENTO 20,00 DINHEIRO 40,00 CHEQUE 60,00"})
        EXPECT_TRUE(fechamento.contains(QString::fromUtf8(t))) << t << "\n" << fechamento.toStdString();
    // The server did not answer the report's ping: its sums are 0,00 and the status line says so.
    EXPECT_TRUE(a.status.historico.contains("Servidor não respondeu: Fundo de Caixa e Sangria não somados"));
    EXPECT_EQ(linhasLocais("SELECT COO_Fin, CCF_Fim, VB, GT, Cancelamento, Venda_Liquida, Hora_Emissao, Data_Mov "
                           "FROM Tb_Z WHERE Cod_Z = 57"),
              QStringList({"000229|000229|100|100|20|80|22:15:30|2026-12-16"}))
        << "the last note issued, 229: its number is the receipt's document number";
    EXPECT_EQ(linhasLocais("SELECT CRZ FROM Tb_ECF"), QStringList{"58"});
}

// A stand-alone terminal reaches for no server, not even one configured and last seen answering:
// the turn's floats and withdrawals come from its own file.
TEST_F(Turno, StandAloneReportReadsItsOwnFloatsAndNoServer) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    a.g.ModoRede = false;
    a.g.IPServidor = QStringLiteral("127.0.0.1");
    a.g.ServidorBD.host = QStringLiteral("127.0.0.1");
    a.g.ServidorBD.porta = servidor.serverPort();
    a.g.StatusServidor = Mod_ICMP::IP_SUCCESS;
    ASSERT_EQ(abrir(), "OK");
    pagamentos({"01|50,00|33,39"});
    (void)CI::NumeroReducoes(a.ctx);
    a.g.DataECF = QStringLiteral("16/12/2026");
    a.g.HoraECF = QStringLiteral("11:00:00");
    for (const auto& [tipo, valor] : {std::pair{"02", 150.0}, std::pair{"01", 40.25}, std::pair{"01", 10.0}}) {
        a.g.TipoOperacaoNaoFiscal = QLatin1String(tipo);
        a.g.ValorOperacaoNaoFiscal = valor;
        ASSERT_TRUE(FG::GravaMovimentoCaixa(a.ctx));
    }
    a.status.historico.clear();
    // Only the report's own reach counts here.
    while (servidor.waitForNewConnection(0))
        delete servidor.nextPendingConnection();
    const auto lido = FG::ImprimeFechamentoTurno(a.ctx, FG::RelatorioTurno::Fechamento);
    ASSERT_EQ(lido.leitura, FG::FechamentoLido::Leitura::Lida);
    ASSERT_EQ(dialogo->textos.size(), 2);
    for (const char* t : {"Venda Bruta: 33,39", "Fundo de Caixa: 150,00", "Sangria: 50,25"})
        EXPECT_TRUE(dialogo->textos[1].contains(QString::fromUtf8(t))) << t << "\n" << dialogo->textos[1].toStdString();
    EXPECT_FALSE(a.status.historico.join(u'|').contains(QStringLiteral("não somados")))
        << a.status.historico.join(u'|').toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(servidor.hasPendingConnections() || servidor.waitForNewConnection(0)) << "a server was reached";
}

// A closed turn whose upload did not finish is not reported done and does not read as open; the
// next check sends it once a server takes it, and then a new turn opens.
TEST_F(Turno, ClosedTurnNotUploadedReadsAsClosedAndGoesAtTheNextCheck) {
    LUMIVO_EXIGE_SERVIDOR();
    const QString pendente = QStringLiteral("Servidor não atualizado! Redução Z pendente.");
    a.g.ModoRede = true;
    ASSERT_EQ(abrir(), "OK");
    pagamentos({"01|12,00|12,00"});
    a.status.historico.clear();
    EXPECT_EQ(fechar(), "OK");
    EXPECT_EQ(a.status.texto(), pendente);
    EXPECT_FALSE(a.status.historico.contains("Caixa Fechado"));
    FG::VerificaTurno(a.ctx);
    EXPECT_EQ(a.g.EstadoTurno, 0);
    EXPECT_EQ(a.status.texto(), pendente);

    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    a.g.ServidorBD = srv.config();
    FG::VerificaTurno(a.ctx);
    EXPECT_EQ(a.g.EstadoTurno, 0);
    EXPECT_EQ(a.status.texto(), "Caixa Fechado");
    EXPECT_TRUE(totais().isEmpty());
    // The turn's counters in their one form.
    EXPECT_EQ(linhas(srv.banco(), QStringLiteral("SELECT Z, CRO FROM Tb_Z")), QStringList{"000057|000001"});
    EXPECT_EQ(linhas(srv.banco(), QStringLiteral("SELECT DISTINCT Z FROM Tb_Finalizadoras")), QStringList{"000057"});
    ASSERT_EQ(abrir(), "OK");
    FG::VerificaTurno(a.ctx);
    EXPECT_EQ(a.g.EstadoTurno, 1);
}

// A stand-alone terminal has no server to send its turn to: the close keeps the turn's Tb_Z row,
// says what it recorded, leaves the till closed as before the turn opened, and the next turn
// opens.
TEST_F(Turno, StandAloneCloseLeavesTheTillClosedAndTheNextTurnOpens) {
    a.g.ModoRede = false;
    ASSERT_EQ(abrir(), "OK");
    pagamentos({"01|12,00|12,00"});
    a.msg.caixas.clear();
    EXPECT_EQ(fechar(), "OK");
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{(Caixa{"Lumivo",
                                                "Fim do Turno gravado (Tb_Z).\nO caixa está fechado: novas vendas somente "
                                                "após o próximo Inicio do Dia.",
                                                Icone::Informacao, Botoes::Ok, 1})});
    EXPECT_EQ(a.status.texto(), "Caixa Fechado");
    EXPECT_EQ(linhasLocais("SELECT Cod_Z, VB, Data_Mov FROM Tb_Z"), QStringList{"57|12|2026-12-16"});
    FG::VerificaTurno(a.ctx);
    EXPECT_EQ(a.g.EstadoTurno, 0);
    EXPECT_EQ(a.status.texto(), "Caixa Fechado");

    // The rows an earlier close left behind read as closed too, and go.
    executaSql(local(), QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                       "VALUES ('DINHEIRO', 'NFC-e', 5, '2026-12-16', ?, '000057')"),
               {SerieCaixa});
    FG::VerificaTurno(a.ctx);
    EXPECT_EQ(a.status.texto(), "Caixa Fechado");
    EXPECT_TRUE(totais().isEmpty());

    a.relogio.definir(QDateTime(QDate(2026, 12, 17), QTime(8, 0)));
    a.msg.caixas.clear();
    ASSERT_EQ(abrir(), "OK") << a.msg.textos().join(" | ").toStdString();
    FG::VerificaTurno(a.ctx);
    EXPECT_EQ(a.g.EstadoTurno, 1);
    EXPECT_EQ(linhasLocais("SELECT Cod_Z, Data_Mov FROM Tb_Z ORDER BY Cod_Z"), QStringList({"57|2026-12-16", "58|NULL"}));
}

TEST_F(Turno, ReportWithoutOpenTurnPrintsNothingAndCloseWithoutOpenRowWritesNothing) {
    EXPECT_FALSE(FG::ImprimeFechamentoTurno(a.ctx, FG::RelatorioTurno::Fechamento));
    EXPECT_EQ(a.msg.textos(), QStringList{"Caixa Fechado!"});
    EXPECT_TRUE(dialogo->legendas.isEmpty());

    // A closed turn still here (its upload did not finish) beside the open one: only the open
    // row is closed.
    executaSql(local(), QStringLiteral("INSERT INTO Tb_Z (Cod_Z, Z, Serie_IF, Data_Mov, VB) VALUES (55, '55', ?, ?, 7)"),
               {SerieCaixa, QDate(2026, 12, 15)});
    a.msg.caixas.clear();
    EXPECT_EQ(FG::GravaFechamentoTurno(a.ctx, {}), FG::FechamentoTurno::SemTurnoAberto);
    EXPECT_EQ(a.msg.textos(), QStringList{"Erro ao Gravar Fechamento de Turno!"});
    EXPECT_EQ(linhasLocais("SELECT CRZ FROM Tb_ECF"), QStringList{"57"});

    ASSERT_EQ(abrir(), "OK");
    EXPECT_EQ(linhasLocais("SELECT Cod_Z FROM Tb_Z ORDER BY Cod_Z"), QStringList({"55", "57"}));
    EXPECT_EQ(FG::GravaFechamentoTurno(a.ctx, {10000, 8000, 2000}), FG::FechamentoTurno::Gravado);
    EXPECT_EQ(linhasLocais("SELECT Cod_Z, VB, Data_Mov FROM Tb_Z ORDER BY Cod_Z"),
              QStringList({"55|7|2026-12-15", "57|100|2026-12-16"}));
    EXPECT_EQ(linhasLocais("SELECT CRZ FROM Tb_ECF"), QStringList{"58"});
}

TEST_F(Turno, StartOfDayWithTheTurnOpenWritesNothing) {
    ASSERT_EQ(abrir(), "OK");
    a.relogio.definir(QDateTime(QDate(2026, 12, 17), QTime(8, 0)));
    a.msg.caixas.clear();
    EXPECT_EQ(abrir(), "OK");
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{(Caixa{"Lumivo", "Caixa Aberto", Icone::Critico, Botoes::Ok, 1})});
    EXPECT_EQ(a.g.EstadoTurno, 2);
    EXPECT_EQ(totais().size(), 3);
    EXPECT_EQ(linhasLocais("SELECT COUNT(*) FROM Tb_Z"), QStringList{"1"});
    EXPECT_EQ(dialogo->legendas.size(), 1);
}

// A file that refuses a step leaves no half-written turn: an opening whose Tb_Z row fails takes
// its rows back, a close that fails keeps the turn open, and neither is reported as done.
TEST_F(Turno, RefusedWritesLeaveNoHalfWrittenTurn) {
    executaSql(local(), QStringLiteral("CREATE TRIGGER recusa_z BEFORE INSERT ON Tb_Z BEGIN "
                                       "SELECT RAISE(ABORT, 'disco cheio'); END"));
    EXPECT_EQ(abrir(), "Erro");
    EXPECT_EQ(a.msg.textos().join(" | ").toStdString(), "Erro ao Gravar Abertura de Turno!\r\ndisco cheio Unable to fetch row");
    EXPECT_TRUE(totais().isEmpty());
    EXPECT_EQ(a.g.DiaNaoIniciado, 1);
    executaSql(local(), QStringLiteral("DROP TRIGGER recusa_z"));
    a.msg.caixas.clear();
    ASSERT_EQ(abrir(), "OK");

    executaSql(local(), QStringLiteral("CREATE TRIGGER recusa_crz BEFORE UPDATE ON Tb_ECF BEGIN "
                                       "SELECT RAISE(ABORT, 'disco cheio'); END"));
    a.status.historico.clear();
    EXPECT_EQ(fechar(), "ERRO");
    EXPECT_EQ(a.msg.textos().join(" | ").toStdString(), "Erro ao Gravar Fechamento de Turno!\r\ndisco cheio Unable to fetch row");
    EXPECT_EQ(linhasLocais("SELECT VB, Data_Mov FROM Tb_Z"), QStringList{"NULL|NULL"}) << "the turn stays open";
    EXPECT_EQ(linhasLocais("SELECT CRZ FROM Tb_ECF"), QStringList{"57"});
    EXPECT_EQ(totais().size(), 3) << "nothing uploaded";
    EXPECT_FALSE(a.status.historico.contains("Caixa Fechado"));
}

// Totals that cannot be read are not zeros: the end of the turn stops with the database's
// message, the turn stays open with its rows, and nothing is uploaded.
TEST_F(Turno, FailedReadOfTheTotalsStopsTheCloseWritingNothing) {
    ASSERT_EQ(abrir(), "OK");
    pagamentos({"01|50,00|30,00"});
    executaSql(local(), QStringLiteral("ALTER TABLE Tb_Finalizadoras RENAME TO Tb_Finalizadoras_Fora"));
    a.msg.caixas.clear();
    a.status.historico.clear();
    EXPECT_EQ(fechar(), "ERRO");
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_TRUE(a.msg.caixas[0].texto.startsWith("Erro ao Gravar Fechamento de Turno!\r\n") &&
                a.msg.caixas[0].texto.contains("Tb_Finalizadoras"))
        << a.msg.caixas[0].texto.toStdString();
    EXPECT_EQ(linhasLocais("SELECT VB, Data_Mov FROM Tb_Z"), QStringList{"NULL|NULL"}) << "the turn stays open";
    EXPECT_EQ(linhasLocais("SELECT CRZ FROM Tb_ECF"), QStringList{"57"});
    EXPECT_FALSE(a.status.historico.contains("Caixa Fechado"));
    EXPECT_EQ(dialogo->legendas.size(), 1) << "no report printed";

    // Once the table reads again, the close takes the real totals.
    executaSql(local(), QStringLiteral("ALTER TABLE Tb_Finalizadoras_Fora RENAME TO Tb_Finalizadoras"));
    a.msg.caixas.clear();
    EXPECT_EQ(fechar(), "OK");
    EXPECT_EQ(linhasLocais("SELECT VB FROM Tb_Z"), QStringList{"30"});
}

TEST_F(Turno, PrintThatDidNotHappenIsToldAndTheDataStays) {
    dialogo->resposta = FG::ResultadoDialogo::Cancelado;
    ASSERT_EQ(abrir(), "OK");
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{(Caixa{"Lumivo", "Impressão cancelada: Inicio do Dia não impresso.",
                                                Icone::Informacao, Botoes::Ok, 1})});
    EXPECT_EQ(totais().size(), 3);
    EXPECT_EQ(linhasLocais("SELECT COUNT(*) FROM Tb_Z"), QStringList{"1"});

    dialogo->resposta = FG::ResultadoDialogo::Falhou;
    a.msg.caixas.clear();
    pagamentos({"01|12,00|12,00"});
    EXPECT_EQ(fechar(), "OK");
    EXPECT_EQ(a.msg.textos().value(0), "Falha na impressão: Fim do Turno não impresso.");
    EXPECT_EQ(linhasLocais("SELECT VB FROM Tb_Z"), QStringList{"12"});
}

// The two reports as printed, for scripts/screenshot-caixa.sh.
TEST_F(Turno, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    ASSERT_EQ(abrir(), "OK");
    pagamentos({"01|150,00|120,00", "03|35,90|35,90"});
    a.g.TipoOperacaoNaoFiscal = QStringLiteral("02");
    a.g.ValorOperacaoNaoFiscal = 250;
    a.g.FinalidadeOperacaoNaoFiscal = QStringLiteral("TROCO PARA O CAIXA DA MANHA, ENTREGUE PELO GERENTE");
    ASSERT_TRUE(FG::GravaMovimentoCaixa(a.ctx));
    FG::ImprimeMovimentoCaixa(a.ctx);
    ASSERT_EQ(fechar(), "OK");
    ASSERT_EQ(dialogo->arquivos.size(), 3);
    const char* nomes[] = {"Dtr_InicioDia-abertura.pdf", "Dtr_Movimento.pdf", "Dtr_InicioDia-fechamento.pdf"};
    for (int i = 0; i < 3; ++i) {
        QFile::remove(pasta + u'/' + QLatin1String(nomes[i]));
        EXPECT_TRUE(QFile::copy(dialogo->arquivos[i], pasta + u'/' + QLatin1String(nomes[i])));
    }
}

} // namespace
} // namespace lumivo::teste
