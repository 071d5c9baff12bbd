// The purchase item lookup in network mode with the second test server stopped between two
// lookups: the statement the window keeps between lookups fails with the database's error (the
// boxes keep the product already shown), and once the server is back and its connection opened
// anew the next lookup finds the product. Holds the CTest resource lock "servidor_queda".

#include "base/ConectaBancos.h"
#include "products/RepositorioProdutos.h"
#include "purchases/LojaCompras.h"

#include <QDir>

namespace lumivo::teste {
namespace {

class QuedaItemEntrada : public ::testing::Test, protected ServidorQuedaTeste {
protected:
    void SetUp() override {
        abre();
        if (IsSkipped() || HasFatalFailure())
            return;
        a.g.ModoRede = true;
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.g.ServidorBD = servidor->config();
        a.g.ServidorBD.timeoutSegundos = 1;
        a.g.PathDados = QStringLiteral("C:\\Dados");
        const FonteDados dados = Funcoes_Genericas::FontePastaDados(a.ctx);
        ASSERT_TRUE(QDir().mkpath(dados.caminho));
        ErroBanco erro;
        ASSERT_TRUE(Banco::criarArquivoLocal(dados.caminho, scriptLocal(), &erro)) << erro.descricao.toStdString();
        lojaCompras(a);
        ASSERT_TRUE(Produtos::InsereProduto(servidor->banco(),
                                            {{QStringLiteral("CODIGO"), 90},
                                             {QStringLiteral("DESCRICAO"), QStringLiteral("AGUA MINERAL")},
                                             {QStringLiteral("PRECO"), QStringLiteral("2.50")},
                                             {QStringLiteral("CODIGO_FORN"), QStringLiteral("4321")}},
                                            &erro))
            << erro.descricao.toStdString();
    }
    void TearDown() override {
        if (parado)
            volta();
        servidor.reset();
    }

    AmbienteTeste a;
};

TEST_F(QuedaItemEntrada, ConsultaComOServidorParadoMostraOErroEVoltaComEle) {
    NotaEntrada n(a.ctx);
    cabecalhoCompras(a, n, FornecedorComprasA, QStringLiteral("70"), TipoNotaEntrada::Entrada, QStringLiteral("10122026"));
    ASSERT_FALSE(HasFatalFailure());
    ItemEntrada i(a.ctx, n);
    i.codigo = QStringLiteral("4321");
    ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
    ASSERT_TRUE(a.msg.caixas.isEmpty());

    para();
    i.codigo = QStringLiteral("90");
    EXPECT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Falhou);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].titulo, QStringLiteral("ERRO"));
    EXPECT_TRUE(a.msg.caixas[0].texto.contains(QStringLiteral("Frm_Entrada_Produto.Cmd_Confirma_Prod_Click")))
        << a.msg.caixas[0].texto.toStdString();
    EXPECT_TRUE(i.correspondencias.isEmpty());
    // A failed lookup leaves no product standing: nothing can be saved on the earlier one.
    EXPECT_FALSE(i.produto);

    volta();
    a.msg.caixas.clear();
    i.codigo = QStringLiteral("90");
    ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(i.descricao, QStringLiteral("AGUA MINERAL"));
    EXPECT_EQ(i.preco, QStringLiteral("2,50"));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

} // namespace
} // namespace lumivo::teste
