// The sale screen's load in NFC-e mode hands the component the configuration file the connect
// step has just written: without it a real terminal's component knows neither the servers nor
// the state's QR-code addresses, and no note is issued.

#include "base/Arq_INI.h"
#include "base/Grava_Config_NFCe.h"
#include "nfce/ComponenteNFCe.h"
#include "sale/VendaItem.h"
#include "support/Fixtures.h"

namespace lumivo::teste {
namespace {

class ConfiguracaoComponenteVenda : public ::testing::Test {
protected:
    void SetUp() override {
        t.g.TituloSistema = QStringLiteral("Lumivo");
        t.g.EmitenteUF = QStringLiteral("SP");
        t.g.EmitenteCNPJ = QStringLiteral("11222333000181");
        t.g.CertificadoTipo = QStringLiteral("0");
        t.g.AmbienteNFCe = 2;
        t.g.SerieNFCe = QStringLiteral("1");
        Funcoes_NFCe::Grava_Config_NFCe(t.ctx);
    }
    AmbienteTeste t;
};

TEST_F(ConfiguracaoComponenteVenda, OperacaoPadraoCarregaOArquivoNoComponente) {
    OperacoesVenda::padrao().Carrega_Config_Componente(t.ctx);
    ASSERT_TRUE(t.g.ComponenteNFCe) << "the sale screen's load leaves the terminal without a component";
    // The DANFE folder comes from the file's folder: unknown to a component that never loaded it.
    EXPECT_NO_THROW(t.g.ComponenteNFCe->DiretorioDanfe());
    EXPECT_TRUE(t.msg.caixas.isEmpty());
}

TEST_F(ConfiguracaoComponenteVenda, ArquivoRecusadoPeloComponenteEAvisadoSemDerrubarATela) {
    ASSERT_TRUE(Arq_INI::gravar(t.g.CaminhoNfceConfig, QStringLiteral("NFCE"), QStringLiteral("TipoCertificado"),
                                QStringLiteral("CurrentUser")));
    EXPECT_NO_THROW(OperacoesVenda::padrao().Carrega_Config_Componente(t.ctx));
    ASSERT_EQ(t.msg.caixas.size(), 1);
    EXPECT_EQ(t.msg.caixas[0].titulo, QStringLiteral("Lumivo"));
    EXPECT_TRUE(t.msg.caixas[0].texto.startsWith(QStringLiteral("Tipo de certificado \"CurrentUser\" não suportado")))
        << t.msg.caixas[0].texto.toStdString();
}

} // namespace
} // namespace lumivo::teste
