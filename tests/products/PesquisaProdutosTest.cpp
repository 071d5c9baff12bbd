// The product search over a small fixture: searches by code and description, find-next, the
// description's start, the captions, the three load modes, the price kind and the hand-back by
// origin; bad input; a failing query that shows the database box and returns. The list is read
// in pages from an indexed query: the last checks show the page and the query plans.

#include "products/PesquisaProdutos.h"
#include "base/Mod_ICMP.h"
#include "products/RepositorioProdutos.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QSqlQuery>

namespace lumivo::teste {
namespace {

// The sale screen as the search reaches it, recording each call.
class TelaVendaPesquisaRegistro : public TelaVendaPesquisa {
public:
    void Txt_Rede(const QString& t) override { chamadas << QStringLiteral("Txt_Rede=") + t; }
    void AguardeOn(const QString& t) override { chamadas << QStringLiteral("AguardeOn=") + t; }
    void produtoEscolhido(const QString& codigo, const QString& tipo) override {
        chamadas << QStringLiteral("produto=%1/%2").arg(codigo, tipo);
    }
    QStringList chamadas;
};

class ItemPesquisaRegistro : public JanelaItemPesquisa {
public:
    void codigoEscolhido(const QString& codigo) override { codigos << codigo; }
    QStringList codigos;
};

// Products of the search fixture, on the local file or the server.
void produtosPesquisa(const QSqlDatabase& db) {
    struct P {
        qint64 codigo;
        const char* descricao;
        double preco, atacado, qd;
        const char* referencia;
    };
    const P produtos[] = {
        {789, "ARROZ TIPO 1", 12.5, 11.0, 30, "REF-A"}, {7890, "ARROZ INTEGRAL", 9.9, 9.0, 5, "REF-B"},
        {10, "FEIJAO PRETO", 8.0, 7.5, 12, "REF-A"},    {11, "MACARRAO", 4.25, 4.0, 40, "X'%_Y"},
        {12, "OLEO 100% SOJA", 7.0, 6.5, 8, "REF-C"},   {13, "ARROZ PARBOILIZADO", 10.0, 9.5, 2, "REF-A"},
    };
    for (const P& p : produtos)
        executaSql(db,
                   QStringLiteral(
                       "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, PRECO, Preco_Atacado, QD, UN, "
                       "Referencia, Situacao_Tributaria) VALUES (?, ?, ?, ?, ?, ?, 'UN', ?, 'T03,00')"),
                   {p.codigo, QString::fromLatin1(p.descricao), QString::fromLatin1(p.descricao).left(30),
                    p.preco, p.atacado, p.qd, QString::fromLatin1(p.referencia)});
}

struct PesquisaLocal {
    PesquisaLocal() {
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.g.OrigemPesquisaProduto = 1;
        produtosPesquisa(a.pasta.banco());
    }
    // Typed as is: the search itself compares the upper-cased text.
    void digita(const QString& texto) {
        p.txtProduto = texto;
        p.Command1_Click();
    }
    QString linha() const {
        return QStringLiteral("%1|%2|%3|%4|%5").arg(p.COD, p.DESC, p.VALOR, p.Txt_Estoque, p.legenda());
    }

    AmbienteTeste a;
    TelaVendaPesquisaRegistro tela;
    ItemPesquisaRegistro entrada, nf2;
    PesquisaProdutos p{a.ctx, &tela, &entrada, &nf2};
};

TEST(PesquisaProdutos, TabelaDeBuscas) {
    struct Caso {
        const char* nome;
        bool peloInicio;
        QStringList textos;   // typed and Enter, one after the other
        const char* esperado; // COD|DESC|VALOR|Estoque|caption after the last
        QStringList caixas;
    };
    const QString cap = QStringLiteral("6 Produtos Cadastrados");
    const Caso casos[] = {
        {"código, o mesmo de novo, outro código",
         false,
         {"789", "789", "7890"},
         "7890|ARROZ INTEGRAL|R$ 9,90|5,00|",
         {}},
        {"o mesmo código de novo não busca", false, {"789", "789"}, "789|ARROZ TIPO 1|R$ 12,50|30,00|", {}},
        {"ARROZ até depois do último",
         false,
         {"ARROZ", "ARROZ", "ARROZ", "ARROZ"},
         "789|ARROZ TIPO 1|R$ 12,50|30,00|",
         {"Código Não Encontrado"}},
        {"ROZ em qualquer parte", false, {"ROZ"}, "7890|ARROZ INTEGRAL|R$ 9,90|5,00|", {}},
        {"ROZ pelo início", true, {"ROZ"}, "|||5,00|", {"Código Não Encontrado"}},
        {"ARROZ P pelo início", true, {"ARROZ P"}, "13|ARROZ PARBOILIZADO|R$ 10,00|2,00|", {}},
        {"minúsculas", false, {"feijao"}, "10|FEIJAO PRETO|R$ 8,00|12,00|", {}},
        {"% casa como digitado", false, {"100%"}, "12|OLEO 100% SOJA|R$ 7,00|8,00|", {}},
        {"aspas e sublinhado", false, {"'%_"}, "|||5,00|", {"Código Não Encontrado"}},
        {"código de 19 dígitos", false, {"1234567890123456789"}, "|||5,00|", {"Código Não Encontrado"}},
        {"caixa vazia", false, {""}, "7890|ARROZ INTEGRAL|R$ 9,90|5,00|", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PesquisaLocal t;
        t.a.g.PesquisaPeloInicio = c.peloInicio;
        t.p.Form_Load();
        EXPECT_EQ(t.p.legenda(), cap);
        for (const QString& texto : c.textos)
            t.digita(texto);
        EXPECT_EQ(t.linha(), QString::fromUtf8(c.esperado) + cap);
        EXPECT_EQ(t.a.msg.textos(), c.caixas);
    }
}

// ARROZ repeated walks its matches in description order, and past the last one the list stays
// on it; the grid's current row is the match.
TEST(PesquisaProdutos, ProcuraOProximoEmOrdemDeDescricao) {
    PesquisaLocal t;
    t.p.Form_Load();
    QStringList achados;
    for (int i = 0; i < 4; ++i) {
        t.digita(QStringLiteral("arroz"));
        achados << t.p.COD + QLatin1Char('@') + QString::number(t.p.lista().atual());
    }
    EXPECT_EQ(achados, (QStringList{"7890@0", "13@0", "789@0", "789@0"}));
    EXPECT_EQ(t.p.lista().valorAtual(QStringLiteral("Codigo")).toLongLong(), 789);
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Código Não Encontrado"});
}

TEST(PesquisaProdutos, TabelaVaziaEModos) {
    AmbienteTeste a;
    TelaVendaPesquisaRegistro tela;
    PesquisaProdutos p(a.ctx, &tela);
    p.Form_Load();
    EXPECT_EQ(p.legenda(), "0 Produtos Cadastrados");
    EXPECT_EQ(tela.chamadas, QStringList{"Txt_Rede=STAND-ALONE"});
    EXPECT_TRUE(p.colunaUnidadeVisivel());
    p.txtProduto = QStringLiteral("789");
    p.Command1_Click();
    EXPECT_EQ(a.msg.textos(), QStringList{"Código Não Encontrado"});
    // "&Confirmar" on an empty list hands nothing back.
    a.g.OrigemPesquisaProduto = 1;
    p.btTransferir_Click();
    EXPECT_FALSE(p.fechada());
    EXPECT_EQ(tela.chamadas, QStringList{"Txt_Rede=STAND-ALONE"});

    // Network mode with the server silent: the local list, OFF-LINE, no UNIDADE column; the next
    // load that reaches the server says so in the banner, the one after it does not.
    a.g.ModoRede = true;
    a.g.StatusServidor = -1;
    p.VerificaServidor = [](Contexto& c) { c.g->StatusServidor = Mod_ICMP::IP_REQ_TIMED_OUT; };
    tela.chamadas.clear();
    p.Form_Load();
    EXPECT_EQ(p.modo(), PesquisaProdutos::Modo::ForaDeLinha);
    EXPECT_FALSE(p.colunaUnidadeVisivel());
    EXPECT_EQ(a.g.FalhaCargaPesquisaProduto, 1);
    EXPECT_EQ(tela.chamadas, QStringList{"Txt_Rede=OFF-LINE"});
}

TEST(PesquisaProdutos, EmLinhaSoComEstoqueEAguardaDepoisDeUmaFalha) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    produtosPesquisa(servidor.banco());
    executaSql(servidor.banco(),
               QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) SELECT CODIGO, 100 + CODIGO FROM "
                              "PRODUTOS WHERE CODIGO <> 13"));
    executaSql(servidor.banco(), QStringLiteral("UPDATE PRODUTOS SET QD = 100 + CODIGO"));
    PesquisaLocal t; // the local file holds the same products: on-line they are not read
    EstadoGlobal& g = t.a.g;
    g.ModoRede = true;
    g.ServidorBD = servidor.config();
    g.FalhaCargaPesquisaProduto = 1;
    t.p.VerificaServidor = [](Contexto& c) { c.g->StatusServidor = Mod_ICMP::IP_SUCCESS; };
    t.p.Form_Load();
    EXPECT_EQ(t.p.modo(), PesquisaProdutos::Modo::EmLinha);
    EXPECT_EQ(t.tela.chamadas, (QStringList{"AguardeOn=Aguardando conexão com o Servidor",
                                            "AguardeOn=Aguarde...", "Txt_Rede=ON-LINE"}));
    EXPECT_EQ(g.FalhaCargaPesquisaProduto, 0);
    EXPECT_EQ(t.p.legenda(), "5 Produtos Cadastrados") << "13 has no stock row";
    // The stock shown is the server product's own.
    t.digita(QStringLiteral("789"));
    EXPECT_EQ(t.linha(), "789|ARROZ TIPO 1|R$ 12,50|889,00|5 Produtos Cadastrados");
    t.digita(QStringLiteral("13"));
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Código Não Encontrado"});
    // ARROZ P from its start on the server (LIKE over the pattern index).
    g.PesquisaPeloInicio = true;
    t.digita(QStringLiteral("ARROZ I"));
    EXPECT_EQ(t.p.COD, "7890");

    // The reference search, then "&Atualizar" dropping it.
    t.p.Txt_Referencia = QStringLiteral("ref-a");
    t.p.Txt_Referencia = t.p.Txt_Referencia.toUpper();
    t.p.Txt_Referencia_Enter();
    EXPECT_EQ(t.p.legenda(), "2 Produtos Referenciados");
    t.p.Cmd_Refresh_Click();
    EXPECT_EQ(t.p.legenda(), "2 Produtos Referenciados") << "the caption is not changed";
    EXPECT_EQ(t.p.lista().total(), 5);

    t.tela.chamadas.clear();
    t.p.Form_Load();
    EXPECT_EQ(t.tela.chamadas, QStringList{"Txt_Rede=ON-LINE"})
        << "no wait after a load that reached the server";
}

TEST(PesquisaProdutos, AtacadoMantemOProdutoEConfirmaPorOrigem) {
    PesquisaLocal t;
    t.a.g.ControleAcesso = 1;
    t.a.g.PermissaoAtacado = false;
    t.p.Form_Load();
    EXPECT_FALSE(t.p.Opt_atacado_Habilitado);
    t.a.g.PermissaoAtacado = true;
    t.p.Form_Load();
    ASSERT_TRUE(t.p.Opt_atacado_Habilitado);

    t.digita(QStringLiteral("10"));
    t.p.Opt_atacado_Click();
    EXPECT_EQ(t.p.lista().headerData(8, Qt::Horizontal).toString(), "PREÇO ATACADO");
    EXPECT_EQ(t.p.lista().data(t.p.lista().index(t.p.lista().atual(), 8)).toString(), "7,50");
    EXPECT_EQ(t.p.COD, "10") << "the same product stays current";
    EXPECT_EQ(t.p.VALOR, "R$ 7,50");

    struct Caso {
        int origem;
        QStringList venda, entrada, nf2, caixas;
        bool fecha;
    };
    const Caso casos[] = {
        {1, {"produto=10/atacado"}, {}, {}, {}, true},
        {2, {}, {"10"}, {}, {}, true},
        {3, {}, {}, {}, {"Rotina Utilizada para Pesquisa de Produtos"}, false},
        {4, {}, {}, {"10"}, {}, true},
        {64, {}, {}, {}, {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origem);
        t.tela.chamadas.clear();
        t.entrada.codigos.clear();
        t.nf2.codigos.clear();
        t.a.msg.caixas.clear();
        t.a.g.OrigemPesquisaProduto = c.origem;
        t.p.Form_Load(); // each opening starts retail
        t.digita(QStringLiteral("10"));
        if (c.origem == 1)
            t.p.Opt_atacado_Click();
        t.tela.chamadas.clear();
        EXPECT_TRUE(t.p.txtProduto_KeyDown(PesquisaProdutos::Tecla::CtrlT));
        EXPECT_EQ(t.tela.chamadas, c.venda);
        EXPECT_EQ(t.entrada.codigos, c.entrada);
        EXPECT_EQ(t.nf2.codigos, c.nf2);
        EXPECT_EQ(t.a.msg.textos(), c.caixas);
        EXPECT_EQ(t.p.fechada(), c.fecha);
    }
}

// A list longer than a page: PgDn and PgUp move by 20 rows, Home and End to the ends, and the
// model holds a page (and what a grid fetched below it), never the table.
TEST(PesquisaProdutos, PaginasDeVinteLinhas) {
    AmbienteTeste a;
    const QSqlDatabase db = a.pasta.banco();
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 95) "
                              "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO) "
                              "SELECT 1000 + i, 'ITEM ' || substr('000' || i, -3), 1 FROM s")));
    TelaVendaPesquisaRegistro tela;
    PesquisaProdutos p(a.ctx, &tela);
    p.Form_Load();
    EXPECT_EQ(p.legenda(), "95 Produtos Cadastrados");
    EXPECT_EQ(p.lista().linhas(), 20);
    auto codigo = [&p] { return p.COD; };
    using T = PesquisaProdutos::Tecla;
    EXPECT_TRUE(p.txtProduto_KeyDown(T::PageDown));
    EXPECT_EQ(codigo(), "1021");
    EXPECT_TRUE(p.txtProduto_KeyDown(T::PageDown));
    EXPECT_EQ(codigo(), "1041");
    EXPECT_TRUE(p.txtProduto_KeyDown(T::PageUp));
    EXPECT_EQ(codigo(), "1021");
    EXPECT_TRUE(p.txtProduto_KeyDown(T::End));
    EXPECT_EQ(p.lista().valor(p.lista().linhas() - 1, QStringLiteral("Codigo")).toLongLong(), 1095);
    EXPECT_TRUE(p.txtProduto_KeyDown(T::PageDown));
    EXPECT_EQ(p.lista().valor(p.lista().linhas() - 1, QStringLiteral("Codigo")).toLongLong(), 1095)
        << "no page after the last";
    EXPECT_TRUE(p.txtProduto_KeyDown(T::Home));
    EXPECT_EQ(codigo(), "1001");
    EXPECT_TRUE(p.txtProduto_KeyDown(T::PageUp));
    EXPECT_EQ(codigo(), "1001");
    // A grid scrolled to the bottom fetches the next page.
    ASSERT_TRUE(p.lista().canFetchMore({}));
    p.lista().fetchMore({});
    EXPECT_EQ(p.lista().rowCount(), 40);
    // A product far down the list is found and its page shown.
    p.txtProduto = QStringLiteral("1090");
    p.Command1_Click();
    EXPECT_EQ(codigo(), "1090");
    EXPECT_EQ(p.lista().atual(), 0);
    EXPECT_EQ(p.lista().linhas(), 6);
}

// A failing query shows the database box with its routine and returns; nothing ends.
TEST(PesquisaProdutos, FalhaDaConsultaMostraACaixaDoBanco) {
    PesquisaLocal t;
    t.p.Form_Load();
    executaSql(t.a.pasta.banco(), QStringLiteral("ALTER TABLE PRODUTOS RENAME TO PRODUTOS_FORA"));
    t.digita(QStringLiteral("ARROZ"));
    ASSERT_FALSE(t.a.msg.caixas.isEmpty());
    const Caixa& c = t.a.msg.caixas.first();
    EXPECT_EQ(c.titulo, "ERRO");
    EXPECT_EQ(c.icone, Icone::Critico);
    EXPECT_TRUE(c.texto.startsWith(QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!")))
        << c.texto.toStdString();
    EXPECT_TRUE(c.texto.endsWith(QStringLiteral("Rotina: frmMostraProdutos_PesquisaProduto()")))
        << c.texto.toStdString();
    EXPECT_FALSE(t.p.fechada());
    t.a.msg.caixas.clear();
    t.p.Form_Load();
    ASSERT_FALSE(t.a.msg.caixas.isEmpty());
    EXPECT_TRUE(t.a.msg.caixas.first().texto.endsWith(QStringLiteral("Rotina: frmMostraProdutos_onLoad()")));
    EXPECT_EQ(t.p.legenda(), "0 Produtos Cadastrados");
}

// The text comes from the rate table the sale charges by, whatever slot 01 once meant.
TEST(Produtos, SituacaoTributariaPelaTabelaDeAliquotas) {
    EstadoGlobal g;
    for (const auto& [slot, linha] : {std::pair{1, "T18,00"}, {2, "T12,00"}, {3, "T07,00"}, {5, "S05,00"}, {10, "T4,5"}})
        ASSERT_TRUE(Funcoes_Genericas::LeAliquota(g, slot, QString::fromLatin1(linha)));
    const std::pair<const char*, const char*> casos[] = {
        {"01", "T18,00"}, {"02", "T12,00"}, {"03", "T07,00"}, {"05", "S05,00"}, {"10", "T04,50"}, {"14", "F1"},
        {"15", "I1"},     {"16", "N1"},     {" 14 ", "F1"},   {"1", nullptr},   {"04", nullptr},  {"17", nullptr},
        {"", nullptr}};
    for (const auto& [st, texto] : casos) {
        SCOPED_TRACE(st);
        const std::optional<QString> r = Produtos::SituacaoTributaria(g, QString::fromLatin1(st));
        if (texto)
            EXPECT_EQ(r, QString::fromLatin1(texto));
        else
            EXPECT_FALSE(r.has_value());
    }
}

// The search's queries are answered from the indexes: the page and the description's start.
TEST(Produtos, ConsultasDaPesquisaUsamOsIndices) {
    AmbienteTeste a;
    QSqlQuery q(a.pasta.banco());
    QVariantMap binds;
    const QString inicio = Banco::condicaoInicio(a.pasta.banco(), Produtos::OrdemLista(),
                                                 QStringLiteral("ARROZ"), QStringLiteral(":d"), binds);
    for (const QString& sql : QStringList{
             QStringLiteral("EXPLAIN QUERY PLAN SELECT CODIGO FROM PRODUTOS WHERE ") + inicio +
                 QStringLiteral(" ORDER BY COALESCE(DESCRICAO, ''), PRODUTOS.CODIGO LIMIT 1"),
             // The page after a row, as ListaPaginada writes it.
             QStringLiteral(
                 "EXPLAIN QUERY PLAN SELECT CODIGO FROM PRODUTOS WHERE COALESCE(DESCRICAO, '') >= 'A' AND "
                 "(COALESCE(DESCRICAO, '') > 'A' OR PRODUTOS.CODIGO > 1) "
                 "ORDER BY COALESCE(DESCRICAO, ''), PRODUTOS.CODIGO LIMIT 21")}) {
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
        ASSERT_TRUE(q.exec());
        QString plano;
        while (q.next())
            plano += q.value(3).toString() + QLatin1Char(';');
        EXPECT_TRUE(plano.contains(QStringLiteral("SEARCH PRODUTOS USING INDEX IX_Produtos_Descricao")))
            << plano.toStdString();
        EXPECT_FALSE(plano.contains(QStringLiteral("TEMP B-TREE"))) << plano.toStdString();
    }
}

} // namespace
} // namespace lumivo::teste
