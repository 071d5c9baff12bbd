// A sale cut short and brought back: the resumption of the newest sale in progress from the local
// file (its live items in their numbers, its own subtotal, its discount, its payments dropped,
// issued notes untouched, no server), and the NFC-e cancellation of the sale in progress (the
// day's sums and Movimento taken back on their own rows, issued notes kept for the copy).

#include "TerminalVenda.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"
#include "nfce/CancelaVendaNFCe.h"
#include "sale/RecuperaNFCe.h"
#include "salerecord/ReplicacaoTeste.h"

#include "Persistencia.h"

#include <QDir>
#include <algorithm>

namespace lumivo::teste {
namespace {

using namespace CodigosTecla;

// An issued note of an earlier sale, not yet copied: receipt, one item, one payment.
void notaEmitida(const QSqlDatabase& db, qint64 ccf, const QString& campoEmissao) {
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Cupom (Cod_Cupom, S_Fiscal, CCF, Status, Valor_Liquido, Chave_NFCe, %1) "
                              "VALUES (900, 'SERIE0000000000001', ?, 0, 1, "
                              "'35261212345678000195650010000000011000000010', ?)")
                   .arg(campoEmissao),
               {ccf, campoEmissao == QLatin1String("Protocolo") ? QStringLiteral("135260000000009")
                                                                 : QStringLiteral("CONTINGENCIA")});
    executaSql(db, QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, "
                                  "Valor_Liquido, Id_Item, Status, Tp_ST, CCF) "
                                  "VALUES (900, 'SERIE0000000000001', 7005, 1, 1, 1, 1, 0, 'T01', ?)"),
               {ccf});
    executaSql(db, QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, CCF, Finalizadora, Valor) "
                                  "VALUES ('SERIE0000000000001', ?, '01', 1)"),
               {ccf});
}

QStringList textos(const QList<LinhaCupom>& linhas) {
    QStringList r;
    for (const LinhaCupom& l : linhas)
        r << l.texto;
    return r;
}

class Recuperacao : public ::testing::TestWithParam<const char*> {};

// Items 1, 2, 3 sold from the keys, item 2 cancelled, a payment taken, an older issued note in the
// file; the screen wiped as by a stop. The resumption shows 001 and 003 as they were, takes the
// next item as 004 on the same receipt, and leaves the issued note alone.
TEST_P(Recuperacao, ItensVivosNosSeusNumerosSubtotalProprioPagamentosDescartados) {
    TerminalVenda t(GetParam(), dispositivo(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    const QSqlDatabase db = t.a.pasta.banco();
    notaEmitida(db, 99, QStringLiteral("Protocolo"));
    for (int c : {7001, 7002, 7013})
        vende(t, c);
    ASSERT_EQ(g.QuantidadeItens, 3) << t.a.msg.textos().join(" | ").toStdString();
    const QList<LinhaCupom> antes = t.tela.lstCupom();
    const qint64 ccf = static_cast<qint64>(g.ContadorCCF);
    const QVariant codigo = g.CodigoCupom;
    executaSql(db, QStringLiteral("UPDATE Tb_ItemXCupom SET Status = 1 WHERE Cod_Cupom = ? AND Id_Item = 2"), {codigo});
    executaSql(db, QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, CCF, Finalizadora, Valor) "
                                  "VALUES ('SERIE0000000000001', ?, '01', 5)"),
               {ccf});

    // The stop: a fresh screen and state.
    t.tela.IniciaCupomTela();
    g.ContadorCCF = 0;
    g.CodigoCupom = {};
    g.CupomAberto = false;
    g.CupomIniciado = 0;
    ASSERT_TRUE(Funcoes_Genericas::RecuperaNFCe(t.a.ctx, t.tela)) << t.a.msg.textos().join(" | ").toStdString();

    QList<LinhaCupom> esperado = antes.mid(0, 5);
    for (qsizetype i = 5; i < antes.size(); ++i)
        if (!antes[i].texto.startsWith(QLatin1String("002-")) &&
            !(i > 5 && antes[i - 1].texto.startsWith(QLatin1String("002-")) && antes[i - 1].dado == 2))
            esperado << antes[i];
    EXPECT_EQ(textos(t.tela.lstCupom()), textos(esperado));
    EXPECT_EQ(g.QuantidadeItens, 3);
    EXPECT_EQ(g.NumeroItem, "4");
    EXPECT_EQ(static_cast<qint64>(g.ContadorCCF), ccf);
    EXPECT_EQ(g.CodigoCupom, codigo);
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "1,10") << "items 1 and 3 only: not the issued note's";
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "1,10");
    EXPECT_EQ(g.CupomTotalizado, 0);
    EXPECT_TRUE(g.ValorPago.zero());
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_FinalizadoraXCupom WHERE CCF <> 99").isEmpty()) << "payments dropped";
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_FinalizadoraXCupom WHERE CCF = 99").size(), 1) << "the issued note's kept";

    // Selling goes on in the same receipt.
    vende(t, 7003);
    EXPECT_EQ(g.QuantidadeItens, 4) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(t.tela.lstCupom().last().texto.startsWith(QLatin1String("004-")) ||
                t.tela.lstCupom().at(t.tela.lstCupom().size() - 2).texto.startsWith(QLatin1String("004-")));
    const auto itens = linhasVenda(db, QStringLiteral("SELECT Cod_Cupom, Id_Item FROM Tb_ItemXCupom "
                                                      "WHERE Cod_Produto = 7003"));
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens[0]["COD_CUPOM"], codigo);
    EXPECT_EQ(itens[0]["ID_ITEM"].toInt(), 4);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_Cupom").size(), 2) << "no second receipt opened";
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_Cupom WHERE Cod_Cupom = 900 AND Protocolo = '135260000000009'").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, Recuperacao, ::testing::Values("NFC-e", "BEMATECH"), [](const auto& p) {
    return std::string(p.param) == "NFC-e" ? std::string("NFCe") : std::string(p.param);
});

// The start on the Bematech stand-in, after a stop with the receipt open on the printer.
class RetomadaNaImpressora : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(t.ok);
        Funcoes_Genericas::RegistraTelaRecuperacao(t.a.ctx, &t.tela);
    }
    void TearDown() override { Funcoes_Genericas::RegistraTelaRecuperacao(t.a.ctx, nullptr); }

    BibliotecaBematech& bema() { return *t.a.ctx.driverECF->bematech; }
    // The printer's receipt: its live item numbers, and whether it is still taking items.
    QList<int> vivosNaImpressora(bool* vendendo = nullptr) {
        const auto m = ecfvirtual::lerMemoria(
            QDir(dynamic_cast<BibliotecaVenda&>(*t.disp).pasta()).filePath(QStringLiteral("BemaFI32.mem")));
        QList<int> r;
        if (!m)
            return r;
        if (vendendo)
            *vendendo = m->cupom.estado == ecfvirtual::EstadoCupom::Vendendo;
        for (const ecfvirtual::Item& i : m->cupom.itens)
            if (!i.cancelado)
                r << i.numero;
        return r;
    }
    // An item the printer took before the stop, with no row written.
    void vendeSoNaImpressora() {
        ASSERT_EQ(bema().Bematech_FI_VendeItemDepartamento("00000000007009", "PRODUTO 7009", "01", "1,000", "1,000",
                                                          "0", "0", "01", "UN"),
                  1);
    }
    // The stop: the program's state and screen are gone.
    void para() {
        t.tela.IniciaCupomTela();
        EstadoGlobal& g = t.a.g;
        g.ContadorCCF = 0;
        g.CodigoCupom = {};
        g.CupomAberto = false;
        g.NumeroItem = QStringLiteral("1");
    }

    TerminalVenda t{"BEMATECH", dispositivo(QStringLiteral("BEMATECH"))};
};

// Killed between the printer's sale of item 3 and its row: the screen shows 001 and 002, the
// printer takes item 3 off, and the next item is 004 on both, with the same subtotal.
TEST_F(RetomadaNaImpressora, ItemSoNaImpressoraSaiDelaEANumeracaoSegue) {
    EstadoGlobal& g = t.a.g;
    for (int c : {7001, 7002})
        vende(t, c);
    ASSERT_EQ(g.QuantidadeItens, 2) << t.a.msg.textos().join(" | ").toStdString();
    vendeSoNaImpressora();
    const qint64 ccf = static_cast<qint64>(g.ContadorCCF);
    para();

    ASSERT_TRUE(Funcoes_Genericas::RecuperaNFCe(t.a.ctx)) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(static_cast<qint64>(g.ContadorCCF), ccf);
    EXPECT_EQ(vivosNaImpressora(), (QList<int>{1, 2}));
    EXPECT_EQ(g.QuantidadeItens, 3);
    EXPECT_EQ(g.NumeroItem, "4");
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "2,00");

    vende(t, 7003);
    bool vendendo = false;
    EXPECT_EQ(vivosNaImpressora(&vendendo), (QList<int>{1, 2, 4})) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(vendendo);
    QStringList numeros;
    for (const LinhaCupom& l : t.tela.lstCupom())
        if (l.dado != 0)
            numeros << l.texto.left(3);
    EXPECT_EQ(numeros, (QStringList{"001", "002", "004"}));
    const auto itens = t.linhas("SELECT Id_Item FROM Tb_ItemXCupom WHERE Status = 0 ORDER BY Id_Item");
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[2]["ID_ITEM"].toInt(), 4);
    g.SubTotalECF = 0;
    (void)Comandos_Impressora::SubTotal(t.a.ctx);
    EXPECT_DOUBLE_EQ(g.SubTotalECF, 3.0);
}

// Not put back, so the start cancels on both: a receipt whose closing the printer began (it takes
// no more items and may hold payments), and a receipt the printer opened before its row was
// written while an older one, closed on the printer but not in the file, is still open there. The
// box, false, and the printer and the older receipt's rows left as they were.
TEST_F(RetomadaNaImpressora, FechamentoIniciadoOuCupomSemLinhaNaoVolta) {
    EstadoGlobal& g = t.a.g;
    vende(t, 7001);
    ASSERT_EQ(g.QuantidadeItens, 1) << t.a.msg.textos().join(" | ").toStdString();
    ASSERT_EQ(bema().Bematech_FI_IniciaFechamentoCupomMFD("D", "%", "0000", "0000"), 1);
    para();
    EXPECT_FALSE(Funcoes_Genericas::RecuperaNFCe(t.a.ctx));
    ASSERT_FALSE(t.a.msg.caixas.isEmpty());
    EXPECT_EQ(t.a.msg.caixas.last().texto, "Erro ao Recuperar NFC-e");
    bool vendendo = true;
    EXPECT_EQ(vivosNaImpressora(&vendendo), (QList<int>{1}));
    EXPECT_FALSE(vendendo);

    // Paid and closed on the printer; the row keeps no total, as a stop before it was written.
    ASSERT_EQ(bema().Bematech_FI_EfetuaFormaPagamento("Dinheiro", "00000000000100"), 1);
    ASSERT_EQ(bema().Bematech_FI_TerminaFechamentoCupom("obrigado"), 1);
    ASSERT_EQ(bema().Bematech_FI_AbreCupomMFD("", "", ""), 1);
    const auto antes = t.linhas("SELECT * FROM Tb_ItemXCupom");
    t.a.msg.caixas.clear();
    EXPECT_FALSE(Funcoes_Genericas::RecuperaNFCe(t.a.ctx));
    ASSERT_FALSE(t.a.msg.caixas.isEmpty());
    EXPECT_EQ(t.a.msg.caixas.last().texto, "Erro ao Recuperar NFC-e");
    EXPECT_TRUE(t.tela.lstCupom().isEmpty() || std::none_of(t.tela.lstCupom().cbegin(), t.tela.lstCupom().cend(),
                                                             [](const LinhaCupom& l) { return l.dado != 0; }));
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom"), antes);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_Cupom WHERE Valor_Liquido IS NULL").size(), 1);
}

// A subtotal discount of 2,50: two lines after the items, the value ending at column 46, and the
// receipt totalised.
TEST(Recuperacao, DescontoNoSubtotalTotaliza) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    for (int c : {7001, 7002, 7003})
        vende(t, c);
    executaSql(t.a.pasta.banco(), QStringLiteral("UPDATE Tb_Cupom SET Valor_Desconto = 2.5"));
    t.tela.IniciaCupomTela();
    ASSERT_TRUE(Funcoes_Genericas::RecuperaNFCe(t.a.ctx, t.tela));
    const QStringList linhas = t.cupomTela();
    ASSERT_GE(linhas.size(), 2);
    EXPECT_EQ(linhas[linhas.size() - 2], QString(28, u' ') + QString(18, u'-'));
    EXPECT_EQ(linhas.last(), QStringLiteral("    DESCONTO  ST. ") + QString(23, u' ') + QStringLiteral("-2,50"));
    EXPECT_EQ(linhas.last().size(), 46);
    EXPECT_EQ(t.tela.lstCupomSelecionada(), linhas.size() - 1);
    EXPECT_EQ(t.a.g.EstadoCupom, 1);
    EXPECT_EQ(t.a.g.CupomTotalizado, 1);
    EXPECT_EQ(textoBrasil(t.a.g.SubTotalCupom), "3,00");
}

// Nothing to resume: no receipt, only issued notes (by protocol or in contingency), or a receipt
// whose items were all cancelled. The box, false, and the issued notes untouched.
TEST(Recuperacao, SemVendaEmAndamentoFalhaSemTocarNotasEmitidas) {
    for (const char* caso : {"vazio", "Protocolo", "Ocorrencia", "todos cancelados"}) {
        SCOPED_TRACE(caso);
        TerminalVenda t("NFC-e", nfce());
        ASSERT_TRUE(t.ok);
        const QSqlDatabase db = t.a.pasta.banco();
        const QString c = QString::fromLatin1(caso);
        if (c == QLatin1String("Protocolo") || c == QLatin1String("Ocorrencia"))
            notaEmitida(db, 1, c);
        if (c == QLatin1String("todos cancelados")) {
            vende(t, 7001);
            executaSql(db, QStringLiteral("UPDATE Tb_ItemXCupom SET Status = 1"));
        }
        const auto antes = t.linhas("SELECT * FROM Tb_FinalizadoraXCupom");
        EXPECT_FALSE(Funcoes_Genericas::RecuperaNFCe(t.a.ctx, t.tela));
        ASSERT_FALSE(t.a.msg.caixas.isEmpty());
        EXPECT_EQ(t.a.msg.caixas.last(), (Caixa{QStringLiteral("Lumivo"), QStringLiteral("Erro ao Recuperar NFC-e"),
                                                Icone::Nenhum, Botoes::Ok, 1}));
        EXPECT_EQ(t.linhas("SELECT * FROM Tb_FinalizadoraXCupom"), antes);
        // The hidden screen's receipt state: an issued note is no sale in progress.
        t.a.ctx.driverECF->vendaVisivel = nullptr;
        EXPECT_EQ(Comandos_Impressora::StatusCupom(t.a.ctx).toInt(), c == QLatin1String("todos cancelados") ? 2 : 1);
    }
}

// The cancellation's vector: a sale in progress with product 10 (2 at 2,50) and 20 (1 at 3,00),
// and a cancelled item of 10 already taken back; an older issued note of product 10 waiting for
// the copy. The sale leaves Movimento and its own day's rows (a row it alone made goes whole);
// the note stays, and goes to the copy.
TEST(CancelaVendaNFCe, VendaEmAndamentoDesfeitaNotaEmitidaGuardadaParaCopia) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    const QSqlDatabase db = t.a.pasta.banco();
    const QString hoje = QStringLiteral("2026-12-16");
    executaSql(db, QStringLiteral("INSERT INTO Tb_Cupom (Cod_Cupom, S_Fiscal, CCF, Status, Data, Protocolo) VALUES "
                                  "(7, 'SERIE0000000000001', 5, 0, ?, '135260000000007'), "
                                  "(8, 'SERIE0000000000001', 6, 0, ?, NULL)"),
               {hoje, hoje});
    const QString item = QStringLiteral(
        "INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, CCF, Cod_Produto, QD, Valor_Venda, Valor_Liquido, Id_Item, "
        "Status, Tp_ST, Data) VALUES (?, 'SERIE0000000000001', ?, ?, ?, ?, ?, ?, ?, 'T01', ?)");
    executaSql(db, item, {7, 5, 10, 1, 2.5, 2.5, 1, 0, hoje});
    executaSql(db, item, {8, 6, 10, 2, 2.5, 5.0, 1, 0, hoje});
    executaSql(db, item, {8, 6, 10, 7, 2.5, 17.5, 2, 1, hoje});
    executaSql(db, item, {8, 6, 20, 1, 3.0, 3.0, 3, 0, hoje});
    executaSql(db, QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, CCF, Finalizadora, Valor) VALUES "
                                  "('SERIE0000000000001', 5, '01', 2.5), ('SERIE0000000000001', 6, '01', 8)"));
    executaSql(db, QStringLiteral("INSERT INTO Movimento (CODIGO, QD) VALUES (10, 3), (20, 1)"));
    // Product 10 also sold yesterday: that day's row is not this sale's.
    executaSql(db, QStringLiteral("INSERT INTO Tb_60D (ID, Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES "
                                  "(1, '2026-12-15', 10, 4, 10, '01', 'SERIE0000000000001'), "
                                  "(2, ?, 10, 3, 7.5, '01', 'SERIE0000000000001'), "
                                  "(3, ?, 20, 1, 3, '01', 'SERIE0000000000001')"),
               {hoje, hoje});

    int copias = 0;
    const ResultadoOperacao r = Funcoes_NFCe::Cancela_Venda_NFCe(t.a.ctx, [&](Contexto&) { ++copias; });
    ASSERT_TRUE(r.ok()) << r.mensagem.toStdString();
    EXPECT_EQ(copias, 1);
    EXPECT_EQ(static_cast<qint64>(t.a.g.ContadorCCF), 5);

    const auto mov = t.linhas("SELECT CODIGO, QD FROM Movimento ORDER BY CODIGO");
    ASSERT_EQ(mov.size(), 1) << "product 20's row held this sale alone";
    EXPECT_EQ(mov[0]["CODIGO"].toInt(), 10);
    EXPECT_DOUBLE_EQ(mov[0]["QD"].toDouble(), 1) << "the note's unit is still to be written off";
    const auto dia = t.linhas("SELECT ID, QD, Val_Liq FROM Tb_60D ORDER BY ID");
    ASSERT_EQ(dia.size(), 2) << "product 20's day row held this sale alone";
    EXPECT_DOUBLE_EQ(dia[0]["QD"].toDouble(), 4) << "yesterday's row untouched";
    EXPECT_DOUBLE_EQ(dia[0]["VAL_LIQ"].toDouble(), 10);
    EXPECT_EQ(dia[1]["ID"].toInt(), 2);
    EXPECT_DOUBLE_EQ(dia[1]["QD"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(dia[1]["VAL_LIQ"].toDouble(), 2.5);

    // With the server silent the note keeps its rows.
    EXPECT_EQ(t.linhas("SELECT Cod_Cupom FROM Tb_Cupom").size(), 1);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_Cupom WHERE Cod_Cupom = 7").size(), 1);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom WHERE Cod_Cupom = 8").size(), 0);
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom WHERE Cod_Cupom = 7").size(), 1);
    const auto pagamentos = t.linhas("SELECT CCF FROM Tb_FinalizadoraXCupom");
    ASSERT_EQ(pagamentos.size(), 1);
    EXPECT_EQ(pagamentos[0]["CCF"].toInt(), 5);

    // Again: nothing in progress is left; the copy is tried again for the note.
    ASSERT_TRUE(Funcoes_NFCe::Cancela_Venda_NFCe(t.a.ctx, [&](Contexto&) { ++copias; }).ok());
    EXPECT_EQ(copias, 2);
    EXPECT_EQ(t.linhas("SELECT QD FROM Movimento WHERE CODIGO = 10")[0]["QD"].toDouble(), 1);
}

// From the sale screen, the driver's cancel in NFC-e mode: items sold from the keys (one of them
// twice) leave the day's sums and Movimento as they were before the sale, no row at nothing
// left behind; the cancel answers OK.
TEST(CancelaVendaNFCe, PeloDriverDesfazOQueOsItensGravaram) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    const auto retrato = [&t] {
        QList<QVariantMap> r = t.linhas("SELECT Cod_Prod, QD, Val_Liq FROM Tb_60D ORDER BY Cod_Prod");
        r << t.linhas("SELECT CODIGO, QD FROM Movimento ORDER BY CODIGO");
        return r;
    };
    const auto antes = retrato();
    for (int c : {7002, 7001, 7013, 7001})
        vende(t, c);
    ASSERT_EQ(t.a.g.QuantidadeItens, 4);
    ASSERT_NE(retrato(), antes);
    RotinasVenda rotinas = RotinasVenda::padrao();
    int copias = 0;
    rotinas.Cancela_Venda_NFCe = [&copias](Contexto& c) {
        return Funcoes_NFCe::Cancela_Venda_NFCe(c, [&copias](Contexto&) { ++copias; });
    };
    EXPECT_EQ(Comandos_Impressora::CancelaCupomAtual(t.a.ctx, rotinas), "OK") << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(t.a.g.NumeroItem, "0");
    EXPECT_EQ(copias, 0) << "no issued note to copy";
    EXPECT_EQ(retrato(), antes);
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_Cupom").isEmpty());
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_ItemXCupom").isEmpty());
}

} // namespace
} // namespace lumivo::teste
