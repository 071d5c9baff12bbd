// A card sale answered by the manager, then the program stops before confirming it: the next
// printer initialisation of the console undoes it with the manager that answered.

#include "console/Ativacao.h"
#include "console/ConsoleTeste.h"
#include "tef/TerminalTef.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;

// A card sale of 10,50 approved by the dial-up manager, the only one enabled; the manager's
// answer as it lies in its folder.
QByteArray vendaDiscadaReinicio(TerminalTef& t) {
    t.habilitaTodos();
    t.a.g.UsaTefTecBan = 0;
    t.a.g.UsaTefHiper = 0;
    t.cenario("padrao CRT aprovada:2\n");
    t.inicia(QStringLiteral("padrao"));
    return t.vendaCartaoDiscado();
}

TEST(Reinicio, PendingCardSaleIsUndoneAtTheNextPrinterInitialisation) {
    TerminalTef t;
    const QByteArray lida = vendaDiscadaReinicio(t);
    const QString resposta = t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.001");
    ASSERT_EQ(campoTef(lida, "001-000"), "0000000041");

    // The stop: everything the run held is gone; the start-up sets the managers' folders again.
    EstadoGlobal g;
    t.a.ctx.g = &g;
    g.TituloSistema = QStringLiteral("Lumivo PDV");
    g.TecnologiaECF = QStringLiteral("BEMATECH");
    g.UsaTefPadrao = QStringLiteral("1");
    g.PastaReqTefPadrao = t.a.amb.caminhoWindows(QStringLiteral("C:\\TEF_DIAL\\REQ")) + QLatin1Char('/');
    g.PastaRespTefPadrao = t.a.amb.caminhoWindows(QStringLiteral("C:\\TEF_DIAL\\RESP")) + QLatin1Char('/');
    Console console(t.a.ctx);
    JanelasRoteiro janelas(g);
    console.definirJanelas(&janelas);
    Ativacao at(t.a.ctx, console);
    at.btAtualizaStatus_Click();

    const QStringList textos = t.textos();
    ASSERT_GE(textos.size(), 2);
    EXPECT_EQ(textos[0], "Exite uma transação TEF pendente e a mesma será cancelada !");
    EXPECT_EQ(textos[1], QStringLiteral("Cancelada a Transação:\r\nRede: REDECARD\r\n\r\nNSU: ") +
                             QString::fromLatin1(campoTef(lida, "012-000")) + QStringLiteral("\r\n\r\nValor: 10,50"));
    EXPECT_EQ(t.a.msg.caixas[1].titulo, "Última transação TEF foi cancelada");
    EXPECT_EQ(g.CancelamentoTEFPendente, 1);
    EXPECT_EQ(g.PendenteTEF.toInt(), 0);
    EXPECT_EQ(g.CodigoFinalizadora, "05");

    // The dial-up manager took the sale, then an activation and the undo of that very answer.
    ASSERT_TRUE(t.esperaRequisicoes(QStringLiteral("padrao"), 4));
    const QStringList tomadas = t.requisicoes(QStringLiteral("padrao"));
    ASSERT_EQ(tomadas.size(), 4);
    EXPECT_TRUE(tomadas[1].endsWith(QStringLiteral("-CRT.001")));
    EXPECT_TRUE(tomadas[2].endsWith(QStringLiteral("-ATV.001")));
    ASSERT_TRUE(tomadas[3].endsWith(QStringLiteral("-NCN.001")));
    EXPECT_EQ(t.requisicao(tomadas[3]), "000-000 = NCN\r\n001-000 = 0000000041\r\n010-000 = REDECARD\r\n012-000 = " +
                                            campoTef(lida, "012-000") + "\r\n027-000 = " + campoTef(lida, "027-000") +
                                            "\r\n999-999 = 0\r\n");

    // Undone, the manager retires its answer: the next initialisation finds nothing pending.
    ASSERT_TRUE(espera([&] { return !QFile::exists(resposta); }));
    const int antes = t.a.msg.caixas.size();
    at.btAtualizaStatus_Click();
    for (int i = antes; i < t.a.msg.caixas.size(); ++i)
        EXPECT_NE(t.a.msg.caixas[i].texto, "Exite uma transação TEF pendente e a mesma será cancelada !");
}

// The program stops after confirming the sale, before the manager took the confirmation: its
// answer still lies in the folder. The next start confirms that transaction again and undoes
// nothing.
TEST(Reinicio, ConfirmedCardSaleIsConfirmedAgainNeverUndone) {
    TerminalTef t;
    const QByteArray lida = vendaDiscadaReinicio(t);
    ASSERT_EQ(campoTef(lida, "001-000"), "0000000041");
    t.para();
    Tef::Confirma_Transacao(t.a.ctx);
    const QString requisicao = t.raiz(TerminalTef::kReqPadrao) + QStringLiteral("/intpos.001");
    const QByteArray cnf = lerArquivo(requisicao);
    ASSERT_TRUE(cnf.startsWith("000-000 = CNF\r\n001-000 = 0000000041\r\n"));
    ASSERT_TRUE(QFile::exists(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.001")));
    t.eventos.clear();

    Tef::Verifica_Pendente(t.a.ctx);
    EXPECT_TRUE(t.textos().isEmpty()) << t.textos().join(u'|').toStdString();
    EXPECT_EQ(t.a.g.CancelamentoTEFPendente, 0);
    EXPECT_EQ(lerArquivo(requisicao), cnf) << "the same confirmation, no undo";
    EXPECT_EQ(t.eventos, QStringList{QStringLiteral("Tmp_Checa_Retorno=1")});

    // An answer whose transaction the last request did not confirm is still undone.
    gravaArquivo(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.001"),
                 "000-000 = CRT\r\n001-000 = 0000000042\r\n010-000 = REDECARD\r\n012-000 = 7\r\n999-999 = 0\r\n");
    gravaArquivo(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/ATIVO.001"), "ATIVO\r\n");
    Tef::Verifica_Pendente(t.a.ctx);
    EXPECT_EQ(t.a.g.CancelamentoTEFPendente, 1);
    EXPECT_TRUE(lerArquivo(requisicao).startsWith("000-000 = NCN\r\n001-000 = 0000000042\r\n"));
}

// The TecBan manager keeps its answer until the program's check retires it: a stop between the
// confirmation and that check leaves it there, and the TecBan recovery of the next printer
// initialisation confirms that transaction again instead of undoing it.
TEST(Reinicio, ConfirmedTecBanSaleIsConfirmedAgain) {
    TerminalTef t;
    t.habilitaTodos();
    t.a.g.UsaTefPadrao = QStringLiteral("0");
    t.a.g.UsaTefHiper = QStringLiteral("0");
    t.cenario("tecban CRT aprovada:2\n");
    t.inicia(QStringLiteral("tecban"));
    t.usaTecBan();
    t.a.g.ModoTEF = QStringLiteral("TECBAN");
    t.a.g.ValorTEFCentavos = QStringLiteral("1050");
    t.parametro(QStringLiteral("ID_TEF"), QStringLiteral("41"));
    ASSERT_TRUE(Tef::Solicita_CRT(t.a.ctx));
    const QDir resp(t.raiz(TerminalTef::kRespTecBan));
    auto resposta = [&] { return resp.entryList({QStringLiteral("*.001")}, QDir::Files).filter(u"intpos", Qt::CaseInsensitive); };
    ASSERT_TRUE(espera([&] { return !resposta().isEmpty(); }));
    t.para();
    Tef::Confirma_Transacao(t.a.ctx);
    const QString requisicao = t.raiz(TerminalTef::kReqTecBan) + QStringLiteral("/intpos.001");
    const QByteArray cnf = lerArquivo(requisicao);
    ASSERT_TRUE(cnf.startsWith("000-000 = CNF\r\n001-000 = 0000000041\r\n")) << cnf.constData();
    t.eventos.clear();

    EXPECT_TRUE(Tef::Reconfirma_Pendente(t.a.ctx));
    EXPECT_EQ(lerArquivo(requisicao), cnf);
    EXPECT_EQ(t.eventos, QStringList{QStringLiteral("Tmp_Checa_Retorno=1")});
    EXPECT_TRUE(t.textos().isEmpty()) << t.textos().join(u'|').toStdString();
    EXPECT_FALSE(resposta().isEmpty()) << "the answer goes only with the manager's acknowledgement";
}

} // namespace
