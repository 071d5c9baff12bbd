// The purchase item lookup in network mode with the second test server stopped between two
// lookups: the statement the window keeps between lookups fails with the database's error (the
// boxes keep the product already shown), and once the server is back and its connection opened
// anew the next lookup finds the product. Holds the CTest resource lock "servidor_queda".

#include "base/ConectaBancos.h"
#include "partners/CadastroFornecedor.h"
#include "products/RepositorioProdutos.h"
#include "purchases/ItemEntrada.h"
#include "purchases/NotaEntrada.h"
#include "support/Fixtures.h"

#include <QDir>

namespace lumivo::teste {
namespace {

class QuedaItemEntrada : public ::testing::Test, protected ServidorQuedaTeste {
protected:
    void SetUp() override {
        const auto base = servidorQuedaDeTeste();
        if (!base)
            GTEST_SKIP() << "Segundo servidor de teste não configurado (LUMIVO_PG2_PORT): rode scripts/test.sh.";
        servidor.emplace(true, base);
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.g.ModoRede = true;
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.g.ServidorBD = servidor->config();
        a.g.ServidorBD.timeoutSegundos = 1;
        a.g.PathDados = QStringLiteral("C:\\Dados");
        const FonteDados dados = Funcoes_Genericas::FontePastaDados(a.ctx);
        ASSERT_TRUE(QDir().mkpath(dados.caminho));
        ErroBanco erro;
        ASSERT_TRUE(Banco::criarArquivoLocal(dados.caminho, scriptLocal(), &erro)) << erro.descricao.toStdString();
        CadastroFornecedor f(a.ctx);
        f.cnpj = QStringLiteral("11222333000181");
        ASSERT_TRUE(f.Pesquisa_Dados());
        f.rs = QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA");
        f.ie = QStringLiteral("110042490114");
        f.uf = QStringLiteral("SP");
        ASSERT_TRUE(f.Cmd_Gravar_Click());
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
    ASSERT_TRUE(n.Form_Activate()) << a.msg.textos().join(u'|').toStdString();
    n.cnpj = QStringLiteral("11222333000181");
    n.Msk_CNPJ_LostFocus();
    n.numero = QStringLiteral("70");
    n.Txt_NF_LostFocus();
    n.dataEmissao = QStringLiteral("10122026");
    n.dataEntrada = QStringLiteral("11122026");
    n.cfop = QStringLiteral("1102");
    n.tipo = TipoNotaEntrada::Entrada;
    ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << a.msg.textos().join(u'|').toStdString();
    ASSERT_TRUE(n.Cmd_Produto_Click());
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
    EXPECT_EQ(i.produto, 90);
    EXPECT_EQ(i.descricao, QStringLiteral("AGUA MINERAL"));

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
