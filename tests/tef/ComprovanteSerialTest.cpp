// Card receipts on the Yanco and NCR printers, end to end: a receipt of 24,50 sold on the printer
// simulator over a pseudo-terminal, paid by card through the dial-up manager simulator, the
// receipt printed twice in the printer's linked receipt, the payment recorded and the
// transaction confirmed.

#include "device/Comandos_Impressora.h"
#include "device/DispositivosVenda.h"
#include "fiscalops/OperacoesFiscais.h"
#include "tef/TerminalTef.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;

struct CartaoSerial : TerminalTef {
    explicit CartaoSerial(const char* tecnologia, std::unique_ptr<Dispositivo> d) : disp(std::move(d)) {
        preparaVenda(a, QLatin1String(tecnologia));
        a.g.CodigoOperador = QStringLiteral("42");
        EXPECT_TRUE(disp->preparar(a));
        EXPECT_EQ(CI::VendeItem(a.ctx, "1", "ARROZ", "10,000", "2,00", "20,00", "01", "0"), "OK");
        EXPECT_EQ(CI::VendeItem(a.ctx, "2", "FEIJAO", "3,000", "1,50", "4,50", "02", "0"), "OK");
        habilitaTodos();
        a.g.UsaTefTecBan = 0;
        a.g.UsaTefHiper = 0;
        a.msg.caixas.clear();
    }

    void vendaComCartao() {
        const QByteArray resposta = "000-000 = CRT\r\n001-000 = 0000000041\r\n002-000 = 000000\r\n003-000 = 2450\r\n"
                                    "009-000 = 0\r\n010-000 = REDECARD\r\n012-000 = 123456\r\n027-000 = FIN41\r\n"
                                    "028-000 = 2\r\n029-001 = \"COMPROVANTE SERIAL 1\"\r\n"
                                    "029-002 = \"REDE: REDECARD\"\r\n999-999 = 0\r\n";
        const QString arq = QDir(logs.path()).filePath(QStringLiteral("resposta-crt.001"));
        gravaArquivo(arq, resposta);
        cenario("padrao CRT arquivo:" + arq.toUtf8() + "\n");
        inicia(QStringLiteral("padrao"));
        ASSERT_NO_FATAL_FAILURE(pagaCartaoDiscado());
        Tef::Le_Resposta(a.ctx);
    }

    std::unique_ptr<Dispositivo> disp;
};

TEST(ComprovanteSerial, CardReceiptPrintedTwiceRecordedAndConfirmed) {
    struct Caso {
        const char* tecnologia;
        std::unique_ptr<Dispositivo> (*dispositivo)();
    };
    for (const Caso& c : {Caso{"YANCO", &yanco}, Caso{"NCR", &ncr}}) {
        SCOPED_TRACE(c.tecnologia);
        CartaoSerial t(c.tecnologia, c.dispositivo());
        t.vendaComCartao();
        ASSERT_TRUE(t.esperaRequisicoes(QStringLiteral("padrao"), 3));
        EXPECT_EQ(t.comandos(QStringLiteral("padrao")), (QStringList{"ATV", "CRT", "CNF"}));
        EXPECT_TRUE(t.textos().isEmpty()) << t.textos().join(u'|').toStdString();
        EXPECT_EQ(t.a.g.FalhaImpressaoTEF, "0");
        // The two copies went to the printer, each line as the manager gave it.
        const QString enviado = t.disp->impresso();
        EXPECT_EQ(enviado.count(QStringLiteral("COMPROVANTE SERIAL 1")), 2) << enviado.toStdString();
        EXPECT_EQ(enviado.count(QStringLiteral("REDE: REDECARD")), 2) << enviado.toStdString();
        // The payment recorded once, as card, on the receipt.
        const auto pagamentos =
            linhasVenda(t.a.pasta.banco(), QStringLiteral("SELECT Finalizadora, Valor FROM Tb_FinalizadoraXCupom"));
        ASSERT_EQ(pagamentos.size(), 1);
        EXPECT_EQ(pagamentos[0].value(QStringLiteral("VALOR")).toDouble(), 24.5);
    }
}

} // namespace
