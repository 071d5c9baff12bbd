// Pre-sale orders billed on the sale screen against the real server: the order's items go
// through the item road at the order's price without banner or stock check, and the close marks
// the order and its bills with the receipt's own number (the note's in NFC-e mode, the CCF on a
// printer). An order with an item left out is marked all the same and the cashier is told the code.

#include "TerminalVenda.h"
#include "sale/PedidoVenda.h"
#include "salerecord/ReplicacaoTeste.h"

namespace lumivo::teste {
namespace {

struct ItemPedido {
    const char* codigo;
    const char* quantidade;
    const char* preco;
};

// A terminal of the given technology whose server cursors reach a fresh server database holding
// orders 17 (two bills) and 18 (none), both open.
struct CaixaPedido {
    explicit CaixaPedido(const char* tecnologia) : t(tecnologia, dispositivo(QString::fromLatin1(tecnologia))) {
        if (!servidor.ok())
            return;
        t.a.g.ServidorBD = servidor.config();
        t.a.form2.Ado_Atualiza.apontar(servidor.fonte());
        t.a.form2.Ado_Atualiza1.apontar(servidor.fonte());
        const QSqlDatabase db = servidor.banco();
        executaSql(db, QStringLiteral("INSERT INTO Tb_Prevenda (ID_Prevenda, Status, Emissao, Total_NF) "
                                      "VALUES (17, 0, 1, 2), (18, 0, 1, 1)"));
        executaSql(db, QStringLiteral("INSERT INTO Tb_Duplicatas_NFe (ID_Prevenda, Numero_Duplicata, Tipo, Valor) "
                                      "VALUES (17, '17/01', 0, 1), (17, '17/02', 0, 1)"));
    }

    // The order search's billing: the order marked, then each item through Venda_Pedido.
    void fatura(double pedido, const QList<ItemPedido>& itens) {
        EstadoGlobal& g = t.a.g;
        g.FaturandoPrevenda = 1;
        g.CodigoPrevenda = pedido;
        for (const ItemPedido& i : itens) {
            g.CodigoItemPrevenda = QString::fromLatin1(i.codigo);
            g.QuantidadeItemPrevenda = QString::fromLatin1(i.quantidade);
            g.PrecoItemPrevenda = QString::fromLatin1(i.preco);
            t.teclas.Venda_Pedido();
        }
    }
    void paga(const QString& digitos) { t.paga(t.a.g.TeclaF1, digitos); }
    QList<QVariantMap> servidorLinhas(const char* sql) { return linhasVenda(servidor.banco(), QString::fromLatin1(sql)); }

    BancoServidor servidor;
    TerminalVenda t;
};

class BaixaPreVenda : public ::testing::TestWithParam<const char*> {};

// Order 17 billed with its price (stock check on, the product out of stock on the server): both
// bills get the receipt's own number, not a stale note number. A later close without an order
// marks nothing; order 18, without bills, only has its row marked.
TEST_P(BaixaPreVenda, DuasDuplicatasComONumeroDoCupomDepoisNenhuma) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaPedido c(GetParam());
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    const bool nfce = QString::fromLatin1(GetParam()) == QLatin1String("NFC-e");
    g.NumeroNFCe = 77; // left by an earlier note
    g.VerificaEstoqueVenda = 1;
    estoqueInicial(c.servidor.banco(), 7001, QStringLiteral("0"));
    bool banner = false;
    c.t.teclas.MostraProduto = [&](QString& codigo) {
        banner = banner || c.t.tela.aguardeVisivel();
        return c.t.item.MostraProduto(codigo);
    };

    c.fatura(17, {{"7001", "2,000", "0,75"}, {"7003", "1,000", "0,50"}});
    ASSERT_EQ(g.QuantidadeItens, 2) << c.t.a.msg.textos().join(" | ").toStdString();
    EXPECT_FALSE(banner);
    EXPECT_TRUE(c.t.a.msg.caixas.isEmpty()) << c.t.a.msg.textos().join(" | ").toStdString();
    const auto itens = c.t.linhas("SELECT Cod_Produto, QD, Valor_Venda FROM Tb_ItemXCupom ORDER BY Id_Item");
    ASSERT_EQ(itens.size(), 2);
    EXPECT_DOUBLE_EQ(itens[0]["VALOR_VENDA"].toDouble(), 0.75);
    EXPECT_DOUBLE_EQ(itens[0]["QD"].toDouble(), 2.0);
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "2,00");

    c.paga(QStringLiteral("200"));
    ASSERT_TRUE(c.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << c.t.a.msg.textos().join(" | ").toStdString();
    const qint64 numero =
        nfce ? 123 : c.t.linhas("SELECT CCF FROM Tb_Cupom WHERE ID_Pedido = 17").value(0)["CCF"].toLongLong();
    ASSERT_GT(numero, 0);
    ASSERT_NE(numero, 77);
    auto pedido = c.servidorLinhas("SELECT Status, Emissao, Data_Emissao FROM Tb_Prevenda WHERE ID_Prevenda = 17");
    ASSERT_EQ(pedido.size(), 1);
    EXPECT_EQ(pedido[0]["STATUS"].toInt(), 1);
    EXPECT_EQ(pedido[0]["EMISSAO"].toInt(), 0);
    EXPECT_EQ(pedido[0]["DATA_EMISSAO"].toDate(), QDate(2026, 12, 16));
    const auto duplicatas = c.servidorLinhas("SELECT NFe, Tipo FROM Tb_Duplicatas_NFe WHERE ID_Prevenda = 17");
    ASSERT_EQ(duplicatas.size(), 2);
    for (const QVariantMap& d : duplicatas) {
        EXPECT_EQ(d["NFE"].toLongLong(), numero);
        EXPECT_EQ(d["TIPO"].toInt(), 1);
    }
    EXPECT_EQ(g.CodigoPrevenda, 0);
    EXPECT_EQ(g.FaturandoPrevenda, 0);
    EXPECT_EQ(c.servidorLinhas("SELECT * FROM Tb_Prevenda WHERE ID_Prevenda = 18 AND Status = 0").size(), 1);

    // A plain sale afterwards marks nothing, even an order reopened by hand.
    executaSql(c.servidor.banco(), QStringLiteral("UPDATE Tb_Prevenda SET Status = 0 WHERE ID_Prevenda = 17"));
    c.t.teclas.RoteiroTeste(4);
    c.paga(QStringLiteral("10000"));
    EXPECT_EQ(c.servidorLinhas("SELECT * FROM Tb_Prevenda WHERE Status = 1").size(), 0);

    // Order 18 has no bills: its row alone.
    c.fatura(18, {{"7005", "1,000", "1,00"}});
    c.paga(QStringLiteral("100"));
    EXPECT_EQ(c.servidorLinhas("SELECT * FROM Tb_Prevenda WHERE ID_Prevenda = 18 AND Status = 1").size(), 1);
    EXPECT_EQ(c.servidorLinhas("SELECT * FROM Tb_Duplicatas_NFe").size(), 2);
    EXPECT_TRUE(c.t.a.msg.caixas.isEmpty()) << c.t.a.msg.textos().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, BaixaPreVenda, ::testing::Values("NFC-e", "BEMATECH"), [](const auto& p) {
    return std::string(p.param) == "NFC-e" ? std::string("NFCe") : std::string(p.param);
});

// A product the list does not hold and a registration the printer refused: the receipt gets the
// other item; its goods sold, the close marks the order and its bills billed all the same and
// names both codes left out.
TEST(BaixaPreVenda, ItemFaltandoBaixaOPedidoENomeiaOCodigo) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaPedido c("NFC-e");
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    const auto vendeItem = c.t.item.VendeItem;
    c.t.item.VendeItem = [vendeItem](Contexto& ctx, const QString& codigo, const QString& d, const QString& q,
                                      const QString& p, const QString& tot, const QString& st, const QString& f) {
        return codigo == QLatin1String("7003") ? QStringLiteral("Erro") : vendeItem(ctx, codigo, d, q, p, tot, st, f);
    };

    c.fatura(17, {{"7001", "1,000", "1,00"}, {"9999", "1,000", "1,00"}, {"7003", "1,000", "1,00"}});
    EXPECT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Produto Não Encontrado.")});
    ASSERT_EQ(g.QuantidadeItens, 1);
    EXPECT_EQ(c.t.linhas("SELECT Cod_Produto FROM Tb_ItemXCupom").value(0)["COD_PRODUTO"].toLongLong(), 7001);
    c.t.a.msg.caixas.clear();

    c.paga(QStringLiteral("100"));
    ASSERT_TRUE(c.t.eventos.contains(QStringLiteral("frmFechaCupom")));
    EXPECT_EQ(c.t.a.msg.caixas, (QList<Caixa>{{QStringLiteral("Lumivo"),
                                               QStringLiteral("Pedido 17 baixado sem os itens fora da venda: 9999, 7003"),
                                               Icone::Exclamacao, Botoes::Ok, 1}}));
    EXPECT_EQ(c.servidorLinhas("SELECT * FROM Tb_Prevenda WHERE ID_Prevenda = 17 AND Status = 1").size(), 1);
    EXPECT_EQ(c.servidorLinhas("SELECT * FROM Tb_Duplicatas_NFe WHERE Tipo = 1 AND NFe = 123").size(), 2);
    EXPECT_EQ(g.CodigoPrevenda, 0);
    EXPECT_TRUE(c.t.tela.ForaPedido.codigos.isEmpty());
}

// The server away at the close: the cashier is told the order was not marked, without the
// server's address, and that the mark waits for the next copy.
TEST(BaixaPreVenda, ServidorForaDizQueOPedidoNaoFoiBaixado) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    ServidorConfig fora;
    fora.host = QStringLiteral("127.0.0.1");
    fora.porta = 1;
    fora.banco = QStringLiteral("lumivo");
    fora.usuario = QStringLiteral("lumivo");
    t.a.form2.Ado_Atualiza1.apontar(FonteDados::doServidor(fora));
    t.a.g.CodigoPrevenda = 17;
    PedidoVenda(t.a.ctx, t.tela).BaixaPreVenda();
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_EQ(t.a.msg.caixas[0].texto,
              QStringLiteral("Pedido 17 não baixado!\r\nNão foi possível conectar ao Servidor de Banco de Dados\r\n"
                             "O pedido será baixado na próxima cópia das vendas para o servidor."));
    // Queued with the receipt's number for the next copy.
    const auto fila = t.linhas("SELECT ID_Prevenda, Numero, Data FROM Tb_Prevenda_Baixa");
    ASSERT_EQ(fila.size(), 1);
    EXPECT_EQ(fila[0]["ID_PREVENDA"].toLongLong(), 17);
    EXPECT_EQ(t.a.msg.caixas[0].icone, Icone::Critico);
    EXPECT_EQ(t.a.g.CodigoPrevenda, 0);
}

} // namespace
} // namespace lumivo::teste
