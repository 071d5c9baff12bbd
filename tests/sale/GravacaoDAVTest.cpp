// Recording the sale on screen as a pre-sale order, against the real server and an if.db filled by
// the sale writers on the NFC-e pseudo-device: the order row, its items, the stock written off
// and given back, the revolving-credit bill, the local receipt's rows taken back; every column of
// both databases read back after each recording. Then the refusals, a server that drops the
// session mid-recording, and two connections writing one product off at once.

#include "dav/GravacaoDAV.h"
#include "dav/ui/ImprimeDAV.h"
#include "sale/AjusteVenda.h"
#include "sale/ClienteVenda.h"
#include "TerminalVenda.h"
#include "salerecord/Estoque_Servidor.h"
#include "salerecord/ReplicacaoTeste.h"
#include "support/LinhasBanco.h"
#include "support/TextoPdf.h"

#include <thread>

namespace lumivo::teste {
namespace {

const QString DavNaoIdentificado = QStringLiteral("NÃO IDENTIFICADO");

// Every column the recording writes or keeps, on the server and in the local file.
struct EstadoBancos {
    QStringList pedidos, itens, duplicatas, estoque;
    QStringList cupons, itensCupom, pagamentos, dia, movimento;
};

// A checkout on the NFC-e pseudo-device whose server is a fresh database; stock control on.
struct CaixaDAV {
    CaixaDAV() : t("NFC-e", nfce()) {
        if (!servidor.ok())
            return;
        t.a.g.ServidorBD = servidor.config();
        t.a.g.BaixaEstoqueAtiva = 1;
        t.a.g.NumeroSerieECF = QStringLiteral("NFCE0000000000000001");
        t.a.g.NumeroCaixaECF = QStringLiteral("7");
    }

    std::optional<PedidoDAV> grava(const QString& forma = QStringLiteral("DINHEIRO"),
                                   const QString& vendedor = DavNaoIdentificado, const QString& identificacao = {}) {
        GravacaoDAV gravacao(t.a.ctx);
        gravacao.aoEtapa = aoEtapa;
        return gravacao.GravaDAV({forma, identificacao, vendedor, QStringLiteral("0,00"), QStringLiteral("0,00")});
    }
    // The sale screen after the finishing dialog: cleared for the next sale.
    void limpaTela() {
        t.tela.IniciaCupomTela();
        t.tela.LimpaTela();
        t.a.g.FaturandoPrevenda = 0;
    }
    // The order search's billing of order `pedido`: the order's items sold again on the screen.
    void fatura(qint64 pedido, const QList<std::pair<const char*, const char*>>& itens) {
        EstadoGlobal& g = t.a.g;
        g.FaturandoPrevenda = 1;
        g.CodigoPrevenda = static_cast<double>(pedido);
        for (const auto& [codigo, quantidade] : itens) {
            g.CodigoItemPrevenda = QString::fromLatin1(codigo);
            g.QuantidadeItemPrevenda = QString::fromLatin1(quantidade);
            g.PrecoItemPrevenda = QStringLiteral("1,00");
            t.teclas.Venda_Pedido();
        }
    }
    // A receipt closed earlier (paid in cash, its note authorised), still in the local file.
    void cupomFechadoAntes(int produto, const char* quantidade, const char* pago) {
        vende(t, produto, QString::fromLatin1(quantidade));
        t.paga(t.a.g.TeclaF1, QString::fromLatin1(pago));
        ASSERT_TRUE(t.eventos.contains(QStringLiteral("frmFechaCupom"))) << t.a.msg.textos().join(" | ").toStdString();
        limpaTela();
    }
    void cliente(const char* cpf, const char* nome, const char* ie) {
        if (linhasSql(servidor.banco(), QStringLiteral("SELECT 1 FROM CLIENTES WHERE ID_CODIGO = 41")).isEmpty())
            executaSql(servidor.banco(),
                   QStringLiteral("INSERT INTO CLIENTES (ID_CODIGO, CPF, NOME, ENDERECO, Numero, BAIRRO, CIDADE, UF, "
                                  "Telefone, IE) VALUES (41, ?, ?, 'RUA DAS FLORES', '12', 'CENTRO', 'CAMPINAS', 'SP', "
                                  "'19988887777', ?)"),
                   {QString::fromLatin1(cpf), QString::fromUtf8(nome), QString::fromLatin1(ie)});
        Funcoes_NFCe::Carrega_Cliente_CPF(t.a.ctx, t.tela, QString::fromLatin1(cpf));
        ASSERT_EQ(t.a.g.ClienteSelecionado, 1);
    }
    EstadoBancos estado() {
        const QSqlDatabase s = servidor.banco();
        const QSqlDatabase l = t.a.pasta.banco();
        return {
            linhasSql(s, QStringLiteral("SELECT ID_Prevenda, ID_Codigo, Data, Status, Forma_Pgto, Parcelas_Pgto, "
                                        "Condicao_Pgto, CX, S_Fiscal, Total_Produtos, Desconto, Total_NF, Total_Venda, "
                                        "Tecnologia, Endereco, Cidade, UF, Telefone, Nome, Identificacao, Doc, Emissao, "
                                        "Codigo_Cliente, IE, Vendedor, NDocumento, Data_Emissao FROM Tb_Prevenda "
                                        "ORDER BY ID_Prevenda")),
            linhasSql(s, QStringLiteral("SELECT ID_Prevenda, Codigo, Descricao, QD, Valor_Unitario, Valor_Total, "
                                        "Desconto_Item, Total_Item, DEP, bEstoque, Estoque_Baixado, Data "
                                        "FROM Tb_PrevendaXItem ORDER BY ID")),
            linhasSql(s, QStringLiteral("SELECT ID_Prevenda, Numero_Duplicata, Codigo_Cliente, Data, Data_Vencimento, "
                                        "Tipo, Valor, NFe FROM Tb_Duplicatas_NFe ORDER BY ID")),
            linhasSql(s, QStringLiteral("SELECT Codigo, QD, Dt_Venda FROM Tb_Estoque ORDER BY Codigo")),
            linhasSql(l, QStringLiteral("SELECT Cod_Cupom, Status FROM Tb_Cupom ORDER BY Cod_Cupom")),
            linhasSql(l, QStringLiteral("SELECT Cod_Cupom, Cod_Produto, QD, Status FROM Tb_ItemXCupom ORDER BY Código")),
            linhasSql(l, QStringLiteral("SELECT Finalizadora, Valor FROM Tb_FinalizadoraXCupom ORDER BY ID")),
            linhasSql(l, QStringLiteral("SELECT Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF FROM Tb_60D "
                                        "ORDER BY Cod_Prod, ST")),
            linhasSql(l, QStringLiteral("SELECT CODIGO, QD FROM Movimento ORDER BY CODIGO")),
        };
    }
    QString textos() const { return t.a.msg.textos().join(" | "); }

    BancoServidor servidor;
    TerminalVenda t;
    std::function<void(const QString&)> aoEtapa;
};

void comparaEstado(const EstadoBancos& e, const EstadoBancos& esperado) {
    EXPECT_EQ(e.pedidos, esperado.pedidos);
    EXPECT_EQ(e.itens, esperado.itens);
    EXPECT_EQ(e.duplicatas, esperado.duplicatas);
    EXPECT_EQ(e.estoque, esperado.estoque);
    EXPECT_EQ(e.cupons, esperado.cupons);
    EXPECT_EQ(e.itensCupom, esperado.itensCupom);
    EXPECT_EQ(e.pagamentos, esperado.pagamentos);
    EXPECT_EQ(e.dia, esperado.dia);
    EXPECT_EQ(e.movimento, esperado.movimento);
}

// One recording of the table: what it does on the checkout, and both databases afterwards.
struct CasoGravacao {
    const char* nome;
    std::function<void(CaixaDAV&)> roda;
    EstadoBancos esperado;
};

void PrintTo(const CasoGravacao& c, std::ostream* os) { *os << c.nome; }

class GravaDAV : public ::testing::TestWithParam<CasoGravacao> {};

TEST_P(GravaDAV, ColunasDosDoisBancos) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    GetParam().roda(c);
    if (::testing::Test::HasFatalFailure())
        return;
    comparaEstado(c.estado(), GetParam().esperado);
}

// The order columns from Data on, for an order of the pseudo-device without customer.
QString pedidoSemCliente(const char* chave, const char* cupom, const char* data, const char* forma,
                         const char* condicao, const char* produtos, const char* desconto, const char* total,
                         const char* identificacao = "DAV PDV", const char* vendedor = "PDV") {
    return QStringLiteral("%1|%2|%3|0|%4|01|%5|7|NFCE0000000000000001|%6|%7|%8|%8|1|NULL|NULL|NULL|NULL|NULL|%9|"
                          "NULL|0|NULL|NULL|%10|NULL|NULL")
        .arg(QString::fromLatin1(chave), QString::fromLatin1(cupom), QString::fromLatin1(data),
             QString::fromLatin1(forma), QString::fromLatin1(condicao), QString::fromLatin1(produtos),
             QString::fromLatin1(desconto), QString::fromLatin1(total), QString::fromUtf8(identificacao),
             QString::fromUtf8(vendedor));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, GravaDAV,
    ::testing::Values(
        // An earlier receipt still local (7009 × 4 in Movimento); the order: 7001 × 3 cancelled,
        // 7002 × 2 (stock 10), 7005 (no stock row), 7009 (stock 20). Only the order's own
        // quantities leave Movimento and the day's sums (a row they alone made goes; the
        // cancelled item's stays as its cancellation left it); the earlier receipt stays whole.
        CasoGravacao{"ItemCanceladoSemEstoqueOutroCupom",
                     [](CaixaDAV& c) {
                         estoqueInicial(c.servidor.banco(), 7002, QStringLiteral("10"));
                         estoqueInicial(c.servidor.banco(), 7009, QStringLiteral("20"));
                         c.cupomFechadoAntes(7009, "4", "400");
                         EstadoGlobal& g = c.t.a.g;
                         g.PermissaoCancelamento = 1;
                         vende(c.t, 7001, QStringLiteral("3"));
                         vende(c.t, 7002, QStringLiteral("2"));
                         vende(c.t, 7005);
                         vende(c.t, 7009);
                         c.t.tela.SelecionaLinhaCupom(5);
                         tecla(c.t, 'I');
                         ASSERT_TRUE(g.ItemCancelado) << c.textos().toStdString();
                         ASSERT_EQ(textoBrasil(g.SubTotalCupom), "4,00");
                         c.t.a.msg.caixas.clear();
                         g.IdentificacaoPrevenda = QStringLiteral("MESA 9");
                         const auto pedido = c.grava();
                         ASSERT_TRUE(pedido) << c.textos().toStdString();
                         EXPECT_TRUE(g.IdentificacaoPrevenda.isEmpty());
                         EXPECT_EQ(pedido->ID_Prevenda, 1);
                         EXPECT_EQ(pedido->itens.size(), 3);
                         EXPECT_TRUE(c.t.a.msg.caixas.isEmpty()) << c.textos().toStdString();
                         EXPECT_EQ(g.CodigoPrevenda, 1);
                         EXPECT_EQ(g.SubTotalECF, 4);
                     },
                     {{pedidoSemCliente("1", "2", "2026-12-16", "DINHEIRO", "A VISTA", "4", "0", "4")},
                      {"1|7002|PRODUTO 7002|2|1|2|0|2|1|1|2|2026-12-16",
                       "1|7005|PRODUTO 7005|1|1|1|0|1|1|0|0|2026-12-16",
                       "1|7009|PRODUTO 7009|1|1|1|0|1|1|1|1|2026-12-16"},
                      {},
                      {"7002|8|2026-12-16", "7009|19|2026-12-16"},
                      {"1|0"},
                      {"1|7009|4|0"},
                      {"Dinheiro|4"},
                      {"2026-12-16|7001|0|0|01|NFCE0000000000000001", "2026-12-16|7009|4|4|01|NFCE0000000000000001"},
                      {"7001|0", "7009|4"}}},
        // 0,75 off a stock of 2; the order billed and recorded again with 0,5 of it and one
        // 7003 (no stock row): the 0,75 comes back before the new write-off, the key stays.
        CasoGravacao{"EstornoAntesDaNovaBaixa",
                     [](CaixaDAV& c) {
                         estoqueInicial(c.servidor.banco(), 7001, QStringLiteral("2"));
                         vende(c.t, 7001, QStringLiteral("0,750"));
                         const auto pedido = c.grava(QStringLiteral("CHEQUE"), QStringLiteral(" MARIA  "),
                                                     QStringLiteral("  MESA 4 "));
                         ASSERT_TRUE(pedido) << c.textos().toStdString();
                         EXPECT_EQ(linhasSql(c.servidor.banco(), QStringLiteral("SELECT QD, bEstoque, Estoque_Baixado "
                                                                                "FROM Tb_PrevendaXItem")),
                                   QStringList{"0.75|1|0.75"});
                         EXPECT_EQ(linhasSql(c.servidor.banco(), QStringLiteral("SELECT QD FROM Tb_Estoque")),
                                   QStringList{"1.25"});
                         c.limpaTela();
                         c.t.a.relogio.definir(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
                         c.fatura(pedido->ID_Prevenda, {{"7001", "0,500"}, {"7003", "1,000"}});
                         ASSERT_EQ(c.t.a.g.QuantidadeItens, 2) << c.textos().toStdString();
                         const auto outra = c.grava(QStringLiteral("OUTROS"), DavNaoIdentificado);
                         ASSERT_TRUE(outra) << c.textos().toStdString();
                         EXPECT_EQ(outra->ID_Prevenda, pedido->ID_Prevenda);
                     },
                     {{pedidoSemCliente("1", "1", "2026-12-18", "OUTROS", "A VISTA", "1.5", "0", "1.5")},
                      {"1|7001|PRODUTO 7001|0.5|1|0.5|0|0.5|1|1|0.5|2026-12-18",
                       "1|7003|PRODUTO 7003|1|1|1|0|1|1|0|0|2026-12-18"},
                      {},
                      {"7001|1.5|2026-12-18"},
                      {},
                      {},
                      {},
                      {},
                      {}}},
        // A customer with a document on revolving credit, 31 January: the bill falls due on the
        // last day of February. Recorded again on 5 February with a new total: the bill moves to
        // 5 March with that total. Recorded again in cash without the customer: the bill goes,
        // the customer columns stay as they were and the order no longer carries the document.
        CasoGravacao{"DuplicataDe31DeJaneiro",
                     [](CaixaDAV& c) {
                         c.t.a.relogio.definir(QDateTime(QDate(2027, 1, 31), QTime(18, 0)));
                         c.cliente("123.456.789-09", "JOSÉ DA SILVA", "");
                         vende(c.t, 7002, QStringLiteral("2"));
                         const auto pedido = c.grava(QStringLiteral("CREDITO ROTATIVO"));
                         ASSERT_TRUE(pedido) << c.textos().toStdString();
                         EXPECT_EQ(linhasSql(c.servidor.banco(),
                                             QStringLiteral("SELECT Numero_Duplicata, Data, Data_Vencimento, Valor "
                                                            "FROM Tb_Duplicatas_NFe")),
                                   QStringList{"1/01|2027-01-31|2027-02-28|2"});
                         c.limpaTela();
                         c.t.a.relogio.definir(QDateTime(QDate(2027, 2, 5), QTime(9, 0)));
                         c.cliente("123.456.789-09", "JOSÉ DA SILVA", "");
                         c.fatura(pedido->ID_Prevenda, {{"7002", "3,000"}});
                         ASSERT_TRUE(c.grava(QStringLiteral("CREDITO ROTATIVO"))) << c.textos().toStdString();
                         EXPECT_EQ(linhasSql(c.servidor.banco(),
                                             QStringLiteral("SELECT Numero_Duplicata, Data, Data_Vencimento, Valor "
                                                            "FROM Tb_Duplicatas_NFe")),
                                   QStringList{"1/01|2027-02-05|2027-03-05|3"});
                         c.limpaTela();
                         c.fatura(pedido->ID_Prevenda, {{"7002", "1,000"}});
                         ASSERT_TRUE(c.grava(QStringLiteral("DINHEIRO"))) << c.textos().toStdString();
                     },
                     {{"1|1|2027-02-05|0|DINHEIRO|01|A VISTA|7|NFCE0000000000000001|1|0|1|1|1|RUA DAS FLORES|"
                       "CAMPINAS|SP|19988887777|JOSÉ DA SILVA|DAV PDV|123.456.789-09|0|41|NULL|PDV|NULL|NULL"},
                      {"1|7002|PRODUTO 7002|1|1|1|0|1|1|0|0|2027-02-05"},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {}}},
        // A 5,00 discount given on 100,00 of goods through the discount dialog.
        CasoGravacao{"DescontoDe5Em100",
                     [](CaixaDAV& c) {
                         vende(c.t, 7004, QStringLiteral("100"));
                         AjusteLogica ajuste(c.t.a.ctx, c.t.tela, TipoAjuste::DescontoSubTotal);
                         ajuste.Form_Load();
                         for (QChar k : QStringLiteral("500"))
                             (void)ajuste.txtFigura_KeyPress(k, false);
                         ajuste.Command1_Click();
                         ASSERT_EQ(textoBrasil(c.t.a.g.SubTotalCupom), "95,00") << c.textos().toStdString();
                         ASSERT_TRUE(c.grava(QStringLiteral("CREDITO ROTATIVO"))) << c.textos().toStdString();
                         EXPECT_EQ(c.t.a.g.DescontoSubTotalEnviado, 0);
                     },
                     {{"1|1|2026-12-16|0|CREDITO ROTATIVO|01|A PRAZO|7|NFCE0000000000000001|100|5|95|95|1|NULL|NULL|"
                       "NULL|NULL|NULL|DAV PDV|NULL|0|NULL|NULL|PDV|NULL|NULL"},
                      {"1|7004|PRODUTO 7004|100|1|100|5|95|1|0|0|2026-12-16"},
                      {"1|1/01|0|2026-12-16|2027-01-16|0|95|NULL"},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {}}},
        // Stock control off: nothing written off; recording again returns the 0 each item took,
        // which only dates the stock row.
        CasoGravacao{"SemControleDeEstoque",
                     [](CaixaDAV& c) {
                         c.t.a.g.BaixaEstoqueAtiva = 0;
                         estoqueInicial(c.servidor.banco(), 7001, QStringLiteral("2"));
                         vende(c.t, 7001);
                         const auto pedido = c.grava();
                         ASSERT_TRUE(pedido) << c.textos().toStdString();
                         EXPECT_EQ(linhasSql(c.servidor.banco(), QStringLiteral("SELECT QD, Dt_Venda FROM Tb_Estoque")),
                                   QStringList{"2|NULL"});
                         c.limpaTela();
                         c.t.a.relogio.definir(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
                         c.fatura(pedido->ID_Prevenda, {{"7001", "1,000"}});
                         ASSERT_TRUE(c.grava()) << c.textos().toStdString();
                     },
                     {{pedidoSemCliente("1", "1", "2026-12-18", "DINHEIRO", "A VISTA", "1", "0", "1")},
                      {"1|7001|PRODUTO 7001|1|1|1|0|1|1|0|0|2026-12-18"},
                      {},
                      {"7001|2|2026-12-18"},
                      {},
                      {},
                      {},
                      {},
                      {}}},
        // An order called up for billing whose row has meanwhile gone: a new key.
        CasoGravacao{"PedidoSumidoGanhaNovaChave",
                     [](CaixaDAV& c) {
                         executaSql(c.servidor.banco(),
                                    QStringLiteral("INSERT INTO Tb_Prevenda (ID_Prevenda, Status) VALUES (30, 1)"));
                         executaSql(c.servidor.banco(),
                                    QStringLiteral("SELECT setval(pg_get_serial_sequence('tb_prevenda', 'id_prevenda'), 30)"));
                         c.fatura(29, {{"7006", "1,000"}});
                         const auto pedido = c.grava();
                         ASSERT_TRUE(pedido) << c.textos().toStdString();
                         EXPECT_EQ(pedido->ID_Prevenda, 31);
                         EXPECT_EQ(c.t.a.g.CodigoPrevenda, 31);
                     },
                     {{"30|NULL|NULL|1|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|"
                       "NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                       pedidoSemCliente("31", "1", "2026-12-16", "DINHEIRO", "A VISTA", "1", "0", "1")},
                      {"31|7006|PRODUTO 7006|1|1|1|0|1|1|0|0|2026-12-16"},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {}}}),
    [](const auto& p) { return std::string(p.param.nome); });

// What records nothing and says why: a total of zero, a stale receipt key, a receipt without a
// live item, a receipt with a payment recorded, a fiscal printer holding its receipt open, a
// server that does not answer.
TEST(GravaDAVRecusa, NadaGravadoEAvisado) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    g.PermissaoCancelamento = 1;
    vende(c.t, 7001);
    const QVariant cupom = g.CodigoCupom;
    const EstadoBancos antes = c.estado();
    const ServidorConfig noAr = g.ServidorBD;

    struct Caso {
        const char* nome;
        std::function<void()> prepara, desfaz;
        const char* motivo;
        Icone icone;
    };
    const QList<Caso> casos{
        {"total zero", [&] { g.SubTotalCupom = {}; }, [&] { g.SubTotalCupom = Dinheiro::centavos(100); },
         "O total da venda é zero.", Icone::Exclamacao},
        {"cupom velho", [&] { g.CodigoCupom = 999; }, [&] { g.CodigoCupom = cupom; },
         "O cupom da venda não foi encontrado no banco local.", Icone::Exclamacao},
        {"sem itens",
         [&] { executaSql(c.t.a.pasta.banco(), QStringLiteral("UPDATE Tb_ItemXCupom SET Status = 1")); },
         [&] { executaSql(c.t.a.pasta.banco(), QStringLiteral("UPDATE Tb_ItemXCupom SET Status = 0")); },
         "A venda não tem itens.", Icone::Exclamacao},
        {"impressora fiscal com cupom aberto",
         [&] {
             g.TecnologiaECF = QStringLiteral("BEMATECH");
             g.CupomAberto = true;
         },
         [&] { g.TecnologiaECF = QStringLiteral("NFC-e"); },
         "A impressora fiscal tem um cupom aberto. Feche ou cancele o cupom antes de gravar a pré-venda: com "
         "impressora fiscal a pré-venda é gravada sem cupom aberto; no modo NFC-e a venda em andamento vira pré-venda.",
         Icone::Exclamacao},
        {"servidor fora", [&] { g.ServidorBD.banco = QStringLiteral("lumivo_dav_inexistente"); },
         [&] { g.ServidorBD = noAr; }, "Não foi possível conectar ao Servidor de Banco de Dados", Icone::Critico},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        c.t.a.msg.caixas.clear();
        caso.prepara();
        EXPECT_FALSE(c.grava());
        caso.desfaz();
        ASSERT_EQ(c.t.a.msg.caixas.size(), 1) << c.textos().toStdString();
        EXPECT_EQ(c.t.a.msg.caixas.first(), (Caixa{QStringLiteral("Lumivo"),
                                                   QStringLiteral("Pré-venda não gravada!\r\n") + QString::fromUtf8(caso.motivo),
                                                   caso.icone, Botoes::Ok, 1}));
        comparaEstado(c.estado(), antes);
    }

    // A payment recorded on the receipt (the sale paid in part) keeps it a receipt.
    c.t.paga(g.TeclaF1, QStringLiteral("50"));
    ASSERT_EQ(c.t.linhas("SELECT * FROM Tb_FinalizadoraXCupom").size(), 1) << c.textos().toStdString();
    const EstadoBancos pago = c.estado();
    c.t.a.msg.caixas.clear();
    EXPECT_FALSE(c.grava());
    EXPECT_EQ(c.t.a.msg.textos(), QStringList{"Pré-venda não gravada!\r\nO cupom já tem pagamentos registrados."});
    comparaEstado(c.estado(), pago);

    // Everything back in place, the same receipt records.
    executaSql(c.t.a.pasta.banco(), QStringLiteral("DELETE FROM Tb_FinalizadoraXCupom"));
    EXPECT_TRUE(c.grava()) << c.textos().toStdString();
}

// The server drops the session in the middle of the recording, at each step: no order, no stock
// moved, the local receipt whole; the retry on a new session records one order.
class GravaDAVQueda : public ::testing::TestWithParam<const char*> {};

TEST_P(GravaDAVQueda, SessaoEncerradaNadaGravadoRetentativaGravaUm) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    estoqueInicial(c.servidor.banco(), 7002, QStringLiteral("5"));
    vende(c.t, 7001);
    vende(c.t, 7002, QStringLiteral("2"));
    const EstadoBancos antes = c.estado();
    const QString etapa = QString::fromLatin1(GetParam());
    c.aoEtapa = [&](const QString& e) {
        if (e == etapa)
            encerraSessoesServidor(c.servidor.config());
    };
    EXPECT_FALSE(c.grava());
    ASSERT_EQ(c.t.a.msg.caixas.size(), 1);
    EXPECT_TRUE(c.t.a.msg.caixas.first().texto.startsWith(
        QStringLiteral("Pré-venda não gravada!\r\nErro ao gravar a pré-venda no servidor (GravaDAV): ")))
        << c.textos().toStdString();
    comparaEstado(c.estado(), antes);

    c.aoEtapa = {};
    c.t.a.msg.caixas.clear();
    const auto pedido = c.grava();
    ASSERT_TRUE(pedido) << c.textos().toStdString();
    EXPECT_EQ(linhasSql(c.servidor.banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_Prevenda")), QStringList{"1"});
    EXPECT_EQ(linhasSql(c.servidor.banco(), QStringLiteral("SELECT Codigo, Estoque_Baixado FROM Tb_PrevendaXItem "
                                                           "ORDER BY ID")),
              (QStringList{"7001|0", "7002|2"}));
    EXPECT_EQ(linhasSql(c.servidor.banco(), QStringLiteral("SELECT QD FROM Tb_Estoque")), QStringList{"3"});
    EXPECT_TRUE(c.estado().cupons.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Etapas, GravaDAVQueda, ::testing::Values("pedido", "itens", "estoque", "duplicata", "confirma"));

// The server committed but the local file refused to let the receipt go: the order is kept on the
// receipt, nothing is printed, and recording again writes over the same order, its stock given
// back first.
TEST(GravaDAVLocal, FalhaLocalGuardaAChaveParaARetentativa) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    estoqueInicial(c.servidor.banco(), 7002, QStringLiteral("5"));
    vende(c.t, 7002, QStringLiteral("2"));
    const QSqlDatabase local = c.t.a.pasta.banco();
    executaSql(local, QStringLiteral("CREATE TRIGGER trava_cupom BEFORE DELETE ON Tb_Cupom "
                                     "BEGIN SELECT RAISE(ABORT, 'arquivo travado'); END"));
    EXPECT_FALSE(c.grava());
    ASSERT_EQ(c.t.a.msg.caixas.size(), 1);
    EXPECT_TRUE(c.t.a.msg.caixas.first().texto.startsWith(
        QStringLiteral("Pré-venda 1 gravada no servidor, mas o cupom não saiu do banco local:")))
        << c.textos().toStdString();
    EXPECT_EQ(linhasSql(local, QStringLiteral("SELECT ID_Pedido FROM Tb_Cupom")), QStringList{"1"});
    EXPECT_EQ(c.estado().itensCupom.size(), 1);

    executaSql(local, QStringLiteral("DROP TRIGGER trava_cupom"));
    c.t.a.msg.caixas.clear();
    const auto pedido = c.grava();
    ASSERT_TRUE(pedido) << c.textos().toStdString();
    EXPECT_EQ(pedido->ID_Prevenda, 1);
    const EstadoBancos e = c.estado();
    EXPECT_EQ(e.pedidos.size(), 1);
    EXPECT_EQ(e.itens, QStringList{"1|7002|PRODUTO 7002|2|1|2|0|2|1|1|2|2026-12-16"});
    EXPECT_EQ(e.estoque, QStringList{"7002|3|2026-12-16"});
    EXPECT_TRUE(e.cupons.isEmpty());
}

// Two connections write the same product off at the same time, each statement in its own
// transaction: every decrement lands.
TEST(MoveEstoqueExistente, DuasConexoesAoMesmoTempoNaoPerdemBaixa) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    estoqueInicial(servidor.banco(), 7001, QStringLiteral("100"));
    constexpr int Baixas = 60;
    std::atomic<int> falhas{0};
    auto terminal = [&](int n) {
        const QString nome = QStringLiteral("dav-concorrente-%1").arg(n);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
            const ServidorConfig& s = servidor.config();
            db.setHostName(s.host);
            db.setPort(s.porta);
            db.setUserName(s.usuario);
            db.setPassword(s.senha);
            db.setDatabaseName(s.banco);
            if (!db.open()) {
                ++falhas;
            } else {
                for (int i = 0; i < Baixas; ++i) {
                    bool movido = false;
                    db.transaction();
                    if (!Sintegra::MoveEstoqueExistente(db, 7001, -250000, QDate(2026, 12, 16), movido) || !movido ||
                        !db.commit())
                        ++falhas;
                }
            }
        }
        QSqlDatabase::removeDatabase(nome);
    };
    std::thread a(terminal, 1), b(terminal, 2);
    a.join();
    b.join();
    EXPECT_EQ(falhas.load(), 0);
    // 120 write-offs of 0,250 (given in millionths): 30 off a stock of 100.
    EXPECT_EQ(linhasSql(servidor.banco(), QStringLiteral("SELECT QD FROM Tb_Estoque")), QStringList{"70"});
    bool movido = true;
    EXPECT_TRUE(Sintegra::MoveEstoqueExistente(servidor.banco(), 7999, -1000, QDate(2026, 12, 16), movido));
    EXPECT_FALSE(movido);
    EXPECT_EQ(linhasSql(servidor.banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_Estoque")), QStringList{"1"});
}

TEST(UmMesDepois, UltimoDiaDoMesQuandoFalta) {
    const std::pair<QDate, QDate> casos[] = {{QDate(2027, 1, 31), QDate(2027, 2, 28)},
                                             {QDate(2028, 1, 31), QDate(2028, 2, 29)},
                                             {QDate(2027, 2, 5), QDate(2027, 3, 5)},
                                             {QDate(2026, 12, 31), QDate(2027, 1, 31)},
                                             {QDate(2027, 3, 31), QDate(2027, 4, 30)}};
    for (const auto& [de, ate] : casos)
        EXPECT_EQ(UmMesDepois(de), ate) << de.toString(Qt::ISODate).toStdString();
}

} // namespace
} // namespace lumivo::teste

namespace lumivo::teste {
namespace {

// The finishing dialog's road: recorded, then printed on the non-fiscal printer. A recording that
// fails prints nothing and leaves the sale on screen; a print that fails is reported and the
// order stays recorded.
TEST(FinalizaDAV, GravaEImprimeOuNadaImprime) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    g.NumeroViasDAV = 1;
    g.NomeFantasia = QStringLiteral("MERCADO BOM PRECO");
    const QString pdf = c.t.a.pasta.arquivo(QStringLiteral("dav.pdf"));
    g.ImpressoraNaoFiscal = pdf;
    const DialogoDAV dialogo{QStringLiteral("DINHEIRO"), {}, DavNaoIdentificado, QStringLiteral("10,00"),
                             QStringLiteral("7,00")};
    vende(c.t, 7002, QStringLiteral("3"));
    const QStringList tela = c.t.cupomTela();

    // The server away: nothing recorded, nothing printed, the sale as it was.
    const ServidorConfig noAr = g.ServidorBD;
    g.ServidorBD.banco = QStringLiteral("lumivo_dav_inexistente");
    EXPECT_FALSE(Funcoes_Genericas::FinalizaDAV(c.t.a.ctx, dialogo));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(c.t.cupomTela(), tela);
    EXPECT_EQ(c.estado().itensCupom.size(), 1);
    g.ServidorBD = noAr;

    // Recorded and printed: the PDF holds the order's number and its item from the server.
    c.t.a.msg.caixas.clear();
    const auto pedido = Funcoes_Genericas::FinalizaDAV(c.t.a.ctx, dialogo);
    ASSERT_TRUE(pedido) << c.textos().toStdString();
    EXPECT_TRUE(c.t.a.msg.caixas.isEmpty()) << c.textos().toStdString();
    const QString texto = textoPdf(pdf);
    for (const char* t : {"DAV N: 000001", "0000000000007002 PRODUTO 7002", "1,00 3,00 3,00", "Valor Total: 3,00",
                          "DINHEIRO", "10,00", "7,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();

    // The printer fails: reported, and the order is on the server all the same.
    c.limpaTela();
    vende(c.t, 7003);
    c.t.a.msg.caixas.clear();
    g.ImpressoraNaoFiscal = c.t.a.pasta.arquivo(QStringLiteral("sem/pasta/dav.pdf"));
    const auto segundo = Funcoes_Genericas::FinalizaDAV(c.t.a.ctx, dialogo);
    ASSERT_TRUE(segundo);
    EXPECT_EQ(segundo->ID_Prevenda, 2);
    ASSERT_EQ(c.t.a.msg.caixas.size(), 1);
    EXPECT_EQ(c.t.a.msg.caixas.first().texto,
              QStringLiteral("Não foi possível imprimir o DAV na impressora \"%1\".\r\nA pré-venda está gravada.")
                  .arg(g.ImpressoraNaoFiscal));
    EXPECT_EQ(linhasSql(c.servidor.banco(), QStringLiteral("SELECT ID_Prevenda FROM Tb_Prevenda ORDER BY 1")),
              (QStringList{"1", "2"}));
}

} // namespace
} // namespace lumivo::teste
