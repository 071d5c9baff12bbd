// Key F in NFC-e mode: wholesale prices over the receipt in progress on a real local file. Which
// products qualify, the re-priced rows and the day's sums, the banner texts and their waits, the
// saving sentence, the rebuilt screen; a second F; earlier receipts and cancelled items untouched.

#include "TerminalVenda.h"
#include "sale/AtacadoVenda.h"

#include <QTimer>

namespace lumivo::teste {
namespace {

using namespace CodigosTecla;

// Wholesale columns of a product, then the product list read again.
void atacado(TerminalVenda& t, int codigo, const QVariant& pode, const QVariant& preco, const QVariant& minimo) {
    executaSql(t.a.pasta.banco(),
               QStringLiteral("UPDATE PRODUTOS SET PDV_Atacado = ?, Preco_Atacado = ?, QD_Atacado = ? WHERE CODIGO = ?"),
               {pode, preco, minimo, codigo});
    ASSERT_TRUE(t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));
}

struct Espera {
    QString banner;
    int ms;
    bool operator==(const Espera&) const = default;
};
void PrintTo(const Espera& e, std::ostream* os) { *os << e.banner.toStdString() << " / " << e.ms; }

// Key F runs the step with its waits recorded (nothing really waits).
struct CaixaAtacado {
    CaixaAtacado() {
        t.teclas.rotinas.Aplica_Preco_Atacado = [this] {
            AtacadoVenda a(t.a.ctx, t.tela);
            a.espera = [this](int ms) {
                esperas << Espera{t.tela.texto(QStringLiteral("txtAguarde")), ms};
                visivel = visivel && t.tela.aguardeVisivel();
            };
            a.Aplica_Preco_Atacado();
        };
    }
    TerminalVenda t{"NFC-e", nfce()};
    QList<Espera> esperas;
    bool visivel = true;
};

QString valor(TerminalVenda& t, const QString& sql) { return t.linhas(sql.toLatin1().constData()).value(0).first().toString(); }

// 7001 sold as 3 + 2 against 5 and 7002 as 4 against 4 qualify and save 1,50 and 2,00; 7003 sold
// as 4 against 5 does not (an earlier issued note with one more and a cancelled row of ten are
// not this receipt's), nor 7004 without the flag or 7005 without a price.
TEST(AplicaPrecoAtacado, SomaPorProdutoEconomiaDeTresECinquentaReconstroiATela) {
    CaixaAtacado c;
    TerminalVenda& t = c.t;
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    atacado(t, 7001, 1, 0.70, 5);
    atacado(t, 7002, 1, 0.50, 4);
    atacado(t, 7003, 1, 0.50, 5);
    atacado(t, 7004, 0, 0.50, 1);
    atacado(t, 7005, 1, 0, 1);
    const QSqlDatabase db = t.a.pasta.banco();
    executaSql(db, QStringLiteral("INSERT INTO Tb_Cupom (Cod_Cupom, S_Fiscal, CCF, Status, Protocolo) "
                                  "VALUES (900, 'SERIE0000000000001', 99, 0, '135260000000009')"));
    executaSql(db, QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, "
                                  "Valor_Liquido, Id_Item, Status, Tp_ST, CCF) "
                                  "VALUES (900, 'SERIE0000000000001', 7003, 1, 1, 1, 1, 0, 'T01', 99)"));

    vende(t, 7001, QStringLiteral("3"));
    vende(t, 7002, QStringLiteral("4"));
    vende(t, 7003, QStringLiteral("4"));
    vende(t, 7004, QStringLiteral("6"));
    vende(t, 7005, QStringLiteral("6"));
    vende(t, 7001, QStringLiteral("2"));
    vende(t, 7001, QStringLiteral("10"));
    ASSERT_EQ(g.QuantidadeItens, 7) << t.a.msg.textos().join(" | ").toStdString();
    executaSql(db, QStringLiteral("UPDATE Tb_ItemXCupom SET Status = 1 WHERE Cod_Cupom = ? AND Id_Item = 7"), {g.CodigoCupom});
    const QVariant cupom = g.CodigoCupom;
    // The item cancellation took the ten off the day's sum; here it is done by hand.
    executaSql(db, QStringLiteral("UPDATE Tb_60D SET QD = QD - 10, Val_Liq = Val_Liq - 10 WHERE Cod_Prod = 7001"));
    // A customer typed by hand and an order being billed belong to the receipt still.
    g.ClienteCupom = {QStringLiteral("CPF: 123.456.789-09"), QStringLiteral("NOME: MARIA"), {}, {}, {}, {}, {}};
    g.ConsumidorDocumento = QStringLiteral("123.456.789-09");
    g.ConsumidorNome = QStringLiteral("MARIA");
    t.tela.MostraCli(1);
    g.CodigoPrevenda = 17;
    t.tela.ForaPedido = {17, {QStringLiteral("9999")}};
    g.ValorEconomizado = 0;

    tecla(t, 'F');

    const QString item = QStringLiteral("Aplicando valor de atacado no item : ");
    EXPECT_EQ(c.esperas, (QList<Espera>{{item + QStringLiteral("PRODUTO 7001!"), 500},
                                        {item + QStringLiteral("PRODUTO 7002!"), 500},
                                        {QStringLiteral("Você economizou R$ 3,50 nessa compra!"), 1800}}));
    EXPECT_TRUE(c.visivel) << "the banner stays up through every wait";
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(g.ValorEconomizado, 3.5);
    EXPECT_EQ(g.InformacaoAdicional, "Você economizou R$ 3,50 nessa compra!");

    const auto itens = t.linhas("SELECT Cod_Cupom, Cod_Produto, Valor_Venda, Valor_Liquido, Status FROM Tb_ItemXCupom "
                                "ORDER BY Cod_Cupom DESC, Id_Item");
    const QList<QList<double>> esperado{// product, price, net (this receipt, in item order)
                                        {7001, 0.70, 2.10}, {7002, 0.50, 2.00}, {7003, 1, 4}, {7004, 1, 6},
                                        {7005, 1, 6},       {7001, 0.70, 1.40}, {7001, 1, 10}};
    ASSERT_EQ(itens.size(), 8);
    for (qsizetype i = 0; i < esperado.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(itens[i]["COD_CUPOM"], cupom);
        EXPECT_EQ(itens[i]["COD_PRODUTO"].toDouble(), esperado[i][0]);
        EXPECT_DOUBLE_EQ(itens[i]["VALOR_VENDA"].toDouble(), esperado[i][1]);
        EXPECT_DOUBLE_EQ(itens[i]["VALOR_LIQUIDO"].toDouble(), esperado[i][2]);
    }
    EXPECT_DOUBLE_EQ(itens[7]["VALOR_VENDA"].toDouble(), 1.0) << "the issued note keeps its price";
    EXPECT_EQ(valor(t, QStringLiteral("SELECT typeof(Valor_Venda) FROM Tb_ItemXCupom WHERE Cod_Produto = 7002")), "real");
    // The day's sums lost what the rows lost.
    const auto dia = t.linhas("SELECT Cod_Prod, QD, Val_Liq FROM Tb_60D ORDER BY Cod_Prod");
    ASSERT_EQ(dia.size(), 5);
    const QList<QList<double>> somas{{7001, 5, 3.5}, {7002, 4, 2}, {7003, 4, 4}, {7004, 6, 6}, {7005, 6, 6}};
    for (qsizetype i = 0; i < somas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dia[i]["COD_PROD"].toDouble(), somas[i][0]);
        EXPECT_DOUBLE_EQ(dia[i]["QD"].toDouble(), somas[i][1]);
        EXPECT_DOUBLE_EQ(dia[i]["VAL_LIQ"].toDouble(), somas[i][2]);
    }

    // The screen rebuilt from the rows: the live items in their numbers, the new subtotal, the
    // customer, the order; the banner gone and the next item joins the receipt.
    const QStringList tela = t.cupomTela();
    EXPECT_TRUE(tela.filter(QStringLiteral("001-")).value(0).contains(QStringLiteral("PRODUTO 7001"))) << tela.join('\n').toStdString();
    EXPECT_TRUE(tela.filter(QStringLiteral("006-")).value(0).contains(QStringLiteral("PRODUTO 7001")));
    EXPECT_TRUE(tela.filter(QStringLiteral("007-")).isEmpty());
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "21,50");
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "21,50");
    EXPECT_EQ(g.ConsumidorDocumento, "123.456.789-09");
    EXPECT_EQ(t.tela.texto(QStringLiteral("lbCli2")), "NOME: MARIA");
    EXPECT_EQ(g.CodigoPrevenda, 17);
    EXPECT_EQ(t.tela.ForaPedido.codigos, QStringList{QStringLiteral("9999")});
    EXPECT_FALSE(t.tela.aguardeVisivel());
    EXPECT_TRUE(g.CupomAberto);
    vende(t, 7006, QStringLiteral("1"));
    EXPECT_EQ(t.linhas("SELECT Cod_Cupom FROM Tb_ItemXCupom WHERE Cod_Produto = 7006").value(0)["COD_CUPOM"], cupom);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_Cupom").size(), 2) << "no receipt opened";

    // A second F: the eligible products wait their turn, nothing else changes.
    const auto antes = t.linhas("SELECT * FROM Tb_ItemXCupom ORDER BY Cod_Cupom, Id_Item");
    const auto diaAntes = t.linhas("SELECT * FROM Tb_60D ORDER BY ID");
    const QStringList telaAntes = t.cupomTela();
    c.esperas.clear();
    tecla(t, 'F');
    EXPECT_EQ(c.esperas.size(), 2);
    for (const Espera& e : c.esperas)
        EXPECT_EQ(e.ms, 500);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom ORDER BY Cod_Cupom, Id_Item"), antes);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_60D ORDER BY ID"), diaAntes);
    EXPECT_EQ(t.cupomTela(), telaAntes);
    EXPECT_DOUBLE_EQ(g.ValorEconomizado, 3.5);
    EXPECT_EQ(g.InformacaoAdicional, "Você economizou R$ 3,50 nessa compra!");
}

// A product sold under two descriptions (renamed in the middle of the sale): each description's
// quantity is tested on its own, 3 and 2 against 5 do not qualify; against 3 the product does,
// and every row of it is re-priced.
TEST(AplicaPrecoAtacado, DuasDescricoesTestadasCadaUmaPorSi) {
    CaixaAtacado c;
    TerminalVenda& t = c.t;
    ASSERT_TRUE(t.ok);
    atacado(t, 7001, 1, 0.70, 5);
    vende(t, 7001, QStringLiteral("3"));
    vende(t, 7001, QStringLiteral("2"));
    ASSERT_EQ(t.a.g.QuantidadeItens, 2) << t.a.msg.textos().join(" | ").toStdString();
    executaSql(t.a.pasta.banco(), QStringLiteral("UPDATE Tb_ItemXCupom SET Descricao = 'PRODUTO 7001 NOVO' WHERE Id_Item = 2"));
    const auto precos = [&] {
        QList<double> r;
        for (const QVariantMap& l : t.linhas("SELECT Valor_Venda FROM Tb_ItemXCupom ORDER BY Id_Item"))
            r << l["VALOR_VENDA"].toDouble();
        return r;
    };

    tecla(t, 'F');
    EXPECT_TRUE(c.esperas.isEmpty());
    EXPECT_EQ(precos(), (QList<double>{1, 1}));

    atacado(t, 7001, 1, 0.70, 3);
    tecla(t, 'F');
    EXPECT_EQ(precos(), (QList<double>{0.70, 0.70}));
    EXPECT_EQ(t.a.g.InformacaoAdicional, "Você economizou R$ 1,50 nessa compra!");
}

// One product's eligibility in the product list, by its three columns and the quantity.
TEST(AplicaPrecoAtacado, VerificaAtacado) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    struct Caso {
        const char* nome;
        QVariant pode, preco, minimo;
        qint64 quantidade; // thousandths
        bool qualifica;
    };
    const QVariant nulo;
    const QList<Caso> casos{
        {"limiar igual", 1, 0.70, 5, 5000, true},      {"acima", -1, 0.70, 5, 7500, true},
        {"abaixo", 1, 0.70, 5, 4999, false},           {"sem permissão", 0, 0.70, 1, 9000, false},
        {"preço zero", 1, 0, 1, 9000, false},          {"permissão nula", nulo, 0.70, 1, 9000, false},
        {"preço nulo", 1, nulo, 1, 9000, false},       {"limiar nulo", 1, 0.70, nulo, 9000, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        atacado(t, 7001, c.pode, c.preco, c.minimo);
        EXPECT_EQ(Funcoes_NFCe::Verifica_Atacado(t.a.ctx, QStringLiteral("7001"), c.quantidade), c.qualifica);
    }
    EXPECT_FALSE(Funcoes_NFCe::Verifica_Atacado(t.a.ctx, QStringLiteral("4242"), 9000)) << "not in the list";
    atacado(t, 7001, 1, 0.704, 1);
    EXPECT_EQ(Funcoes_NFCe::PrecoAtacado(t.a.ctx, QStringLiteral("7001"), 1000), Dinheiro::centavos(70));
}

// Refusals: a totalised sale, a screen with nothing sold (the last closed receipt, still in the
// file, is not touched), and a price that saves nothing.
TEST(AplicaPrecoAtacado, RecusasESemEconomia) {
    CaixaAtacado c;
    TerminalVenda& t = c.t;
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    atacado(t, 7001, 1, 0.50, 1);
    atacado(t, 7002, 1, 1.00, 1);

    tecla(t, 'F');
    EXPECT_EQ(t.a.msg.caixas, (QList<Caixa>{{QStringLiteral("Lumivo"), QStringLiteral("Não há itens registrados!"),
                                             Icone::Informacao, Botoes::Ok, 1}}));

    vende(t, 7001, QStringLiteral("1"));
    t.paga(g.TeclaF1, QStringLiteral("100"));
    ASSERT_TRUE(t.eventos.contains(QStringLiteral("frmFechaCupom")));
    t.a.msg.caixas.clear();
    tecla(t, 'F');
    EXPECT_EQ(t.a.msg.textos(), QStringList{QStringLiteral("Não há itens registrados!")});
    EXPECT_DOUBLE_EQ(t.linhas("SELECT Valor_Venda FROM Tb_ItemXCupom").value(0)["VALOR_VENDA"].toDouble(), 1.0);

    // The wholesale price equals the retail one: rewritten, waited for, nothing to show.
    t.a.msg.caixas.clear();
    vende(t, 7002, QStringLiteral("2"));
    const QStringList tela = t.cupomTela();
    c.esperas.clear();
    tecla(t, 'F');
    EXPECT_EQ(c.esperas, (QList<Espera>{{QStringLiteral("Aguarde..."), 500}}));
    EXPECT_EQ(t.cupomTela(), tela);
    EXPECT_TRUE(g.InformacaoAdicional.isEmpty());

    g.CupomTotalizado = 1;
    tecla(t, 'F');
    EXPECT_EQ(t.a.msg.caixas.last(), (Caixa{QStringLiteral("Lumivo"), QStringLiteral("Venda Totalizada!"), Icone::Critico,
                                            Botoes::Ok, 1}));
}

// The real waits, shortened: timers run meanwhile and a key pressed during them is refused.
TEST(AplicaPrecoAtacado, TeclaDuranteAEsperaERecusada) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    atacado(t, 7001, 1, 0.50, 2);
    vende(t, 7001, QStringLiteral("2"));
    int disparos = 0;
    t.teclas.rotinas.Aplica_Preco_Atacado = [&] {
        AtacadoVenda a(t.a.ctx, t.tela);
        a.esperaItemMs = 30;
        a.esperaEconomiaMs = 30;
        QTimer::singleShot(5, [&] {
            ++disparos;
            vende(t, 7002, QStringLiteral("1"));
        });
        a.Aplica_Preco_Atacado();
    };
    tecla(t, 'F');
    EXPECT_EQ(disparos, 1);
    EXPECT_EQ(t.a.g.QuantidadeItens, 1) << "the key met the banner";
    EXPECT_EQ(t.a.g.InformacaoAdicional, "Você economizou R$ 1,00 nessa compra!");
    EXPECT_EQ(textoBrasil(t.a.g.SubTotalCupom), "1,00");
}

} // namespace
} // namespace lumivo::teste
