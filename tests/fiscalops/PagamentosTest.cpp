// Discounts, surcharges and payments on the devices the receipt was sold on: what each device is
// sent, what the receipt row and the payment rows record, and that a step the device refused,
// or handed to the card-payment client, records nothing.

#include "device/Comandos_Impressora.h"
#include "device/DispositivosVenda.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/Grava_Documento_Nao_Fiscal.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;

// Applies discounts, increases and payments to a receipt already sold on a test device, then
// compares what the device received with the receipt row, the payment rows and the globals. Each
// Venda brings its own device and data, so the blocks do not affect one another. DescontoSubTotal
// and AcrescimoSubTotal write to the receipt row, while Finalizadora adds a payment row once the
// device accepts. Refusals are scripted through a [Falhas] section, and hooks on the driver
// replace the card client. The last test covers the rows of non-fiscal documents.
TEST(DescontoAcrescimo, CadaTecnologiaEnviaERegistraOValorEmDinheiro) {
    {
        SCOPED_TRACE("Yanco, desconto de 1,5 em valor");
        Venda v("YANCO", yanco());
        EXPECT_EQ(CI::DescontoSubTotal(v.a.ctx, "1,5", 0), "OK");
        // The amount travels in thousandths, so 1,5 becomes 1500, and the digits after it stay
        // zero because no percentage is given.
        EXPECT_TRUE(v.disp->impresso().contains(QStringLiteral("1B0000000001500") + QStringLiteral("00000")));
        EXPECT_DOUBLE_EQ(v.cupom()["DESCONTO_ST"].toDouble(), 1.5);
        EXPECT_DOUBLE_EQ(v.cupom()["VALOR_DESCONTO"].toDouble(), 1.5);
        // The subtotal on the row stays gross; the discount is kept in its own columns.
        EXPECT_DOUBLE_EQ(v.cupom()["SUBTOTAL"].toDouble(), 24.5);
        EXPECT_EQ(v.cupom()["ID_MOV"].toString(), "D");
        EXPECT_EQ(v.a.g.OperacaoAceitaECF, 1);
    }
    {
        SCOPED_TRACE("Yanco, acréscimo de 2,5 %");
        Venda v("YANCO", yanco());
        EXPECT_EQ(CI::AcrescimoSubTotal(v.a.ctx, "2,5", 1), "OK");
        // For a percentage the amount digits are zero and 2,5 travels in hundredths, as 0250.
        EXPECT_TRUE(v.disp->impresso().contains(QStringLiteral("1B0000000000000") + QStringLiteral("02503")));
        EXPECT_DOUBLE_EQ(v.cupom()["ACRE_SUBTOTAL"].toDouble(), 2.5);
        EXPECT_EQ(v.cupom()["TP_ACRE"].toString(), "P");
        // 24,50 x 0,025 is 0,6125, stored as 0,61. ACRE_SUBTOTAL keeps the rate, so only this
        // column holds money.
        EXPECT_DOUBLE_EQ(v.cupom()["VALOR_ACRESCIMO"].toDouble(), 0.61); // 2,5 % of 24,50
    }
    {
        SCOPED_TRACE("NCR, desconto percentual enviado em dinheiro");
        Venda v("NCR", ncr());
        // The fourth argument is the discount already worked out in money: 10 % of 24,50 is 2,45,
        // sent as 245 cents.
        EXPECT_EQ(CI::DescontoSubTotal(v.a.ctx, "10", 1, "2,45"), "OK");
        EXPECT_TRUE(v.disp->impresso().contains(QStringLiteral("13245"))) << v.disp->impresso().toStdString();
        EXPECT_DOUBLE_EQ(v.cupom()["VALOR_DESCONTO"].toDouble(), 2.45);
        EXPECT_EQ(v.cupom()["TP_DESC"].toString(), "P");
    }
    {
        SCOPED_TRACE("Bematech, acréscimo de 10,00 em valor");
        Venda v("BEMATECH", bematech());
        EXPECT_EQ(CI::AcrescimoSubTotal(v.a.ctx, "10,00", 0), "OK");
        EXPECT_TRUE(v.disp->impresso().contains(QStringLiteral("acréscimo"))) << v.disp->impresso().toStdString();
        (void)CI::SubTotal(v.a.ctx);
        // 24,50 + 10,00 = 34,50. Had the printer read the figure as a percentage, this would be
        // 26,95.
        EXPECT_DOUBLE_EQ(v.a.g.SubTotalECF, 34.5) << "the printer took 10,00, not 10 %";
        EXPECT_DOUBLE_EQ(v.cupom()["VALOR_ACRESCIMO"].toDouble(), 10);
        EXPECT_DOUBLE_EQ(v.cupom()["SUBTOTAL"].toDouble(), 24.5);
    }
    {
        SCOPED_TRACE("NFC-e, 10 % de 50,00");
        Venda v("NFC-e", nfce());
        // Deliberately different from the 24,50 sold: a discount of 5,00 proves that the
        // percentage is taken from the screen's subtotal.
        TelaSubtotalVenda tela(v.a.ctx, QStringLiteral("50,00"));
        EXPECT_EQ(CI::DescontoSubTotal(v.a.ctx, "10", 1), "OK");
        EXPECT_EQ(v.a.g.DescontoSubTotalTexto, "5,00");
        EXPECT_DOUBLE_EQ(v.cupom()["VALOR_DESCONTO"].toDouble(), 5);
        // Holds the money, 5,00, and not the rate of 10 typed.
        EXPECT_DOUBLE_EQ(v.cupom()["DESCONTO_ST"].toDouble(), 5);
        EXPECT_EQ(v.a.g.OperacaoAceitaECF, 1);
    }
}

TEST(DescontoAcrescimo, RecusaNaoRegistraNada) {
    Venda v("BEMATECH", bematech(QStringLiteral("[Falhas]\nBematech_FI_IniciaFechamentoCupomMFD=0\n")));
    v.a.g.OperacaoAceitaECF = 0;
    EXPECT_EQ(CI::DescontoSubTotal(v.a.ctx, "1,00", 0), "ERRO");
    EXPECT_TRUE(v.cupom()["DESCONTO_ST"].isNull());
    EXPECT_TRUE(v.cupom()["ID_MOV"].isNull());
    EXPECT_EQ(v.a.g.OperacaoAceitaECF, 0);
    // A refused increase returns an empty text while a refused discount returns ERRO, so callers
    // should compare with OK and not look for one error text.
    EXPECT_EQ(CI::AcrescimoSubTotal(v.a.ctx, "1,00", 0), "");
    EXPECT_TRUE(v.cupom()["ACRE_SUBTOTAL"].isNull());
    // No item discount on Bematech, nor in NFC-e mode: nothing is sent.
    const QString antes = v.disp->impresso();
    EXPECT_EQ(CI::DescontoItem(v.a.ctx, "1,00", 0), "");
    EXPECT_EQ(v.disp->impresso(), antes);
    Venda n("NFC-e", nfce());
    EXPECT_EQ(CI::DescontoItem(n.a.ctx, "1,00", 0), "");
    // NFC-e mode must not have opened a serial port either.
    EXPECT_EQ(n.a.ctx.MSComm1, nullptr);
}

TEST(Pagamento, BematechPrimeiroPagamentoIniciaOFechamento) {
    Venda v("BEMATECH", bematech());
    EXPECT_EQ(CI::Finalizadora(v.a.ctx, "12,5", "01", true).toString(), "OK");
    EXPECT_TRUE(v.disp->impresso().contains(QStringLiteral("SUBTOTAL"))) << "closing started";
    // The test keeps the running total itself. A nonzero amount marks the next payment as a later
    // one, which must not start the closing again.
    v.a.g.ValorPago = Dinheiro::centavos(1250);
    EXPECT_EQ(CI::Finalizadora(v.a.ctx, "1,00", "02", true).toString(), "OK");
    EXPECT_TRUE(v.a.msg.caixas.isEmpty()) << v.a.msg.textos().join(u'|').toStdString();
    const auto p = v.pagamentos();
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0]["FINALIZADORA"].toString(), "Dinheiro");
    EXPECT_DOUBLE_EQ(p[0]["VALOR"].toDouble(), 12.5);
    EXPECT_EQ(p[1]["FINALIZADORA"].toString(), "Cheque");
    EXPECT_EQ(p[0]["CCF"], v.cupom()["CCF"]);
    // Compared as numbers, so that leading zeros in either column do not matter.
    EXPECT_EQ(p[0]["COO"].toInt(), v.cupom()["COO"].toInt());
    EXPECT_DOUBLE_EQ(v.a.g.ValorAuxiliar, 0);
    EXPECT_DOUBLE_EQ(v.cupom()["SUBTOTAL"].toDouble(), 24.5);
    // Text in cents, the receipt's total and not the 13,50 paid so far.
    EXPECT_EQ(v.a.g.TotalUltimoCupom, "2450");
}

TEST(Pagamento, RecusaDoDispositivoNaoGravaLinha) {
    Venda v("BEMATECH", bematech(QStringLiteral("[Falhas]\nBematech_FI_EfetuaFormaPagamento=0\n")));
    EXPECT_EQ(CI::Finalizadora(v.a.ctx, "12,5", "01", true).toString(), "Erro");
    EXPECT_EQ(v.a.msg.textos(), QStringList{QStringLiteral("Erro ao efetuar forma de pagamento.")});
    EXPECT_TRUE(v.pagamentos().isEmpty());
}

// Card and cheque on a printer start the card-payment client and record nothing until it
// registers the approved payment.
TEST(Pagamento, CartaoEChequeVaoAoClienteTEF) {
    Venda v("BEMATECH", bematech());
    QStringList chamados;
    DriverECF& d = *v.a.ctx.driverECF;
    d.Frm_Tipo_Tef = [&] { chamados << QStringLiteral("Frm_Tipo_Tef"); };
    d.Solicita_CHQ = [&] { chamados << QStringLiteral("Solicita_CHQ"); };
    d.Tmp_Tef = [&] { chamados << QStringLiteral("Tmp_Tef"); };
    // OK here means only that the payment was handed over; PagamentoTEF at 1 and the empty payment
    // list show that nothing is recorded yet.
    EXPECT_EQ(CI::Finalizadora(v.a.ctx, "12,5", "05", true).toString(), "OK");
    EXPECT_EQ(chamados, QStringList{QStringLiteral("Frm_Tipo_Tef")});
    EXPECT_EQ(v.a.g.PagamentoTEF, 1);
    EXPECT_TRUE(v.pagamentos().isEmpty());
    // The approved card comes back through the same operation.
    v.a.g.ValorPago = {};
    // With PagamentoTEF still at 1, the same call now records the payment and clears the flag, so
    // the next card payment starts the client again.
    EXPECT_EQ(CI::Finalizadora(v.a.ctx, "12,5", "05", true).toString(), "OK");
    EXPECT_EQ(v.a.g.PagamentoTEF, 0);
    ASSERT_EQ(v.pagamentos().size(), 1);
    EXPECT_EQ(v.pagamentos()[0]["FINALIZADORA"].toString(), "Cartao");
    EXPECT_DOUBLE_EQ(v.pagamentos()[0]["VALOR"].toDouble(), 12.5);

    chamados.clear();
    v.a.g.ValorPago = Dinheiro::centavos(1250);
    EXPECT_EQ(CI::Finalizadora(v.a.ctx, "3,00", "07", true).toString(), "OK");
    // A cheque under code 07 needs both steps, in this order. The payment count below stays at 1
    // because only the card has been recorded.
    EXPECT_EQ(chamados, (QStringList{QStringLiteral("Solicita_CHQ"), QStringLiteral("Tmp_Tef")}));
    EXPECT_EQ(v.pagamentos().size(), 1);
}

TEST(Pagamento, NCRTotalizaAntesDoPrimeiroPagamento) {
    Venda v("NCR", ncr());
    EXPECT_EQ(CI::Finalizadora(v.a.ctx, "12,5", "01", true).toString(), "OK");
    const QString enviado = v.disp->impresso();
    const auto total = enviado.indexOf(QStringLiteral("142450")), pagamento = enviado.indexOf(QStringLiteral("2501\\1250"));
    // Needed beside the order check: a missing total gives -1, and any payment found would then
    // seem to come after it.
    EXPECT_GE(total, 0) << enviado.toStdString();
    EXPECT_GT(pagamento, total);
    ASSERT_EQ(v.pagamentos().size(), 1);
    EXPECT_DOUBLE_EQ(v.pagamentos()[0]["VALOR"].toDouble(), 12.5);
}

TEST(Pagamento, NFCeRegistraNoMaximoORestante) {
    Venda v("NFC-e", nfce());
    TelaSubtotalVenda tela(v.a.ctx, QStringLiteral("24,50"));
    // 4,50 is already paid, so of the 30,00 offered only 24,50 - 4,50 = 20,00 may be recorded.
    v.a.g.ValorPago = Dinheiro::centavos(450);
    EXPECT_EQ(CI::Finalizadora(v.a.ctx, "30,00", "07", true).toString(), "OK");
    ASSERT_EQ(v.pagamentos().size(), 1);
    EXPECT_DOUBLE_EQ(v.pagamentos()[0]["VALOR"].toDouble(), 20);
    EXPECT_EQ(v.a.g.PagamentoTEF, 0) << "NFC-e issues every code at once";
}

// The document rows store the counter of their kind, read just before.
TEST(DocumentoNaoFiscal, CadaTipoGuardaSeuContador) {
    Venda v("BEMATECH", bematech());
    struct Caso {
        int tipo;
        const char* denominacao;
        bool cdc, grg;
    };
    for (const Caso& c : {Caso{0, "CC", true, false}, Caso{1, "RG", false, true}, Caso{2, "CN", false, false}}) {
        // Stale values: a row that stored a counter without reading it first would show 99.
        v.a.g.ContadorGNF = v.a.g.ContadorCDC = v.a.g.ContadorGRG = 99;
        // Must be set before each document, since the call puts it back to 0.
        v.a.g.TipoDocumentoNaoFiscal = c.tipo;
        v.a.g.NumeroCOO = QStringLiteral("000321");
        ASSERT_TRUE(PAF::Grava_Documento_Nao_Fiscal(v.a.ctx));
        EXPECT_EQ(v.a.g.TipoDocumentoNaoFiscal, 0);
        const QVariantMap r = linhasVenda(v.a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_NFiscal ORDER BY ID")).last();
        EXPECT_EQ(r["DENOMINACAO"].toString(), c.denominacao);
        EXPECT_EQ(r["GNF"].toInt(), 0) << "read from the printer, not the 99 left before";
        // Only the counter matching the document kind is filled: CDC for CC, GRG for RG, and
        // neither for CN.
        EXPECT_EQ(r["CDC"].isNull(), !c.cdc);
        EXPECT_EQ(r["GRG"].isNull(), !c.grg);
        EXPECT_EQ(r["COO"].toString(), "000321");
        EXPECT_EQ(r["N_USUARIO"].toString(), "03");
        // The printer's own date, as it reported it for this document.
        const QDate dataImpressora = QDate::fromString(v.a.g.DataECF.trimmed(), QStringLiteral("dd/MM/yyyy"));
        ASSERT_TRUE(dataImpressora.isValid()) << v.a.g.DataECF.toStdString();
        EXPECT_EQ(r["DATA_FIM"].toDate(), dataImpressora);
    }
    // With no user number known, the row must fall back to 01 instead of staying blank. The kind
    // is 0 here, left so by the last call.
    v.a.g.NumeroUsuarioECF.clear();
    ASSERT_TRUE(PAF::Grava_Documento_Nao_Fiscal(v.a.ctx));
    EXPECT_EQ(linhasVenda(v.a.pasta.banco(), QStringLiteral("SELECT N_Usuario FROM Tb_NFiscal ORDER BY ID")).last()["N_USUARIO"]
                  .toString(),
              "01");
}

} // namespace
