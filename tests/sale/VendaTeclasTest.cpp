// Whole sales from the keyboard alone, on each technology: the test script's items, a payment
// key with the amount typed like a calculator, the close, the change window, the drawer and a
// clean screen; the receipt's rows and what the device printed. Then the variants: two payments,
// a refused payment, a card handed to the card-payment client.

#include "TerminalVenda.h"
#include "purchases/ConsultaVendasECF.h"
#include "salerecord/ReplicacaoTeste.h"

namespace lumivo::teste {
namespace {

using namespace CodigosTecla;

class VendaInteira : public ::testing::TestWithParam<const char*> {};

TEST_P(VendaInteira, RoteiroPagoEmDinheiroComTroco) {
    const QString tecnologia = QString::fromLatin1(GetParam());
    TerminalVenda t(GetParam(), dispositivo(tecnologia));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    // With the test server the terminal works in network mode: the sale is copied there.
    std::unique_ptr<BancoServidor> servidor;
    SondaFixa sonda;
    if (servidorDeTeste()) {
        servidor = std::make_unique<BancoServidor>();
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        g.ModoRede = true;
        g.IPServidor = QStringLiteral("127.0.0.1");
        g.ServidorBD = servidor->config();
        t.sincroniza = [&sonda](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx, sonda); };
    }

    t.teclas.RoteiroTeste1();
    EXPECT_EQ(g.QuantidadeItens, 15);
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "32,10");
    ASSERT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom").size(), 15);

    t.paga(g.TeclaF1, QStringLiteral("5000"));

    // Bematech and NFC-e copy the sale in their close; the others when the change window's timer runs.
    const bool copiaNoFecho = tecnologia == QLatin1String("NFC-e") || tecnologia == QLatin1String("BEMATECH");
    QStringList esperado{QStringLiteral("frmFinalizadora DINHEIRO"), QStringLiteral("FechaCupom")};
    if (tecnologia == QLatin1String("NFC-e"))
        esperado << QStringLiteral("Emite_NFCe");
    if (servidor && copiaNoFecho)
        esperado << QStringLiteral("Sincroniza_Rede");
    esperado << QStringLiteral("AbreGaveta") << QStringLiteral("frmFechaCupom") << QStringLiteral("Tmp_Baixa_Estoque");
    EXPECT_EQ(t.eventos, esperado) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(t.troco, (QStringList{"32,10", "50,00", "17,90"}));
    EXPECT_TRUE(t.codigoTravado) << "the code box waits for the change window";

    // The clean screen.
    EXPECT_EQ(t.cupomTela().size(), 5);
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "0,00");
    EXPECT_TRUE(g.ValorPago.zero());
    EXPECT_TRUE(g.PagamentosCupom.isEmpty());
    EXPECT_EQ(g.QuantidadeItens, 0);
    EXPECT_TRUE(t.tela.controle(QStringLiteral("txtCodigo")).habilitado);
    EXPECT_FALSE(t.tela.aguardeVisivel());

    // The rows: the receipt closed with its net total, the payment as the device registered it;
    // on the server, once, when it was copied (and then no longer in the local file).
    const QSqlDatabase fonte = servidor ? servidor->banco() : t.a.pasta.banco();
    if (servidor) {
        EXPECT_TRUE(t.linhas("SELECT * FROM Tb_Cupom").isEmpty()) << "copied, then removed here";
        Sintegra::Sincroniza_Rede(t.a.ctx, sonda); // a second copy adds nothing
    }
    const auto cupom = linhasVenda(fonte, QStringLiteral("SELECT * FROM Tb_Cupom"));
    ASSERT_EQ(cupom.size(), 1);
    EXPECT_DOUBLE_EQ(cupom[0]["VALOR_LIQUIDO"].toDouble(), 32.10);
    EXPECT_EQ(linhasVenda(fonte, QStringLiteral("SELECT * FROM Tb_ItemXCupom")).size(), 15);
    const auto pagamentos = linhasVenda(fonte, QStringLiteral("SELECT * FROM Tb_FinalizadoraXCupom"));
    ASSERT_EQ(pagamentos.size(), 1);
    // In NFC-e mode the note records what was owed; the printers record the cash handed over.
    EXPECT_DOUBLE_EQ(pagamentos[0]["VALOR"].toDouble(), tecnologia == QLatin1String("NFC-e") ? 32.10 : 50.0);
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    if (tecnologia != QLatin1String("NFC-e")) {
        EXPECT_FALSE(t.disp->impresso().isEmpty());
    }
}

// The issued-receipts query over a receipt sold, closed and copied to the server: its subtotal
// under "Total Cupom" and in the gross total, as the close recorded it.
TEST_P(VendaInteira, CuponsEmitidosComOTotalDoFechamento) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    TerminalVenda t(GetParam(), dispositivo(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.ModoRede = true;
    g.IPServidor = QStringLiteral("127.0.0.1");
    g.ServidorBD = servidor.config();
    SondaFixa sonda;
    t.sincroniza = [&sonda](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx, sonda); };
    t.teclas.RoteiroTeste1();
    t.paga(g.TeclaF1, QStringLiteral("5000"));
    Sintegra::Sincroniza_Rede(t.a.ctx, sonda); // the copy the change window's timer makes
    ASSERT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();

    // The day the device gave the receipt.
    const auto cupons = linhasVenda(servidor.banco(), QStringLiteral("SELECT Data FROM Tb_Cupom"));
    ASSERT_EQ(cupons.size(), 1);
    ConsultaVendasECF consulta(t.a.ctx);
    consulta.dataInicial = consulta.dataFinal = cupons[0]["DATA"].toDate().toString(QStringLiteral("ddMMyyyy"));
    consulta.Cmd_Ok_Click();
    ASSERT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    ListaPaginada& l = consulta.cupons();
    ASSERT_EQ(l.linhas(), 1);
    EXPECT_EQ(l.data(l.index(0, 3)).toString(), QStringLiteral("32,10"));
    EXPECT_EQ(l.data(l.index(0, 4)).toString(), QStringLiteral("32,10"));
    EXPECT_EQ(consulta.Lbl_VB, QStringLiteral("32,10"));
    EXPECT_EQ(consulta.Lbl_VL, QStringLiteral("32,10"));
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, VendaInteira, ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR", "NFC-e"));

TEST(VendaInteira, DoisPagamentosFechamNoSegundo) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    t.teclas.RoteiroTeste1();
    t.paga(g.TeclaF1, QStringLiteral("2000"));
    EXPECT_EQ(t.eventos, QStringList{"frmFinalizadora DINHEIRO"});
    EXPECT_EQ(g.PagamentosCupom, QStringList{"01|20,00|20,00"});
    EXPECT_EQ(textoBrasil(g.ValorPago), "20,00");
    EXPECT_FALSE(t.tela.aguardeVisivel());

    // The PIX key proposes what is left and closes with it.
    t.pagamento = [](FinalizadoraLogica& f) {
        EXPECT_EQ(f.txtValor(), "12,10");
        (void)f.Form_KeyDown(Enter);
    };
    int f6 = g.TeclaF6;
    t.teclas.Form_KeyDown(f6, 0);
    EXPECT_EQ(t.eventos.mid(1, 3), (QStringList{"frmFinalizadora PIX", "FechaCupom", "Emite_NFCe"}));
    EXPECT_EQ(t.troco, (QStringList{"32,10", "32,10", "0,00"}));
    const auto pagamentos = t.linhas("SELECT Finalizadora, Valor FROM Tb_FinalizadoraXCupom ORDER BY ID");
    ASSERT_EQ(pagamentos.size(), 2);
    EXPECT_DOUBLE_EQ(pagamentos[1]["VALOR"].toDouble(), 12.10);
}

TEST(VendaInteira, PagamentoRecusadoDeixaOCupomAberto) {
    TerminalVenda t("BEMATECH", bematech(QStringLiteral("[Falhas]\nBematech_FI_EfetuaFormaPagamento=0\n")));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    t.teclas.RoteiroTeste1();
    t.paga(g.TeclaF1, QStringLiteral("5000"));
    EXPECT_EQ(t.eventos, QStringList{"frmFinalizadora DINHEIRO"}) << "no close";
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_FinalizadoraXCupom").isEmpty());
    EXPECT_TRUE(g.ValorPago.zero());
    EXPECT_TRUE(g.PagamentosCupom.isEmpty());
    EXPECT_EQ(g.QuantidadeItens, 15) << "the receipt stays on the screen";
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_Cupom")[0]["VALOR_LIQUIDO"].isNull());
    EXPECT_TRUE(t.a.msg.textos().contains("Erro ao efetuar forma de pagamento.")) << t.a.msg.textos().join(" | ").toStdString();
}

TEST(VendaInteira, CartaoNaImpressoraVaiAoClienteTefSemFechar) {
    TerminalVenda t("BEMATECH", bematech());
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    int tipoTef = 0;
    t.a.ctx.driverECF->Frm_Tipo_Tef = [&] { ++tipoTef; };
    t.teclas.RoteiroTeste1();
    g.PagamentoTEF = 1;
    t.paga(g.TeclaF5, QStringLiteral("3210"));
    EXPECT_EQ(tipoTef, 1) << "the card request was started";
    EXPECT_EQ(g.PagamentoTEF, 1);
    EXPECT_EQ(g.ValorTEFCentavos, "3210");
    EXPECT_EQ(t.eventos, QStringList{"frmFinalizadora CARTÃO CRÉDITO"}) << "not closed";
    EXPECT_TRUE(g.ValorPago.zero());
    EXPECT_TRUE(g.PagamentosCupom.isEmpty());
    // Its line shows on the receipt, under the dashes and the TOTAL line.
    const QStringList tela = t.cupomTela();
    ASSERT_GE(tela.size(), 3);
    EXPECT_EQ(tela[tela.size() - 3], QString(28, u' ') + QString(29, u'-'));
    EXPECT_TRUE(tela.last().startsWith(QStringLiteral("CARTÃO CRÉDITO"))) << tela.last().toStdString();
}

TEST(VendaInteira, SemItensNuncaFecha) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    t.paga(t.a.g.TeclaF1, QStringLiteral("100"));
    EXPECT_EQ(t.eventos, QStringList{"frmFinalizadora DINHEIRO"});
}

TEST(VendaInteira, YancoIdentificaOClienteAntesDeFechar) {
    TerminalVenda t("YANCO", yanco());
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    t.teclas.RoteiroTeste2();
    EXPECT_EQ(g.QuantidadeItens, 13);
    g.ClienteCupom[0] = QStringLiteral("123.456.789-09");
    g.ClienteCupom[1] = QStringLiteral("MARIA");
    t.paga(g.TeclaF1, QStringLiteral("10000"));
    EXPECT_TRUE(t.eventos.contains(QStringLiteral("frmFechaCupom"))) << t.a.msg.textos().join(" | ").toStdString();
    const QString enviado = t.disp->impresso();
    const qsizetype identificacao = enviado.indexOf(QStringLiteral("31123.456.789-09"));
    EXPECT_GE(identificacao, 0) << enviado.toStdString();
    EXPECT_LT(identificacao, enviado.indexOf(QStringLiteral("1600"))) << "the customer lines go before the close";
}

} // namespace
} // namespace lumivo::teste
