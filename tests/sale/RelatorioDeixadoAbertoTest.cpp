// A management report the library printer was silent through the close of stays open on it: it
// is closed once the printer answers again, before the next receipt opens, with its row and a box
// that says so; the receipt then opens and sells.

#include "TerminalVenda.h"
#include "salerecord/Grava_Documento_Nao_Fiscal.h"

#include <EcfVirtual.h>

namespace lumivo::teste {
namespace {

class RelatorioDeixadoAberto : public ::testing::TestWithParam<const char*> {
protected:
    QString tecnologia() const { return QString::fromLatin1(GetParam()); }
    // The stand-in's settings file: its injected faults.
    void falhasRelatorio(TerminalVenda& t, const char* texto) {
        ecfvirtual::Configuracao cfg;
        cfg.pasta = dynamic_cast<BibliotecaVenda&>(*t.disp).pasta();
        cfg.nome = tecnologia() == QLatin1String("BEMATECH") ? QStringLiteral("BemaFI32") : QStringLiteral("Daruma32");
        QFile ini(ecfvirtual::EcfVirtual(cfg).arquivoConfiguracao());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(texto);
    }
};

TEST_P(RelatorioDeixadoAberto, FechadoAntesDoCupomSeguinte) {
    TerminalVenda t(GetParam(), dispositivo(tecnologia()));
    ASSERT_TRUE(t.ok);
    Contexto& ctx = t.a.ctx;
    ASSERT_TRUE(Comandos_Impressora::AbreRelatorioGerencial(ctx, QStringLiteral("01"), QStringLiteral("RELATORIO")));
    t.a.g.LinhaImpressao = QStringLiteral("IDENTIFICACAO DO PAF-ECF");
    Comandos_Impressora::UsaComprovanteNaoFiscalVinculado(ctx);

    // Silent through the close: the report stays open, and nothing is recorded.
    falhasRelatorio(t, "[Falhas]\nDesligada=1\n");
    PAF::FechaRelatorioGerencial(ctx, true);
    Funcoes_Genericas::LiberaConsoleImpressao(ctx); // as the report's callers give the screen back
    ASSERT_EQ(t.a.msg.textos().size(), 1);
    EXPECT_TRUE(t.a.msg.textos()[0].startsWith(QStringLiteral("Erro de comunicação com ECF!")));
    EXPECT_EQ(contaLinhas(t.a.pasta.banco(), QStringLiteral("Tb_NFiscal")), 0);

    // Still silent at the next sale: nothing is closed, nothing opens.
    t.a.msg.caixas.clear();
    vende(t, 7001);
    EXPECT_EQ(t.a.g.QuantidadeItens, 0);
    EXPECT_EQ(contaLinhas(t.a.pasta.banco(), QStringLiteral("Tb_NFiscal")), 0);

    // The printer answers again: the report is closed and said so, then the receipt opens.
    falhasRelatorio(t, "");
    t.a.msg.caixas.clear();
    vende(t, 7001);
    EXPECT_EQ(t.a.msg.textos(),
              QStringList{"O relatório gerencial que ficou aberto quando a impressora não respondeu foi fechado agora."});
    EXPECT_EQ(t.a.g.QuantidadeItens, 1);
    EXPECT_EQ(linhasVenda(t.a.pasta.banco(), QStringLiteral("SELECT Denominacao FROM Tb_NFiscal")).size(), 1);

    // Once: the next receipt says nothing of it.
    t.paga(t.a.g.TeclaF1, QStringLiteral("100"));
    t.a.msg.caixas.clear();
    vende(t, 7002);
    EXPECT_TRUE(t.a.msg.textos().isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(contaLinhas(t.a.pasta.banco(), QStringLiteral("Tb_NFiscal")), 1);
}

INSTANTIATE_TEST_SUITE_P(Bibliotecas, RelatorioDeixadoAberto, ::testing::Values("BEMATECH", "DARUMA"));

} // namespace
} // namespace lumivo::teste
