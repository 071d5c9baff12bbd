// The cancellation keys of the sale screen on real devices (library stand-ins, the Yanco
// simulator, the NFC-e pseudo-device): E twice, I on an item, a header and a second line, C per
// technology (Daruma succeeds on "1"), U on Yanco; the questions, the lines added, the subtotal.

#include "TerminalVenda.h"
#include "nfce/MontaNFCe.h"
#include "salerecord/ReplicacaoTeste.h"

namespace lumivo::teste {
namespace {

using namespace CodigosTecla;

class CancelaItemAnterior : public ::testing::TestWithParam<const char*> {};

// E: the question, the cancellation line with the value in 22 columns, the subtotal; a second E
// asks the printer layer again and subtracts nothing more.
TEST_P(CancelaItemAnterior, DuasVezes) {
    TerminalVenda t(GetParam(), dispositivo(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.PermissaoCancelamento = 1;
    g.CasasDecimais = 2;
    vende(t, 7001);
    vende(t, 7002, QStringLiteral("2"));
    ASSERT_EQ(g.QuantidadeItens, 2) << t.a.msg.textos().join(" | ").toStdString();
    t.a.msg.caixas.clear();

    tecla(t, 'E');
    ASSERT_FALSE(t.a.msg.caixas.isEmpty());
    EXPECT_EQ(t.a.msg.caixas.first(), (Caixa{QStringLiteral("CANCELA VENDA"), QStringLiteral("Cancela Último Item de Venda ?"),
                                             Icone::Nenhum, Botoes::SimNaoCancelar, 1}));
    EXPECT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(t.cupomTela().last(), QStringLiteral("     ITEM ANT. CANCELADO  ") + QString(17, u' ') + QStringLiteral("-2,00"));
    EXPECT_EQ(t.cupomTela().last().size(), 48);
    EXPECT_EQ(t.tela.lstCupomSelecionada(), t.cupomTela().size() - 1);
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "1,00");
    EXPECT_TRUE(g.ValorUltimoItem.zero());
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_ItemXCupom WHERE Cod_Produto = 7002 AND Status = 0").isEmpty());

    // The second E: the subtotal stays, whatever the printer layer answers.
    t.a.msg.caixas.clear();
    tecla(t, 'E');
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "1,00");
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "1,00");

    // Answered No: nothing asked of the printer, nothing added.
    const QStringList antes = t.cupomTela();
    t.a.msg.responder(Resposta::Nao);
    tecla(t, 'E');
    EXPECT_EQ(t.cupomTela(), antes);
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, CancelaItemAnterior, ::testing::Values("BEMATECH", "YANCO"));

// The NFC-e driver has no previous-item cancellation: its empty answer becomes the screen's
// refusal of an item cancellation, and nothing changes.
TEST(CancelaItemAnteriorNFCe, RecusadoNadaMuda) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    t.a.g.PermissaoCancelamento = 1;
    vende(t, 7001);
    vende(t, 7002);
    const QStringList antes = t.cupomTela();
    t.a.msg.caixas.clear();
    tecla(t, 'E');
    ASSERT_EQ(t.a.msg.caixas.size(), 2);
    EXPECT_EQ(t.a.msg.caixas[1], (Caixa{QStringLiteral("Lumivo"), QStringLiteral("Erro!\r\nItem não pode ser Cancelado!"),
                                       Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(t.cupomTela(), antes);
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "2,00");
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom WHERE Status = 0").size(), 2);
}

// I on the first line of a two-line item: the cancellation line, then the item's first 35
// characters, five blanks and its total; the subtotal loses the item's net value. On a header
// line or an item's second line: nothing after the question.
TEST(CancelaItemSelecionado, ItemDeDuasLinhasCabecalhoESegundaLinha) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.PermissaoCancelamento = 1;
    vende(t, 7001, QStringLiteral("3"));
    vende(t, 7002);
    ASSERT_EQ(g.QuantidadeItens, 2) << t.a.msg.textos().join(" | ").toStdString();
    const QList<LinhaCupom> linhas = t.tela.lstCupom();
    ASSERT_EQ(linhas[5].dado, 2);

    for (int linha : {2, 6}) {
        SCOPED_TRACE(linha);
        t.tela.SelecionaLinhaCupom(linha);
        t.a.msg.caixas.clear();
        tecla(t, 'I');
        ASSERT_EQ(t.a.msg.caixas.size(), 1);
        EXPECT_EQ(t.a.msg.caixas.first(), (Caixa{QStringLiteral("CANCELA VENDA"), QStringLiteral("Cancela Item de Venda selecionado ?"),
                                                 Icone::Nenhum, Botoes::SimNao, 1}));
        EXPECT_EQ(t.tela.lstCupom(), linhas);
    }

    t.tela.SelecionaLinhaCupom(5);
    tecla(t, 'I');
    EXPECT_TRUE(g.ItemCancelado) << t.a.msg.textos().join(" | ").toStdString();
    const QStringList tela = t.cupomTela();
    ASSERT_EQ(tela.size(), linhas.size() + 2);
    EXPECT_EQ(tela[tela.size() - 2], "     C A N C E L A M E N T O   I T E M");
    const QString total = linhas[6].texto.mid(linhas[6].texto.lastIndexOf(u'=') + 2, 15).trimmed();
    EXPECT_EQ(tela.last(), linhas[5].texto.left(35) + QString(5, u' ') + total);
    EXPECT_TRUE(tela.last().startsWith(QLatin1String("001-00000000007001")));
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "1,00");
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_ItemXCupom WHERE Cod_Produto = 7001 AND Status = 0").isEmpty());
}

// An item cancelled with I, then the receipt paid and closed: the item's row stays, marked, with
// its quantity and value, and the receipt's total, the day's sum, the stock, the approximate taxes
// and the note's items leave it out; the copy on the server carries it marked, out of its stock.
class ItemCanceladoNaVenda : public ::testing::TestWithParam<const char*> {};

TEST_P(ItemCanceladoNaVenda, FicaNasLinhasForaDosTotais) {
    const QString tecnologia = QString::fromLatin1(GetParam());
    const bool nfce = tecnologia == QLatin1String("NFC-e");
    TerminalVenda t(GetParam(), dispositivo(tecnologia));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.PermissaoCancelamento = 1;
    g.IndiceICMS = 10;
    g.CodigoRegimeTributario = 1; // the products' situation 102 is the Simples Nacional's
    std::unique_ptr<BancoServidor> servidor;
    SondaFixa sonda;
    if (servidorDeTeste()) {
        servidor = std::make_unique<BancoServidor>();
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        g.ModoRede = true;
        g.IPServidor = QStringLiteral("127.0.0.1");
        g.ServidorBD = servidor->config();
        t.sincroniza = [&sonda](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx, sonda); };
    }
    // The note's items and approximate taxes, as its issue builds them.
    QStringList produtosNota;
    QString tributosNota;
    const auto emite = t.emissao.Emite_NFCe;
    t.emissao.Emite_NFCe = [&](Contexto& ctx, qint16& serie) {
        Funcoes_NFCe::CamposNFCe campos;
        const ResultadoOperacao r = Funcoes_NFCe::Grupo_Itens_Totais_Pagamentos(ctx, campos);
        EXPECT_TRUE(r.ok()) << r.mensagem.toStdString();
        for (const QString& f : campos.texto()) {
            if (f.startsWith(QLatin1String("cProd_I02=")))
                produtosNota << f.section(u'=', 1);
            else if (f.startsWith(QLatin1String("vTotTrib_W16a=")))
                tributosNota = f.section(u'=', 1);
        }
        return emite(ctx, serie);
    };

    vende(t, 7001, QStringLiteral("3"));
    vende(t, 7002);
    ASSERT_EQ(g.QuantidadeItens, 2) << t.a.msg.textos().join(" | ").toStdString();
    t.tela.SelecionaLinhaCupom(5);
    tecla(t, 'I');
    ASSERT_TRUE(g.ItemCancelado) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "1,00");
    t.a.msg.caixas.clear();
    t.paga(g.TeclaF1, QStringLiteral("100"));
    EXPECT_EQ(t.troco, (QStringList{"1,00", "1,00", "0,00"})) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    if (servidor)
        Sintegra::Sincroniza_Rede(t.a.ctx, sonda);

    const QSqlDatabase fonte = servidor ? servidor->banco() : t.a.pasta.banco();
    const auto itens = linhasVenda(fonte, QStringLiteral("SELECT Cod_Produto, QD, Valor_Liquido, Status FROM Tb_ItemXCupom "
                                                         "ORDER BY Id_Item"));
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0]["COD_PRODUTO"].toLongLong(), 7001);
    EXPECT_EQ(itens[0]["STATUS"].toInt(), 1);
    EXPECT_EQ(qRound64(itens[0]["QD"].toDouble() * 1000), 3000);
    EXPECT_EQ(qRound64(itens[0]["VALOR_LIQUIDO"].toDouble() * 100), 300);
    EXPECT_EQ(itens[1]["STATUS"].toInt(), 0);
    const auto cupom = linhasVenda(fonte, QStringLiteral("SELECT Valor_Liquido, Status FROM Tb_Cupom"));
    ASSERT_EQ(cupom.size(), 1);
    EXPECT_EQ(qRound64(cupom[0]["VALOR_LIQUIDO"].toDouble() * 100), 100);
    EXPECT_EQ(cupom[0]["STATUS"].toInt(), 0);

    const QSqlDatabase local = t.a.pasta.banco();
    EXPECT_TRUE(linhasVenda(local, QStringLiteral("SELECT QD FROM Tb_60D WHERE Cod_Prod = 7001 AND QD <> 0")).isEmpty());
    if (servidor) {
        EXPECT_EQ(estoqueServidor(servidor->banco(), 7001).value_or(0), 0);
        EXPECT_EQ(estoqueServidor(servidor->banco(), 7002), -1000);
    } else {
        EXPECT_TRUE(linhasVenda(local, QStringLiteral("SELECT QD FROM Movimento WHERE CODIGO = 7001 AND QD <> 0")).isEmpty());
        EXPECT_EQ(linhasVenda(local, QStringLiteral("SELECT QD FROM Movimento WHERE CODIGO = 7002")).value(0)["QD"].toDouble(), 1.0);
    }
    if (nfce) {
        EXPECT_EQ(produtosNota, QStringList{"7002"});
        EXPECT_EQ(tributosNota, "0.10");
    } else {
        EXPECT_EQ(g.TributosAproximados, Dinheiro::centavos(10));
    }
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, ItemCanceladoNaVenda, ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR", "NFC-e"),
                         [](const auto& p) {
                             return std::string(p.param) == "NFC-e" ? std::string("NFCe") : std::string(p.param);
                         });

// C: the question; a refusal (no receipt in progress) says so; a cancellation clears the screen.
// Daruma's own answer is "1".
class CancelaVenda : public ::testing::TestWithParam<const char*> {};

TEST_P(CancelaVenda, CupomCanceladoTelaLimpaSemCupomRecusa) {
    TerminalVenda t(GetParam(), dispositivo(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.PermissaoCancelamento = 1;
    vende(t, 7001);
    vende(t, 7002);
    ASSERT_EQ(g.QuantidadeItens, 2) << t.a.msg.textos().join(" | ").toStdString();
    g.ValorEconomizado = 3.5;
    t.a.msg.caixas.clear();

    tecla(t, 'C');
    ASSERT_FALSE(t.a.msg.caixas.isEmpty());
    EXPECT_EQ(t.a.msg.caixas.first(),
              (Caixa{QStringLiteral("Lumivo"), QStringLiteral("Cancela Venda Atual ?"), Icone::Pergunta, Botoes::SimNao, 1}));
    EXPECT_FALSE(t.a.msg.textos().contains(QStringLiteral("Cupom não pode ser Cancelado!")))
        << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(t.cupomTela().size(), 5);
    EXPECT_EQ(g.QuantidadeItens, 0);
    EXPECT_EQ(g.ValorEconomizado, 0);
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "0,00");
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_ItemXCupom WHERE Status = 0").isEmpty());

    // Nothing in progress any more.
    t.a.msg.caixas.clear();
    tecla(t, 'C');
    EXPECT_TRUE(t.a.msg.textos().contains(QStringLiteral("Cupom não pode ser Cancelado!")))
        << t.a.msg.textos().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, CancelaVenda, ::testing::Values("NFC-e", "BEMATECH", "DARUMA"), [](const auto& p) {
    return std::string(p.param) == "NFC-e" ? std::string("NFCe") : std::string(p.param);
});

// Without the cancellation right the cashier is asked first and the authorisation comes after the
// question: a No asks nobody; a refused authorisation cancels nothing; a granted one cancels. C
// clears an earlier authorisation before asking.
TEST(CancelamentosSemDireito, PerguntaAntesDaAutorizacao) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.PermissaoCancelamento = 1;
    vende(t, 7001);
    vende(t, 7002);
    ASSERT_EQ(g.QuantidadeItens, 2) << t.a.msg.textos().join(" | ").toStdString();
    g.PermissaoCancelamento = 0;
    struct Pedido {
        QString direito;
        qsizetype caixasAntes;
        int autorizacaoAntes;
    };
    QList<Pedido> pedidos;
    bool concede = false;
    t.teclas.janelas.Frm_Login = [&](const QString& direito) {
        pedidos << Pedido{direito, t.a.msg.caixas.size(), g.AutorizacaoConcedida};
        g.AutorizacaoConcedida = concede ? 1 : 0;
    };
    const auto vivos = [&] { return t.linhas("SELECT * FROM Tb_ItemXCupom WHERE Status = 0").size(); };

    struct Caso {
        const char* nome;
        int tecla;
        Resposta resposta;
        bool concede;
        qsizetype vivosDepois;
    };
    const QList<Caso> casos = {
        {"E, Não", 'E', Resposta::Nao, true, 2},
        {"E, recusada", 'E', Resposta::Sim, false, 2},
        {"I, recusada", 'I', Resposta::Sim, false, 2},
        {"I, autorizada", 'I', Resposta::Sim, true, 1},
        {"C, Não", 'C', Resposta::Nao, true, 1},
        {"C, recusada", 'C', Resposta::Sim, false, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pedidos.clear();
        t.a.msg.caixas.clear();
        t.a.msg.responder(c.resposta);
        concede = c.concede;
        g.AutorizacaoConcedida = 1;
        t.tela.SelecionaLinhaCupom(5);
        tecla(t, c.tecla);
        ASSERT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
        if (c.resposta == Resposta::Nao) {
            EXPECT_TRUE(pedidos.isEmpty());
        } else {
            ASSERT_EQ(pedidos.size(), 1);
            EXPECT_EQ(pedidos[0].direito, "bCancelamento");
            EXPECT_EQ(pedidos[0].caixasAntes, 1) << "the question comes first";
            EXPECT_EQ(pedidos[0].autorizacaoAntes, c.tecla == 'C' ? 0 : 1);
        }
        EXPECT_EQ(vivos(), c.vivosDepois);
    }

    // C authorised: the sale goes.
    pedidos.clear();
    concede = true;
    tecla(t, 'C');
    EXPECT_EQ(pedidos.size(), 1);
    EXPECT_EQ(vivos(), 0);
    EXPECT_EQ(t.cupomTela().size(), 5);
}

// U on Yanco: the last receipt, closed, is cancelled after the question; the screen is cleared.
TEST(CancelaUltimoCupom, Yanco) {
    TerminalVenda t("YANCO", yanco());
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.PermissaoCancelamento = 1;
    vende(t, 7001);
    t.paga(g.TeclaF1, QStringLiteral("500"));
    ASSERT_EQ(g.QuantidadeItens, 0) << t.a.msg.textos().join(" | ").toStdString();
    t.a.msg.caixas.clear();
    tecla(t, 'U');
    ASSERT_FALSE(t.a.msg.caixas.isEmpty());
    EXPECT_EQ(t.a.msg.caixas.first(), (Caixa{QStringLiteral("CANCELA CUPOM"), QStringLiteral("Cancela Último Cupom ?"),
                                             Icone::Nenhum, Botoes::SimNaoCancelar, 1}));
    EXPECT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(t.cupomTela().size(), 5);
}

} // namespace
} // namespace lumivo::teste
