// The pre-sale order windows' logic on a real checkout (NFC-e pseudo-device) and the real server:
// the finishing dialog's totals, payment forms, amount and change, seller and refusals; the order
// search's dates, identification, captions, pages and refusals; and an order billed into the
// sale screen, closed with the server up and with it away until the next copy.

#include "dav/ConsultaPedido.h"
#include "dav/FinalizacaoDAV.h"
#include "sale/AjusteVenda.h"
#include "sale/PedidoVenda.h"
#include "sale/ui/TelaVendaPedido.h"
#include "TerminalVenda.h"
#include "salerecord/ReplicacaoTeste.h"

namespace lumivo::teste {
namespace {

constexpr int DavF1 = 112, DavF4 = 115, DavF5 = 116, DavF6 = 117;

// A checkout on the NFC-e pseudo-device whose server is a fresh database.
struct CaixaPedidoDAV {
    CaixaPedidoDAV() : t("NFC-e", nfce()) {
        if (!servidor.ok())
            return;
        EstadoGlobal& g = t.a.g;
        g.ModoRede = true;
        g.IPServidor = QStringLiteral("127.0.0.1");
        g.ServidorBD = servidor.config();
        t.a.form2.Ado_Atualiza.apontar(servidor.fonte());
        t.a.form2.Ado_Atualiza1.apontar(servidor.fonte());
        t.tela.definirVisivel(true);
    }
    QSqlDatabase srv() const { return servidor.banco(); }
    QList<QVariantMap> servidorLinhas(const QString& sql) { return linhasVenda(srv(), sql); }
    // An order row as the recording leaves it.
    void pedido(qint64 id, QDate data, const QVariant& identificacao, const char* total, int status = 0,
                const QVariant& desconto = {}, const QVariant& cliente = {}) {
        executaSql(srv(),
                   QStringLiteral("INSERT INTO Tb_Prevenda (ID_Prevenda, Data, Status, Identificacao, Total_NF, Desconto, "
                                  "Codigo_Cliente, Forma_Pgto, Condicao_Pgto, Parcelas_Pgto, Vendedor, Emissao) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, 'DINHEIRO', 'A VISTA', '01', 'PDV', 1)"),
                   {id, data, status, identificacao, QString::fromLatin1(total), desconto, cliente});
    }
    void item(qint64 pedido, qint64 codigo, const char* qd, const char* preco, const char* desconto, const char* total,
              const char* baixado) {
        executaSql(srv(),
                   QStringLiteral("INSERT INTO Tb_PrevendaXItem (ID_Prevenda, Codigo, QD, Valor_Unitario, Desconto_Item, "
                                  "Total_Item, Estoque_Baixado, bEstoque) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
                   {pedido, codigo, QString::fromLatin1(qd), QString::fromLatin1(preco), QString::fromLatin1(desconto),
                    QString::fromLatin1(total), QString::fromLatin1(baixado)});
    }

    BancoServidor servidor;
    TerminalVenda t;
    TelaVendaPedido tela{t.a.ctx, t.tela, t.teclas};
};

const QDate HojeDAV(2026, 12, 16);

// ---- the finishing dialog ----

// 27,90 sold with 2,00 off the subtotal: the dialog shows gross, discount and total, and the
// amount starts at the total. Typing 5, 0, 0, 0 over it gives 50,00 and 24,10 of change; one
// cent short is refused, the exact amount goes to the recording with the dialog's fields.
TEST(FinalizacaoDAV, TotaisValorPagoTrocoERecusas) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaPedidoDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    vende(c.t, 7001, QStringLiteral("27,900"));
    AjusteLogica desconto(c.t.a.ctx, c.t.tela, TipoAjuste::DescontoSubTotal);
    desconto.Form_Load();
    desconto.txtFigura_Change(QStringLiteral("2,00"));
    desconto.Command1_Click();
    ASSERT_EQ(c.t.tela.texto(QStringLiteral("txtSubTotal")), QStringLiteral("25,90")) << c.t.a.msg.textos().join(" | ").toStdString();

    FinalizacaoDAV f(c.t.a.ctx, c.tela);
    QList<DialogoDAV> gravados;
    f.FinalizaDAV = [&](Contexto&, const DialogoDAV& d) -> std::optional<PedidoDAV> {
        gravados << d;
        return std::nullopt; // the recording failed: the dialog keeps its fields
    };
    f.Form_Load();
    EXPECT_EQ(f.Lbl_SubTotal, "27,90");
    EXPECT_EQ(f.Lbl_Desconto, "2,00");
    EXPECT_EQ(f.Lbl_Total, "25,90");
    EXPECT_EQ(f.Txt_ValorPago, "25,90");
    EXPECT_EQ(f.Lbl_Troco, "0,00");
    EXPECT_EQ(f.Lbl_FormaPagamento, "DINHEIRO");

    QStringList vistos;
    for (QChar d : QStringLiteral("5000")) {
        f.Txt_ValorPago_Tecla(d);
        vistos << f.Txt_ValorPago;
    }
    EXPECT_EQ(vistos, (QStringList{"0,05", "0,50", "5,00", "50,00"}));
    EXPECT_EQ(f.Lbl_Troco, "24,10");
    f.Txt_ValorPago_Tecla(u'x');
    f.Txt_ValorPago_Tecla(u'\b');
    EXPECT_EQ(f.Txt_ValorPago, "5,00");
    EXPECT_EQ(f.Lbl_Troco, "-20,90");

    // One cent short, then the exact amount (the box selected again by F4).
    f.Txt_ValorPago_GotFocus();
    for (QChar d : QStringLiteral("2589"))
        f.Txt_ValorPago_Tecla(d);
    EXPECT_FALSE(f.Cmd_Ok_Click());
    ASSERT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Valor Pago não pode ser menor que o total do Pedido!")});
    EXPECT_TRUE(gravados.isEmpty());
    EXPECT_TRUE(f.Form_KeyUp(DavF4));
    for (QChar d : QStringLiteral("2590"))
        f.Txt_ValorPago_Tecla(d);
    f.Txt_Identificacao_Change(QStringLiteral("balcão 3"));
    EXPECT_FALSE(f.Cmd_Ok_Click());
    ASSERT_EQ(gravados.size(), 1);
    EXPECT_EQ(gravados[0].Lbl_FormaPagamento, "OUTROS");
    EXPECT_EQ(gravados[0].Txt_ValorPago, "25,90");
    EXPECT_EQ(gravados[0].Lbl_Troco, "0,00");
    EXPECT_EQ(gravados[0].Txt_Identificacao, "BALCÃO 3");
    EXPECT_EQ(gravados[0].Cmb_Vendedor, VendedorNaoIdentificado);
    // Kept after the failed recording, the sale still on screen.
    EXPECT_EQ(f.Txt_Identificacao, "BALCÃO 3");
    EXPECT_EQ(f.Lbl_FormaPagamento, "OUTROS");
    EXPECT_TRUE(f.Cmd_OK_Habilitado);
    EXPECT_EQ(c.t.a.g.QuantidadeItens, 1);

    // A total of zero is refused before anything else.
    f.Lbl_Total = QStringLiteral("0,00");
    c.t.a.msg.caixas.clear();
    EXPECT_FALSE(f.Cmd_Ok_Click());
    EXPECT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Total do DAV não pode ser igual a zero!")});
    EXPECT_EQ(gravados.size(), 1);
}

// F6 needs a customer; F5 and other keys change nothing. Sellers come from the server after
// "NÃO IDENTIFICADO"; a seller logged in under access control is locked in.
TEST(FinalizacaoDAV, CreditoRotativoEVendedores) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaPedidoDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    executaSql(c.srv(), QStringLiteral("INSERT INTO Tb_Colaborador (ID_Colaborador, Nome, Funcao) VALUES (1, 'ZECA ', 'VENDEDOR'), "
                                       "(2, 'ANA', 'VENDEDOR'), (3, 'BIA', 'CAIXA'), (4, 'O''NEIL', 'VENDEDOR')"));
    vende(c.t, 7001);
    EstadoGlobal& g = c.t.a.g;
    {
        FinalizacaoDAV f(c.t.a.ctx, c.tela);
        f.Form_Load();
        EXPECT_EQ(f.Cmb_Vendedor_Lista, (QStringList{VendedorNaoIdentificado, "ANA", "O'NEIL", "ZECA"}));
        EXPECT_EQ(f.Cmb_Vendedor, VendedorNaoIdentificado);
        EXPECT_TRUE(f.Cmb_Vendedor_Habilitado);
        f.Cmb_Vendedor_Click(QStringLiteral("ANA"));
        EXPECT_EQ(f.Cmb_Vendedor, "ANA");
        f.Cmb_Vendedor_Click(QStringLiteral("BIA"));
        EXPECT_EQ(f.Cmb_Vendedor, "ANA");
        EXPECT_FALSE(f.Form_KeyUp(DavF6));
        EXPECT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Favor informar cliente!")});
        EXPECT_EQ(f.Lbl_FormaPagamento, "DINHEIRO");
        EXPECT_FALSE(f.Form_KeyUp(DavF5));
        EXPECT_TRUE(f.Form_KeyUp(DavF1 + 1));
        EXPECT_EQ(f.Lbl_FormaPagamento, "CHEQUE");
    }
    g.CodigoClienteCupom = 5;
    g.ControleAcesso = 1;
    g.FuncaoUsuario = QStringLiteral("VENDEDOR");
    g.NomeUsuario = QStringLiteral("ZECA");
    g.IdentificacaoPrevenda = QStringLiteral("  PEDIDO DA ANA ");
    FinalizacaoDAV f(c.t.a.ctx, c.tela);
    f.Form_Load();
    EXPECT_TRUE(f.Form_KeyUp(DavF6));
    EXPECT_EQ(f.Lbl_FormaPagamento, FormaCreditoRotativo);
    EXPECT_EQ(f.Cmb_Vendedor, "ZECA");
    EXPECT_FALSE(f.Cmb_Vendedor_Habilitado);
    f.Cmb_Vendedor_Click(QStringLiteral("ANA"));
    EXPECT_EQ(f.Cmb_Vendedor, "ZECA");
    EXPECT_EQ(f.Txt_Identificacao, "PEDIDO DA ANA");
}

// OK with the real recording: the order is on the server, the pre-sale and customer state is
// cleared and the sale screen is ready for a new sale.
TEST(FinalizacaoDAV, OkGravaLimpaEDeixaATelaPronta) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaPedidoDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    g.NumeroSerieECF = QStringLiteral("NFCE0000000000000001");
    g.NumeroCaixaECF = QStringLiteral("7");
    vende(c.t, 7001, QStringLiteral("2"));
    vende(c.t, 7002);
    g.InformacaoAdicional = QStringLiteral("ENTREGAR A TARDE");
    g.ConsumidorNome = QStringLiteral("MARIA");
    FinalizacaoDAV f(c.t.a.ctx, c.tela);
    f.FinalizaDAV = [](Contexto& ctx, const DialogoDAV& d) { return GravacaoDAV(ctx).GravaDAV(d); };
    f.Form_Load();
    f.Txt_Identificacao_Change(QStringLiteral("mesa 4"));
    ASSERT_TRUE(f.Cmd_Ok_Click()) << c.t.a.msg.textos().join(" | ").toStdString();
    const auto pedidos = c.servidorLinhas(QStringLiteral("SELECT Identificacao, Total_NF, Forma_Pgto FROM Tb_Prevenda"));
    ASSERT_EQ(pedidos.size(), 1);
    // The customer's name comes before the identification typed.
    EXPECT_EQ(pedidos[0]["IDENTIFICACAO"].toString(), "MARIA");
    EXPECT_EQ(Exato::doBanco(pedidos[0]["TOTAL_NF"], 2), 300);
    EXPECT_TRUE(g.InformacaoAdicional.isEmpty());
    EXPECT_TRUE(g.ConsumidorNome.isEmpty());
    EXPECT_EQ(g.CodigoClienteCupom, 0);
    EXPECT_TRUE(f.Txt_Identificacao.isEmpty());
    EXPECT_EQ(g.QuantidadeItens, 0);
    // The order just recorded is not the one the next receipt's close would mark billed.
    EXPECT_EQ(g.CodigoPrevenda, 0);
    EXPECT_TRUE(c.t.linhas("SELECT * FROM Tb_Cupom").isEmpty());
    EXPECT_TRUE(c.t.tela.texto(QStringLiteral("txtSubTotal")).isEmpty() ||
                dinheiroBrasil(c.t.tela.texto(QStringLiteral("txtSubTotal"))).value_or(Dinheiro()) == Dinheiro());
}

// ---- the order search ----

TEST(ConsultaPedido, DatasIdentificacaoLegendasEPaginas) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaPedidoDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    c.pedido(1, HojeDAV.addDays(-2), QStringLiteral("JOAO D'ARC"), "10.00");
    c.pedido(2, HojeDAV, QStringLiteral("MARIA"), "1234.50");
    c.pedido(3, HojeDAV.addDays(-1), QStringLiteral("JOAO 50% OFF"), "5.25");
    c.pedido(4, HojeDAV, QStringLiteral("JOAO"), "7.00", 1); // billed
    c.pedido(5, HojeDAV.addDays(-40), QStringLiteral("JOAO"), "1.00"); // outside the period
    ConsultaPedido p(c.t.a.ctx, c.tela);
    QStringList focos;
    p.focar = [&](const QString& nome) { focos << nome; };
    p.Form_Load();
    EXPECT_EQ(p.Msk_Dt_Inicial, "16/12/2026");
    EXPECT_EQ(p.Msk_Dt_Final, "16/12/2026");

    // Billing before a search.
    EXPECT_FALSE(p.Cmd_Confirmar_Click());
    EXPECT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Favor realizar nova pesquisa!")});
    c.t.a.msg.caixas.clear();

    // Dates: incomplete, impossible, reversed; nothing searched.
    struct CasoData {
        const char* inicio;
        const char* fim;
        const char* mensagem;
        const char* foco;
    } casos[] = {{"__/__/____", "16/12/2026", "Verificar data de início", "Msk_Dt_Inicial"},
                 {"16/12/2026", "31/02/2026", "Verificar data de término", "Msk_Dt_Final"},
                 {"16/12/2026", "15/12/2026", "Data de inicio maior que a data de término", ""}};
    for (const CasoData& k : casos) {
        p.Msk_Dt_Inicial = QString::fromLatin1(k.inicio);
        p.Msk_Dt_Final = QString::fromLatin1(k.fim);
        focos.clear();
        p.Cmd_Pesquisar_Click();
        ASSERT_EQ(c.t.a.msg.caixas.size(), 1) << k.inicio << " " << k.fim;
        EXPECT_EQ(c.t.a.msg.caixas[0].texto, QString::fromUtf8(k.mensagem));
        EXPECT_EQ(c.t.a.msg.caixas[0].titulo, "Aviso");
        EXPECT_EQ(c.t.a.msg.caixas[0].icone, Icone::Informacao);
        EXPECT_EQ(focos.join(u','), QString::fromLatin1(k.foco));
        EXPECT_FALSE(p.pesquisado());
        c.t.a.msg.caixas.clear();
    }

    // Equal dates: that day's open orders; blanks search by period, highest number first.
    p.Msk_Dt_Inicial = p.Msk_Dt_Final = QStringLiteral("16/12/2026");
    p.Txt_Pesquisar = QStringLiteral("   ");
    p.Cmd_Pesquisar_Click();
    ASSERT_EQ(p.pedidos().size(), 1);
    EXPECT_EQ(p.Dtg_Pedidos_Caption, "1 D.A.V Registrado");
    EXPECT_EQ(p.Lbl_Total, "R$ 1.234,50");

    p.Msk_Dt_Inicial = QStringLiteral("01/12/2026");
    p.Cmd_Pesquisar_Click();
    QList<qint64> ids;
    for (const PedidoListado& l : p.pedidos())
        ids << l.ID_Prevenda;
    EXPECT_EQ(ids, (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(p.Dtg_Pedidos_Caption, "3 D.A.V's Registrados");
    EXPECT_EQ(p.Lbl_Total, "R$ 1.249,75");

    // Typed: anywhere in the identification, newest date first; "%" stays a wildcard and "'" is
    // matched as typed.
    struct CasoTexto {
        const char* texto;
        QList<qint64> esperado;
        const char* total;
    } textos[] = {{"JOAO", {3, 1}, "R$ 15,25"}, {"ARIA", {2}, "R$ 1.234,50"}, {"D'A", {1}, "R$ 10,00"},
                  {"50%", {3}, "R$ 5,25"},     {"J_AO", {3, 1}, "R$ 15,25"}};
    for (const CasoTexto& k : textos) {
        p.Txt_Pesquisar_Change(QString::fromLatin1(k.texto).toLower());
        p.Cmd_Pesquisar_Click();
        ids.clear();
        for (const PedidoListado& l : p.pedidos())
            ids << l.ID_Prevenda;
        EXPECT_EQ(ids, k.esperado) << k.texto;
        EXPECT_EQ(p.Lbl_Total, QString::fromLatin1(k.total)) << k.texto;
    }
    EXPECT_TRUE(c.t.a.msg.caixas.isEmpty()) << c.t.a.msg.textos().join(" | ").toStdString();

    // Nothing found after a full search: the caption stays, the total is zero, billing refuses.
    p.Txt_Pesquisar_Change(QStringLiteral("NINGUEM"));
    focos.clear();
    p.Cmd_Pesquisar_Click();
    EXPECT_TRUE(p.pedidos().isEmpty());
    EXPECT_EQ(p.Dtg_Pedidos_Caption, "2 D.A.V's Registrados");
    EXPECT_EQ(p.Lbl_Total, "R$ 0,00");
    EXPECT_EQ(focos, QStringList{"Msk_Dt_Inicial"});
    ASSERT_EQ(c.t.a.msg.caixas.size(), 1);
    EXPECT_EQ(c.t.a.msg.caixas[0], (Caixa{QStringLiteral("Atenção"),
                                          QStringLiteral("Não foram localizados pedidos para os filtros informados"),
                                          Icone::Critico, Botoes::Ok, 1}));
    c.t.a.msg.caixas.clear();
    EXPECT_FALSE(p.Cmd_Confirmar_Click());
    EXPECT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Pedido não localizado!")});
    EXPECT_EQ(c.t.a.g.FaturandoPrevenda, 0);

    // A list longer than a page is read a page at a time, each row once, in order.
    executaSql(c.srv(), QStringLiteral("INSERT INTO Tb_Prevenda (ID_Prevenda, Data, Status, Identificacao, Total_NF) "
                                       "SELECT 100 + n, DATE '2026-12-10' + (n % 5), 0, 'LOTE ' || n, 1 "
                                       "FROM generate_series(1, 450) n"));
    for (const char* texto : {"", "LOTE"}) {
        p.Txt_Pesquisar = QString::fromLatin1(texto);
        p.Cmd_Pesquisar_Click();
        EXPECT_EQ(p.pedidos().size(), ConsultaPedido::TamanhoPagina);
        while (p.maisPedidos()) {
        }
        const int total = std::string(texto).empty() ? 453 : 450;
        ASSERT_EQ(p.pedidos().size(), total) << texto;
        EXPECT_EQ(p.quantidade(), total);
        QSet<qint64> vistos;
        for (int i = 0; i < p.pedidos().size(); ++i) {
            const PedidoListado& l = p.pedidos()[i];
            vistos.insert(l.ID_Prevenda);
            if (i == 0)
                continue;
            const PedidoListado& a = p.pedidos()[i - 1];
            if (std::string(texto).empty())
                EXPECT_LT(l.ID_Prevenda, a.ID_Prevenda);
            else
                EXPECT_TRUE(l.Data < a.Data || (l.Data == a.Data && l.ID_Prevenda < a.ID_Prevenda));
        }
        EXPECT_EQ(vistos.size(), total);
    }
}

// An order billed elsewhere after the search, and one without items: refused, nothing taken.
TEST(ConsultaPedido, FaturadoEmOutroCaixaESemItensNadaFica) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaPedidoDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    c.pedido(7, HojeDAV, QStringLiteral("SEM ITENS"), "3.00");
    c.pedido(8, HojeDAV, QStringLiteral("OUTRO CAIXA"), "1.00");
    c.item(8, 7001, "1", "1.00", "0", "1", "1");
    ConsultaPedido p(c.t.a.ctx, c.tela);
    p.Form_Load();
    p.Cmd_Pesquisar_Click();
    ASSERT_EQ(p.pedidos().size(), 2);
    executaSql(c.srv(), QStringLiteral("UPDATE Tb_Prevenda SET Status = 1 WHERE ID_Prevenda = 8"));
    EstadoGlobal& g = c.t.a.g;
    for (int linha : {0, 1}) {
        p.linhaAtual = linha;
        EXPECT_FALSE(p.Cmd_Confirmar_Click());
    }
    EXPECT_EQ(c.t.a.msg.textos(), (QStringList{"Pedido 8 já faturado!", "Erro ao Processar Itens!"}));
    EXPECT_EQ(g.FaturandoPrevenda, 0);
    EXPECT_EQ(g.CodigoPrevenda, 0);
    EXPECT_EQ(g.QuantidadeItens, 0);
    EXPECT_EQ(c.servidorLinhas(QStringLiteral("SELECT * FROM Tb_Prevenda WHERE NDocumento IS NOT NULL OR Emissao = 0")).size(), 0);
}

// A discount of 0 gives nothing and leaves the receipt open to a discount of its own; a Null
// customer key leaves the sale's customer as it was.
TEST(ConsultaPedido, DescontoZeroNaoTotaliza) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaPedidoDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    c.pedido(9, HojeDAV, QStringLiteral("ZERO"), "2.00", 0, QStringLiteral("0"));
    c.item(9, 7001, "2", "1.00", "0", "2", "2");
    EstadoGlobal& g = c.t.a.g;
    g.ClienteCupom[1] = QStringLiteral("QUEM JA ESTAVA");
    ConsultaPedido p(c.t.a.ctx, c.tela);
    p.Form_Load();
    p.Cmd_Pesquisar_Click();
    ASSERT_TRUE(p.Cmd_Confirmar_Click()) << c.t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(g.QuantidadeItens, 1);
    EXPECT_EQ(g.CupomTotalizado, 0);
    EXPECT_EQ(c.t.tela.texto(QStringLiteral("txtSubTotal")).left(4), "2,00");
    EXPECT_FALSE(c.t.cupomTela().join(u'|').contains(QStringLiteral("DESCONTO  ST.")));
    EXPECT_EQ(g.ClienteCupom[1], "QUEM JA ESTAVA");
    EXPECT_EQ(g.CodigoClienteCupom, 0);
}

// On a fiscal printer, an order with an item left out whose discount passes what reached the
// receipt: the discount is refused before the printer is asked, and is then not recorded (no
// receipt discount, the receipt not totalised, no lines, the subtotal as it was) and the cashier
// is told why.
TEST(ConsultaPedido, DescontoRecusadoPelaImpressoraNaoGravado) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    TerminalVenda t("BEMATECH", bematech());
    ASSERT_TRUE(t.ok);
    t.a.g.ServidorBD = servidor.config();
    t.tela.definirVisivel(true);
    TelaVendaPedido tela(t.a.ctx, t.tela, t.teclas);
    executaSql(servidor.banco(), QStringLiteral("INSERT INTO Tb_Prevenda (ID_Prevenda, Data, Status, Identificacao, Total_NF, "
                                                "Desconto) VALUES (12, DATE '2026-12-16', 0, 'SEM PRODUTO', 1.00, 5.00)"));
    executaSql(servidor.banco(), QStringLiteral("INSERT INTO Tb_PrevendaXItem (ID_Prevenda, Codigo, QD, Valor_Unitario, "
                                                "Desconto_Item, Total_Item, Estoque_Baixado) VALUES "
                                                "(12, 7001, 1, 1.00, 0, 1, 1), (12, 9999, 5, 1.00, 0, 5, 5)"));
    ConsultaPedido p(t.a.ctx, tela);
    p.Form_Load();
    p.Cmd_Pesquisar_Click();
    ASSERT_TRUE(p.Cmd_Confirmar_Click());
    const QStringList textos = t.a.msg.textos();
    ASSERT_EQ(textos.size(), 2) << textos.join(" | ").toStdString();
    EXPECT_EQ(textos[0], "Produto Não Encontrado.");
    EXPECT_EQ(textos[1], QStringLiteral("Desconto de 5,00 do Pedido 12 não aplicado!\r\nDesconto excedeu o limite"));
    EstadoGlobal& g = t.a.g;
    EXPECT_EQ(g.QuantidadeItens, 1);
    EXPECT_EQ(g.CupomTotalizado, 0);
    EXPECT_EQ(g.DescontoSubTotalValor, 0);
    EXPECT_TRUE(t.linhas("SELECT Valor_Desconto FROM Tb_Cupom").value(0)["VALOR_DESCONTO"].isNull());
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "1,00");
    EXPECT_FALSE(t.cupomTela().join(u'|').contains(QStringLiteral("DESCONTO  ST.")));
}

// ---- billing end to end ----

struct CasoFaturamento {
    const char* nome;
    bool servidorNoFechamento;
};

class FaturaPedidoDAV : public ::testing::TestWithParam<CasoFaturamento> {};

// Order 40: two items whose stock the order wrote off, a discount of 12,50 and a customer.
// Billed, paid and closed; the order and its bill are marked once (at the close, or by the next
// copy when the server was away then); the server stock is written off once, by the order.
TEST_P(FaturaPedidoDAV, ItensDescontoClienteEBaixaUmaVez) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaPedidoDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    SondaFixa sonda;
    c.t.sincroniza = [&sonda](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx, sonda); };
    executaSql(c.srv(), QStringLiteral("INSERT INTO CLIENTES (ID_CODIGO, CPF, NOME, ENDERECO, Numero, Complemento, BAIRRO, "
                                       "CIDADE, UF, CEP, Telefone, Cod_Cidade, Cod_UF, Mat_Cartao, DP) VALUES "
                                       "(5, '529.982.247-25', 'MARIA DA SILVA', 'RUA DAS FLORES', '10', 'AP 1', 'CENTRO', "
                                       "'BELO HORIZONTE', 'MG', '30110-000', '(31) 3333-4444', '3106200', '31', 'M-77', 'PD1')"));
    c.pedido(40, HojeDAV, QStringLiteral(" MARIA "), "10.50", 0, QStringLiteral("12.50"), 5);
    c.item(40, 7001, "3", "1.00", "0", "3", "3");
    c.item(40, 7002, "20", "1.00", "0", "20", "20");
    executaSql(c.srv(), QStringLiteral("INSERT INTO Tb_Duplicatas_NFe (ID_Prevenda, Numero_Duplicata, Tipo, Valor) "
                                       "VALUES (40, '40/01', 0, 10.50)"));
    // What the order's recording left: 3 and 20 written off.
    estoqueInicial(c.srv(), 7001, QStringLiteral("7"));
    estoqueInicial(c.srv(), 7002, QStringLiteral("80"));
    estoqueInicial(c.srv(), 7005, QStringLiteral("10"));

    // An item typed before the billing counts in the receipt's subtotal.
    vende(c.t, 7005);
    ConsultaPedido p(c.t.a.ctx, c.tela);
    p.Form_Load();
    p.Cmd_Pesquisar_Click();
    ASSERT_TRUE(p.Cmd_Confirmar_Click()) << c.t.a.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(c.t.a.msg.caixas.isEmpty()) << c.t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(g.FaturandoPrevenda, 1);
    EXPECT_EQ(g.IdentificacaoPrevenda, "MARIA");
    EXPECT_EQ(g.EstoqueJaMovimentado, 0);
    const auto marcado = c.servidorLinhas(QStringLiteral("SELECT Status, Emissao, NDocumento, Data_Emissao FROM Tb_Prevenda"));
    EXPECT_EQ(marcado[0]["EMISSAO"].toInt(), 0);
    EXPECT_EQ(marcado[0]["DATA_EMISSAO"].toDate(), HojeDAV);

    const auto itens = c.t.linhas("SELECT Cod_Produto, QD, Desconto_Item, Valor_Liquido, Estoque_Baixado, bMov "
                                  "FROM Tb_ItemXCupom WHERE Cod_Produto <> 7005 ORDER BY Id_Item");
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0]["COD_PRODUTO"].toLongLong(), 7001);
    EXPECT_EQ(Exato::doBanco(itens[0]["ESTOQUE_BAIXADO"], 3), 3000);
    EXPECT_EQ(Exato::doBanco(itens[1]["ESTOQUE_BAIXADO"], 3), 20000);
    EXPECT_EQ(Exato::doBanco(itens[1]["VALOR_LIQUIDO"], 2), 2000);
    for (const QVariantMap& i : itens) {
        EXPECT_EQ(i["BMOV"].toInt(), 1);
        EXPECT_EQ(Exato::doBanco(i["DESCONTO_ITEM"], 2), 0);
    }
    EXPECT_TRUE(c.t.linhas("SELECT * FROM Movimento WHERE CODIGO <> 7005").isEmpty());
    const QStringList tela = c.t.cupomTela();
    ASSERT_GE(tela.size(), 2);
    EXPECT_EQ(tela.mid(tela.size() - 2),
              (QStringList{QString(28, u' ') + QString(18, u'-'),
                           QStringLiteral("    DESCONTO  ST. ") + QString(22, u' ') + QStringLiteral("-12,50")}));
    EXPECT_EQ(c.t.tela.lstCupomSelecionada(), tela.size() - 1);
    // The receipt's own subtotal (1,00 typed and 23,00 of the order) less the order's discount,
    // not the order's total alone.
    EXPECT_EQ(c.t.tela.texto(QStringLiteral("txtSubTotal")), "11,50");
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "11,50");
    EXPECT_EQ(g.CupomTotalizado, 1);
    EXPECT_EQ(Exato::doBanco(c.t.linhas("SELECT Valor_Desconto FROM Tb_Cupom").value(0)["VALOR_DESCONTO"], 2), 1250);
    EXPECT_EQ(g.CodigoClienteCupom, 5);
    EXPECT_EQ(g.DocumentoCliente, "529.982.247-25");
    EXPECT_EQ(QStringList(g.ClienteCupom.begin(), g.ClienteCupom.end()),
              (QStringList{QStringLiteral("529.982.247-25").leftJustified(30), QStringLiteral("MARIA DA SILVA").leftJustified(40),
                           QStringLiteral("RUA DAS FLORES 10 AP 1").leftJustified(40),
                           QStringLiteral("CENTRO  BELO HORIZONTE - MG").leftJustified(40),
                           QStringLiteral("TELEFONE: (31) 3333-4444"), QStringLiteral("Matriculo Cartão: M-77"),
                           QStringLiteral("PD: PD1")}));
    EXPECT_EQ(c.t.tela.texto(QStringLiteral("txtQuantidade")), "1,000");

    if (!GetParam().servidorNoFechamento) {
        // The server gone between the close's own copy and the billed mark.
        c.t.teclas.rotinas.BaixaPreVenda = [&c] {
            ServidorConfig fora = c.servidor.config();
            fora.porta = 1;
            c.t.a.form2.Ado_Atualiza1.apontar(FonteDados::doServidor(fora));
            PedidoVenda(c.t.a.ctx, c.t.tela).BaixaPreVenda();
        };
    }
    c.t.paga(g.TeclaF1, QStringLiteral("1150"));
    ASSERT_TRUE(c.t.eventos.contains(QStringLiteral("frmFechaCupom"))) << c.t.a.msg.textos().join(" | ").toStdString();
    const QString status = QStringLiteral("SELECT Status FROM Tb_Prevenda WHERE ID_Prevenda = 40");
    if (!GetParam().servidorNoFechamento) {
        ASSERT_EQ(c.t.a.msg.caixas.size(), 1);
        // The close could not mark it; only the queue can have (the change window's copy of a
        // network terminal may already have run it).
        EXPECT_EQ(c.t.a.msg.caixas[0].texto,
                  QStringLiteral("Pedido 40 não baixado!\r\nNão foi possível conectar ao Servidor de Banco de Dados\r\n"
                                 "O pedido será baixado na próxima cópia das vendas para o servidor."));
    } else {
        EXPECT_TRUE(c.t.a.msg.caixas.isEmpty()) << c.t.a.msg.textos().join(" | ").toStdString();
    }
    // The next copy: whatever the close left is applied, and applying it again changes nothing.
    Sintegra::Sincroniza_Rede(c.t.a.ctx, sonda);
    Sintegra::Sincroniza_Rede(c.t.a.ctx, sonda);
    EXPECT_EQ(c.servidorLinhas(status).value(0)["STATUS"].toInt(), 1);
    EXPECT_TRUE(c.t.linhas("SELECT * FROM Tb_Prevenda_Baixa").isEmpty());
    const auto duplicata = c.servidorLinhas(QStringLiteral("SELECT NFe, Tipo FROM Tb_Duplicatas_NFe"));
    ASSERT_EQ(duplicata.size(), 1);
    EXPECT_EQ(duplicata[0]["NFE"].toLongLong(), 123);
    EXPECT_EQ(duplicata[0]["TIPO"].toInt(), 1);
    // The receipt (opened by the typed item, before the order) reached the server once.
    EXPECT_EQ(c.servidorLinhas(QStringLiteral("SELECT * FROM Tb_Cupom")).size(), 1);
    EXPECT_TRUE(c.t.linhas("SELECT * FROM Tb_Cupom").isEmpty());
    EXPECT_EQ(estoqueServidor(c.srv(), 7001), 7000);
    EXPECT_EQ(estoqueServidor(c.srv(), 7002), 80000);
    EXPECT_EQ(estoqueServidor(c.srv(), 7005), 9000);
}

INSTANTIATE_TEST_SUITE_P(Servidor, FaturaPedidoDAV,
                         ::testing::Values(CasoFaturamento{"NoFechamento", true}, CasoFaturamento{"NaProximaCopia", false}),
                         [](const auto& p) { return std::string(p.param.nome); });

} // namespace
} // namespace lumivo::teste
