// The issued-receipts query against the test script's PostgreSQL server, the receipts written
// locally as the sale writers leave them and copied by the real copy to the server: a period's
// receipts by day, a page at a time, cancelled ones listed and left out of both totals; the
// items of a chosen receipt; the date refusals; a period without receipts; a server that
// refuses the connection.

#include "partners/ui/Frm_Cliente_Temporario.h"
#include "purchases/ConsultaVendasECF.h"
#include "purchases/ui/Frm_ConsultasMes.h"
#include "salerecord/ReplicacaoTeste.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace lumivo::teste {
namespace {

class ConsultaVendasECFServidor : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        srv.emplace();
        ASSERT_TRUE(srv->ok()) << srv->erro().toStdString();
        t.emplace(srv->config());
        t->a.g.TituloSistema = QStringLiteral("Lumivo");
        // Receipt, day, gross, net, status; the last two outside every period searched.
        struct Cupom {
            qint64 ccf;
            QDate dia;
            const char* bruto;
            const char* liquido;
            int status;
            QList<ItemTeste> itens;
        };
        const Cupom cupons[] = {
            {1, QDate(2024, 2, 10), "100.00", "90.50", 0, {ItemTeste{}}},
            {2, QDate(2024, 2, 11), "30.00", "29.99", 0,
             {ItemTeste{7001, QStringLiteral("2"), 0, 0, QStringLiteral("0"), QStringLiteral("CAFE")},
              ItemTeste{7002, QStringLiteral("1.5"), 1, 0, QStringLiteral("0"), QStringLiteral("ACUCAR")}}},
            {3, QDate(2024, 2, 13), "50.00", "50.00", 1, {ItemTeste{}}},
            {4, QDate(2024, 2, 9), "7.00", "7.00", 0, {ItemTeste{}}},
            {5, QDate(2024, 2, 14), "8.00", "8.00", 0, {ItemTeste{}}},
        };
        const QSqlDatabase local = t->local();
        for (const Cupom& c : cupons) {
            CupomTeste ct;
            ct.ccf = c.ccf;
            ct.coo = QString::number(c.ccf).rightJustified(6, u'0');
            ct.itens = c.itens;
            ct.status = c.status;
            const qint64 cod = gravaCupomLocal(local, ct);
            executaSql(local, QStringLiteral("UPDATE Tb_Cupom SET Data = ?, SubTotal = ?, Valor_Liquido = ? WHERE Cod_Cupom = ?"),
                       {c.dia, QString::fromLatin1(c.bruto), QString::fromLatin1(c.liquido), cod});
        }
        t->copia();
        QSqlQuery q(srv->banco());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_Cupom")) && q.next());
        ASSERT_EQ(q.value(0).toInt(), 5) << t->log().toStdString();
        // The query reads the server whatever the mode.
        t->a.g.ModoRede = false;
    }
    void TearDown() override {
        t.reset();
        if (srv)
            Banco::fechar(srv->fonte());
    }

    static QStringList listados(const ConsultaVendasECF& c) {
        QStringList r;
        auto& l = const_cast<ConsultaVendasECF&>(c).cupons();
        for (int i = 0; i < l.linhas(); ++i)
            r << l.data(l.index(i, 0)).toString() + u' ' + l.data(l.index(i, 2)).toString() + u' ' +
                     l.data(l.index(i, 3)).toString() + u' ' + l.data(l.index(i, 4)).toString() + u' ' +
                     l.data(l.index(i, 5)).toString();
        return r;
    }
    void pesquisa(ConsultaVendasECF& c, const char* de, const char* ate) {
        c.dataInicial = QString::fromLatin1(de);
        c.dataFinal = QString::fromLatin1(ate);
        c.Cmd_Ok_Click();
    }

    std::optional<BancoServidor> srv;
    std::optional<TerminalReplicacao> t;
};

TEST_F(ConsultaVendasECFServidor, PeriodoListaTudoESomaOsNaoCancelados) {
    ConsultaVendasECF c(t->a.ctx, 2);
    MensagensRoteiro& msg = t->a.msg;
    pesquisa(c, "10022024", "13022024");
    EXPECT_TRUE(msg.caixas.isEmpty()) << msg.textos().join(u'|').toStdString();
    EXPECT_EQ((QStringList{c.sData_Ini, c.sData_Fim}), (QStringList{"10/02/2024", "13/02/2024"}));
    // The first page, then the next as the grid scrolls down.
    EXPECT_EQ(c.cupons().linhas(), 2);
    ASSERT_TRUE(c.cupons().canFetchMore({}));
    c.cupons().fetchMore({});
    EXPECT_EQ(listados(c), (QStringList{"10/02/2024 000001 100,00 90,50 0", "11/02/2024 000002 30,00 29,99 0",
                                        "13/02/2024 000003 50,00 50,00 1"}));
    EXPECT_EQ((QStringList{c.Lbl_VB, c.Lbl_VL, c.Lbl_Desc}), (QStringList{"130,00", "120,49", "9,51"}));

    // The items of the second receipt, the cancelled one too.
    c.DataGrid1_DblClick(1);
    EXPECT_EQ(c.itens, (QList<QStringList>{{"7001", "CAFE", "2,000", "1,37"}, {"7002", "ACUCAR", "1,500", "1,37"}}));

    // One day; a day of cancelled receipts only.
    pesquisa(c, "10022024", "10022024");
    EXPECT_EQ(listados(c), QStringList{"10/02/2024 000001 100,00 90,50 0"});
    EXPECT_EQ((QStringList{c.Lbl_VB, c.Lbl_VL}), (QStringList{"100,00", "90,50"}));
    pesquisa(c, "13022024", "13022024");
    EXPECT_EQ(listados(c), QStringList{"13/02/2024 000003 50,00 50,00 1"});
    EXPECT_EQ((QStringList{c.Lbl_VB, c.Lbl_VL, c.Lbl_Desc}), (QStringList{"0,00", "0,00", "0,00"}));
    EXPECT_TRUE(msg.caixas.isEmpty()) << msg.textos().join(u'|').toStdString();

    // No receipt in the period: the box, an empty listing, the items chosen before stay.
    pesquisa(c, "01032024", "31032024");
    EXPECT_EQ(msg.textos(), QStringList{QStringLiteral("Não existem cupons fiscais emitidos no período !")});
    EXPECT_EQ(msg.caixas[0].icone, Icone::Informacao);
    EXPECT_EQ(msg.caixas[0].titulo, QStringLiteral("Lumivo"));
    EXPECT_EQ(c.cupons().linhas(), 0);
    EXPECT_EQ((QStringList{c.Lbl_VB, c.Lbl_VL}), (QStringList{"0,00", "0,00"}));
    EXPECT_EQ(c.itens.size(), 2);
    c.DataGrid1_DblClick(0);
    EXPECT_EQ(c.itens.size(), 2);
}

// A row whose status is empty (written by no road of ours: an older program's) is listed, but
// counts in neither total: only a valid receipt (0) does.
TEST_F(ConsultaVendasECFServidor, StatusVazioForaDosTotais) {
    executaSql(srv->banco(), QStringLiteral("UPDATE Tb_Cupom SET Status = NULL WHERE CCF = 2"));
    ConsultaVendasECF c(t->a.ctx);
    pesquisa(c, "10022024", "13022024");
    EXPECT_TRUE(t->a.msg.caixas.isEmpty()) << t->a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(c.cupons().linhas(), 3);
    EXPECT_EQ((QStringList{c.Lbl_VB, c.Lbl_VL, c.Lbl_Desc}), (QStringList{"100,00", "90,50", "9,50"}));
}

TEST_F(ConsultaVendasECFServidor, DatasRecusadasESemServidor) {
    ConsultaVendasECF c(t->a.ctx);
    MensagensRoteiro& msg = t->a.msg;
    struct Caso {
        const char* de;
        const char* ate;
        const char* mensagem;
        const char* titulo;
    };
    const Caso casos[] = {
        {"1002202", "13022024", "Favor Informar Datas Validas!", "Lumivo"},
        {"30022024", "13032024", "Favor Informar Datas Validas!", "Lumivo"},
        {"14022024", "13022024", "Data Inicial maior que Data Final", ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.de);
        msg.caixas.clear();
        pesquisa(c, k.de, k.ate);
        ASSERT_EQ(msg.caixas.size(), 1);
        EXPECT_EQ(msg.caixas[0].texto, QString::fromUtf8(k.mensagem));
        EXPECT_EQ(msg.caixas[0].titulo, QString::fromLatin1(k.titulo));
        EXPECT_EQ(msg.caixas[0].icone, Icone::Critico);
        EXPECT_TRUE(c.dataInicial.isEmpty() && c.dataFinal.isEmpty());
        EXPECT_EQ(c.foco, ConsultaVendasECF::Controle::DataInicial);
        EXPECT_EQ(c.cupons().linhas(), 0);
    }

    // A server that refuses the connection: the database box, nothing listed.
    msg.caixas.clear();
    t->a.g.ServidorBD.banco = QStringLiteral("lumivo_inexistente_vendas_ecf");
    pesquisa(c, "10022024", "13022024");
    ASSERT_EQ(msg.caixas.size(), 1);
    EXPECT_EQ(msg.caixas[0].titulo, QStringLiteral("ERRO"));
    EXPECT_EQ(c.cupons().linhas(), 0);
    EXPECT_EQ(c.Lbl_VB, QStringLiteral("0,00"));
}

void digitaVendasECF(QWidget& janela, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(janela.windowHandle(), c.toLatin1());
}

// The window as the manager types into it: dates behind their masks, "&Pesquisar" by its key, the
// items on a double-click, a wrong date sending the focus back, "&Sair".
TEST_F(ConsultaVendasECFServidor, JanelaPorTeclas) {
    ConsultaVendasECF logica(t->a.ctx);
    Frm_VendasECF janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Vendas ECF"));
    EXPECT_EQ(janela.Lbl_VB->text(), QStringLiteral("0,00"));
    ASSERT_EQ(QApplication::focusWidget(), janela.Msk_Dt_Inicial);
    digitaVendasECF(janela, QStringLiteral("10022024"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    digitaVendasECF(janela, QStringLiteral("13022024"));
    EXPECT_EQ(janela.Msk_Dt_Final->text(), QStringLiteral("13/02/2024"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_OK);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(t->a.msg.caixas.isEmpty()) << t->a.msg.textos().join(u'|').toStdString();
    ASSERT_EQ(janela.DataGrid1->model()->rowCount(), 3);
    EXPECT_EQ(janela.DataGrid1->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Cancelado"));
    EXPECT_EQ(janela.Lbl_VB->text(), QStringLiteral("130,00"));
    EXPECT_EQ(janela.Lbl_VL->text(), QStringLiteral("120,49"));
    EXPECT_FALSE(janela.Lbl_Desc->isVisible());
    const QRect linha = janela.DataGrid1->visualRect(janela.DataGrid1->model()->index(1, 1));
    // A double-click is a press and release, then the second press.
    QTest::mouseClick(janela.DataGrid1->viewport(), Qt::LeftButton, {}, linha.center());
    QTest::mouseDClick(janela.DataGrid1->viewport(), Qt::LeftButton, {}, linha.center());
    ASSERT_EQ(janela.DataGrid2->rowCount(), 2);
    EXPECT_EQ(janela.DataGrid2->item(1, 1)->text(), QStringLiteral("ACUCAR"));

    // A start after the end: the box, both dates cleared, the focus back at the start.
    janela.Msk_Dt_Inicial->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    digitaVendasECF(janela, QStringLiteral("14022024"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_OK);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(t->a.msg.textos(), QStringList{QStringLiteral("Data Inicial maior que Data Final")});
    EXPECT_EQ(janela.Msk_Dt_Final->digitos(), QString());
    EXPECT_EQ(QApplication::focusWidget(), janela.Msk_Dt_Inicial);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_Sair);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(ConsultaVendasECFServidor, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_COMPRAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_COMPRAS não definido";
    ConsultaVendasECF logica(t->a.ctx);
    pesquisa(logica, "10022024", "13022024");
    logica.DataGrid1_DblClick(1);
    Frm_VendasECF janela(logica);
    janela.show();
    (void)QTest::qWaitForWindowExposed(&janela);
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_VendasECF.png")));
}

} // namespace
} // namespace lumivo::teste
