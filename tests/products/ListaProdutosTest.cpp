// The product list's logic on a real if.db: the count caption, the code and description searches,
// what opening a row hands to the editor (the stock exact, empty cells safe), and the printed
// list written to a PDF and read back by pdftotext with its columns: three products and an empty
// table against their golden text, the progress bar, a cancelled print, the printer's questions
// and its failure.

#include "products/ListaProdutos.h"
#include "base/AtualizaBD.h"
#include "base/ConectaBancos.h"
#include "products/RepositorioProdutos.h"
#include "support/Fixtures.h"
#include "support/TextoPdf.h"

#include <QPdfWriter>
#include <QSqlQuery>

namespace lumivo::teste {
namespace {

// Members are built top to bottom: `a` comes first because `lista` is constructed from `a.ctx`.
// Each fixture has its own folder and database, so two can live side by side in one test.
struct ListaTeste {
    ListaTeste() {
        a.g.TituloSistema = QStringLiteral("Lumivo");
        // Only the load happens here. Tests insert their products first and then call
        // Form_Activate, after which the caption and the rows are checked.
        lista.Form_Load();
    }
    // The printer provider is set through a static call and so outlives the fixture. Without this
    // reset, one test's fake printer would still answer in the next.
    ~ListaTeste() { Funcoes_Genericas::definirImpressoraPadrao({}); }
    QSqlDatabase db() const { return Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)); }
    // Through the repository, as the editor stores a product.
    void insere(const QVariantMap& colunas) { ASSERT_TRUE(Produtos::InsereProduto(db(), colunas)); }
    QString pdf(const char* nome) const { return a.pasta.arquivo(QString::fromLatin1(nome)); }
    // The list printed to a PDF file; the bars at each product.
    ListaProdutos::FimImpressao imprime(const QString& arquivo, const std::function<void(int)>& aposProduto = {}) {
        // The writer is local to this call, so it is destroyed and its file finished before the
        // caller reads the PDF back.
        QPdfWriter pdf(arquivo);
        int n = 0;
        // The first callback runs once after each product, the moment at which the progress bar is
        // sampled and a test may step in.
        return lista.Imprima(
            pdf,
            [&] {
                // The bar is recorded before `aposProduto` runs, so a product at which the test
                // cancels still counts in `barras`.
                barras << int(lista.barra.size());
                if (aposProduto)
                    aposProduto(++n);
            },
            {});
    }
    AmbienteTeste a;
    ListaProdutos lista{a.ctx};
    // Grows across prints and is not emptied by `imprime`; a test that prints twice must clear it
    // before counting again.
    QList<int> barras;
};

// Amounts are passed as text with a decimal point, so "2.125" reaches the repository without going
// through a double. The keys are the table's column names, and a test may merge further columns
// into the map.
QVariantMap produtoLista(qint64 codigo, const char* descricao, const char* abreviacao, const char* st, const char* preco,
                         const char* estoque) {
    return {{QStringLiteral("CODIGO"), codigo},
            {QStringLiteral("DESCRICAO"), QString::fromUtf8(descricao)},
            {QStringLiteral("ABREVIACAO"), QString::fromUtf8(abreviacao)},
            {QStringLiteral("ST"), QString::fromLatin1(st)},
            {QStringLiteral("PRECO"), QString::fromLatin1(preco)},
            {QStringLiteral("QD"), QString::fromLatin1(estoque)}};
}

// Inserted neither by code nor by description, so the ARROZ, CAFE, FEIJAO order expected later has
// to come from the list. The rows also bring a negative stock, a 13-digit code, a 30-character
// abbreviation and a stock with three decimals.
void tresProdutos(ListaTeste& t) {
    t.insere(produtoLista(42, "FEIJAO CARIOCA", "FEIJAO CARIOCA 1KG SACO PLASTI", "15", "8.49", "-2"));
    t.insere(produtoLista(7891000100103, "ARROZ TIPO 1 5KG", "ARROZ T1 5KG", "01", "24.90", "100"));
    t.insere(produtoLista(17, "CAFE MOIDO 500G", "CAFE MOIDO", "14", "1234.56", "2.125"));
}

const QString ReguaLista = QString(75, u'=');
// Descriptions start at column 18 (a 13-digit code and five spaces) and ST at column 51, which
// leaves three spaces after a 30-character abbreviation.
const QString CabecalhoLista = QStringLiteral("CODIGO            DESCRICAO                        ST   PRECO   ESTOQUE");

TEST(ListaProdutos, ImpressaoDeTresProdutosEDaTabelaVazia) {
    ListaTeste t;
    tresProdutos(t);
    t.lista.Form_Activate();
    EXPECT_EQ(t.lista.legendaGrade(), QStringLiteral("3 Produtos Cadastrados"));
    ASSERT_EQ(t.imprime(t.pdf("tres.pdf")), ListaProdutos::FimImpressao::Completa);
    const QStringList linhas = linhasPdf(t.pdf("tres.pdf"), 1);
    // Title, rule, header, rule, three products, rule and total make nine lines. The check is
    // fatal because `linhas[0]` is read next.
    ASSERT_EQ(linhas.size(), 9) << linhas.join(u'\n').toStdString();
    // The title in the printer's own font: its words, not its columns.
    EXPECT_EQ(linhas[0].simplified(), QStringLiteral("Relação de Produtos Cadastrados - 16/12/2026"));
    // The lines carry the abbreviation, not the description, and the code padded to 13 digits,
    // where the grid and the editor show 14. Stock 2.125 rounds to 2,13, and 1234,56 has no
    // thousands point. Price is not padded, so the stock simply follows it after three spaces.
    const QStringList esperado = {
        ReguaLista,
        CabecalhoLista,
        ReguaLista,
        QStringLiteral("7891000100103     ARROZ T1 5KG                     01   24,90   100,00"),
        QStringLiteral("0000000000017     CAFE MOIDO                       14   1234,56   2,13"),
        QStringLiteral("0000000000042     FEIJAO CARIOCA 1KG SACO PLASTI   15   8,49   -2,00"),
        ReguaLista,
        QStringLiteral("TOTAL DE PRODUTOS CADASTRADOS: 3"),
    };
    EXPECT_EQ(linhas.mid(1), esperado) << linhas.join(u'\n').toStdString();
    // The full bar is 85 characters and the division truncates: 85/3 = 28.33 gives 28, 170/3 =
    // 56.67 gives 56, and the last product gives 85.
    EXPECT_EQ(t.barras, (QList<int>{28, 56, 85}));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());

    // A second fixture, with a database of its own that holds no products. Printing it still ends
    // as Completa.
    ListaTeste vazia;
    vazia.lista.Form_Activate();
    EXPECT_EQ(vazia.lista.legendaGrade(), QStringLiteral("0 Produtos Cadastrados"));
    ASSERT_EQ(vazia.imprime(vazia.pdf("vazia.pdf")), ListaProdutos::FimImpressao::Completa);
    const QStringList v = linhasPdf(vazia.pdf("vazia.pdf"), 1);
    ASSERT_EQ(v.size(), 6) << v.join(u'\n').toStdString();
    // With no product lines between them, the rule under the header and the closing rule stand
    // together.
    EXPECT_EQ(v.mid(1), (QStringList{ReguaLista, CabecalhoLista, ReguaLista, ReguaLista,
                                     QStringLiteral("TOTAL DE PRODUTOS CADASTRADOS: 0")}));
}

TEST(ListaProdutos, BarraDeProgressoECancelamento) {
    ListaTeste t;
    for (int i = 1; i <= 100; ++i)
        t.insere(produtoLista(i, "PRODUTO", "PRODUTO", "01", "1", "1"));
    t.lista.Form_Activate();
    // 50 of 100: 50 x 85 / 100 = 42.5, 42 bars.
    ASSERT_EQ(t.imprime(t.pdf("cem.pdf")), ListaProdutos::FimImpressao::Completa);
    // One sample per product, so index 49 is the fiftieth product and index 99 the last, where the
    // bar is full.
    ASSERT_EQ(t.barras.size(), 100);
    EXPECT_EQ(t.barras[49], 42);
    EXPECT_EQ(t.barras[99], 85);

    // "Cancelar" at the third product: No lets it go on; Cancel (the default) stops it before
    // the next product, with no closing lines.
    t.barras.clear();
    // Answers are queued and used in the order given: No goes to the question asked at product 3,
    // Cancel to the one at product 5.
    t.a.msg.responder(Resposta::Nao);
    t.a.msg.responder(Resposta::Cancelar);
    // Runs inside the print loop, so btCancelar_Click is called while Imprima is still working, as
    // a click handled during printing would be.
    auto cancela = [&t](int n) {
        if (n == 3 || n == 5)
            t.lista.btCancelar_Click();
    };
    ASSERT_EQ(t.imprime(t.pdf("cancelada.pdf"), cancela), ListaProdutos::FimImpressao::Cancelada);
    // The fifth product was already printed and sampled when the question came, so five bars are
    // recorded, not four.
    EXPECT_EQ(t.barras.size(), 5);
    ASSERT_EQ(t.a.msg.caixas.size(), 2);
    // The last value is the default button, counted from 1: the third of Sim, Não, Cancelar.
    EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QString(), QStringLiteral("Cancela Impressão ?"), Icone::Nenhum,
                                        Botoes::SimNaoCancelar, 3}));
    const QStringList linhas = linhasPdf(t.pdf("cancelada.pdf"));
    EXPECT_FALSE(linhas.join(u'\n').contains(QStringLiteral("TOTAL DE PRODUTOS"))) << linhas.join(u'\n').toStdString();
    // The printing flag must also drop on the cancelled path, not just after a complete print.
    EXPECT_FALSE(t.lista.imprimindo());
}

TEST(ListaProdutos, PerguntasDaImpressoraEFalha) {
    ListaTeste t;
    QString impressora;
    Funcoes_Genericas::definirImpressoraPadrao([] { return QString(); });
    EXPECT_FALSE(t.lista.btImprimir_Click(impressora));
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QStringLiteral("Aviso"), QStringLiteral("Não existe impressora padrão."),
                                        Icone::Informacao, Botoes::Ok, 1}));

    // Replaced after the list was loaded, which shows that the printer is looked up at the click
    // and not remembered from Form_Load.
    Funcoes_Genericas::definirImpressoraPadrao([] { return QStringLiteral("HP LaserJet"); });
    // One answer for each of the three clicks below. No and Cancel both return false, and only Yes
    // lets the caller print.
    for (const Resposta r : {Resposta::Nao, Resposta::Cancelar, Resposta::Sim})
        t.a.msg.responder(r);
    EXPECT_FALSE(t.lista.btImprimir_Click(impressora));
    EXPECT_FALSE(t.lista.btImprimir_Click(impressora));
    EXPECT_TRUE(t.lista.btImprimir_Click(impressora));
    EXPECT_EQ(impressora, QStringLiteral("HP LaserJet"));
    // Box 0 is the missing-printer notice from the first click, so box 1 is the first of the three
    // questions.
    EXPECT_EQ(t.a.msg.caixas[1], (Caixa{QStringLiteral("Impressão"),
                                        QStringLiteral("Impressora padrão: HP LaserJet\nDeseja Imprimir?"),
                                        Icone::Nenhum, Botoes::SimNaoCancelar, 1}));

    // A device that cannot be written: "Erro na Impressora.", and the list goes on working.
    t.a.msg.caixas.clear();
    // The path goes through folders the test never creates, so the PDF file cannot be opened. The
    // result is Falhou with a single box, not an exception.
    EXPECT_EQ(t.imprime(t.pdf("falta/pasta/lista.pdf")), ListaProdutos::FimImpressao::Falhou);
    EXPECT_EQ(t.a.msg.textos(), QStringList{QStringLiteral("Erro na Impressora.")});
    EXPECT_FALSE(t.lista.imprimindo());
}

TEST(ListaProdutos, PesquisasPorCodigoEDescricao) {
    ListaTeste t;
    tresProdutos(t);
    // Sorts between CAFE and FEIJAO, and its apostrophe would break a search that pasted the text
    // unescaped into SQL.
    t.insere(produtoLista(5, "D'AGUA MINERAL", "AGUA", "01", "2", "1"));
    t.lista.Form_Activate();
    // Description order from the first row.
    EXPECT_EQ(t.lista.celula(ListaProdutos::Descricao), QStringLiteral("ARROZ TIPO 1 5KG"));

    // The cases share one list and depend on their order: a miss must leave the current row alone,
    // so its `descricao` is that of the last hit.
    struct Caso {
        const char* codigo;
        bool achado;
        const char* descricao; // the current row afterwards
    };
    // Codes compare as numbers, so the zeros before 42 do not matter, but "12A" is refused whole
    // and not read as 12. The last case goes from the final row back to the first, so the search
    // is not limited to rows further down.
    const Caso casos[] = {{"17", true, "CAFE MOIDO 500G"},
                          {"0000000000042", true, "FEIJAO CARIOCA"},
                          {"99", false, "FEIJAO CARIOCA"},
                          {"12A", false, "FEIJAO CARIOCA"},
                          {"", false, "FEIJAO CARIOCA"},
                          {"7891000100103", true, "ARROZ TIPO 1 5KG"}};
    for (const Caso& c : casos) {
        EXPECT_EQ(t.lista.PesquisaProduto(QString::fromLatin1(c.codigo)), c.achado) << c.codigo;
        EXPECT_EQ(t.lista.celula(ListaProdutos::Descricao), QString::fromUtf8(c.descricao)) << c.codigo;
    }

    // The search button: a code found opens its row, one not found (or not a number) a new
    // product with that code; a description's beginning, quote included, moves to its row.
    t.lista.txtProduto = QStringLiteral("17");
    // The result tells the window what to open: Linha for the current row, Novo for a blank
    // product, Nenhuma for nothing.
    EXPECT_EQ(t.lista.Command1_Click(), ListaProdutos::Abertura::Linha);
    EXPECT_TRUE(t.lista.focoNaGrade);
    t.lista.txtProduto = QStringLiteral("ABC");
    EXPECT_EQ(t.lista.Command1_Click(), ListaProdutos::Abertura::Novo);
    // The text is handed on exactly as typed, even though it is no number.
    EXPECT_EQ(t.lista.pedidoNovo(), QStringLiteral("ABC"));
    t.lista.txtProduto.clear();
    t.lista.txtDescricao = QStringLiteral("D'AG");
    // A description search only moves the current row; it opens nothing, whether it finds a match
    // or not.
    EXPECT_EQ(t.lista.Command1_Click(), ListaProdutos::Abertura::Nenhuma);
    EXPECT_EQ(t.lista.celula(ListaProdutos::Codigo), QStringLiteral("00000000000005"));
    t.lista.txtDescricao = QStringLiteral("ZZZ");
    EXPECT_EQ(t.lista.Command1_Click(), ListaProdutos::Abertura::Nenhuma);
    // Still product 5: a description without a match does not move the row, just as with codes.
    EXPECT_EQ(t.lista.celula(ListaProdutos::Codigo), QStringLiteral("00000000000005"));
    t.lista.txtDescricao.clear();
    EXPECT_EQ(t.lista.Command1_Click(), ListaProdutos::Abertura::Nenhuma);
    // Failed searches are silent, so the exit question below is the first box and can be read at
    // index 0.
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());

    // Leaving asks; only Yes leaves.
    t.a.msg.responder(Resposta::Nao);
    EXPECT_FALSE(t.lista.Command3_Click());
    t.a.msg.responder(Resposta::Sim);
    EXPECT_TRUE(t.lista.Command3_Click());
    EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QString(), QStringLiteral("Deseja sair ?"), Icone::Nenhum, Botoes::SimNao, 1}));
}

TEST(ListaProdutos, AbrirUmaLinhaNoEditor) {
    ListaTeste t;
    QVariantMap completo = produtoLista(17, "CAFE MOIDO 500G", "CAFE MOIDO", "14", "1234.56", "2.125");
    // None of these keys is in the base map, so the merge adds columns and replaces none.
    completo.insert({{QStringLiteral("DEP"), 3},
                     {QStringLiteral("UN"), QStringLiteral("UN")},
                     {QStringLiteral("IAT"), QStringLiteral("A")},
                     {QStringLiteral("IPPT"), QStringLiteral("P")},
                     {QStringLiteral("Tp_ST"), QStringLiteral("ICMS")},
                     {QStringLiteral("Tipo_Prod"), QStringLiteral("MATERIA-PRIMA")},
                     {QStringLiteral("Cod_Genero"), QStringLiteral("7")},
                     {QStringLiteral("Cod_NCM"), QStringLiteral("09012100")},
                     {QStringLiteral("CODIGO_FORN"), QStringLiteral("F-77")},
                     {QStringLiteral("CST"), QStringLiteral("000")},
                     {QStringLiteral("CFOP_ENTRADA"), QStringLiteral("1102")},
                     {QStringLiteral("UN_ENTRADA"), QStringLiteral("FARDO6")},
                     {QStringLiteral("QD_EMBALAGEM"), QStringLiteral("6")},
                     {QStringLiteral("Custo_Unitario"), QStringLiteral("10.5")},
                     {QStringLiteral("estoque_ideal"), QStringLiteral("20")}});
    t.insere(completo);
    // A product with only what a bare import leaves: no price, no genre, "a" in IAT.
    t.insere({{QStringLiteral("CODIGO"), 18}, {QStringLiteral("DESCRICAO"), QStringLiteral("CHA")},
              {QStringLiteral("IAT"), QStringLiteral("a")}});
    t.lista.Form_Activate();

    ASSERT_TRUE(t.lista.PesquisaProduto(QStringLiteral("17")));
    // The editor receives the list's address, through which clearing the editor also reaches the
    // list's search box. The list must therefore outlive it.
    EdicaoProduto e(t.a.ctx, &t.lista);
    ASSERT_TRUE(t.lista.abreNoEditor(e));
    // Called after the boxes are filled; activating in "Altera" mode must keep them, as the table
    // below checks.
    e.Form_Activate(QStringLiteral("Altera"));
    EXPECT_EQ(e.LbAcao, QStringLiteral("Altera"));
    // The code identifies the row being changed, so it is locked while altering.
    EXPECT_FALSE(e.txtCodigoHabilitado);
    // Pairs each box with its formatted text: DEP 3 becomes "03", genre 7 becomes "07", the price
    // gains a thousands point, the package quantity has five decimals and the cost two. The
    // letters A and P become ARREDONDA and PROPRIA.
    const std::pair<const QString*, const char*> caixas[] = {
        {&e.txtCodigo, "00000000000017"}, {&e.txtDescricao, "CAFE MOIDO 500G"}, {&e.txtAbreviacao, "CAFE MOIDO"},
        {&e.txtST, "14"},                 {&e.txtDEP, "03"},                    {&e.txtUnitario, "1.234,56"},
        {&e.Txt_Ret_Est, "2,13"},         {&e.TxtUN, "UN"},                     {&e.Combo3, "ICMS"},
        {&e.Combo4, "MATERIA-PRIMA"},     {&e.Txt_Codigo_Genero, "07"},         {&e.Txt_NCM, "09012100"},
        {&e.Txt_Codigo_Fornecedor, "F-77"}, {&e.Txt_CST, "000"},                {&e.Text1, "1102"},
        {&e.Txt_UN_Entrada, "FARDO6"},    {&e.Txt_QD_Embalagem, "6,00000"},     {&e.Txt_VL_UltimaCompra, "10,50"},
        {&e.Txt_Estoque_Ideal, "20,00"},  {&e.Combo1, "ARREDONDA"},             {&e.Combo2, "PROPRIA"}};
    for (const auto& [caixa, valor] : caixas)
        EXPECT_EQ(*caixa, QString::fromUtf8(valor)) << valor;
    // Saving it keeps the stock's three decimals, not the two the label shows.
    EXPECT_EQ(e.estoque(), Decimal::escalado(2125, 3));
    e.cmdOK_Click();
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Produto 00000000000017 gravado!"});
    std::optional<QVariantMap> p;
    // The return value says only that the query ran. Whether the row exists is told by `p`, so
    // both are tested before it is read.
    ASSERT_TRUE(Produtos::LeProduto(t.db(), 17, p) && p);
    EXPECT_EQ(Decimal::deVariant(p->value(QStringLiteral("QD"))), Decimal::escalado(2125, 3));
    // The editor's clearing empties the list's code box.
    EXPECT_TRUE(t.lista.txtProduto.isEmpty());

    // Empty cells open safely, with zeros where an amount is missing.
    ASSERT_TRUE(t.lista.PesquisaProduto(QStringLiteral("18")));
    EdicaoProduto vazio(t.a.ctx, &t.lista);
    ASSERT_TRUE(t.lista.abreNoEditor(vazio));
    EXPECT_EQ(vazio.txtUnitario, QStringLiteral("0,00"));
    EXPECT_EQ(vazio.Txt_Codigo_Genero, QString());
    EXPECT_EQ(vazio.Txt_QD_Embalagem, QStringLiteral("0,00000"));
    EXPECT_EQ(vazio.Txt_VL_UltimaCompra, QStringLiteral("0,00"));
    EXPECT_EQ(vazio.Txt_Estoque_Ideal, QStringLiteral("0,00"));
    // The stored "a" is not taken for "A", so the comparison is case-sensitive and falls to
    // TRUNCA. The missing IPPT likewise falls to TERCEIROS.
    EXPECT_EQ(vazio.Combo1, QStringLiteral("TRUNCA"));
    EXPECT_EQ(vazio.Combo2, QStringLiteral("TERCEIROS"));

    // "&Excluir" as the window holds it (never enabled there): No keeps the product, Yes deletes it.
    ASSERT_TRUE(t.lista.PesquisaProduto(QStringLiteral("18")));
    EdicaoProduto exclui(t.a.ctx, &t.lista);
    ASSERT_TRUE(t.lista.abreNoEditor(exclui));
    EXPECT_FALSE(exclui.cmdExcluirHabilitado);
    t.a.msg.responder(Resposta::Nao);
    // The handler is called directly because the button is disabled; it asks its question all the
    // same.
    exclui.cmdExcluir_Click();
    ASSERT_TRUE(Produtos::LeProduto(t.db(), 18, p));
    EXPECT_TRUE(p);
    t.a.msg.responder(Resposta::Sim);
    exclui.cmdExcluir_Click();
    // `p` still holds the row from the read after No, so the next check also needs LeProduto to
    // empty it when nothing is found.
    ASSERT_TRUE(Produtos::LeProduto(t.db(), 18, p));
    EXPECT_FALSE(p);
    // Deleting leaves the editor ready for a new product instead of showing the one that is gone.
    EXPECT_EQ(exclui.LbAcao, QStringLiteral("Novo"));
    EXPECT_TRUE(exclui.txtCodigo.isEmpty());
    // The title comes from TituloSistema, set in the fixture, and the default is button 2, No, so
    // a hasty Enter does not delete.
    EXPECT_EQ(t.a.msg.caixas.last(), (Caixa{QStringLiteral("Lumivo"), QStringLiteral("Deseja Excluir Produto ?"),
                                           Icone::Nenhum, Botoes::SimNao, 2}));

    // An empty list opens nothing.
    ListaTeste nada;
    nada.lista.Form_Activate();
    EdicaoProduto e2(nada.a.ctx, &nada.lista);
    // With no current row there is nothing to fill the editor from, and the call reports this by
    // returning false.
    EXPECT_FALSE(nada.lista.abreNoEditor(e2));
}

} // namespace
} // namespace lumivo::teste
