// The search window's wiring, keys sent to the top-level window as a keyboard does; and, when
// LUMIVO_TELAS_PRODUTOS names a folder, its picture in each mode (scripts/screenshot-teste.sh
// with LUMIVO_TESTE_CONSOLE pointing at this program).

#include "base/Mod_ICMP.h"
#include "products/ui/frmMostraProdutos.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace lumivo::teste {
namespace {

// Stands in for the sale screen that PesquisaProdutos reports to, keeping the last network text
// and the choice as "code/type" so a test can compare both after the window has closed. Rows go
// from the database through the logic to the window, and the choice comes back through this
// object. It is declared before the logic that receives its address, so it outlives it.
class TelaVendaJanelaProdutos : public TelaVendaPesquisa {
public:
    void Txt_Rede(const QString& t) override { rede = t; }
    void AguardeOn(const QString&) override {}
    void produtoEscolhido(const QString& codigo, const QString& tipo) override { escolhido = codigo + u'/' + tipo; }
    QString rede, escolhido;
};

// The code is raised before each insert, so the rows run from 7891001 to 7891005 and FEIJAO PRETO,
// the third, is 7891003. The two prices differ (12.5 and 11) so that switching to wholesale shows
// in the price box.
void produtosJanela(const QSqlDatabase& db) {
    const char* descricoes[] = {"ARROZ TIPO 1", "ARROZ INTEGRAL", "FEIJAO PRETO", "MACARRAO", "OLEO DE SOJA"};
    qint64 codigo = 7891000;
    for (const char* d : descricoes) {
        executaSql(db,
                   QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, PRECO, Preco_Atacado, QD, UN, "
                                  "Referencia, Situacao_Tributaria, DEP, IAT, IPPT) "
                                  "VALUES (?, ?, ?, 12.5, 11, 30, 'UN', 'REF', 'T03,00', 1, 'A', 'T')"),
                   {++codigo, QString::fromLatin1(d), QString::fromLatin1(d)});
    }
}

TEST(frmMostraProdutosJanela, TeclasNaJanelaPesquisamEConfirmam) {
    AmbienteTeste a;
    a.g.OrigemPesquisaProduto = 1;
    produtosJanela(a.pasta.banco());
    TelaVendaJanelaProdutos venda;
    PesquisaProdutos logica(a.ctx, &venda);
    logica.Form_Load();
    frmMostraProdutos janela(logica);
    janela.show();
    // Keys sent to the window handle reach the box that holds the focus, so nothing may be typed
    // until the window is active.
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.legendaGrade->text(), "5 Produtos Cadastrados");
    EXPECT_EQ(QApplication::focusWidget(), janela.txtProduto);
    // Lower case typed turns upper case; Enter searches.
    for (const char c : std::string("feijao"))
        QTest::keyClick(janela.windowHandle(), c);
    EXPECT_EQ(janela.txtProduto->text(), "FEIJAO");
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("DESC"))->text(), "FEIJAO PRETO");
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("VALOR"))->text(), "R$ 12,50");
    // The grid and the logic each have a current row; unless they agree, the highlight could sit
    // on one product while the boxes show another.
    EXPECT_EQ(janela.DataGrid1->currentIndex().row(), logica.lista().atual());
    // The grid took the focus: Ctrl+T there confirms, and the window closes.
    janela.Opt_atacado->click();
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("VALOR"))->text(), "R$ 11,00");
    // The focus is set here explicitly, so the shortcut is tried from the grid whatever the
    // option's click left focused.
    janela.DataGrid1->setFocus();
    QTest::keyClick(janela.windowHandle(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(venda.escolhido, "7891003/atacado");
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(venda.rede, "STAND-ALONE");
}

TEST(frmMostraProdutosJanela, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_PRODUTOS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_PRODUTOS não definido";
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    produtosJanela(a.pasta.banco());
    std::optional<BancoServidor> servidor;
    // The server is optional: without one the pictures of the other two modes are still taken.
    if (servidorDeTeste()) {
        servidor.emplace();
        ASSERT_TRUE(servidor->ok());
        produtosJanela(servidor->banco());
        // Stock is 7 in this table and 30 in the product rows, so a figure tells which of the two
        // it came from.
        executaSql(servidor->banco(), QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) SELECT CODIGO, 7 FROM PRODUTOS"));
        a.g.ServidorBD = servidor->config();
    }
    struct Modo {
        const char* nome;
        bool rede;
        qint32 ping;
    };
    for (const Modo& m : {Modo{"sozinho", false, 0}, Modo{"fora-de-linha", true, Mod_ICMP::IP_REQ_TIMED_OUT},
                          Modo{"em-linha", true, Mod_ICMP::IP_SUCCESS}}) {
        if (m.ping == Mod_ICMP::IP_SUCCESS && !servidor)
            continue;
        a.g.ModoRede = m.rede;
        TelaVendaJanelaProdutos venda;
        PesquisaProdutos logica(a.ctx, &venda);
        const qint32 ping = m.ping;
        // A fixed status replaces the real check, and it must be in place before Form_Load for the
        // load to see it. The value is captured by copy, so the function does not depend on the
        // loop variable.
        logica.VerificaServidor = [ping](Contexto& c) { c.g->StatusServidor = ping; };
        logica.Form_Load();
        frmMostraProdutos janela(logica);
        janela.show();
        (void)QTest::qWaitForWindowExposed(&janela);
        // These keys go straight to the box, so here the window need not be active.
        QTest::keyClicks(janela.txtProduto, QStringLiteral("ARROZ"));
        QTest::keyClick(janela.txtProduto, Qt::Key_Return);
        QApplication::processEvents();
        // The folder must already exist: saving a picture does not create it, and the expectation
        // then fails.
        EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/frmMostraProdutos-%1.png").arg(QLatin1String(m.nome))));
    }
}

} // namespace
} // namespace lumivo::teste
