// The purchase item window's logic over fresh if.db files (and the test server's PRODUTOS for the
// network-mode lookup): the tax cuts and bases, the lookup by own and supplier code with the
// chooser and the product search's hand-back, the prefill's Null rules, the checks, and the item
// row stored with its product update in one transaction, by the stored invoice type.

#include "base/ConectaBancos.h"
#include "base/Exato.h"
#include "partners/CadastroFornecedor.h"
#include "products/PesquisaProdutos.h"
#include "products/RepositorioProdutos.h"
#include "purchases/ItemEntrada.h"
#include "purchases/NotaEntrada.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QSqlQuery>

namespace lumivo::teste {
namespace {

// Checks the item logic without a window: the tests write texts into the fields of ItemEntrada and
// call its focus and click handlers in the order an operator would set them off. The fixture
// stores a supplier; produto adds products, nota saves an invoice header and preenche looks a
// product up and fills the boxes, after which Cmd_Confirma_Venda_Click writes the item and updates
// the product. Results are read back from the database as texts, along with the messages shown and
// the control given the focus. Amounts in the fields use a comma, while values handed to the
// database use a point.
const QString FornecedorItem = QStringLiteral("11222333000181");

// The literal has to be a valid number written with a point, because the optional is dereferenced
// at once.
Decimal decItem(const char* t) { return *Decimal::deTexto(QString::fromLatin1(t)); }

// Returns the query executed but not yet on a row, so the caller has to call next() before reading
// a value. The values are bound in order to the question marks of the statement. It uses EXPECT
// because ASSERT cannot be used in a function that returns a value.
QSqlQuery consultaItem(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {}) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : valores)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q;
}

// Columns of one row as texts; NUMERIC values at the given decimals ("<null>" for Null).
QStringList linhaItem(const QSqlDatabase& db, const QString& sql, const QList<int>& casas, const QVariantList& valores = {}) {
    QSqlQuery q = consultaItem(db, sql, valores);
    QStringList r;
    // No row gives an empty list, which differs from every row expected in these tests, so a
    // missing row shows up as a plain mismatch.
    if (!q.next())
        return r;
    // The length of casas decides how many columns are read, so it needs one entry per selected
    // column: -1 for plain text, otherwise the number of decimals.
    for (int i = 0; i < casas.size(); ++i) {
        const QVariant v = q.value(i);
        // Tested before the conversion, so that a Null stays distinct from a stored zero.
        if (v.isNull())
            r << QStringLiteral("<null>");
        else if (casas[i] < 0)
            r << v.toString();
        else
            r << Exato::texto(Exato::doBanco(v, casas[i]), casas[i]);
    }
    return r;
}

// The cut goes to the lower value, not towards zero: -1.235 gives -1.24. A tail of nines is taken
// up first, so 5.66996 at three places gives 5.67 and not 5.669, while 2.349 at two places is cut
// to 2.34.
TEST(TruncarItem, CortesECasos) {
    const struct {
        const char* v;
        int d;
        const char* r;
    } casos[] = {
        {"12.35", 2, "12.35"}, {"-1.235", 2, "-1.24"}, {"2.349", 2, "2.34"}, {"1.15", 2, "1.15"},
        {"5.66996", 3, "5.67"}, {"5.6661", 2, "5.66"}, {"0", 2, "0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ItemEntrada::Truncar(decItem(c.v), c.d), decItem(c.r)) << c.v << " a " << c.d;
    // Ties go to the even digit, and the result is an integer scaled by the places: 12.345 gives
    // 1234 because 4 is even, 12.355 gives 1236 because 5 is odd.
    EXPECT_EQ(decItem("12.345").arredondadoPar(2), 1234);
    EXPECT_EQ(decItem("12.355").arredondadoPar(2), 1236);
    EXPECT_EQ(decItem("-12.345").arredondadoPar(2), -1234);
    // The floor of a negative number moves away from zero: -1.235 gives -124 hundredths.
    EXPECT_EQ(decItem("-1.235").piso(2), -124);
    EXPECT_EQ(Decimal::dividido(decItem("10.13"), decItem("12"), 3), decItem("0.844"));
    EXPECT_EQ(Decimal::dividido(decItem("3333"), decItem("99.99"), 4), decItem("33.3333"));
    // -1 / 8 is -0.125 and gives -0.13; the even rule of arredondadoPar would have given -0.12, so
    // the two are not interchangeable.
    EXPECT_EQ(Decimal::dividido(decItem("-1"), decItem("8"), 2), decItem("-0.13"));
    // A zero divisor gives an empty optional, so callers have to decide what a missing quotient
    // means; the indices further down become 0.
    EXPECT_FALSE(Decimal::dividido(decItem("1"), Decimal{}, 2).has_value());
}

// googletest builds a new fixture object for each test, so every test starts with its own
// environment and the products and invoices of one never reach another.
class ItemEntradaTeste : public ::testing::Test {
protected:
    // Stores the supplier whose CNPJ each invoice below uses. An ASSERT that fails here keeps the
    // test body from running.
    void SetUp() override {
        a.g.TituloSistema = QStringLiteral("Lumivo");
        CadastroFornecedor f(a.ctx);
        f.cnpj = FornecedorItem;
        ASSERT_TRUE(f.Pesquisa_Dados());
        f.rs = QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA");
        f.ie = QStringLiteral("110042490114");
        f.uf = QStringLiteral("SP");
        ASSERT_TRUE(f.Cmd_Gravar_Click());
    }

    // The file in the test's own folder. In network mode the invoice goes elsewhere, so those
    // tests use the connection that modoRede returns.
    QSqlDatabase db() { return a.pasta.banco(); }

    // Adds a product with a sale price of 9,90 and a stock of 5, the figure behind the stock sums
    // in the tests below.
    void produto(const QSqlDatabase& banco, qint64 codigo, const QString& descricao, const QVariantMap& extra = {}) {
        QVariantMap c{{QStringLiteral("CODIGO"), codigo},
                      {QStringLiteral("DESCRICAO"), descricao},
                      {QStringLiteral("PRECO"), QStringLiteral("9.90")},
                      {QStringLiteral("QD"), QStringLiteral("5")}};
        // An entry in extra replaces the default of the same name, and an empty QVariant stores a
        // Null, which is how a test gets a product without price or stock.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            c.insert(it.key(), it.value());
        ErroBanco erro;
        ASSERT_TRUE(Produtos::InsereProduto(banco, c, &erro)) << erro.descricao.toStdString();
    }

    // An invoice header stored by "&Validar " in the invoice window's logic.
    void nota(NotaEntrada& n, const QString& numero, const QString& tipo) {
        ASSERT_TRUE(n.Form_Activate());
        n.cnpj = FornecedorItem;
        n.Msk_CNPJ_LostFocus();
        n.numero = numero;
        // This handler is also what brings back a stored invoice when the number already exists,
        // as the test on item numbers relies on.
        n.Txt_NF_LostFocus();
        // Dates are typed as day, month and year without separators: 10122026 is stored as
        // 2026-12-10.
        n.dataEmissao = QStringLiteral("10122026");
        n.dataEntrada = QStringLiteral("11122026");
        n.cfop = QStringLiteral("1102");
        // Set before the save, because the type stored with the header decides later which way the
        // stock moves.
        n.tipo = tipo;
        ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << a.msg.textos().join(u'|').toStdString();
        ASSERT_TRUE(n.Cmd_Produto_Click());
    }

    // One item typed as the operator does: lookup, package, quantity, unit value, boxes left.
    void preenche(ItemEntrada& i, qint64 codigo, const QString& qd, const QString& unit,
                  const QString& embalagem = QStringLiteral("12,0000")) {
        // The lookup comes first because it fills the boxes from the product; anything typed
        // earlier would be overwritten.
        i.codigo = QString::number(codigo);
        // Needs a code with a single match. One that is also another product's supplier code gives
        // Varios and ends the helper here.
        ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou) << a.msg.textos().join(u'|').toStdString();
        i.codFornecedor = QStringLiteral("555");
        i.ncm = QStringLiteral("22021000");
        i.qdEmbalagem = embalagem;
        i.cst = QStringLiteral("000");
        i.cfop = QStringLiteral("1102");
        i.qd = qd;
        // Each lost focus works out the total again, so it is right once both the quantity and the
        // unit value have been entered.
        i.Txt_Qd_LostFocus();
        i.valorUnit = unit;
        i.Txt_Val_Unit_LostFocus();
        i.nVenda = QStringLiteral("15,90");
    }

    // Network mode on the test server: the lookup then reads the server's products and the
    // invoice goes to the data folder's file, which this returns.
    QSqlDatabase modoRede(const BancoServidor& servidor) {
        // The settings have to be in place before any invoice or item object is used, since they
        // decide which database is read and which is written.
        a.g.ModoRede = true;
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.g.ServidorBD = servidor.config();
        a.g.PathDados = QStringLiteral("C:\\Dados");
        // The configured folder is a Windows path; FontePastaDados turns it into the place
        // actually used, and that folder has to exist before the file can be created in it.
        const FonteDados dados = Funcoes_Genericas::FontePastaDados(a.ctx);
        EXPECT_TRUE(QDir().mkpath(dados.caminho));
        ErroBanco erro;
        EXPECT_TRUE(Banco::criarArquivoLocal(dados.caminho, scriptLocal(), &erro)) << erro.descricao.toStdString();
        // The caller checks that the connection is open, as a failure above is reported without
        // stopping the test.
        return Banco::conexao(dados);
    }

    // Shared by every object of a test. The windows' logic keeps working on this context, so it
    // has to outlive them, which a fixture member does.
    AmbienteTeste a;
};

TEST_F(ItemEntradaTeste, BasesEValoresDosTributos) {
    // No header is saved and no product looked up: these calculations work on the fields and
    // indices alone.
    NotaEntrada n(a.ctx);
    ItemEntrada i(a.ctx, n);
    i.valorTotal = QStringLiteral("100,00");
    i.IndiceBC = Decimal::inteiro(100);
    i.icms = QStringLiteral("18,00");
    i.IndiceBCST = Decimal::inteiro(140);
    i.icmsST = QStringLiteral("18,00");
    // The indices are percentages of the total. 100,00 at 140 % is the ST base of 140,00; 18 % of
    // it is 25,20, and taking off the ICMS of 18,00 leaves the ST value of 7,20.
    i.Calcula_BC();
    EXPECT_EQ(i.bcICMS, QStringLiteral("100,00"));
    EXPECT_EQ(i.vlICMS, QStringLiteral("18,00"));
    EXPECT_EQ(i.bcST, QStringLiteral("140,00"));
    EXPECT_EQ(i.vlST, QStringLiteral("7,20"));
    EXPECT_EQ(i.vlIPI, QStringLiteral("0,00")); // no IPI index: the box stays

    // No ICMS index: nothing is subtracted from the ST.
    i.IndiceBC = Decimal{};
    i.Calcula_BC();
    EXPECT_EQ(i.vlST, QStringLiteral("25,20"));
    // IPI at 10 % of 33,33 is cut, not rounded.
    i.IndiceIPI = Decimal::inteiro(10);
    i.valorTotal = QStringLiteral("33,35");
    // 10 % of 33,35 is 3,335, and the third decimal is dropped. Rounding would have given 3,34.
    i.Calcula_BC();
    EXPECT_EQ(i.vlIPI, QStringLiteral("3,33"));

    // A base of 33,33 at 17 % gives 5,66 on entering the value box.
    i.bcICMS = QStringLiteral("33,33");
    i.icms = QStringLiteral("17,00");
    // Works from the base in the box, not from the total: 33,33 x 17 % = 5,6661, cut to 5,66.
    i.Txt_VL_ICMS_GotFocus();
    EXPECT_EQ(i.vlICMS, QStringLiteral("5,66"));

    // A typed base changes the index; a zero total gives index 0.
    i.valorTotal = QStringLiteral("99,99");
    i.Txt_BC_ICMS_LostFocus();
    // 33,33 / 99,99 x 100, kept at ten decimals, so that applying the index to the total gives the
    // typed base back.
    EXPECT_EQ(i.IndiceBC.textoExato(), QStringLiteral("33.3333333333"));
    i.bcST = QStringLiteral("50,00");
    i.Txt_BC_ICMS_ST_LostFocus();
    // 50,00 / 99,99 x 100 is 50,0050005. The ST index is held at two decimals, unlike the ICMS
    // one, and rounds to 50,01.
    EXPECT_EQ(i.IndiceBCST, decItem("50.01"));
    i.valorTotal = QStringLiteral("0,00");
    i.Txt_BC_ICMS_LostFocus();
    i.Txt_BC_ICMS_ST_LostFocus();
    EXPECT_TRUE(i.IndiceBC.zero() && i.IndiceBCST.zero());

    // Quantity: only "0,0000" becomes "1,0000"; the total follows quantity x unit value.
    i.qd = QStringLiteral("0,000");
    // One decimal short of the exact text, so the quantity is left alone: the replacement goes by
    // the text and not by the value being zero.
    i.valorUnit = QStringLiteral("2,000000");
    i.Txt_Qd_LostFocus();
    EXPECT_EQ(i.qd, QStringLiteral("0,000"));
    i.qd = QStringLiteral("0,0000");
    i.Txt_Qd_LostFocus();
    EXPECT_EQ(i.qd, QStringLiteral("1,0000"));
    // Follows from the corrected quantity, 1 x 2,000000. The correction therefore has to come
    // before the total is worked out.
    EXPECT_EQ(i.valorTotal, QStringLiteral("2,00"));

    // A digit pushes the others one place left, so "0,0015" and 0 give "0,0150", and the thousands
    // points are set anew: "1.234,56" and 7 give "12.345,67". A letter changes nothing, and
    // backspace drops the last digit, so "0,15" becomes "0,01".
    const struct {
        const char* antes;
        QChar tecla;
        int casas;
        const char* depois;
    } teclas[] = {
        {"0,0000", u'1', 4, "0,0001"}, {"0,0001", u'5', 4, "0,0015"}, {"0,0015", u'0', 4, "0,0150"},
        {"0,0150", u'x', 4, "0,0150"}, {"0,000000", u'7', 6, "0,000007"}, {"1.234,56", u'7', 2, "12.345,67"},
        {"0,15", u'\b', 2, "0,01"},
    };
    for (const auto& t : teclas)
        EXPECT_EQ(ItemEntrada::teclaValor(QString::fromUtf8(t.antes), false, t.tecla, t.casas), QString::fromUtf8(t.depois))
            << t.antes;
}

TEST_F(ItemEntradaTeste, ConsultaPorCodigoProprioEDoFornecedor) {
    // Three products around the same digits: 123 as an own code, 123 as the supplier code of 900,
    // and 00123 as the supplier code of 901.
    produto(db(), 123, QStringLiteral("BISCOITO"));
    produto(db(), 900, QStringLiteral("AGUA MINERAL"), {{QStringLiteral("CODIGO_FORN"), QStringLiteral("123")}});
    produto(db(), 901, QStringLiteral("CAFE"), {{QStringLiteral("CODIGO_FORN"), QStringLiteral("00123")}});
    NotaEntrada n(a.ctx);
    nota(n, QStringLiteral("10"), TipoNotaEntrada::Entrada);
    ItemEntrada i(a.ctx, n);
    EXPECT_EQ(i.rotuloValorUnit(), QStringLiteral("Valor Compra"));
    EXPECT_TRUE(i.precoVisivel());

    i.codigo = QStringLiteral("00123");
    // The typed zeros are dropped before the comparison, so 900 and 123 match, but 901 does not,
    // as its supplier code is stored with the zeros.
    ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Varios);
    ASSERT_EQ(i.correspondencias.size(), 2);
    // The order matters to the chooser, which lists the matches by row: the window tests pick row
    // 0 for 900 and row 1 for 123.
    EXPECT_EQ(i.correspondencias[0].first, 900);
    EXPECT_EQ(i.correspondencias[1].first, 123);
    // The chooser's "&Fechar" on the second row takes that product.
    i.escolheProduto(i.correspondencias[1].first);
    // Choosing a product does the rest of a normal lookup: it records the code found, fills the
    // boxes and disables the search button.
    EXPECT_EQ(i.produto, 123);
    EXPECT_EQ(i.descricao, QStringLiteral("BISCOITO"));
    EXPECT_FALSE(i.consultarHabilitado);

    // Empty, more digits than a code holds, and no match.
    i.codigo.clear();
    EXPECT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Falhou);
    EXPECT_EQ(i.Txt_Cod_Vestrak_Enter(), ItemEntrada::Busca::Falhou);
    // Nineteen digits. The lookup fails and the box is emptied, so the rejected number is not left
    // for the next attempt.
    i.codigo = QStringLiteral("1234567890123456789");
    EXPECT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Falhou);
    EXPECT_TRUE(i.codigo.isEmpty());
    EXPECT_EQ(a.msg.textos(), (QStringList{QStringLiteral("Entre com o código do Produto!"),
                                           QStringLiteral("Código Invalido!"),
                                           QStringLiteral("Produto não encontrado, favor realizar nova Pesquisa")}));
    // The first message is shown without a title, the second with the system's.
    EXPECT_EQ(a.msg.caixas[0].titulo, QString());
    EXPECT_EQ(a.msg.caixas[1].titulo, QStringLiteral("Lumivo"));

    // The product search hands the chosen code back (origin 2).
    i.Cmd_Consultar_Prod_Click();
    // This number tells the product search which window asked, and so where the chosen code has to
    // go.
    EXPECT_EQ(a.g.OrigemPesquisaProduto, 2);
    // The item logic is passed to the search as the receiver, and btTransferir_Click writes the
    // code into it.
    PesquisaProdutos pesquisa(a.ctx, nullptr, &i);
    pesquisa.Form_Load();
    pesquisa.txtProduto = QStringLiteral("CAFE");
    pesquisa.Command1_Click();
    pesquisa.btTransferir_Click();
    EXPECT_TRUE(pesquisa.fechada());
    EXPECT_EQ(i.codigo, QStringLiteral("901"));
    // The transfer fills in the code alone. The product's data comes with the lookup that follows,
    // as it would after typing.
    EXPECT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
    EXPECT_EQ(i.descricao, QStringLiteral("CAFE"));
}

TEST_F(ItemEntradaTeste, PreenchimentoComNulos) {
    // The values have fewer or more decimals than their boxes, to show the format of each: 12.5
    // becomes "12,500000", 6 becomes "6,0000" and 17.5 becomes "17,50".
    produto(db(), 1, QStringLiteral("COM COMPRA"),
            {{QStringLiteral("CST"), QStringLiteral("060")},
             {QStringLiteral("CFOP_ENTRADA"), QStringLiteral("1403")},
             {QStringLiteral("UN_ENTRADA"), QStringLiteral("CX")},
             {QStringLiteral("VALOR_COMPRA"), QStringLiteral("12.5")},
             {QStringLiteral("QD_EMBALAGEM"), QStringLiteral("6")},
             {QStringLiteral("ST_ENTRADA"), QStringLiteral("18")},
             {QStringLiteral("Indice_BC"), QStringLiteral("33.333333")},
             {QStringLiteral("ST_ICMS_ST"), QStringLiteral("17.5")}});
    // Price and stock are set to Null explicitly, since the helper would otherwise store 9,90 and
    // 5.
    produto(db(), 2, QStringLiteral("SEM NADA"), {{QStringLiteral("PRECO"), QVariant()}, {QStringLiteral("QD"), QVariant()}});
    NotaEntrada n(a.ctx);
    nota(n, QStringLiteral("11"), TipoNotaEntrada::Entrada);
    ItemEntrada i(a.ctx, n);
    i.codigo = QStringLiteral("1");
    ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
    EXPECT_EQ(i.valorUnit, QStringLiteral("12,500000"));
    EXPECT_EQ(i.qdEmbalagem, QStringLiteral("6,0000"));
    EXPECT_EQ(i.icms, QStringLiteral("18,00"));
    EXPECT_EQ(i.icmsST, QStringLiteral("17,50"));
    // Stored with six decimals but taken at two on the lookup, so 33.333333 is used as 33.33.
    EXPECT_EQ(i.IndiceBC, decItem("33.33"));
    EXPECT_EQ(i.foco, ItemEntrada::Controle::CodFornecedor);

    // The next product has Null purchase data: CST, CFOP and unit keep the previous text.
    i.codigo = QStringLiteral("2");
    // The same object is used again without clearing it, which is what makes the carried-over
    // texts visible.
    ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
    EXPECT_EQ(i.cst, QStringLiteral("060"));
    EXPECT_EQ(i.cfop, QStringLiteral("1403"));
    EXPECT_EQ(i.un, QStringLiteral("CX"));
    EXPECT_EQ(i.valorUnit, QStringLiteral("0.000000"));
    EXPECT_EQ(i.qdEmbalagem, QStringLiteral("0,0000"));
    // The amounts, unlike those three texts, fall to zero, so no rate, price or stock of the
    // previous product remains on the new one.
    EXPECT_EQ(i.icms, QStringLiteral("0,00"));
    EXPECT_EQ(i.preco, QStringLiteral("0,00"));
    EXPECT_EQ(i.estoque, QStringLiteral("0,00"));
    EXPECT_TRUE(i.IndiceBC.zero());
    // The package quantity multiplies the stock movement and divides the unit cost, so an item
    // cannot be confirmed while it is zero.
    EXPECT_FALSE(i.Cmd_Confirma_Venda_Click());
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("Quantidade da embalagem não informada!"));
}

TEST_F(ItemEntradaTeste, ChecagensDoItem) {
    produto(db(), 7, QStringLiteral("PRODUTO"), {{QStringLiteral("PRECO"), QVariant()}});
    NotaEntrada n(a.ctx);
    nota(n, QStringLiteral("12"), TipoNotaEntrada::Entrada);
    ItemEntrada i(a.ctx, n);
    // Starts from an item that would pass, then spoils one box at a time, so each refusal has a
    // single cause.
    preenche(i, 7, QStringLiteral("1,0000"), QStringLiteral("3,000000"));
    // The supplier code takes digits alone; the letter is enough for a refusal.
    i.codFornecedor = QStringLiteral("A55");
    EXPECT_FALSE(i.Cmd_Confirma_Venda_Click());
    i.codFornecedor = QStringLiteral("55");
    i.nVenda = QStringLiteral("0,00");
    EXPECT_FALSE(i.Cmd_Confirma_Venda_Click());
    i.nVenda = QStringLiteral("1,00");
    i.cst.clear();
    EXPECT_FALSE(i.Cmd_Confirma_Venda_Click());
    // One message per attempt: the checks stop at the first box that fails, and the focus goes to
    // that box.
    EXPECT_EQ(a.msg.textos(), (QStringList{QStringLiteral("Entre com o Código do Fornecedor\r\nOu Consulta Não Realizada"),
                                           QStringLiteral("Preço de Venda do Produto Inválido"),
                                           QStringLiteral("CST Inválido")}));
    EXPECT_EQ(i.foco, ItemEntrada::Controle::CST);
    // The CFOP as the header takes it: four digits, none led by 0.
    i.cst = QStringLiteral("000");
    // In turn: empty, three digits, four digits led by 0, and a letter O in the place of a zero.
    for (const char* cfop : {"", "102", "0102", "11O2"}) {
        SCOPED_TRACE(cfop);
        // The recorded messages add up over the test, so they are cleared for the comparison with
        // a single one.
        a.msg.caixas.clear();
        i.cfop = QString::fromLatin1(cfop);
        EXPECT_FALSE(i.Cmd_Confirma_Venda_Click());
        EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("CFOP Inválido")});
        EXPECT_EQ(i.foco, ItemEntrada::Controle::CFOP);
    }
    EXPECT_EQ(consultaItem(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_EntradaXItem")).next(), true);
    QSqlQuery c = consultaItem(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_EntradaXItem"));
    ASSERT_TRUE(c.next());
    // None of the refused attempts above left a row.
    EXPECT_EQ(c.value(0).toInt(), 0);

    // An exit hides the sale price, and its check with it.
    NotaEntrada saida(a.ctx);
    nota(saida, QStringLiteral("13"), TipoNotaEntrada::Saida);
    ItemEntrada s(a.ctx, saida);
    EXPECT_EQ(s.rotuloValorUnit(), QStringLiteral("Valor Venda"));
    EXPECT_FALSE(s.precoVisivel());
    preenche(s, 7, QStringLiteral("1,0000"), QStringLiteral("3,000000"));
    // preenche has set 15,90, so the zero has to come after it. The same value was refused on the
    // entry above.
    s.nVenda = QStringLiteral("0,00");
    EXPECT_TRUE(s.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
}

TEST_F(ItemEntradaTeste, ItemGravadoEProdutoAtualizado) {
    // Stock 5, supplier code 777 and an IPI index of 5, all different from what preenche types, so
    // the rows read back show which value came from the boxes and which from the product.
    produto(db(), 40, QStringLiteral("REFRIGERANTE"),
            {{QStringLiteral("CODIGO_FORN"), QStringLiteral("777")},
             {QStringLiteral("Indice_IPI"), QStringLiteral("5")},
             {QStringLiteral("ST_IPI"), QStringLiteral("5")}});
    NotaEntrada n(a.ctx);
    nota(n, QStringLiteral("20"), TipoNotaEntrada::Entrada);
    ItemEntrada i(a.ctx, n);
    preenche(i, 40, QStringLiteral("2,5000"), QStringLiteral("10,126000"));
    // 2,5 x 10,126 = 25,315, which is rounded to 25,32; the total is not cut as the tax values
    // are.
    EXPECT_EQ(i.valorTotal, QStringLiteral("25,32"));
    i.bcICMS = QStringLiteral("25,32");
    i.icms = QStringLiteral("18,00");
    // 25,32 x 18 % = 4,5576, cut to 4,55, the ICMS value expected in the item row.
    i.Txt_VL_ICMS_GotFocus();
    i.cst = QStringLiteral("60");
    i.bcST = QStringLiteral("35,45");
    i.icmsST = QStringLiteral("18,00");
    EXPECT_EQ(i.vlIPI, QStringLiteral("1,26")); // the product's IPI index of 5 % on 25,32, cut
    i.vlIPI = QStringLiteral("0,00");
    // The 2,5 packages of 12 add 30 units, taking the stock from 5 to 35. The unit cost is 10,13 /
    // 12 = 0,844, and the ST index is worked out from the typed base: 35,45 / 25,32 x 100 =
    // 140,0079, stored as 140,01.
    ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
    // The boxes are emptied after the rows are stored; a failed confirmation keeps them, as a
    // later test shows.
    EXPECT_TRUE(i.codigo.isEmpty());
    EXPECT_EQ(i.foco, ItemEntrada::Controle::Codigo);

    // Est_Ant is the stock before this item, so 5 and not 35. Cod_Forn holds the code the product
    // had until now, 777, while the typed 555 goes to the product. Data is the issue date, not the
    // entry date of the 11th.
    EXPECT_EQ(linhaItem(db(),
                        QStringLiteral("SELECT NF, CNPJ, N_Item, Codigo, QD_Item_NF, Vlr_Item_NF, Valor_Total, QD, "
                                       "Valor_Unit, Tipo, Cod_Forn, CFOP, CST, Valor_ICMS, Est_Ant, Data FROM "
                                       "Tb_EntradaXItem"),
                        {-1, -1, -1, -1, 4, 6, 2, 6, 3, -1, -1, -1, -1, 2, 3, -1}),
              (QStringList{"20", FornecedorItem, "1", "40", "2,5000", "10,126000", "25,32", "30,000000", "0,844", "1",
                           "777", "1102", "60", "4,55", "5,000", "2026-12-10"}));
    // CST 60 counts as 060; the IPI value "0,00" keeps the earlier IPI index.
    EXPECT_EQ(linhaItem(db(),
                        QStringLiteral("SELECT QD, PRECO, CODIGO_FORN, Cod_NCM, QD_EMBALAGEM, VALOR_COMPRA, Custo_Unitario, "
                                       "ST_ENTRADA, CST, CFOP_ENTRADA, UN_ENTRADA, Indice_BC, Indice_BC_ST, ST_ICMS_ST, "
                                       "Indice_IPI, ST_IPI, DATA_COMPRA FROM PRODUTOS WHERE CODIGO = 40"),
                        {3, 2, -1, -1, 4, 2, 3, 2, -1, -1, -1, 4, 2, 2, 2, 2, -1}),
              (QStringList{"35,000", "15,90", "555", "22021000", "12,0000", "10,13", "0,844", "18,00", "060", "1102",
                           "UN", "100,0000", "140,01", "18,00", "5,00", "5,00", "2026-12-10"}));
    // The invoice window's totals follow the items.
    EXPECT_EQ(n.totalProdutos, QStringLiteral("25,32"));
    EXPECT_EQ(n.baseICMS, QStringLiteral("25,32"));
    EXPECT_EQ(n.totalNota, QStringLiteral("25,32"));
    // The invoice object is brought up to date by the confirmation itself, without being opened
    // again.
    EXPECT_EQ(n.itens().contagem(), 1);
}

// The stock by the stored invoice type: 2 packages of 12 on a stock of 5.
TEST_F(ItemEntradaTeste, EstoquePeloTipoGravado) {
    // An entry gives 5 + 24 = 29 and an exit 5 - 24 = -19, so a stock may go below zero.
    // SaidaCupom leaves the stock at 5. The item's own Tipo is 1 for an entry and Null for both
    // exits.
    const struct {
        QString tipo;
        const char* estoque;
        const char* tipoItem;
    } casos[] = {
        {TipoNotaEntrada::Entrada, "29,000", "1"},
        {TipoNotaEntrada::Saida, "-19,000", "<null>"},
        {TipoNotaEntrada::SaidaCupom, "5,000", "<null>"},
    };
    // Serves as product code and invoice number alike, so each round has a product with an
    // untouched stock and an invoice of its own.
    qint64 codigo = 50;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo.toStdString());
        ++codigo;
        produto(db(), codigo, QStringLiteral("PRODUTO %1").arg(codigo));
        NotaEntrada n(a.ctx);
        nota(n, QString::number(codigo), c.tipo);
        // The list shown afterwards does not change the direction.
        n.tipo = TipoNotaEntrada::Saida;
        ItemEntrada i(a.ctx, n);
        preenche(i, codigo, QStringLiteral("2,0000"), QStringLiteral("1,000000"));
        ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
        EXPECT_EQ(linhaItem(db(), QStringLiteral("SELECT QD FROM PRODUTOS WHERE CODIGO = ?"), {3}, {codigo}),
                  QStringList{QString::fromLatin1(c.estoque)});
        EXPECT_EQ(linhaItem(db(), QStringLiteral("SELECT Tipo FROM Tb_EntradaXItem WHERE Codigo = ?"), {-1}, {codigo}),
                  QStringList{QString::fromLatin1(c.tipoItem)});
    }
}

// An outgoing item moves stock only: the product keeps its last purchase's value, cost, date,
// ICMS, CFOP and sale price, whichever outgoing type the note has.
TEST_F(ItemEntradaTeste, SaidaNaoMudaDadosDeCompra) {
    // The six columns a purchase sets and an exit has to leave alone; the stock is left out
    // because it does move.
    const QString compra = QStringLiteral(
        "SELECT VALOR_COMPRA, Custo_Unitario, DATA_COMPRA, ST_ENTRADA, CFOP_ENTRADA, PRECO FROM PRODUTOS WHERE CODIGO = ?");
    qint64 codigo = 140;
    for (const QString& tipo : {TipoNotaEntrada::Saida, TipoNotaEntrada::SaidaCupom}) {
        SCOPED_TRACE(tipo.toStdString());
        ++codigo;
        produto(db(), codigo, QStringLiteral("PRODUTO %1").arg(codigo));
        NotaEntrada entrada(a.ctx);
        // Ten times the code for the entry and one more for the exit: 1410 and 1411, then 1420 and
        // 1421, so no two invoices share a number.
        nota(entrada, QString::number(codigo * 10), TipoNotaEntrada::Entrada);
        ItemEntrada e(a.ctx, entrada);
        preenche(e, codigo, QStringLiteral("1,0000"), QStringLiteral("2,000000"));
        // 12 % here and 18 % on the exit, so an ICMS rate taken from the exit would be noticed.
        e.icms = QStringLiteral("12,00");
        ASSERT_TRUE(e.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
        const QStringList depoisDaCompra = linhaItem(db(), compra, {2, 3, -1, 2, -1, 2}, {codigo});
        // Checked for itself first, so the comparison at the end is not between two rows that were
        // never filled: the cost is 2,00 / 12 = 0,167, and the sale price has moved from 9,90 to
        // the typed 15,90.
        EXPECT_EQ(depoisDaCompra, (QStringList{"2,00", "0,167", "2026-12-10", "12,00", "1102", "15,90"}));

        // Filled in by hand because nota() always uses the entry's CFOP and dates, and this header
        // needs its own.
        NotaEntrada saida(a.ctx);
        ASSERT_TRUE(saida.Form_Activate());
        saida.cnpj = FornecedorItem;
        saida.Msk_CNPJ_LostFocus();
        saida.numero = QString::number(codigo * 10 + 1);
        saida.Txt_NF_LostFocus();
        saida.dataEmissao = saida.dataEntrada = QStringLiteral("20122026");
        saida.cfop = QStringLiteral("5102");
        saida.tipo = tipo;
        ASSERT_TRUE(saida.Cmd_Grava_NF_Click()) << a.msg.textos().join(u'|').toStdString();
        ItemEntrada s(a.ctx, saida);
        // The unit value of 9,00 differs from the purchase's 2,00, so it would change both the
        // purchase value and the cost if the exit wrote them.
        preenche(s, codigo, QStringLiteral("1,0000"), QStringLiteral("9,000000"));
        s.icms = QStringLiteral("18,00");
        s.cfop = QStringLiteral("5102");
        ASSERT_TRUE(s.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
        EXPECT_EQ(linhaItem(db(), compra, {2, 3, -1, 2, -1, 2}, {codigo}), depoisDaCompra);
    }
}

// The header's ICMS base and value follow the items' own (a base cut to half here), so the
// invoice closes valid; a CFOP of three digits is refused at the header.
TEST_F(ItemEntradaTeste, CabecalhoComBaseEIcmsDosItens) {
    produto(db(), 150, QStringLiteral("PRODUTO"));
    NotaEntrada n(a.ctx);
    ASSERT_TRUE(n.Form_Activate());
    n.cnpj = FornecedorItem;
    n.Msk_CNPJ_LostFocus();
    n.numero = QStringLiteral("70");
    n.Txt_NF_LostFocus();
    n.dataEmissao = QStringLiteral("10122026");
    n.dataEntrada = QStringLiteral("11122026");
    // Three digits first, then corrected on the same object, to show that a refused header can be
    // put right and saved.
    n.cfop = QStringLiteral("102");
    EXPECT_FALSE(n.Cmd_Grava_NF_Click());
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("CFOP Inválido")});
    EXPECT_EQ(n.foco, NotaEntrada::Controle::CFOP);
    n.cfop = QStringLiteral("1102");
    ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << a.msg.textos().join(u'|').toStdString();

    ItemEntrada i(a.ctx, n);
    preenche(i, 150, QStringLiteral("10,0000"), QStringLiteral("10,000000"));
    // Half the total of 100,00. At 18 % it gives 9,00, where a header worked out from the total
    // would show 18,00.
    i.bcICMS = QStringLiteral("50,00");
    i.icms = QStringLiteral("18,00");
    i.Txt_VL_ICMS_GotFocus();
    ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
    // The base and the ICMS are added up from the items, while the invoice total stays at the full
    // 100,00.
    EXPECT_EQ((QStringList{n.totalProdutos, n.baseICMS, n.valorICMS, n.totalNota}),
              (QStringList{"100,00", "50,00", "9,00", "100,00"}));
    // The refused CFOP has left its message in the list, which has to be empty for the check after
    // closing.
    a.msg.caixas.clear();
    n.Cmd_Finalizar_Click();
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(linhaItem(db(), QStringLiteral("SELECT b_Calculo, V_ICMS, Valor_NF, Validada FROM Tb_Entrada WHERE NF = 70"),
                        {2, 2, 2, -1}),
              (QStringList{"50,00", "9,00", "100,00", "0"}));
}

TEST_F(ItemEntradaTeste, ProdutoAusenteNaBaseDaEntradaNaoGravaNada) {
    produto(db(), 60, QStringLiteral("PRODUTO"));
    NotaEntrada n(a.ctx);
    nota(n, QStringLiteral("30"), TipoNotaEntrada::Entrada);
    ItemEntrada i(a.ctx, n);
    preenche(i, 60, QStringLiteral("2,0000"), QStringLiteral("1,000000"));
    // Removed after the lookup, so the boxes hold a product that no longer exists when the item is
    // confirmed.
    consultaItem(db(), QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO = 60"));
    EXPECT_FALSE(i.Cmd_Confirma_Venda_Click());
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("Problemas na Atuaização da Tabela PRODUTOS durante a Entrada de NF"));
    QSqlQuery c = consultaItem(db(), QStringLiteral("SELECT COUNT(*) FROM Tb_EntradaXItem"));
    ASSERT_TRUE(c.next());
    // The item row and the product update stand or fall together: with no product to update, the
    // item is not kept either.
    EXPECT_EQ(c.value(0).toInt(), 0);
    EXPECT_EQ(i.codigo, QStringLiteral("60")); // the boxes keep what was typed
}

TEST_F(ItemEntradaTeste, NumeroDoItemDepoisDoMaiorETotalZero) {
    produto(db(), 70, QStringLiteral("PRODUTO"));
    NotaEntrada n(a.ctx);
    nota(n, QStringLiteral("40"), TipoNotaEntrada::Entrada);
    // A new item object each round on the same invoice, as when the window is opened again; the
    // items get the numbers 1, 2 and 3.
    for (int k = 0; k < 3; ++k) {
        ItemEntrada i(a.ctx, n);
        preenche(i, 70, QStringLiteral("1,0000"), QStringLiteral("2,000000"));
        ASSERT_TRUE(i.Cmd_Confirma_Venda_Click());
    }
    // The first item deleted; the invoice reopened: the next number is after the highest.
    n.ItemJanelaFechada();
    // The answer has to be queued before the click, because the deletion asks for confirmation and
    // waits for a reply.
    a.msg.responder(Resposta::Sim);
    n.Cmd_Excluir_Produtos_Click(0);
    // A second object that knows nothing of the first, so the next number has to come from the
    // stored rows.
    NotaEntrada reaberta(a.ctx);
    ASSERT_TRUE(reaberta.Form_Activate());
    reaberta.cnpj = FornecedorItem;
    reaberta.Msk_CNPJ_LostFocus();
    reaberta.numero = QStringLiteral("40");
    reaberta.Txt_NF_LostFocus();
    ItemEntrada i(a.ctx, reaberta);
    preenche(i, 70, QStringLiteral("1,0000"), QStringLiteral("0,000000"));
    EXPECT_EQ(i.valorTotal, QStringLiteral("0,00"));
    // An IPI value on a total of zero would mean dividing by zero to get its index.
    i.vlIPI = QStringLiteral("1,00");
    ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
    QSqlQuery q = consultaItem(db(), QStringLiteral("SELECT N_Item FROM Tb_EntradaXItem ORDER BY N_Item"));
    QStringList numeros;
    while (q.next())
        numeros << q.value(0).toString();
    // Items 2 and 3 were left. Counting the rows would have given 3 again, a number already taken;
    // the highest plus one gives 4.
    EXPECT_EQ(numeros, (QStringList{"2", "3", "4"}));
    // A zero total gives indices of 0.
    EXPECT_EQ(linhaItem(db(), QStringLiteral("SELECT Indice_BC, Indice_IPI FROM PRODUTOS WHERE CODIGO = 70"), {2, 2}),
              (QStringList{"0,00", "0,00"}));
}

TEST_F(ItemEntradaTeste, NotaCanceladaNaoRecebeItens) {
    produto(db(), 80, QStringLiteral("PRODUTO"));
    NotaEntrada n(a.ctx);
    nota(n, QStringLiteral("50"), TipoNotaEntrada::Entrada);
    // Cancelling asks first, so the answer is queued ahead of the click.
    a.msg.responder(Resposta::Sim);
    n.Cmd_Cancelar_Click();
    ASSERT_EQ(n.status, QStringLiteral("CANCELADA"));
    ItemEntrada i(a.ctx, n);
    // The lookup and the boxes still work on a cancelled invoice; the refusal comes at the
    // confirmation.
    preenche(i, 80, QStringLiteral("2,0000"), QStringLiteral("1,000000"));
    EXPECT_FALSE(i.Cmd_Confirma_Venda_Click());
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("NF Cancelada: não é possível incluir produtos."));
    // The stock is still the 5 the product was created with, where the two packages would have
    // made it 29.
    EXPECT_EQ(linhaItem(db(), QStringLiteral("SELECT QD FROM PRODUTOS WHERE CODIGO = 80"), {3}), QStringList{"5,000"});
}

// Network mode: the lookup reads the server's products, the item and the product update go to the
// data folder's file, the stock to both; a product only on the server is found and then refused.
TEST_F(ItemEntradaTeste, ModoRedeConsultaNoServidorEGravaNaPastaDeDados) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    QSqlDatabase pasta = modoRede(servidor);
    ASSERT_TRUE(pasta.isOpen());
    // The supplier code 4321 is stored on the server's copy alone, so finding the product through
    // it proves which database the lookup read.
    produto(servidor.banco(), 90, QStringLiteral("NO SERVIDOR E NA PASTA"), {{QStringLiteral("CODIGO_FORN"), QStringLiteral("4321")}});
    produto(servidor.banco(), 91, QStringLiteral("SO NO SERVIDOR"));
    produto(pasta, 90, QStringLiteral("NO SERVIDOR E NA PASTA"));

    NotaEntrada n(a.ctx);
    nota(n, QStringLiteral("60"), TipoNotaEntrada::Entrada);
    ItemEntrada i(a.ctx, n);
    i.codigo = QStringLiteral("4321");
    ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
    EXPECT_EQ(i.produto, 90);
    // Looks the product up again, by its own code this time, and types the item.
    preenche(i, 90, QStringLiteral("1,0000"), QStringLiteral("2,000000"));
    ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
    // One package of 12 on the stock of 5 gives 17, and the server's copy, which started at 5 too,
    // has to show the same.
    EXPECT_EQ(linhaItem(pasta, QStringLiteral("SELECT QD FROM PRODUTOS WHERE CODIGO = 90"), {3}), QStringList{"17,000"});
    // The product master's stock, the one the inventory declares, moves on the server too.
    EXPECT_EQ(linhaItem(servidor.banco(), QStringLiteral("SELECT QD FROM PRODUTOS WHERE CODIGO = 90"), {3}),
              QStringList{"17,000"});
    EXPECT_EQ(linhaItem(pasta, QStringLiteral("SELECT COUNT(*) FROM Tb_EntradaXItem"), {-1}), QStringList{"1"});

    // The lookup succeeds because the server knows product 91; the confirmation fails because the
    // data folder's file, where the product update goes, does not.
    preenche(i, 91, QStringLiteral("1,0000"), QStringLiteral("2,000000"));
    EXPECT_FALSE(i.Cmd_Confirma_Venda_Click());
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("Problemas na Atuaização da Tabela PRODUTOS durante a Entrada de NF"));
    // Still the one item of product 90.
    EXPECT_EQ(linhaItem(pasta, QStringLiteral("SELECT COUNT(*) FROM Tb_EntradaXItem"), {-1}), QStringList{"1"});
}

// The lookup keeps its statement from one lookup to the next, on either engine: each lookup
// still sees the products as they are now, through a column an upgrade adds and a connection
// another window closed.
TEST_F(ItemEntradaTeste, ConsultasSeguidasVeemAsMudancasDosProdutos) {
    // Both rounds share the fixture's context, so each has to leave the messages and the network
    // mode as it found them.
    for (const bool rede : {false, true}) {
        SCOPED_TRACE(rede ? "servidor" : "arquivo local");
        // Held for the whole round, since the connections used below need the server's database to
        // stay there; the local round leaves it empty.
        std::optional<BancoServidor> servidor;
        if (rede) {
            // Without a test server this round alone is left out, and the local one still counts.
            if (!servidorDeTeste())
                continue;
            servidor.emplace();
            ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
            ASSERT_TRUE(modoRede(*servidor).isOpen());
        }
        // The database the lookup reads, and so the one whose products are changed between
        // lookups.
        const FonteDados fonte = rede ? servidor->fonte() : a.pasta.local();
        // A schema change comes from another connection where the engine has one (the upgrades').
        const FonteDados esquema = rede ? fonte : a.pasta.local(TipoConexao::LocalODBC);
        produto(Banco::conexao(fonte), 123, QStringLiteral("BISCOITO"));
        produto(Banco::conexao(fonte), 900, QStringLiteral("AGUA MINERAL"),
                {{QStringLiteral("CODIGO_FORN"), QStringLiteral("123")}});
        produto(Banco::conexao(fonte), 77, QStringLiteral("CAFE"), {{QStringLiteral("CODIGO_FORN"), QStringLiteral("4321")}});
        NotaEntrada n(a.ctx);
        nota(n, rede ? QStringLiteral("81") : QStringLiteral("80"), TipoNotaEntrada::Entrada);
        ItemEntrada i(a.ctx, n);

        i.codigo = QStringLiteral("00123");
        ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Varios);
        ASSERT_EQ(i.correspondencias.size(), 2);
        EXPECT_EQ(i.correspondencias[0], qMakePair(qint64{900}, QStringLiteral("AGUA MINERAL")));
        EXPECT_EQ(i.correspondencias[1], qMakePair(qint64{123}, QStringLiteral("BISCOITO")));
        i.escolheProduto(123);
        EXPECT_EQ(i.descricao, QStringLiteral("BISCOITO"));
        i.codigo = QStringLiteral("4321");
        // The same kept statement with another value, this time with one match, so nothing of the
        // two earlier matches may remain.
        ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
        EXPECT_EQ(i.produto, 77);
        EXPECT_EQ(i.preco, QStringLiteral("9,90"));

        ErroBanco erro;
        // The price changes between two lookups of the same product: 9,90 before and 12,50 after.
        // A row remembered from the earlier lookup would still show 9,90.
        ASSERT_TRUE(Produtos::AtualizaProduto(Banco::conexao(fonte), 77, {{QStringLiteral("PRECO"), QStringLiteral("12.50")}},
                                              &erro));
        {
            // In a block of its own, so the query is gone and its statement released before the
            // next lookup.
            QSqlQuery alter(Banco::conexao(esquema));
            ASSERT_TRUE(alter.exec(QStringLiteral("ALTER TABLE PRODUTOS ADD COLUMN Obs_Compra VARCHAR(20)")))
                << alter.lastError().text().toStdString();
        }
        i.codigo = QStringLiteral("77");
        ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou) << a.msg.textos().join(u'|').toStdString();
        EXPECT_EQ(i.descricao, QStringLiteral("CAFE"));
        EXPECT_EQ(i.preco, QStringLiteral("12,50"));
        // Product 900 was not among the matches of the last lookup, so its data is read by code
        // and not taken from that list.
        i.escolheProduto(900);
        EXPECT_EQ(i.descricao, QStringLiteral("AGUA MINERAL"));

        // A statement does not outlive its connection, so the next lookup has to open the source
        // again and prepare anew.
        Banco::fechar(fonte);
        i.codigo = QStringLiteral("123");
        ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Varios) << a.msg.textos().join(u'|').toStdString();
        i.escolheProduto(123);
        EXPECT_EQ(i.produto, 123);
        EXPECT_EQ(i.descricao, QStringLiteral("BISCOITO"));
        i.codigo = QStringLiteral("55");
        EXPECT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Falhou);
        // The one message of the whole round: none of the lookups after the price change, the new
        // column or the closed connection reported an error.
        EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Produto não encontrado, favor realizar nova Pesquisa")});
        a.msg.caixas.clear();
        // Back to local mode, so that the context does not go on pointing at a server that ends
        // with this round.
        a.g.ModoRede = false;
    }
}

} // namespace
} // namespace lumivo::teste
