// The sale's product list read one product at a time: a network terminal whose server table
// changes during the sale follows the reload rule (the list as the last load or Ctrl+P left it),
// rows the sale cannot sell show as not found, and a failed read keeps the sale on screen.

#include "TerminalVenda.h"
#include "base/Mod_ICMP.h"
#include "support/LinhasBanco.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumivo::teste {
namespace {

// Holds the product list's load at its start until the test lets it go.
class PortaoCargaProdutos {
public:
    PortaoCargaProdutos() {
        ProdutosVenda::aoIniciarCarga = [e = m_estado] {
            std::unique_lock l(e->m);
            ++e->chegadas;
            e->cv.notify_all();
            e->cv.wait(l, [&] { return e->aberto; });
        };
    }
    ~PortaoCargaProdutos() {
        abrir();
        ProdutosVenda::aoIniciarCarga = nullptr;
    }
    void abrir() {
        {
            std::lock_guard l(m_estado->m);
            m_estado->aberto = true;
        }
        m_estado->cv.notify_all();
    }
    void fechar() {
        std::lock_guard l(m_estado->m);
        m_estado->aberto = false;
        m_estado->chegadas = 0;
    }
    bool esperaChegadas(int n) {
        std::unique_lock l(m_estado->m);
        return m_estado->cv.wait_for(l, std::chrono::seconds(30), [&] { return m_estado->chegadas >= n; });
    }

private:
    struct Estado {
        std::mutex m;
        std::condition_variable cv;
        bool aberto = false;
        int chegadas = 0;
    };
    std::shared_ptr<Estado> m_estado = std::make_shared<Estado>();
};

// The unit price and the net value of each live item row, in the order sold.
QStringList precosVendidosProdutos(TerminalVenda& t) {
    QStringList r;
    for (const QVariantMap& l :
         t.linhas("SELECT Cod_Produto, Valor_Venda, Cod_NCM FROM Tb_ItemXCupom ORDER BY rowid"))
        r << QStringLiteral("%1:%2:%3")
                 .arg(l.value(QStringLiteral("COD_PRODUTO")).toLongLong())
                 .arg(textoBrasil(
                     Dinheiro::deVariant(l.value(QStringLiteral("VALOR_VENDA"))).value_or(Dinheiro())))
                 .arg(l.value(QStringLiteral("COD_NCM")).toString());
    return r;
}

TEST(ProdutosVenda, RedeSegueARegraDeRecargaQuandoOServidorMuda) {
    LUMIVO_EXIGE_SERVIDOR();
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    const QSqlDatabase s = servidor.banco();
    executaSql(s, QStringLiteral(
                      "INSERT INTO Tb_Departamento (ID_Departamento, Departamento) VALUES (1, 'MERCEARIA')"));
    auto produto = [&s](qint64 codigo, const char* descricao, double preco) {
        executaSql(s,
                   QStringLiteral(
                       "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, ST, UN, DEP, IAT, IPPT, PRECO, "
                       "CFOP_ECF, Cod_NCM, Origem, CST, CST_PIS, CST_Cofins) "
                       "VALUES (?, ?, ?, '01', 'UN', 1, 'A', 'T', ?, '5102', '10063021', '0', '102', '49', '49')"),
                   {codigo, QString::fromLatin1(descricao), QString::fromLatin1(descricao), preco});
    };
    produto(8001, "ARROZ SERVIDOR", 10.0);
    EstadoGlobal& g = t.a.g;
    g.ModoRede = true;
    g.ServidorBD = servidor.config();
    t.tela.op.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = Mod_ICMP::IP_SUCCESS; };
    produto(8003, "ACUCAR", 4.0);
    ProdutosVenda& lista = t.a.form2.produtosVenda;
    // Each load (the screen's, Ctrl+P) reads the list into memory: from then on the sale sells
    // the list as that load read it.
    auto carrega = [&] {
        t.tela.btAtualiza_Click();
        ASSERT_TRUE(lista.aguardarTabela(std::chrono::seconds(30)));
    };
    carrega();
    ASSERT_EQ(t.tela.texto(QStringLiteral("Txt_Rede")), "ON-LINE");

    vende(t, 8001);
    // The server changes its table while the sale goes on: the products keep the price the load
    // read, sold before the change (8001) or not (8003), and a product added since the load is
    // not in the list until the next one.
    executaSql(s, QStringLiteral("UPDATE PRODUTOS SET PRECO = 12 WHERE CODIGO IN (8001, 8003)"));
    produto(8002, "FEIJAO NOVO", 7.0);
    vende(t, 8001);
    vende(t, 8003);
    vende(t, 8002);
    // Ctrl+P: the list is loaded again and the new price and product hold from then on.
    carrega();
    vende(t, 8001);
    vende(t, 8002);
    // A product the server drops stays sellable from the row already read, as in a list read
    // whole; after the next load it is not found and nothing is sold.
    executaSql(s, QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO = 8002"));
    vende(t, 8002);
    carrega();
    vende(t, 8002);

    // Each row carries the server product's own columns (the local file has no such product).
    EXPECT_EQ(precosVendidosProdutos(t),
              (QStringList{"8001:10,00:10063021", "8001:10,00:10063021", "8003:4,00:10063021",
                           "8001:12,00:10063021", "8002:7,00:10063021", "8002:7,00:10063021"}));
    EXPECT_EQ(g.QuantidadeItens, 6);
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "50,00");
    EXPECT_EQ(t.a.msg.textos(), (QStringList{"Produto Não Encontrado.", "Produto Não Encontrado."}));
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "50,00");
}

// Codes and rows the list cannot sell: each is "not found" for the cashier and sells nothing.
TEST(ProdutosVenda, LinhaSemPrecoECodigoQueNaoENumeroNaoSaoEncontrados) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    const QSqlDatabase db = t.a.pasta.banco();
    produtoVenda(db, 8100, QStringLiteral("SEM PRECO"), QStringLiteral("01"),
                 {{QStringLiteral("ABREVIACAO"), QStringLiteral("SEM PRECO")}});
    executaSql(db, QStringLiteral("UPDATE PRODUTOS SET PRECO = NULL WHERE CODIGO = 8100"));
    t.tela.btAtualiza_Click(); // Ctrl+P: the list as the file now holds it
    ASSERT_TRUE(t.a.form2.produtosVenda.aguardarTabela(std::chrono::seconds(30)));
    struct Caso {
        const char* codigo;
        const char* caixa;
    };
    const Caso casos[] = {
        {"8100", "Produto Não Encontrado."},                 // the row has no price
        {"7001X", "Produto Não Encontrado."},                // no number
        {"12345678901234567890", "Produto Não Encontrado."}, // more digits than a code holds
        {"-7001", "Produto Não Encontrado."},
        {"9999", "Produto Não Encontrado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        t.a.msg.caixas.clear();
        QString codigo = QString::fromLatin1(c.codigo);
        EXPECT_FALSE(t.item.MostraProduto(codigo));
        EXPECT_EQ(t.a.msg.textos(), QStringList{QString::fromUtf8(c.caixa)});
    }
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_ItemXCupom").isEmpty());

    // An empty list says so, before its table is read and after.
    executaSql(db, QStringLiteral("DELETE FROM PRODUTOS"));
    PortaoCargaProdutos portao;
    t.tela.btAtualiza_Click();
    for (bool tabela : {false, true}) {
        SCOPED_TRACE(tabela);
        if (tabela) {
            portao.abrir();
            ASSERT_TRUE(t.a.form2.produtosVenda.aguardarTabela(std::chrono::seconds(30)));
        } else
            ASSERT_FALSE(t.a.form2.produtosVenda.tabelaPronta());
        t.a.msg.caixas.clear();
        QString codigo = QStringLiteral("7001");
        EXPECT_FALSE(t.item.MostraProduto(codigo));
        EXPECT_EQ(t.a.msg.textos(), QStringList{"Produto não cadastrado!"});
    }
}

// The list's table cannot be read in the middle of a sale: the database box names the routine,
// the items sold stay on screen and in the file, and the sale goes on once the table is back.
TEST(ProdutosVenda, FalhaDaConsultaMostraACaixaEGuardaAVenda) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    vende(t, 7001);
    ASSERT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom").size(), 1);
    const QStringList tela = t.cupomTela();

    executaSql(t.a.pasta.banco(), QStringLiteral("ALTER TABLE PRODUTOS RENAME TO PRODUTOS_FORA"));
    vende(t, 7002);
    ASSERT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    const Caixa& c = t.a.msg.caixas[0];
    EXPECT_EQ(c.titulo, "ERRO");
    EXPECT_EQ(c.icone, Icone::Critico);
    EXPECT_TRUE(c.texto.startsWith(QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!")))
        << c.texto.toStdString();
    EXPECT_TRUE(c.texto.endsWith(QStringLiteral("Rotina: MostraProduto()"))) << c.texto.toStdString();
    EXPECT_FALSE(c.texto.contains(t.a.pasta.caminho())) << "no connection settings in the box";
    EXPECT_EQ(t.cupomTela(), tela);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom").size(), 1);
    EXPECT_EQ(t.a.g.QuantidadeItens, 1);

    executaSql(t.a.pasta.banco(), QStringLiteral("ALTER TABLE PRODUTOS_FORA RENAME TO PRODUTOS"));
    vende(t, 7002);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom").size(), 2);
    EXPECT_EQ(t.a.g.QuantidadeItens, 2);
}

// The list's table read in memory while the sale goes on: until it is ready every scan reads the
// indexed code, so nothing is missed; a load that fails leaves those reads in use and the sale
// never sees it; a load started while another one runs replaces it; and the screen closed in
// the middle of a load ends cleanly.
TEST(ProdutosVenda, CargaDaTabelaNaoPerdeProdutoNemTravaOFechamento) {
    PortaoCargaProdutos portao;
    {
        TerminalVenda t("NFC-e", nfce());
        ASSERT_TRUE(t.ok);
        ProdutosVenda& lista = t.a.form2.produtosVenda;
        const QSqlDatabase db = t.a.pasta.banco();
        t.tela.btAtualiza_Click();
        ASSERT_TRUE(portao.esperaChegadas(1));
        // Still loading: the scan reads its code, and a product written now is found.
        EXPECT_FALSE(lista.tabelaPronta());
        produtoVenda(db, 8200, QStringLiteral("NOVO"), QStringLiteral("01"),
                     {{QStringLiteral("ABREVIACAO"), QStringLiteral("NOVO")}});
        vende(t, 7001);
        vende(t, 8200);
        // The table cannot be read when the worker gets to it: the load fails (logged) and the
        // sale goes on reading each code.
        executaSql(db, QStringLiteral("ALTER TABLE PRODUTOS RENAME TO PRODUTOS_FORA"));
        portao.abrir();
        EXPECT_FALSE(lista.aguardarTabela(std::chrono::seconds(30)));
        executaSql(db, QStringLiteral("ALTER TABLE PRODUTOS_FORA RENAME TO PRODUTOS"));
        vende(t, 7002);
        EXPECT_FALSE(lista.tabelaPronta());
        EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom").size(), 3);
        EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();

        // Two loads, the first one held: the second replaces it and its table serves the sale.
        portao.fechar();
        t.tela.btAtualiza_Click();
        ASSERT_TRUE(portao.esperaChegadas(1));
        t.tela.btAtualiza_Click();
        ASSERT_TRUE(portao.esperaChegadas(2));
        portao.abrir();
        ASSERT_TRUE(lista.aguardarTabela(std::chrono::seconds(30)));
        vende(t, 8200);
        EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom").size(), 4);

        // The screen closes while a load is held: the terminal goes away without waiting on it.
        portao.fechar();
        t.tela.btAtualiza_Click();
        ASSERT_TRUE(portao.esperaChegadas(1));
        portao.abrir();
    }
}

// A product read from the local file by the statement the list keeps prepared comes as the cursor
// reads the scan's columns (the same columns, values and types, NULLs included), and it follows
// the file: a price changed and a column added from another connection show at the next product
// read, the column once the row is completed for the item writer.
TEST(ProdutosVenda, LeituraPeloArquivoIgualADoCursorMesmoComOArquivoMudado) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    CursoresForm2& f = t.a.form2;
    const QSqlDatabase db = t.a.pasta.banco();
    executaSql(db, QStringLiteral("UPDATE PRODUTOS SET Cod_NCM = NULL, QD = 2.5, DEP = 3, DESCRICAO = 'AÇÚCAR' "
                                  "WHERE CODIGO IN (7002, 7004)"));
    Cursor referencia;
    referencia.apontar(f.BD.fonte());
    auto confere = [&](qint64 codigo) {
        SCOPED_TRACE(codigo);
        LinhaProduto linha;
        ASSERT_EQ(f.produtosVenda.ler(f.BD, codigo, linha), ProdutosVenda::Resultado::Achou);
        ASSERT_TRUE(referencia.abrir(ProdutosVenda::consultaVendaDe(f.BD.fonte()), {{QStringLiteral(":codigo"), codigo}}));
        EXPECT_EQ(colunasDescritas(linha.registro, linha.valores),
                  colunasDescritas(referencia.registro(), referencia.valoresLinha()));
    };
    for (qint64 codigo : {7001, 7002, 7003})
        confere(codigo);
    LinhaProduto nenhuma;
    EXPECT_EQ(f.produtosVenda.ler(f.BD, 9999, nenhuma), ProdutosVenda::Resultado::NaoAchou);

    {
        QSqlDatabase outra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outra-conexao"));
        outra.setDatabaseName(db.databaseName());
        ASSERT_TRUE(outra.open());
        executaSql(outra, QStringLiteral("ALTER TABLE PRODUTOS ADD COLUMN Extra VARCHAR(10)"));
        executaSql(outra, QStringLiteral("UPDATE PRODUTOS SET PRECO = 9.99, Extra = 'X' WHERE CODIGO IN (7004, 7005)"));
        outra.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outra-conexao"));
    for (qint64 codigo : {7004, 7005, 7006})
        confere(codigo);
    LinhaProduto cinco;
    ASSERT_EQ(f.produtosVenda.ler(f.BD, 7005, cinco), ProdutosVenda::Resultado::Achou);
    EXPECT_EQ(cinco.campo(QStringLiteral("PRECO")).toDouble(), 9.99);
    ASSERT_EQ(f.produtosVenda.localizar(f.BD, 7005), ProdutosVenda::Resultado::Achou);
    ASSERT_EQ(f.produtosVenda.completar(f.BD), ProdutosVenda::Resultado::Achou);
    EXPECT_EQ(f.BD.campo(QStringLiteral("Extra")).toString(), "X");
    EXPECT_EQ(f.BD.campo(QStringLiteral("DESCRICAO")).toString(), "PRODUTO 7005");
}

// An NFC-e till checks the note's fiscal columns at each scan from the list's table: once it is
// ready a scan reads nothing from the file (its table renamed away, a product still shows), a
// product lacking one of them is still refused naming it, and the item sold carries them.
TEST(ProdutosVenda, NFCeConfereColunasFiscaisNaTabelaSemLerOArquivo) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    const QSqlDatabase db = t.a.pasta.banco();
    produtoVenda(db, 8300, QStringLiteral("SEM CFOP"), QStringLiteral("01"),
                 {{QStringLiteral("ABREVIACAO"), QStringLiteral("SEM CFOP")}, {QStringLiteral("CFOP_ECF"), QString()}});
    t.tela.btAtualiza_Click();
    ASSERT_TRUE(t.a.form2.produtosVenda.aguardarTabela(std::chrono::seconds(30)));

    executaSql(db, QStringLiteral("ALTER TABLE PRODUTOS RENAME TO PRODUTOS_FORA"));
    QString codigo = QStringLiteral("7001");
    EXPECT_TRUE(t.item.MostraProduto(codigo));
    EXPECT_TRUE(t.a.msg.textos().isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    codigo = QStringLiteral("8300");
    EXPECT_FALSE(t.item.MostraProduto(codigo));
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Cadastro do Produto Incompleto!\r\nFalta: CFOP de venda (CFOP_ECF)"});
    executaSql(db, QStringLiteral("ALTER TABLE PRODUTOS_FORA RENAME TO PRODUTOS"));

    t.a.msg.caixas.clear();
    vende(t, 7001);
    EXPECT_TRUE(t.a.msg.textos().isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    const QList<QVariantMap> itens = t.linhas("SELECT CFOP_ECF, CST_PIS FROM Tb_ItemXCupom");
    ASSERT_EQ(itens.size(), 1);
    const QList<QVariantMap> produto = t.linhas("SELECT CFOP_ECF, CST_PIS FROM PRODUTOS WHERE CODIGO = 7001");
    ASSERT_EQ(produto.size(), 1);
    EXPECT_EQ(itens[0], produto[0]);
}

} // namespace
} // namespace lumivo::teste
