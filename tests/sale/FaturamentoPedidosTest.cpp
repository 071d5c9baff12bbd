// Pre-sale orders recorded and billed as a shop does, on checkouts of one real server: each order
// recorded from a sale on the screen through the finishing dialog (its stock written off there),
// found and billed through the order search, the receipt closed or cancelled from the keys.
// Two orders in one receipt, the same order twice, two checkouts; a cancelled receipt and a
// cancelled item; a receipt resumed after a stop; a checkout stopped in a billing or between a
// close and its billed mark; the order's discount against what reached the receipt; the customer
// of one sale against the next one.

#include "TerminalVenda.h"
#include "dav/ConsultaPedido.h"
#include "dav/FinalizacaoDAV.h"
#include "dav/GravacaoDAV.h"
#include "nfce/CancelaVendaNFCe.h"
#include "sale/AjusteVenda.h"
#include "sale/ClienteVenda.h"
#include "sale/PedidoVenda.h"
#include "sale/RecuperaNFCe.h"
#include "sale/ui/TelaVendaPedido.h"
#include "salerecord/PedidosCupom.h"
#include "salerecord/ReplicacaoTeste.h"
#include "support/LinhasBanco.h"

namespace lumivo::teste {
namespace {

struct ItemGravado {
    int codigo;
    const char* quantidade;
};

// A checkout of `tecnologia` whose server is `servidor`, stock control on, every right granted.
struct CaixaLoja {
    explicit CaixaLoja(BancoServidor& s, const char* tecnologia = "NFC-e")
        : servidor(s), t(tecnologia, dispositivo(QString::fromLatin1(tecnologia))) {
        EstadoGlobal& g = t.a.g;
        g.ModoRede = true;
        g.IPServidor = QStringLiteral("127.0.0.1");
        g.ServidorBD = servidor.config();
        g.BaixaEstoqueAtiva = 1;
        g.PermissaoCancelamento = 1;
        t.a.form2.Ado_Atualiza.apontar(servidor.fonte());
        t.a.form2.Ado_Atualiza1.apontar(servidor.fonte());
        t.tela.definirVisivel(true);
    }

    // The items sold on the screen, an optional subtotal discount given through its dialog, and
    // the sale recorded as an order by the finishing dialog's OK; the order's number, 0 when
    // refused.
    qint64 gravaPedido(const QList<ItemGravado>& itens, const char* desconto = nullptr) {
        for (const ItemGravado& i : itens)
            vende(t, i.codigo, QString::fromLatin1(i.quantidade));
        if (desconto) {
            AjusteLogica ajuste(t.a.ctx, t.tela, TipoAjuste::DescontoSubTotal);
            ajuste.Form_Load();
            for (QChar k : QString::fromLatin1(desconto))
                (void)ajuste.txtFigura_KeyPress(k, false);
            ajuste.Command1_Click();
        }
        std::optional<PedidoDAV> gravado;
        FinalizacaoDAV dialogo(t.a.ctx, tela);
        dialogo.FinalizaDAV = [&gravado](Contexto& c, const DialogoDAV& d) {
            gravado = GravacaoDAV(c).GravaDAV(d);
            return gravado;
        };
        dialogo.Form_Load();
        if (!dialogo.Cmd_Ok_Click() || !gravado)
            return 0;
        return gravado->ID_Prevenda;
    }

    // Today's open orders as the search lists them.
    std::unique_ptr<ConsultaPedido> pesquisa() {
        auto p = std::make_unique<ConsultaPedido>(t.a.ctx, tela);
        p->Form_Load();
        p->Cmd_Pesquisar_Click();
        return p;
    }
    // Order `pedido` chosen in a list searched earlier and billed.
    bool fatura(ConsultaPedido& lista, qint64 pedido) {
        for (int i = 0; i < lista.pedidos().size(); ++i)
            if (lista.pedidos()[i].ID_Prevenda == pedido) {
                lista.linhaAtual = i;
                return lista.Cmd_Confirmar_Click();
            }
        ADD_FAILURE() << "pedido " << pedido << " fora da lista";
        return false;
    }
    bool fatura(qint64 pedido) { return fatura(*pesquisa(), pedido); }

    QSqlDatabase srv() const { return servidor.banco(); }
    int status(qint64 pedido) {
        return linhasVenda(srv(), QStringLiteral("SELECT Status FROM Tb_Prevenda WHERE ID_Prevenda = ?"), {pedido})
            .value(0)["STATUS"]
            .toInt();
    }
    QString textos() const { return t.a.msg.textos().join(" | "); }
    // The line of the on-screen receipt that names product `codigo` first.
    int linhaDoItem(int codigo) const {
        const QList<LinhaCupom> l = t.tela.lstCupom();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].dado >= 1 && l[i].texto.contains(QString::number(codigo).rightJustified(14, u'0')))
                return i;
        return -1;
    }

    BancoServidor& servidor;
    TerminalVenda t;
    TelaVendaPedido tela{t.a.ctx, t.tela, t.teclas};
};

// The server gone for the close's billed mark, as a cable pulled after the note was issued.
void servidorForaNaBaixa(CaixaLoja& c) {
    c.t.teclas.rotinas.BaixaPreVenda = [&c] {
        ServidorConfig fora = c.servidor.config();
        fora.porta = 1;
        c.t.a.form2.Ado_Atualiza1.apontar(FonteDados::doServidor(fora));
        PedidoVenda(c.t.a.ctx, c.t.tela).BaixaPreVenda();
    };
}

// The program stops here, as a killed one: nothing after this point runs, and what was not
// committed is lost.
struct Queda {};

// The start after a stop: the screen and the sale state as a fresh program has them; the local
// file and the server keep what they committed.
void reinicia(CaixaLoja& c) {
    EstadoGlobal& g = c.t.a.g;
    c.t.tela.IniciaCupomTela();
    c.t.tela.LimpaTela();
    c.t.tela.ForaPedido = {};
    g.FaturandoPrevenda = 0;
    g.CodigoPrevenda = 0;
    g.ContadorCCF = 0;
    g.QuantidadeItens = 0;
    g.CodigoCupom = {};
    g.CupomAberto = false;
    g.CupomIniciado = 0;
    g.CupomTotalizado = 0;
}

class DoisPedidosNumCupom : public ::testing::TestWithParam<bool> {};

// Orders A (3 of 7001) and B (2 of 7002) recorded at checkout 1; both checkouts list both.
// Checkout 1 bills A, then A again from the same list (refused: it is in the open receipt),
// checkout 2 tries A from its list (refused: being billed), checkout 1 bills B into the same receipt and closes it: both orders
// are marked billed once (at the close, or by the next copy when the server was away then), and
// checkout 2's stale list refuses B as billed. The stock was written off once, by the recordings.
TEST_P(DoisPedidosNumCupom, OMesmoDuasVezesOutroCaixaEBaixaDosDois) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja um(servidor), dois(servidor);
    ASSERT_TRUE(um.t.ok && dois.t.ok);
    estoqueInicial(um.srv(), 7001, QStringLiteral("10"));
    estoqueInicial(um.srv(), 7002, QStringLiteral("10"));
    const qint64 a = um.gravaPedido({{7001, "3"}});
    const qint64 b = um.gravaPedido({{7002, "2"}});
    ASSERT_TRUE(a > 0 && b > 0) << um.textos().toStdString();
    const auto listaUm = um.pesquisa();
    const auto listaDois = dois.pesquisa();
    ASSERT_EQ(listaDois->pedidos().size(), 2);

    ASSERT_TRUE(um.fatura(*listaUm, a)) << um.textos().toStdString();
    EXPECT_EQ(um.status(a), 2);
    // A new search no longer lists it; the list read before the billing is refused.
    EXPECT_EQ(um.pesquisa()->pedidos().size(), 1);
    um.t.a.msg.caixas.clear();
    EXPECT_FALSE(um.fatura(*listaUm, a));
    EXPECT_EQ(um.t.a.msg.textos(), QStringList{QStringLiteral("Pedido %1 já está no cupom aberto!").arg(a)});
    EXPECT_EQ(um.t.a.g.QuantidadeItens, 1);
    // The other checkout's list no longer shows it, and its earlier list is refused.
    EXPECT_EQ(dois.pesquisa()->pedidos().size(), 1);
    EXPECT_FALSE(dois.fatura(*listaDois, a));
    EXPECT_EQ(dois.t.a.msg.textos().value(0), QStringLiteral("Pedido %1 está sendo faturado em outro cupom!\r\n"
                                                             "Feche ou cancele aquele cupom antes de faturá-lo aqui.")
                                                  .arg(a));
    EXPECT_EQ(dois.t.a.g.QuantidadeItens, 0);
    EXPECT_EQ(dois.t.a.g.FaturandoPrevenda, 0);

    um.t.a.msg.caixas.clear();
    ASSERT_TRUE(um.fatura(b)) << um.textos().toStdString();
    EXPECT_EQ(um.t.a.g.QuantidadeItens, 2);
    EXPECT_TRUE(um.t.a.msg.caixas.isEmpty()) << um.textos().toStdString();
    const bool servidorNoFechamento = GetParam();
    if (!servidorNoFechamento)
        servidorForaNaBaixa(um);
    um.t.paga(um.t.a.g.TeclaF1, QStringLiteral("500"));
    ASSERT_TRUE(um.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << um.textos().toStdString();
    if (servidorNoFechamento) {
        EXPECT_TRUE(um.t.a.msg.caixas.isEmpty()) << um.textos().toStdString();
    } else {
        EXPECT_EQ(um.t.a.msg.textos(),
                  QStringList{QStringLiteral("Pedido %1, %2 não baixado!\r\nNão foi possível conectar ao Servidor de Banco "
                                             "de Dados\r\nO pedido será baixado na próxima cópia das vendas para o servidor.")
                                  .arg(a)
                                  .arg(b)});
        EXPECT_EQ(um.t.linhas("SELECT ID_Prevenda FROM Tb_Prevenda_Baixa").size(), 2);
        SondaFixa sonda;
        Sintegra::Sincroniza_Rede(um.t.a.ctx, sonda);
    }
    EXPECT_EQ(um.status(a), 1);
    EXPECT_EQ(um.status(b), 1);
    EXPECT_TRUE(um.t.linhas("SELECT * FROM Tb_Prevenda_Baixa").isEmpty());
    EXPECT_TRUE(um.t.linhas("SELECT * FROM Tb_CupomXPedido").isEmpty());
    EXPECT_EQ(estoqueServidor(um.srv(), 7001), 7000);
    EXPECT_EQ(estoqueServidor(um.srv(), 7002), 8000);
    EXPECT_TRUE(dois.pesquisa()->pedidos().isEmpty());

    dois.t.a.msg.caixas.clear();
    EXPECT_FALSE(dois.fatura(*listaDois, b));
    EXPECT_EQ(dois.t.a.msg.textos().value(0), QStringLiteral("Pedido %1 já faturado!").arg(b));
    EXPECT_EQ(dois.t.a.g.QuantidadeItens, 0);
}

INSTANTIATE_TEST_SUITE_P(Servidor, DoisPedidosNumCupom, ::testing::Values(true, false),
                         [](const auto& p) { return std::string(p.param ? "NoFechamento" : "NaProximaCopia"); });

// A billed receipt cancelled from the keys gives its order back at once, so it is listed and
// billed again; cancelled while the server is away, the order is given back by the next search. Meanwhile an item typed with quantity 0 (the billing state still on) is refused
// without a row in the receipt or the day's sums.
TEST(FaturamentoPedidos, CupomCanceladoDevolveOPedidoEItemZeroNaoDeixaLinha) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja c(servidor);
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    const qint64 pedido = c.gravaPedido({{7001, "1"}});
    ASSERT_GT(pedido, 0) << c.textos().toStdString();

    ASSERT_TRUE(c.fatura(pedido)) << c.textos().toStdString();
    tecla(c.t, 'C');
    EXPECT_EQ(c.status(pedido), 0);
    EXPECT_EQ(g.FaturandoPrevenda, 1);
    EXPECT_TRUE(c.t.linhas("SELECT * FROM Tb_Prevenda_Baixa").isEmpty());

    c.t.a.msg.caixas.clear();
    vende(c.t, 7002, QStringLiteral("0"));
    EXPECT_EQ(c.t.a.msg.caixas, (QList<Caixa>{{QStringLiteral("Lumivo"), QStringLiteral("Valor da Operação é igual a Zero"),
                                               Icone::Nenhum, Botoes::Ok, 1}}));
    EXPECT_EQ(g.QuantidadeItens, 0);
    EXPECT_TRUE(c.t.linhas("SELECT * FROM Tb_ItemXCupom WHERE Cod_Produto = 7002").isEmpty());
    EXPECT_TRUE(c.t.linhas("SELECT * FROM Tb_60D WHERE Cod_Prod = 7002").isEmpty());

    // Billed again; cancelled with the server away: queued, and given back by the next billing.
    ASSERT_TRUE(c.fatura(pedido)) << c.textos().toStdString();
    const ServidorConfig config = g.ServidorBD;
    g.ServidorBD.porta = 1;
    tecla(c.t, 'C');
    g.ServidorBD = config;
    EXPECT_EQ(c.status(pedido), 2);
    EXPECT_EQ(c.t.linhas("SELECT ID_Prevenda FROM Tb_Prevenda_Baixa WHERE Numero = 0").size(), 1);
    c.t.a.msg.caixas.clear();
    ASSERT_TRUE(c.fatura(pedido)) << c.textos().toStdString();
    EXPECT_TRUE(c.t.linhas("SELECT * FROM Tb_Prevenda_Baixa").isEmpty());
    c.t.paga(g.TeclaF1, QStringLiteral("100"));
    ASSERT_TRUE(c.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << c.textos().toStdString();
    EXPECT_EQ(c.status(pedido), 1);
}

// Stock 10 of 7001, an order of 3 (stock 7) and 1 of 7002. Billed, the 7001 item cancelled on the
// screen: its 3 go back (10) and leave the order's item; the sale recorded as the order again
// (F9): 7001 stays at 10, 7002 at 9.
TEST(FaturamentoPedidos, ItemCanceladoNaoVoltaAoEstoqueDuasVezes) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja c(servidor);
    ASSERT_TRUE(c.t.ok);
    estoqueInicial(c.srv(), 7001, QStringLiteral("10"));
    estoqueInicial(c.srv(), 7002, QStringLiteral("10"));
    const qint64 pedido = c.gravaPedido({{7001, "3"}, {7002, "1"}});
    ASSERT_GT(pedido, 0) << c.textos().toStdString();
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 7000);

    ASSERT_TRUE(c.fatura(pedido)) << c.textos().toStdString();
    c.t.tela.SelecionaLinhaCupom(c.linhaDoItem(7001));
    tecla(c.t, 'I');
    ASSERT_TRUE(c.t.a.g.ItemCancelado) << c.textos().toStdString();
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 10000);
    EXPECT_EQ(linhasVenda(c.srv(), QStringLiteral("SELECT Estoque_Baixado, bEstoque FROM Tb_PrevendaXItem WHERE Codigo = 7001"))
                  .value(0)["ESTOQUE_BAIXADO"]
                  .toDouble(),
              0.0);

    EXPECT_EQ(c.gravaPedido({}), pedido) << c.textos().toStdString();
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 10000);
    EXPECT_EQ(estoqueServidor(c.srv(), 7002), 9000);
    EXPECT_EQ(c.status(pedido), 0);
}

// Stock 10 of 7001 and 7002 on the server, and an order of 3 and 1 recorded (7 and 9 left) and
// billed into the open receipt: the order, or 0 when a step failed (its messages in c.textos()).
qint64 pedidoFaturado(CaixaLoja& c) {
    estoqueInicial(c.srv(), 7001, QStringLiteral("10"));
    estoqueInicial(c.srv(), 7002, QStringLiteral("10"));
    const qint64 pedido = c.gravaPedido({{7001, "3"}, {7002, "1"}});
    return pedido > 0 && c.fatura(pedido) ? pedido : 0;
}

// The same order billed, and its 7001 item cancelled while the server is away: the cashier is
// told, and the 3 wait with the receipt. Closed, the receipt's copy gives them back; recorded as
// the order again (F9), the new recording does, and the removed receipt drops them. Either way
// 7001 is back at 10, once, and 7002 at 9.
class ItemCanceladoServidorFora : public ::testing::TestWithParam<bool> {};

TEST_P(ItemCanceladoServidorFora, EstoqueVoltaComOCupom) {
    LUMIVO_EXIGE_SERVIDOR();
    const bool fecha = GetParam();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja c(servidor);
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    const qint64 pedido = pedidoFaturado(c);
    ASSERT_GT(pedido, 0) << c.textos().toStdString();

    ServidorConfig fora = servidor.config();
    fora.porta = 1;
    c.t.a.form2.Ado_Atualiza.apontar(FonteDados::doServidor(fora));
    c.t.tela.SelecionaLinhaCupom(c.linhaDoItem(7001));
    c.t.a.msg.caixas.clear();
    tecla(c.t, 'I');
    c.t.a.form2.Ado_Atualiza.apontar(servidor.fonte());
    ASSERT_TRUE(g.ItemCancelado) << c.textos().toStdString();
    EXPECT_TRUE(c.t.a.msg.textos().contains(
        QStringLiteral("Estoque do item cancelado não devolvido ao servidor (produto 7001, quantidade 3,000).\r\n"
                       "Será devolvido na cópia das vendas para o servidor.")))
        << c.textos().toStdString();
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 7000);

    if (fecha) {
        c.t.paga(g.TeclaF1, QStringLiteral("100"));
        ASSERT_TRUE(c.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << c.textos().toStdString();
        EXPECT_EQ(c.status(pedido), 1);
    } else {
        EXPECT_EQ(c.gravaPedido({}), pedido) << c.textos().toStdString();
        EXPECT_EQ(c.status(pedido), 0);
    }
    SondaFixa sonda;
    Sintegra::Sincroniza_Rede(c.t.a.ctx, sonda);
    Sintegra::Sincroniza_Rede(c.t.a.ctx, sonda);
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 10000);
    EXPECT_EQ(estoqueServidor(c.srv(), 7002), 9000);
    for (const char* tabela : {"Tb_EstoqueDevolver", "Tb_Cupom"})
        EXPECT_EQ(contaLinhas(c.t.a.pasta.banco(), QString::fromLatin1(tabela)), 0) << tabela;
}

INSTANTIATE_TEST_SUITE_P(Cupom, ItemCanceladoServidorFora, ::testing::Values(true, false),
                         [](const auto& p) { return std::string(p.param ? "Fechado" : "GravadoComoPedido"); });

// The same cancellation, then the receipt paid, closed and copied: the cancelled item's row goes
// to the server marked, and the copy gives nothing more back for it (7001 stays at 10).
TEST(FaturamentoPedidos, ItemCanceladoDoPedidoNoCupomFechadoVoltaUmaVez) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja c(servidor);
    ASSERT_TRUE(c.t.ok);
    SondaFixa sonda;
    c.t.sincroniza = [&sonda](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx, sonda); };
    const qint64 pedido = pedidoFaturado(c);
    ASSERT_GT(pedido, 0) << c.textos().toStdString();
    c.t.tela.SelecionaLinhaCupom(c.linhaDoItem(7001));
    tecla(c.t, 'I');
    ASSERT_TRUE(c.t.a.g.ItemCancelado) << c.textos().toStdString();
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 10000);
    EXPECT_EQ(contaLinhas(c.srv(), QStringLiteral("Tb_EstoqueDevolvido")), 0) << "its waiting row left the file";

    c.t.paga(c.t.a.g.TeclaF1, QStringLiteral("100"));
    ASSERT_EQ(c.t.troco, (QStringList{"1,00", "1,00", "0,00"})) << c.textos().toStdString();
    Sintegra::Sincroniza_Rede(c.t.a.ctx, sonda);
    EXPECT_TRUE(linhasVenda(c.t.a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_Cupom")).isEmpty()) << "copied";
    EXPECT_EQ(linhasVenda(c.srv(), QStringLiteral("SELECT Status FROM Tb_ItemXCupom WHERE Cod_Produto = 7001"))
                  .value(0)["STATUS"]
                  .toInt(),
              1);
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 10000);
    EXPECT_EQ(estoqueServidor(c.srv(), 7002), 9000);
    EXPECT_EQ(c.status(pedido), PedidosCupom::Faturado);
}

// The same cancellation with the server there, stopped right after the server took the 3 back:
// the waiting row is still in the file (here it cannot leave it until the till starts again).
// The closed receipt's copy knows the server took them, so 7001 is back at 10 once, not 13.
TEST(FaturamentoPedidos, DevolucaoTomadaNoCancelamentoNaoVoltaDeNovoNaCopia) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja c(servidor);
    ASSERT_TRUE(c.t.ok);
    const qint64 pedido = pedidoFaturado(c);
    ASSERT_GT(pedido, 0) << c.textos().toStdString();
    const QSqlDatabase local = c.t.a.pasta.banco();
    executaSql(local, QStringLiteral("CREATE TRIGGER parada BEFORE DELETE ON Tb_EstoqueDevolver "
                                     "BEGIN SELECT RAISE(ABORT, 'parada'); END"));
    c.t.tela.SelecionaLinhaCupom(c.linhaDoItem(7001));
    tecla(c.t, 'I');
    ASSERT_TRUE(c.t.a.g.ItemCancelado) << c.textos().toStdString();
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 10000);
    ASSERT_EQ(c.t.linhas("SELECT * FROM Tb_EstoqueDevolver").size(), 1);
    EXPECT_EQ(contaLinhas(c.srv(), QStringLiteral("Tb_EstoqueDevolvido")), 1);
    executaSql(local, QStringLiteral("DROP TRIGGER parada"));

    c.t.paga(c.t.a.g.TeclaF1, QStringLiteral("100"));
    ASSERT_TRUE(c.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << c.textos().toStdString();
    SondaFixa sonda;
    Sintegra::Sincroniza_Rede(c.t.a.ctx, sonda);
    Sintegra::Sincroniza_Rede(c.t.a.ctx, sonda);
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 10000);
    EXPECT_EQ(estoqueServidor(c.srv(), 7002), 9000);
    EXPECT_EQ(c.status(pedido), PedidosCupom::Faturado);
    EXPECT_EQ(contaLinhas(local, QStringLiteral("Tb_EstoqueDevolver")), 0);
    EXPECT_EQ(contaLinhas(c.srv(), QStringLiteral("Tb_EstoqueDevolvido")), 0) << "the copy took the key out";
}

// An order recorded at an NFC-e checkout with 1,00 off its subtotal (spread over its items),
// billed at a Bematech checkout: the printer sells the items at their price (4,00) and takes the
// 1,00 off its subtotal again, and the receipt row on the server holds the printer's total, 3,00,
// with its discount.
TEST(FaturamentoPedidos, DescontoDoPedidoNaImpressoraUmaVezNoTotal) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja nfce(servidor), impressora(servidor, "BEMATECH");
    ASSERT_TRUE(nfce.t.ok && impressora.t.ok);
    const qint64 pedido = nfce.gravaPedido({{7001, "3"}, {7002, "1"}}, "100");
    ASSERT_GT(pedido, 0) << nfce.textos().toStdString();
    ASSERT_TRUE(impressora.fatura(pedido)) << impressora.textos().toStdString();
    EXPECT_EQ(qRound64(impressora.t.a.g.SubTotalECF * 100), 300) << "the printer's subtotal after the discount";
    impressora.t.paga(impressora.t.a.g.TeclaF1, QStringLiteral("300"));
    ASSERT_TRUE(impressora.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << impressora.textos().toStdString();
    SondaFixa sonda;
    Sintegra::Sincroniza_Rede(impressora.t.a.ctx, sonda);
    const auto cupons = linhasVenda(impressora.srv(), QStringLiteral("SELECT * FROM Tb_Cupom"));
    ASSERT_EQ(cupons.size(), 1);
    EXPECT_EQ(qRound64(cupons[0]["VALOR_LIQUIDO"].toDouble() * 100), 300);
    EXPECT_EQ(qRound64(cupons[0]["DESCONTO_ST"].toDouble() * 100), 100);
    EXPECT_EQ(qRound64(cupons[0]["VALOR_DESCONTO"].toDouble() * 100), 100);
}

// The billed item of `codigo` cancelled on the screen with the server away: what its order wrote
// off waits with the receipt.
void cancelaItemServidorFora(CaixaLoja& c, int codigo) {
    ServidorConfig fora = c.servidor.config();
    fora.porta = 1;
    c.t.a.form2.Ado_Atualiza.apontar(FonteDados::doServidor(fora));
    c.t.tela.SelecionaLinhaCupom(c.linhaDoItem(codigo));
    tecla(c.t, 'I');
    c.t.a.form2.Ado_Atualiza.apontar(c.servidor.fonte());
    ASSERT_TRUE(c.t.a.g.ItemCancelado) << c.textos().toStdString();
    ASSERT_EQ(c.t.linhas("SELECT * FROM Tb_EstoqueDevolver").size(), 1);
}

// Stock 10 of 7001 and 7002; an order of 3 and 1 recorded at checkout 1 (7 and 9). Checkout 2 bills
// it and cancels the receipt still open, after cancelling its 7001 item with the server away or
// not: the order is open again and still holds what it wrote off, so the cancelled receipt's copy
// gives nothing back. Billed again, closed and copied: the order's quantities left the stock once.
struct CasoCupomCancelado {
    const char* tecnologia;
    bool itemCanceladoAntes;
};

class CupomEmAndamentoCancelado : public ::testing::TestWithParam<CasoCupomCancelado> {};

TEST_P(CupomEmAndamentoCancelado, PedidoDevolvidoSaiDoEstoqueUmaVez) {
    LUMIVO_EXIGE_SERVIDOR();
    const CasoCupomCancelado caso = GetParam();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja um(servidor), dois(servidor, caso.tecnologia);
    ASSERT_TRUE(um.t.ok && dois.t.ok);
    SondaFixa sonda;
    dois.t.sincroniza = [&sonda](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx, sonda); };
    estoqueInicial(um.srv(), 7001, QStringLiteral("10"));
    estoqueInicial(um.srv(), 7002, QStringLiteral("10"));
    const qint64 pedido = um.gravaPedido({{7001, "3"}, {7002, "1"}});
    ASSERT_GT(pedido, 0) << um.textos().toStdString();

    ASSERT_TRUE(dois.fatura(pedido)) << dois.textos().toStdString();
    if (caso.itemCanceladoAntes)
        cancelaItemServidorFora(dois, 7001);
    tecla(dois.t, 'C');
    EXPECT_EQ(dois.status(pedido), PedidosCupom::Aberto) << dois.textos().toStdString();
    Sintegra::Sincroniza_Rede(dois.t.a.ctx, sonda);
    EXPECT_EQ(estoqueServidor(dois.srv(), 7001), 7000);
    EXPECT_EQ(estoqueServidor(dois.srv(), 7002), 9000);

    dois.t.a.msg.caixas.clear();
    ASSERT_TRUE(dois.fatura(pedido)) << dois.textos().toStdString();
    dois.t.paga(dois.t.a.g.TeclaF1, QStringLiteral("400"));
    ASSERT_TRUE(dois.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << dois.textos().toStdString();
    Sintegra::Sincroniza_Rede(dois.t.a.ctx, sonda);
    EXPECT_TRUE(dois.t.linhas("SELECT * FROM Tb_Cupom").isEmpty()) << "copied";
    EXPECT_EQ(dois.status(pedido), PedidosCupom::Faturado);
    EXPECT_EQ(estoqueServidor(dois.srv(), 7001), 7000);
    EXPECT_EQ(estoqueServidor(dois.srv(), 7002), 9000);
}

INSTANTIATE_TEST_SUITE_P(Cupom, CupomEmAndamentoCancelado,
                         ::testing::Values(CasoCupomCancelado{"BEMATECH", false}, CasoCupomCancelado{"BEMATECH", true},
                                           CasoCupomCancelado{"NFC-e", true}),
                         [](const auto& p) {
                             return std::string(p.param.tecnologia[0] == 'N' ? "NFCe" : p.param.tecnologia) +
                                    (p.param.itemCanceladoAntes ? "ItemCanceladoAntes" : "");
                         });

// The same order billed at checkout 2, its 7001 item cancelled with the server away, the receipt
// closed (the order billed) and then cancelled as the last receipt, before its copy (which then
// replays the cancellation) or after it:
// nothing was sold, so both products are back at 10, once, and the order stays billed.
class UltimoCupomCancelado : public ::testing::TestWithParam<bool> {};

TEST_P(UltimoCupomCancelado, EstoqueDoPedidoVoltaUmaVez) {
    LUMIVO_EXIGE_SERVIDOR();
    const bool copiadoAntes = GetParam();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja um(servidor), dois(servidor, "BEMATECH");
    ASSERT_TRUE(um.t.ok && dois.t.ok);
    SondaFixa sonda;
    estoqueInicial(um.srv(), 7001, QStringLiteral("10"));
    estoqueInicial(um.srv(), 7002, QStringLiteral("10"));
    const qint64 pedido = um.gravaPedido({{7001, "3"}, {7002, "1"}});
    ASSERT_GT(pedido, 0) << um.textos().toStdString();
    ASSERT_TRUE(dois.fatura(pedido)) << dois.textos().toStdString();
    cancelaItemServidorFora(dois, 7001);
    dois.t.paga(dois.t.a.g.TeclaF1, QStringLiteral("100"));
    ASSERT_TRUE(dois.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << dois.textos().toStdString();
    if (copiadoAntes) {
        Sintegra::Sincroniza_Rede(dois.t.a.ctx, sonda);
        ASSERT_TRUE(dois.t.linhas("SELECT * FROM Tb_Cupom").isEmpty()) << "copied";
        EXPECT_EQ(estoqueServidor(dois.srv(), 7001), 10000);
    }

    // From the console, as a printer checkout cancels its last receipt.
    ASSERT_EQ(Comandos_Impressora::CancelaUltimoCupom(dois.t.a.ctx), QStringLiteral("OK")) << dois.textos().toStdString();
    Sintegra::Sincroniza_Rede(dois.t.a.ctx, sonda);
    Sintegra::Sincroniza_Rede(dois.t.a.ctx, sonda);
    EXPECT_TRUE(dois.t.linhas("SELECT * FROM Tb_Cancela_CF").isEmpty()) << dois.textos().toStdString();
    EXPECT_EQ(linhasVenda(dois.srv(), QStringLiteral("SELECT Status FROM Tb_Cupom")).value(0)["STATUS"].toInt(), 1)
        << dois.textos().toStdString();
    EXPECT_EQ(estoqueServidor(dois.srv(), 7001), 10000);
    EXPECT_EQ(estoqueServidor(dois.srv(), 7002), 10000);
    EXPECT_EQ(dois.status(pedido), PedidosCupom::Faturado);
}

INSTANTIATE_TEST_SUITE_P(Cupom, UltimoCupomCancelado, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "DepoisDaCopia" : "AntesDaCopia"); });

// Two orders billed into one receipt, then the program stops: the resumed receipt knows both
// orders, and its close marks both billed.
TEST(FaturamentoPedidos, CupomRetomadoBaixaTodosOsPedidos) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja c(servidor);
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    const qint64 a = c.gravaPedido({{7001, "1"}});
    const qint64 b = c.gravaPedido({{7002, "2"}});
    ASSERT_TRUE(a > 0 && b > 0) << c.textos().toStdString();
    ASSERT_TRUE(c.fatura(a)) << c.textos().toStdString();
    ASSERT_TRUE(c.fatura(b)) << c.textos().toStdString();

    // The stop: the screen loaded afresh.
    c.t.tela.IniciaCupomTela();
    c.t.tela.LimpaTela();
    g.FaturandoPrevenda = 0;
    g.ContadorCCF = 0;
    g.CodigoCupom = {};
    g.CupomAberto = false;
    g.CupomIniciado = 0;
    ASSERT_TRUE(Funcoes_Genericas::RecuperaNFCe(c.t.a.ctx, c.t.tela)) << c.textos().toStdString();
    EXPECT_EQ(g.FaturandoPrevenda, 1);
    EXPECT_EQ(g.CodigoPrevenda, static_cast<double>(b));

    c.t.paga(g.TeclaF1, QStringLiteral("300"));
    ASSERT_TRUE(c.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << c.textos().toStdString();
    EXPECT_EQ(c.status(a), 1);
    EXPECT_EQ(c.status(b), 1);
}

// Orders A, B and C; checkout 2 (its own device) bills C and keeps its receipt open. Checkout 1
// bills A, then is killed while billing B (B already taken, its item not yet sold). Its next start
// puts the receipt back on the screen, or cancels it: B (and A with the cancelled receipt) is
// open again, C stays with checkout 2, whose own start keeps it. The resumed receipt closes with
// A billed; B is billed by checkout 2.
class PartidaDepoisDaQueda : public ::testing::TestWithParam<bool> {};

TEST_P(PartidaDepoisDaQueda, DevolveSoOsPedidosQueOCaixaSegura) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja um(servidor), dois(servidor);
    ASSERT_TRUE(um.t.ok && dois.t.ok);
    dois.t.a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000002");
    const qint64 a = um.gravaPedido({{7001, "1"}});
    const qint64 b = um.gravaPedido({{7002, "1"}});
    const qint64 c = um.gravaPedido({{7003, "1"}});
    ASSERT_TRUE(a > 0 && b > 0 && c > 0) << um.textos().toStdString();
    ASSERT_TRUE(dois.fatura(c)) << dois.textos().toStdString();
    ASSERT_TRUE(um.fatura(a)) << um.textos().toStdString();

    const auto mostra = um.t.teclas.MostraProduto;
    um.t.teclas.MostraProduto = [&mostra](QString& codigo) {
        if (codigo.toLongLong() == 7002)
            throw Queda{};
        return mostra(codigo);
    };
    EXPECT_THROW(um.fatura(b), Queda);
    um.t.teclas.MostraProduto = mostra;
    ASSERT_EQ(um.status(b), 2);

    reinicia(um);
    const bool retoma = GetParam();
    if (retoma)
        ASSERT_TRUE(Funcoes_Genericas::RecuperaNFCe(um.t.a.ctx, um.t.tela)) << um.textos().toStdString();
    else
        ASSERT_TRUE(Funcoes_NFCe::Cancela_Venda_NFCe(um.t.a.ctx, [](Contexto&) {}).ok())
            << um.textos().toStdString();
    PedidosCupom::RetomaNaPartida(um.t.a.ctx);
    EXPECT_EQ(um.status(a), retoma ? 2 : 0);
    EXPECT_EQ(um.status(b), 0);
    EXPECT_EQ(um.status(c), 2);
    PedidosCupom::RetomaNaPartida(dois.t.a.ctx);
    EXPECT_EQ(um.status(c), 2);
    EXPECT_TRUE(um.t.linhas("SELECT * FROM Tb_Prevenda_Baixa").isEmpty());

    if (retoma) {
        um.t.paga(um.t.a.g.TeclaF1, QStringLiteral("100"));
        ASSERT_TRUE(um.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << um.textos().toStdString();
        EXPECT_EQ(um.status(a), 1);
    }
    dois.t.a.msg.caixas.clear();
    ASSERT_TRUE(dois.fatura(b)) << dois.textos().toStdString();
    dois.t.paga(dois.t.a.g.TeclaF1, QStringLiteral("500"));
    ASSERT_TRUE(dois.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << dois.textos().toStdString();
    EXPECT_EQ(um.status(b), 1);
    EXPECT_EQ(um.status(c), 1);
}

INSTANTIATE_TEST_SUITE_P(Cupom, PartidaDepoisDaQueda, ::testing::Values(true, false),
                         [](const auto& p) { return std::string(p.param ? "Retomado" : "Cancelado"); });

// Stock 10 of 7001, 7002 and 7003; order B (2 of 7002, 1 of 7003) billed into a receipt that
// holds nothing yet, a typed 7001, or order A (1 of 7001). The program is killed in B's billing
// right after 7002's row is written. The next start resumes the receipt with B still being
// billed; its close marks B (and A) billed, and the copy leaves 7002 written off once (8) and
// gives back the 7003 that never left (10). The other checkout cannot bill B again.
struct CasoQuedaNoFaturamento {
    const char* nome;
    int antes; // 0 nothing, 1 a typed item, 2 another order
};

class QuedaNoFaturamento : public ::testing::TestWithParam<CasoQuedaNoFaturamento> {};

TEST_P(QuedaNoFaturamento, PedidoSegueNoCupomEEstoqueBaixadoUmaVez) {
    LUMIVO_EXIGE_SERVIDOR();
    const CasoQuedaNoFaturamento& caso = GetParam();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja um(servidor), dois(servidor);
    ASSERT_TRUE(um.t.ok && dois.t.ok);
    dois.t.a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000002");
    EstadoGlobal& g = um.t.a.g;
    for (int p : {7001, 7002, 7003})
        estoqueInicial(um.srv(), p, QStringLiteral("10"));
    const qint64 a = caso.antes == 2 ? um.gravaPedido({{7001, "1"}}) : 0;
    const qint64 b = um.gravaPedido({{7002, "2"}, {7003, "1"}});
    ASSERT_TRUE(b > 0 && (caso.antes != 2 || a > 0)) << um.textos().toStdString();
    const auto listaDois = dois.pesquisa();
    if (caso.antes == 1)
        vende(um.t, 7001);
    if (caso.antes == 2) {
        ASSERT_TRUE(um.fatura(a)) << um.textos().toStdString();
    }

    const auto registra = um.t.teclas.RegistraItem;
    um.t.teclas.RegistraItem = [&registra] {
        const QString r = registra();
        if (r == QLatin1String("OK"))
            throw Queda{};
        return r;
    };
    EXPECT_THROW(um.fatura(b), Queda);
    um.t.teclas.RegistraItem = registra;

    reinicia(um);
    ASSERT_TRUE(Funcoes_Genericas::RecuperaNFCe(um.t.a.ctx, um.t.tela)) << um.textos().toStdString();
    PedidosCupom::RetomaNaPartida(um.t.a.ctx);
    EXPECT_EQ(um.status(b), 2);
    um.t.paga(g.TeclaF1, QStringLiteral("500"));
    ASSERT_TRUE(um.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << um.textos().toStdString();
    SondaFixa sonda;
    Sintegra::Sincroniza_Rede(um.t.a.ctx, sonda);

    EXPECT_EQ(um.status(b), 1);
    if (a > 0) {
        EXPECT_EQ(um.status(a), 1);
    }
    EXPECT_EQ(estoqueServidor(um.srv(), 7001), caso.antes == 0 ? 10000 : 9000);
    EXPECT_EQ(estoqueServidor(um.srv(), 7002), 8000);
    EXPECT_EQ(estoqueServidor(um.srv(), 7003), 10000);
    for (const char* tabela : {"Tb_CupomXPedido", "Tb_Prevenda_Baixa", "Tb_PedidoItemFora", "Tb_Cupom"})
        EXPECT_EQ(contaLinhas(um.t.a.pasta.banco(), QString::fromLatin1(tabela)), 0) << tabela;
    dois.t.a.msg.caixas.clear();
    EXPECT_FALSE(dois.fatura(*listaDois, b));
    EXPECT_EQ(dois.t.a.msg.textos().value(0), QStringLiteral("Pedido %1 já faturado!").arg(b));
}

INSTANTIATE_TEST_SUITE_P(Cupom, QuedaNoFaturamento,
                         ::testing::Values(CasoQuedaNoFaturamento{"Vazio", 0},
                                           CasoQuedaNoFaturamento{"ComItemDigitado", 1},
                                           CasoQuedaNoFaturamento{"ComOutroPedido", 2}),
                         [](const auto& p) { return std::string(p.param.nome); });

// Order B (1 of 7002) taken by checkout 1 and not billed into any receipt: the program killed at
// its item's lookup, or the item refused (7002 left the product list) with the server gone before
// the give-back. Checkout 1's next start, or its box, finds the server away; meanwhile checkout 2
// is told B is being billed. The first copy with the server back gives B back, and checkout 2
// bills it.
class PedidoPresoNoCaixa : public ::testing::TestWithParam<bool> {};

TEST_P(PedidoPresoNoCaixa, CopiaDevolveQuandoOServidorVolta) {
    LUMIVO_EXIGE_SERVIDOR();
    const bool queda = GetParam();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja um(servidor), dois(servidor);
    ASSERT_TRUE(um.t.ok && dois.t.ok);
    dois.t.a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000002");
    EstadoGlobal& g = um.t.a.g;
    const qint64 b = um.gravaPedido({{7002, "1"}});
    ASSERT_GT(b, 0) << um.textos().toStdString();
    const auto listaDois = dois.pesquisa();
    const ServidorConfig noAr = g.ServidorBD;
    if (!queda) {
        executaSql(um.t.a.pasta.banco(), QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO = 7002"));
        ASSERT_TRUE(um.t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));
    }

    const auto mostra = um.t.teclas.MostraProduto;
    um.t.teclas.MostraProduto = [&](QString& codigo) {
        if (queda)
            throw Queda{};
        g.ServidorBD.porta = 1;
        return mostra(codigo);
    };
    um.t.a.msg.caixas.clear();
    if (queda) {
        EXPECT_THROW(um.fatura(b), Queda);
        reinicia(um);
        g.ServidorBD.porta = 1;
        PedidosCupom::RetomaNaPartida(um.t.a.ctx);
    } else {
        EXPECT_FALSE(um.fatura(b));
        EXPECT_EQ(um.t.a.msg.textos(),
                  (QStringList{QStringLiteral("Produto Não Encontrado."),
                               QStringLiteral("Pedido %1 não faturado: nenhum item entrou no cupom.\r\nO pedido será "
                                              "devolvido na próxima cópia das vendas para o servidor.")
                                   .arg(b)}));
    }
    um.t.teclas.MostraProduto = mostra;
    g.ServidorBD = noAr;
    EXPECT_EQ(um.status(b), 2);
    EXPECT_FALSE(dois.fatura(*listaDois, b));
    EXPECT_TRUE(dois.t.a.msg.textos().value(0).startsWith(QStringLiteral("Pedido %1 está sendo faturado").arg(b)));

    SondaFixa sonda;
    Sintegra::Sincroniza_Rede(um.t.a.ctx, sonda);
    EXPECT_EQ(um.status(b), 0);
    for (const char* tabela : {"Tb_CupomXPedido", "Tb_Prevenda_Baixa", "Tb_PedidoItemFora"})
        EXPECT_EQ(contaLinhas(um.t.a.pasta.banco(), QString::fromLatin1(tabela)), 0) << tabela;
    dois.t.a.msg.caixas.clear();
    ASSERT_TRUE(dois.fatura(b)) << dois.textos().toStdString();
    dois.t.paga(dois.t.a.g.TeclaF1, QStringLiteral("100"));
    ASSERT_TRUE(dois.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << dois.textos().toStdString();
    EXPECT_EQ(um.status(b), 1);
}

INSTANTIATE_TEST_SUITE_P(Pedido, PedidoPresoNoCaixa, ::testing::Values(true, false),
                         [](const auto& p) { return std::string(p.param ? "QuedaNaPrimeiraConsulta" : "NenhumItemServidorFora"); });

// Orders A (3 of 7001) and B (2 of 7002 and 1 of 7004, all written off by their recording) billed
// into one receipt after 7004 left the product list, and the receipt closed. B is marked billed
// without 7004, whose 1 goes back to the stock with the mark, once. So too when the program is
// killed after the note and before the billed mark: the next start marks both, at once or, with
// the server away then, through the next copy; or the close's own copy had taken the receipt
// already and marks them.
struct CasoBaixaInterrompida {
    const char* nome;
    bool queda;        // killed between the close and the billed mark
    bool copiaNoFecho; // the close's copy took the receipt before the kill
    bool servidorFora; // the server away at the next start
};

class BaixaInterrompida : public ::testing::TestWithParam<CasoBaixaInterrompida> {};

TEST_P(BaixaInterrompida, PedidosBaixadosUmaVezEItemForaVoltaAoEstoque) {
    LUMIVO_EXIGE_SERVIDOR();
    const CasoBaixaInterrompida& caso = GetParam();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja c(servidor);
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    for (int p : {7001, 7002, 7004})
        estoqueInicial(c.srv(), p, QStringLiteral("10"));
    const qint64 a = c.gravaPedido({{7001, "3"}});
    const qint64 b = c.gravaPedido({{7002, "2"}, {7004, "1"}});
    ASSERT_TRUE(a > 0 && b > 0) << c.textos().toStdString();
    ASSERT_EQ(estoqueServidor(c.srv(), 7004), 9000);
    executaSql(c.t.a.pasta.banco(), QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO = 7004"));
    ASSERT_TRUE(c.t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));
    ASSERT_TRUE(c.fatura(a)) << c.textos().toStdString();
    ASSERT_TRUE(c.fatura(b)) << c.textos().toStdString();
    EXPECT_EQ(g.QuantidadeItens, 2);

    if (caso.copiaNoFecho)
        c.t.sincroniza = [](Contexto& ctx) {
            SondaFixa sonda;
            Sintegra::Sincroniza_Rede(ctx, sonda);
        };
    if (caso.queda)
        c.t.teclas.rotinas.BaixaPreVenda = [] { throw Queda{}; };
    c.t.a.msg.caixas.clear();
    if (caso.queda)
        EXPECT_THROW(c.t.paga(g.TeclaF1, QStringLiteral("500")), Queda);
    else
        c.t.paga(g.TeclaF1, QStringLiteral("500"));
    ASSERT_TRUE(c.t.eventos.contains(QStringLiteral("Emite_NFCe"))) << c.textos().toStdString();
    c.t.sincroniza = {};

    if (caso.queda) {
        reinicia(c);
        const ServidorConfig noAr = g.ServidorBD;
        if (caso.servidorFora)
            g.ServidorBD.porta = 1;
        PedidosCupom::RetomaNaPartida(c.t.a.ctx);
        g.ServidorBD = noAr;
        if (caso.servidorFora) {
            EXPECT_EQ(c.status(a), 2);
            EXPECT_EQ(c.t.linhas("SELECT ID_Prevenda FROM Tb_Prevenda_Baixa WHERE Numero = 123").size(), 2);
            SondaFixa sonda;
            Sintegra::Sincroniza_Rede(c.t.a.ctx, sonda);
        }
    } else {
        EXPECT_EQ(
            c.t.a.msg.textos(),
            QStringList{
                QStringLiteral("Pedido %1, %2 baixado sem os itens fora da venda: 7004").arg(a).arg(b)});
    }
    // A second start and copy change nothing.
    PedidosCupom::RetomaNaPartida(c.t.a.ctx);
    SondaFixa sonda;
    Sintegra::Sincroniza_Rede(c.t.a.ctx, sonda);

    EXPECT_EQ(c.status(a), 1);
    EXPECT_EQ(c.status(b), 1);
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 7000);
    EXPECT_EQ(estoqueServidor(c.srv(), 7002), 8000);
    EXPECT_EQ(estoqueServidor(c.srv(), 7004), 10000);
    EXPECT_EQ(linhasSql(c.srv(),
                        QStringLiteral("SELECT Codigo, Estoque_Baixado FROM Tb_PrevendaXItem ORDER BY ID")),
              (QStringList{"7001|3", "7002|2", "7004|0"}));
    for (const char* tabela : {"Tb_CupomXPedido", "Tb_Prevenda_Baixa", "Tb_PedidoItemFora", "Tb_Cupom"})
        EXPECT_EQ(contaLinhas(c.t.a.pasta.banco(), QString::fromLatin1(tabela)), 0) << tabela;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BaixaInterrompida,
    ::testing::Values(CasoBaixaInterrompida{"Fechamento", false, false, false},
                      CasoBaixaInterrompida{"QuedaAntesDaBaixa", true, false, false},
                      CasoBaixaInterrompida{"QuedaComCopiaNoFechamento", true, true, false},
                      CasoBaixaInterrompida{"QuedaComServidorForaNaPartida", true, false, true}),
    [](const auto& p) { return std::string(p.param.nome); });

// An order of 6,00 with 5,00 off (1 of 7001 and 5 of 7002), billed after 7002 left the product
// list: only 1,00 reached the receipt, so the discount is refused and said, and the receipt is
// due 1,00.
TEST(FaturamentoPedidos, DescontoMaiorQueOCupomRecusado) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja c(servidor);
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    const qint64 pedido = c.gravaPedido({{7001, "1"}, {7002, "5"}}, "500");
    ASSERT_GT(pedido, 0) << c.textos().toStdString();
    executaSql(c.t.a.pasta.banco(), QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO = 7002"));
    ASSERT_TRUE(c.t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));
    c.t.a.msg.caixas.clear();

    ASSERT_TRUE(c.fatura(pedido)) << c.textos().toStdString();
    EXPECT_EQ(c.t.a.msg.textos(),
              (QStringList{QStringLiteral("Produto Não Encontrado."),
                           QStringLiteral("Desconto de 5,00 do Pedido %1 não aplicado!\r\nDesconto excedeu o limite").arg(pedido)}));
    EXPECT_EQ(g.CupomTotalizado, 0);
    EXPECT_EQ(g.DescontoSubTotalValor, 0);
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "1,00");
    EXPECT_EQ(c.t.tela.texto(QStringLiteral("txtSubTotal")).left(4), "1,00");
    EXPECT_FALSE(c.t.cupomTela().join(u'|').contains(QStringLiteral("DESCONTO  ST.")));
}

class DescontoDoPedidoDevido : public ::testing::TestWithParam<const char*> {};

// An order of 4,00 (3 of 7001, 1 of 7002) recorded at an NFC-e checkout with 1,00 off, billed at
// a checkout of each technology and paid with 5,00 in cash: the screen and the change window say
// 3,00 due (the discount taken once) and 2,00 change, and the receipt row nets 3,00.
TEST_P(DescontoDoPedidoDevido, TelaETrocoComODescontoUmaVez) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja nfce(servidor), caixa(servidor, GetParam());
    ASSERT_TRUE(nfce.t.ok && caixa.t.ok);
    const qint64 pedido = nfce.gravaPedido({{7001, "3"}, {7002, "1"}}, "100");
    ASSERT_GT(pedido, 0) << nfce.textos().toStdString();
    ASSERT_TRUE(caixa.fatura(pedido)) << caixa.textos().toStdString();
    EXPECT_EQ(caixa.t.tela.texto(QStringLiteral("txtSubTotal")).left(4), "3,00");
    EXPECT_EQ(textoBrasil(caixa.t.a.g.SubTotalCupom), "3,00");

    caixa.t.paga(caixa.t.a.g.TeclaF1, QStringLiteral("500"));
    ASSERT_TRUE(caixa.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << caixa.textos().toStdString();
    EXPECT_EQ(caixa.t.troco, (QStringList{"3,00", "5,00", "2,00"}));
    const auto cupons = caixa.t.linhas("SELECT Valor_Liquido FROM Tb_Cupom");
    ASSERT_EQ(cupons.size(), 1);
    EXPECT_EQ(qRound64(cupons[0]["VALOR_LIQUIDO"].toDouble() * 100), 300);
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, DescontoDoPedidoDevido,
                         ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR", "NFC-e"),
                         [](const auto& p) { return std::string(p.param == std::string("NFC-e") ? "NFCe" : p.param); });

// A sale to a registered customer (e-mail, state registration, complement, state code), then an
// anonymous one; then an order recorded for the customer, then an anonymous sale: the anonymous
// receipts carry nothing of the customer.
TEST(ConsumidorDaVenda, ClienteNaoPassaParaAVendaSeguinte) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaLoja c(servidor);
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    executaSql(c.srv(), QStringLiteral("INSERT INTO CLIENTES (ID_CODIGO, CPF, NOME, ENDERECO, Numero, Complemento, BAIRRO, "
                                       "CIDADE, UF, Telefone, Email, IE, Cod_Cidade, Cod_UF) VALUES (41, '529.982.247-25', "
                                       "'MARIA DA SILVA', 'RUA DAS FLORES', '12', 'AP 3', 'CENTRO', 'CAMPINAS', 'SP', "
                                       "'19988887777', 'maria@exemplo.com.br', '110042490114', '3509502', '35')"));
    const auto cliente = [&] {
        Funcoes_NFCe::Carrega_Cliente_CPF(c.t.a.ctx, c.t.tela, QStringLiteral("529.982.247-25"));
        ASSERT_EQ(g.ClienteSelecionado, 1);
        ASSERT_EQ(g.ConsumidorEmail, "maria@exemplo.com.br");
    };
    const auto semCliente = [&] {
        for (const QString* campo : {&g.ConsumidorEmail, &g.ConsumidorIE, &g.ConsumidorComplemento, &g.ConsumidorCodigoUF,
                                     &g.ConsumidorDocumento, &g.ConsumidorNumero, &g.DocumentoCliente})
            EXPECT_TRUE(campo->isEmpty()) << campo->toStdString();
        EXPECT_EQ(g.CodigoClienteCupom, 0);
    };
    const auto vendeEPaga = [&](int produto) {
        vende(c.t, produto);
        c.t.paga(g.TeclaF1, QStringLiteral("100"));
        ASSERT_TRUE(c.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << c.textos().toStdString();
        c.t.eventos.clear();
    };

    cliente();
    vendeEPaga(7001);
    semCliente();
    vendeEPaga(7002);
    cliente();
    ASSERT_GT(c.gravaPedido({{7003, "1"}}), 0) << c.textos().toStdString();
    semCliente();
    vendeEPaga(7004);
    const auto cupons = c.t.linhas("SELECT Email_Danfe, Doc FROM Tb_Cupom ORDER BY Cod_Cupom");
    ASSERT_EQ(cupons.size(), 3);
    EXPECT_EQ(cupons[0]["EMAIL_DANFE"].toString(), "maria@exemplo.com.br");
    for (int i : {1, 2}) {
        EXPECT_TRUE(cupons[i]["EMAIL_DANFE"].isNull()) << cupons[i]["EMAIL_DANFE"].toString().toStdString();
        EXPECT_TRUE(cupons[i]["DOC"].toString().trimmed().isEmpty());
    }
}

// On a fiscal printer with a receipt open, F9 says what to do and opens no dialog.
TEST(FaturamentoPedidos, ImpressoraComCupomAbertoF9DizOQueFazer) {
    TerminalVenda t("BEMATECH", bematech());
    ASSERT_TRUE(t.ok);
    bool dialogo = false;
    t.teclas.janelas.Frm_Finalizadora_DAV = [&dialogo] { dialogo = true; };
    vende(t, 7001);
    ASSERT_EQ(t.a.g.QuantidadeItens, 1) << t.a.msg.textos().join(" | ").toStdString();
    t.a.msg.caixas.clear();
    tecla(t, CodigosTecla::F9);
    EXPECT_FALSE(dialogo);
    EXPECT_EQ(t.a.msg.caixas,
              (QList<Caixa>{{QStringLiteral("Lumivo"),
                             QStringLiteral("Pré-venda não gravada!\r\nA impressora fiscal tem um cupom aberto. Feche ou "
                                            "cancele o cupom antes de gravar a pré-venda: com impressora fiscal a "
                                            "pré-venda é gravada sem cupom aberto; no modo NFC-e a venda em andamento "
                                            "vira pré-venda."),
                             Icone::Exclamacao, Botoes::Ok, 1}}));
}

} // namespace
} // namespace lumivo::teste
