// The product search opened by the sale's key P (origin 1): the chosen product is sold exactly
// once through the item road, at the wholesale price when "Atacado" was chosen and for that item
// only; the search leaves the sale's product list as it was.

#include "sale/PesquisaVenda.h"
#include "TerminalVenda.h"
#include "products/PesquisaProdutos.h"

namespace lumivo::teste {
namespace {

TEST(PesquisaVenda, TeclaPVendeOEscolhidoUmaVezNoPrecoEscolhido) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    executaSql(t.a.pasta.banco(),
               QStringLiteral("UPDATE PRODUTOS SET Preco_Atacado = 0.8 WHERE CODIGO = 7005"));
    CursoresForm2& f = t.a.form2;
    const FonteDados listaAntes = f.BD.fonte();
    QStringList vistos;
    bool atacado = true;
    t.teclas.janelas.frmMostraProdutos = [&] {
        PesquisaNaVenda venda(t.tela, &t.item);
        PesquisaProdutos pesquisa(t.a.ctx, &venda);
        pesquisa.Form_Load();
        vistos << pesquisa.legenda();
        pesquisa.txtProduto = QStringLiteral("7005");
        pesquisa.Command1_Click();
        if (atacado)
            pesquisa.Opt_atacado_Click();
        pesquisa.btTransferir_Click();
        EXPECT_TRUE(pesquisa.fechada());
        vistos << QString::number(t.linhas("SELECT * FROM Tb_ItemXCupom").size()); // nothing sold while open
        venda.entregar();
    };

    tecla(t, t.a.g.TeclaP);
    atacado = false;
    tecla(t, t.a.g.TeclaP);
    vende(t, 7005);
    vende(t, 7023); // a product far from the search's page is still found by the sale

    EXPECT_EQ(vistos, (QStringList{"25 Produtos Cadastrados", "0", "25 Produtos Cadastrados", "1"}));
    QStringList vendidos;
    for (const QVariantMap& l : t.linhas("SELECT Cod_Produto, Valor_Venda FROM Tb_ItemXCupom ORDER BY rowid"))
        vendidos << QStringLiteral("%1:%2")
                        .arg(l.value(QStringLiteral("COD_PRODUTO")).toLongLong())
                        .arg(textoBrasil(Dinheiro::deVariant(l.value(QStringLiteral("VALOR_VENDA")))
                                             .value_or(Dinheiro())));
    EXPECT_EQ(vendidos, (QStringList{"7005:0,80", "7005:1,00", "7005:1,00", "7023:1,00"}));
    EXPECT_TRUE(t.item.TipoPreco.isEmpty());
    EXPECT_EQ(t.a.g.QuantidadeItens, 4);
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(f.BD.fonte(), listaAntes) << "the search never repoints the sale's list";
}

} // namespace
} // namespace lumivo::teste
