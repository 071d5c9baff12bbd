// The product editor's logic on a real if.db: a new product's defaults, the nineteen checks in
// order, the write table read back through the repository, OK on a registered code, the stock kept
// exactly (three decimals) unless the stock maintenance sets it, and refused writes.

#include "products/EdicaoProduto.h"
#include "base/ConectaBancos.h"
#include "base/ParametrosBD.h"
#include "products/RepositorioProdutos.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

namespace lumivo::teste {
namespace {

// Fills the product editor's boxes directly and calls its handlers, then compares the boxes, the
// recorded messages and the PRODUTOS row. Most cases start from preencheEdicao, which gives a form
// that passes the checks, and then change what they are about. The mode in LbAcao steers
// cmdOK_Click: "Novo" inserts, or shows the product when the code is already registered, and
// "Altera" updates the row. This class stands in for the product list behind the editor and counts
// how often its code box is cleared.
class ListaEdicaoRegistro : public ListaDoEditor {
public:
    void limpaCodigoPesquisa() override { ++limpezas; }
    int limpezas = 0;
};

struct EditorTeste {
    EditorTeste() { a.g.TituloSistema = QStringLiteral("Lumivo"); }
    QSqlDatabase db() const { return Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)); }
    // A failed read is reported here, apart from a row that is not there, which the caller sees as
    // an empty optional. Tests that dereference the result at once count on the row having been
    // stored.
    std::optional<QVariantMap> le(qint64 codigo) const {
        std::optional<QVariantMap> p;
        EXPECT_TRUE(Produtos::LeProduto(db(), codigo, p));
        return p;
    }
    // As -1 is no possible row count, a query that fails cannot satisfy a test that expects zero
    // rows.
    qint64 conta() const {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")) && q.next() ? q.value(0).toLongLong() : -1;
    }
    // The order of these three matters: the editor is given the context and the list's address, so
    // both are built before it and destroyed after it.
    AmbienteTeste a;
    ListaEdicaoRegistro lista;
    EdicaoProduto e{a.ctx, &lista};
};

// Every box a product needs, as a manager fills it after the new-product defaults.
void preencheEdicao(EdicaoProduto& e, const QString& codigo) {
    // Comes first because it writes the new-product defaults; called later it would overwrite
    // boxes filled here, such as the price, which it sets to 0,00. The boxes not filled below,
    // Combo1, Combo3 and Combo4 among them, keep their defaults, and the checks need those.
    e.Form_Activate(codigo);
    e.txtDescricao = QStringLiteral("ARROZ TIPO 1 5KG");
    e.txtAbreviacao = QStringLiteral("ARROZ T1");
    e.txtST = QStringLiteral("07");
    e.txtDEP = QStringLiteral("3");
    e.txtUnitario = QStringLiteral("1.234,56");
    e.TxtUN = QStringLiteral("UN");
    e.Combo2 = QStringLiteral("PROPRIA");
    e.Txt_CST = QStringLiteral("000");
    e.Text1 = QStringLiteral("1102");
    e.Txt_UN_Entrada = QStringLiteral("FARDO6");
    e.Txt_QD_Embalagem = QStringLiteral("6,00000");
    // The outer spaces are part of the test: the row must hold "F-77".
    e.Txt_Codigo_Fornecedor = QStringLiteral(" F-77 ");
    e.Txt_Codigo_Genero = QStringLiteral("00");
}

std::optional<Decimal> decimalEdicao(const std::optional<QVariantMap>& p, const char* coluna) {
    // The row's map is keyed by upper-case column names, so "Valor_Compra" is looked up as
    // VALOR_COMPRA. The optional must hold a row before this is called.
    return Decimal::deVariant(p->value(QString::fromLatin1(coluna).toUpper()));
}

TEST(EdicaoProduto, AtivacaoDeUmCodigoNovoPoeOsPadroes) {
    EditorTeste t;
    t.e.Form_Activate(QStringLiteral("789"));
    EXPECT_EQ(t.e.LbAcao, QStringLiteral("Novo"));
    EXPECT_EQ(t.e.txtCodigo, QStringLiteral("789"));
    EXPECT_EQ(t.e.Combo1, QStringLiteral("TRUNCA"));
    EXPECT_EQ(t.e.Combo2, QStringLiteral("TERCEIROS"));
    EXPECT_EQ(t.e.Combo3, QStringLiteral("ICMS"));
    EXPECT_EQ(t.e.Combo4, QStringLiteral("MERCADORIA PARA REVENDA"));
    EXPECT_EQ(t.e.txtUnitario, QStringLiteral("0,00"));
    EXPECT_EQ(t.e.Txt_VL_UltimaCompra, QStringLiteral("0,00"));
    EXPECT_EQ(t.e.Txt_Estoque_Ideal, QStringLiteral("0,00"));
    EXPECT_EQ(t.e.Txt_QD_Embalagem, QStringLiteral("0.00000"));
    EXPECT_EQ(t.e.Txt_Ret_Est, QStringLiteral("0,00"));
    EXPECT_EQ(t.e.foco, QStringLiteral("Txt_Codigo_Fornecedor"));
    EXPECT_TRUE(t.e.tabPendente);

    EditorTeste vazio;
    // Without a code there is no new product to prepare: the lists and the price stay empty
    // instead of taking TRUNCA or 0,00, and the stock button is off.
    vazio.e.Form_Activate({});
    EXPECT_FALSE(vazio.e.cmdEstoqueHabilitado);
    EXPECT_TRUE(vazio.e.Combo1.isEmpty());
    EXPECT_TRUE(vazio.e.txtUnitario.isEmpty());
}

TEST(EdicaoProduto, AsDezenoveVerificacoesNaOrdem) {
    struct Caso {
        // Each change is made to a form that would pass, so the message can only come from what
        // the change broke. The focus expected is the box the manager has to correct.
        std::function<void(EdicaoProduto&)> muda;
        const char* mensagem;
        const char* foco;
    };
    const Caso casos[] = {
        {[](EdicaoProduto& e) { e.txtDescricao.clear(); }, "Entre com a descrição do Produto\nOu Descrição Errada", "txtDescricao"},
        {[](EdicaoProduto& e) { e.txtDescricao = QStringLiteral("5KG ARROZ"); }, "Entre com a descrição do Produto\nOu Descrição Errada", "txtDescricao"},
        {[](EdicaoProduto& e) { e.txtAbreviacao.clear(); }, "Entre com a descrição abreviada do Produto\nOu Descrição Abreviada Errada", "txtAbreviacao"},
        {[](EdicaoProduto& e) { e.txtAbreviacao = QStringLiteral("1 ARROZ"); }, "Entre com a descrição abreviada do Produto\nOu Descrição Abreviada Errada", "txtAbreviacao"},
        {[](EdicaoProduto& e) { e.txtST.clear(); }, "Entre com a Situação Tributária do Produto", "txtST"},
        {[](EdicaoProduto& e) { e.txtST = QStringLiteral("T1"); }, "Situação Trbutária do Produto deve ser um número", "txtST"},
        {[](EdicaoProduto& e) { e.txtDEP.clear(); }, "Entre com o Departamento do Produto", "txtDEP"},
        {[](EdicaoProduto& e) { e.txtDEP = QStringLiteral("A"); }, "Departamento do Produto deve ser um número", "txtDEP"},
        {[](EdicaoProduto& e) { e.txtUnitario.clear(); }, "Entre com o Preço Unitário do Produto", "txtUnitario"},
        {[](EdicaoProduto& e) { e.txtUnitario = QStringLiteral("1,2x"); }, "Preço Unitário do Produto deve ser um número", "txtUnitario"},
        {[](EdicaoProduto& e) { e.txtUnitario = QStringLiteral("0,00"); }, "Preço Unitário não pode ser Zero!", "txtUnitario"},
        // A price the till would refuse at every sale.
        {[](EdicaoProduto& e) { e.txtUnitario = QStringLiteral("999.999.999,99"); }, "Preço unitário acima do limite de R$ 99.999,99!", "txtUnitario"},
        {[](EdicaoProduto& e) { e.txtUnitario = QStringLiteral("100.000,00"); }, "Preço unitário acima do limite de R$ 99.999,99!", "txtUnitario"},
        {[](EdicaoProduto& e) { e.TxtUN.clear(); }, "Entre com Unidade de Médida do Produto", "TxtUN"},
        {[](EdicaoProduto& e) { e.Combo1.clear(); }, "O Produto ira Truncar ou Arredondar?", "Combo1"},
        {[](EdicaoProduto& e) { e.Combo2.clear(); }, "Entre com o Tipo de Produção", "Combo2"},
        {[](EdicaoProduto& e) { e.Combo3.clear(); }, "Entre com o Tipo de Aliquota", "Combo3"},
        {[](EdicaoProduto& e) { e.Combo4.clear(); }, "Entre com o Tipo de Produto", "Combo4"},
        {[](EdicaoProduto& e) { e.Txt_CST.clear(); }, "Entre com o código CST", "Txt_CST"},
        {[](EdicaoProduto& e) { e.Text1.clear(); }, "Entre com o código CFOP", "Text1"},
        {[](EdicaoProduto& e) { e.Txt_UN_Entrada.clear(); }, "Entre com a unidade de médida do item", "Txt_UN_Entrada"},
        {[](EdicaoProduto& e) { e.Txt_QD_Embalagem.clear(); }, "Entre com a quantidade de item na embalagem de compra", "Txt_QD_Embalagem"},
        // The supplier's code is asked once the shop has a supplier.
        {[](EdicaoProduto& e) {
             // The row goes in through the editor's own context, as the change receives nothing
             // but the editor. It stays within this case, because every case opens a new fixture.
             QSqlQuery(Banco::conexao(Funcoes_Genericas::FonteLocal(e.contexto())))
                 .exec(QStringLiteral("INSERT INTO Tb_Fornecedor (Cod_Fornecedor, CNPJ) VALUES (1, '11222333000181')"));
             e.Txt_Codigo_Fornecedor.clear();
         },
         "Entre com o código do fornecedor", "Txt_Codigo_Fornecedor"},
        // The first check that fails speaks: ST and price both wrong gives the ST's message.
        {[](EdicaoProduto& e) { e.txtST.clear(); e.txtUnitario = QStringLiteral("0,00"); }, "Entre com a Situação Tributária do Produto", "txtST"},
    };
    for (const Caso& c : casos) {
        EditorTeste t;
        preencheEdicao(t.e, QStringLiteral("789"));
        c.muda(t.e);
        // Form_Activate leaves the focus on Txt_Codigo_Fornecedor, the very box the supplier case
        // expects. Without clearing it, that case would pass even if the check never moved the
        // focus.
        t.e.foco.clear();
        EXPECT_FALSE(t.e.ValidaDados()) << c.mensagem;
        // The whole list is compared, so a second box from a later check would fail the case. It
        // is read before cmdOK_Click, which runs the checks again.
        EXPECT_EQ(t.a.msg.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(t.e.foco, QString::fromLatin1(c.foco)) << c.mensagem;
        // OK with a failed check stores nothing and keeps the mode.
        t.e.cmdOK_Click();
        EXPECT_EQ(t.conta(), 0) << c.mensagem;
        EXPECT_EQ(t.e.LbAcao, QStringLiteral("Novo"));
    }
    EditorTeste t;
    preencheEdicao(t.e, QStringLiteral("789"));
    // The limit itself is accepted: 99.999,99 passes, while 100.000,00, one cent more, is refused
    // in the table above.
    t.e.txtUnitario = QStringLiteral("99.999,99");
    EXPECT_TRUE(t.e.ValidaDados());
    EXPECT_TRUE(t.a.msg.textos().isEmpty());
}

TEST(EdicaoProduto, OkGravaATabelaDeEscritaELimpa) {
    EditorTeste t;
    preencheEdicao(t.e, QStringLiteral("789"));
    t.e.Txt_NCM = QStringLiteral("10063021");
    t.e.Txt_VL_UltimaCompra = QStringLiteral("10,50");
    // Replaces the default TRUNCA, so the "A" expected in IAT comes from this choice. In the same
    // way PROPRIA, set by preencheEdicao, becomes the "P" in IPPT.
    t.e.Combo1 = QStringLiteral("ARREDONDA");
    t.e.cmdOK_Click();
    // The save is confirmed; the fiscal columns a sale needs that the form does not ask get the
    // usual ones of a resale product.
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Produto 789 gravado!"});
    EXPECT_EQ(t.a.g.RotinaAtual, QStringLiteral("frmProdutoEdit_GravaProduto()"));

    const auto p = t.le(789);
    // Stops the test when the row is missing, since the lines below dereference p.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("ARROZ TIPO 1 5KG"));
    // The point in "1.234,56" separates thousands and the comma decimals, so the amount is 123456
    // with two decimals. A reading that took the point as decimal would not give this value.
    EXPECT_EQ(decimalEdicao(p, "PRECO"), Decimal::escalado(123456, 2));
    EXPECT_EQ(p->value(QStringLiteral("ST")).toString(), QStringLiteral("07"));
    // ST "07" leaves the rate text null, in contrast to "01" further down, which takes the text
    // loaded in slot 1.
    EXPECT_TRUE(p->value(QStringLiteral("SITUACAO_TRIBUTARIA")).isNull());
    EXPECT_EQ(p->value(QStringLiteral("IPPT")).toString(), QStringLiteral("P"));
    EXPECT_EQ(p->value(QStringLiteral("IAT")).toString(), QStringLiteral("A"));
    EXPECT_EQ(p->value(QStringLiteral("CODIGO_FORN")).toString(), QStringLiteral("F-77"));
    EXPECT_EQ(p->value(QStringLiteral("CFOP_ENTRADA")).toString(), QStringLiteral("1102"));
    EXPECT_EQ(p->value(QStringLiteral("COD_NCM")).toString(), QStringLiteral("10063021"));
    // This test fills COD_EX nowhere, and the column holds null, not an empty text.
    EXPECT_TRUE(p->value(QStringLiteral("COD_EX")).isNull());
    EXPECT_EQ(decimalEdicao(p, "QD_EMBALAGEM"), Decimal::inteiro(6));
    EXPECT_EQ(decimalEdicao(p, "Valor_Compra"), Decimal::escalado(1050, 2));
    // No stock was set through defineEstoque, so the new product starts at zero.
    EXPECT_EQ(decimalEdicao(p, "QD"), Decimal());

    // Stored: mode "Novo", the form cleared with empty lists, the list's code box emptied.
    EXPECT_EQ(t.e.LbAcao, QStringLiteral("Novo"));
    EXPECT_TRUE(t.e.txtCodigo.isEmpty());
    EXPECT_TRUE(t.e.Combo1.isEmpty());
    EXPECT_EQ(t.e.txtUnitario, QStringLiteral("0,00"));
    EXPECT_EQ(t.e.Txt_QD_Embalagem, QStringLiteral("0,00000"));
    EXPECT_FALSE(t.e.cmdEstoqueHabilitado);
    EXPECT_EQ(t.e.foco, QStringLiteral("txtCodigo"));
    // The list is told once for the one product stored, so its search box does not keep the old
    // code.
    EXPECT_EQ(t.lista.limpezas, 1);

    // ST "01" gives its tax-situation text: the slot's rate in the rate table the sale charges by.
    ASSERT_TRUE(Funcoes_Genericas::LeAliquota(*t.e.contexto().g, 1, QStringLiteral("T18,00")));
    preencheEdicao(t.e, QStringLiteral("790"));
    t.e.txtST = QStringLiteral("01");
    t.e.cmdOK_Click();
    EXPECT_EQ(t.le(790)->value(QStringLiteral("SITUACAO_TRIBUTARIA")).toString(), QStringLiteral("T18,00"));
}

TEST(EdicaoProduto, OkNumCodigoCadastradoMostraOProdutoSemGravar) {
    EditorTeste t;
    preencheEdicao(t.e, QStringLiteral("789"));
    t.e.cmdOK_Click();
    ASSERT_EQ(t.conta(), 1);
    // The stock as another road left it, with three decimals.
    ASSERT_TRUE(Produtos::AtualizaProduto(t.db(), 789, {{QStringLiteral("QD"), QStringLiteral("2.125")},
                                                       {QStringLiteral("Custo_Unitario"), QStringLiteral("8.40")}}));

    preencheEdicao(t.e, QStringLiteral("789"));
    // Typed over a code that already exists, this text must be lost: OK loads the stored row into
    // the boxes instead of replacing it.
    t.e.txtDescricao = QStringLiteral("OUTRA DESCRICAO");
    t.e.cmdOK_Click();
    EXPECT_EQ(t.e.LbAcao, QStringLiteral("Altera"));
    // With the code box locked, the next OK can only change the product that is on screen.
    EXPECT_FALSE(t.e.txtCodigoHabilitado);
    EXPECT_TRUE(t.e.cmdEstoqueHabilitado);
    // The loaded code is padded with zeros to fourteen digits and the department to two, so "789"
    // and "3" come back longer than they were typed.
    EXPECT_EQ(t.e.txtCodigo, QStringLiteral("00000000000789"));
    EXPECT_EQ(t.e.txtDescricao, QStringLiteral("ARROZ TIPO 1 5KG"));
    EXPECT_EQ(t.e.txtDEP, QStringLiteral("03"));
    EXPECT_EQ(t.e.txtUnitario, QStringLiteral("1.234,56"));
    EXPECT_EQ(t.e.Txt_Ret_Est, QStringLiteral("2,13"));
    EXPECT_EQ(t.e.Combo2, QStringLiteral("PROPRIA"));
    EXPECT_EQ(t.e.Combo1, QStringLiteral("TRUNCA"));
    EXPECT_EQ(t.e.Txt_QD_Embalagem, QStringLiteral("6,00000"));
    // The 8,40 comes from Custo_Unitario as updated above; the first save was made with this box
    // at 0,00.
    EXPECT_EQ(t.e.Txt_VL_UltimaCompra, QStringLiteral("8,40"));
    EXPECT_EQ(t.e.foco, QStringLiteral("txtDescricao"));
    EXPECT_EQ(t.le(789)->value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("ARROZ TIPO 1 5KG"));

    // A second OK stores the change; the stock keeps its three decimals.
    t.e.txtUnitario = QStringLiteral("9,90");
    // The mode is now "Altera", so the same button updates the row this time. The count of 1
    // further down shows that no second row was inserted.
    t.e.cmdOK_Click();
    EXPECT_EQ(t.e.LbAcao, QStringLiteral("Novo"));
    const auto p = t.le(789);
    EXPECT_EQ(decimalEdicao(p, "PRECO"), Decimal::escalado(990, 2));
    EXPECT_EQ(decimalEdicao(p, "QD"), Decimal::escalado(2125, 3));
    EXPECT_EQ(t.conta(), 1);
}

TEST(EdicaoProduto, EstoqueDaManutencaoEGravacoesRecusadas) {
    EditorTeste t;
    preencheEdicao(t.e, QStringLiteral("789"));
    // The stock maintenance gets its product through the globals: the code, the abbreviation and
    // the present stock. It opens for a product not yet stored, whose stock is then zero.
    ASSERT_TRUE(t.e.cmdEstoque_Click());
    EXPECT_EQ(t.a.g.CodigoProdutoSelecionado, QStringLiteral("789"));
    EXPECT_EQ(t.a.g.VariavelAuxiliar, QStringLiteral("ARROZ T1"));
    EXPECT_EQ(t.a.g.QuantidadeEstoque, Decimal());
    // Stock 10 set by the maintenance, then the 12,00 exit: -2 stored.
    t.e.defineEstoque(Decimal::inteiro(10));
    // Called directly and not through cmdOK_Click, so the boxes are not cleared and no
    // confirmation is shown. The message list is still empty when the failed OK further down
    // expects exactly one text in it.
    ASSERT_TRUE(t.e.GravaProduto());
    EXPECT_EQ(decimalEdicao(t.le(789), "QD"), Decimal::inteiro(10));

    // A second new row with the same code: refused, the table unchanged.
    EditorTeste* u = &t;
    u->e.LimpaTela();
    u->e.DefineAcao(QStringLiteral("Novo"));
    preencheEdicao(u->e, QStringLiteral("789"));
    u->e.txtDescricao = QStringLiteral("DUPLICADO");
    // The refusal comes back as false without a box; telling the user is left to cmdOK_Click.
    EXPECT_FALSE(u->e.GravaProduto());
    EXPECT_EQ(t.conta(), 1);
    EXPECT_EQ(t.le(789)->value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("ARROZ TIPO 1 5KG"));

    // A change whose row is gone: "Erro ao Gravar Dados", mode and boxes kept.
    u->e.txtCodigo = QStringLiteral("791");
    u->e.DefineAcao(QStringLiteral("Altera"));
    // A stock below zero is taken as it is and shown with its sign, -2,00, in the box checked
    // below.
    u->e.defineEstoque(Decimal::inteiro(-2));
    u->e.cmdOK_Click();
    EXPECT_EQ(t.a.msg.textos(), QStringList{QStringLiteral("Erro ao Gravar Dados")});
    EXPECT_EQ(u->e.LbAcao, QStringLiteral("Altera"));
    EXPECT_EQ(u->e.txtDescricao, QStringLiteral("DUPLICADO"));
    EXPECT_EQ(u->e.Txt_Ret_Est, QStringLiteral("-2,00"));

    // OK with an empty or non-numeric code does nothing.
    for (const QString& codigo : {QString(), QStringLiteral("12A")}) {
        u->e.txtCodigo = codigo;
        u->e.cmdOK_Click();
        // The one text is the write error from before: a code of this kind ends the OK before any
        // check or write can speak.
        EXPECT_EQ(t.a.msg.textos().size(), 1);
    }
}

TEST(EdicaoProduto, LimparLimpaOuFecha) {
    EditorTeste t;
    preencheEdicao(t.e, QStringLiteral("789"));
    // The answer tells whether the window should close. The first click finds a filled form,
    // clears it and gives false; the second finds it already clear and gives true.
    EXPECT_FALSE(t.e.cmdLimpar_Click());
    EXPECT_TRUE(t.e.txtDescricao.isEmpty());
    EXPECT_EQ(t.e.LbAcao, QStringLiteral("Novo"));
    EXPECT_TRUE(t.e.cmdLimpar_Click());

    // The abbreviation is emptied so that leaving the description fills it. The text is cut at
    // thirty characters with no regard for words: "BISCOITO RECHEADO CHOCOLATE " takes 28, which
    // leaves room for just the "14" of "140G".
    t.e.txtAbreviacao.clear();
    t.e.txtDescricao = QStringLiteral("BISCOITO RECHEADO CHOCOLATE 140G PACOTE");
    t.e.txtDescricao_LostFocus();
    EXPECT_EQ(t.e.txtAbreviacao, QStringLiteral("BISCOITO RECHEADO CHOCOLATE 14"));
    EXPECT_EQ(t.e.txtAbreviacao.size(), 30);
}

TEST(EdicaoProduto, UnidadeDeCompraVerificadaAoSairDaCaixa) {
    EditorTeste t;
    ASSERT_TRUE(QSqlQuery(t.db()).exec(QStringLiteral("INSERT INTO Tb_UN (Sigla_UN, Nome_UN) VALUES ('CX', 'CAIXA')")));
    struct Caso {
        const char* unidade;
        EdicaoProduto::UnidadeCompra resposta;
        const char* mensagem; // nullptr: none
    };
    // Outer spaces are dropped before the search, and a box of blanks has an answer of its own,
    // apart from an unknown unit. The last value must be searched for as plain text: spliced into
    // the query, its condition would hold for any row and the answer would be Cadastrada.
    const Caso casos[] = {
        {" CX ", EdicaoProduto::UnidadeCompra::Cadastrada, nullptr},
        {"   ", EdicaoProduto::UnidadeCompra::Vazia, "Favor informar a unidade de medida de compra!"},
        {"FARDO6", EdicaoProduto::UnidadeCompra::NaoCadastrada, "Unidade de médida não cadastrada!\nFavor cadastrá-la"},
        {"CX' OR '1'='1", EdicaoProduto::UnidadeCompra::NaoCadastrada, "Unidade de médida não cadastrada!\nFavor cadastrá-la"},
    };
    for (const Caso& c : casos) {
        // All the cases share one fixture, so the boxes of the case before are removed; otherwise
        // the count of one below would fail from the third case on.
        t.a.msg.caixas.clear();
        t.e.foco.clear();
        t.e.Txt_UN_Entrada = QString::fromUtf8(c.unidade);
        EXPECT_EQ(t.e.Txt_UN_Entrada_LostFocus(), c.resposta) << c.unidade;
        if (!c.mensagem) {
            EXPECT_TRUE(t.a.msg.caixas.isEmpty());
            continue;
        }
        // Ends the test if no box came, because the next lines read the first one.
        ASSERT_EQ(t.a.msg.caixas.size(), 1);
        EXPECT_EQ(t.a.msg.caixas[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(t.a.msg.caixas[0].titulo, QStringLiteral("Lumivo"));
        EXPECT_EQ(t.a.msg.caixas[0].icone, Icone::Critico);
    }
    t.e.Txt_UN_Entrada.clear();
    t.e.Txt_UN_Entrada_LostFocus();
    EXPECT_EQ(t.e.foco, QStringLiteral("Txt_UN_Entrada"));
}

} // namespace
} // namespace lumivo::teste
