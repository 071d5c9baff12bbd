// The purchase item window as an operator types into it, keys sent to the top-level window: the
// code box taking digits only, Enter with several matches bringing up the chooser, whose
// "&Fechar" on the second row takes that product, the amount boxes filling from the right, the
// item confirmed; the exit types without the sale price; and, when LUMIVO_TELAS_COMPRAS names a
// folder, the pictures of the item window for "ENTRADA" and "SAÍDA" and of the chooser.

#include "partners/CadastroFornecedor.h"
#include "products/RepositorioProdutos.h"
#include "purchases/ui/Frm_Entrada_Produto.h"
#include "purchases/NotaEntrada.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace lumivo::teste {
namespace {

// Drives the purchase item window with real key events, so focus moves, key filters and Enter and
// Tab handling all take part, and then checks the boxes and the rows left in the database.
// NotaJanelaItem prepares a supplier, two products whose codes cross and a saved invoice header.
// Each test stacks an ItemEntrada on that invoice and the window on the ItemEntrada, so they are
// declared in that order and destroyed in reverse. Keys go to the window handle and reach
// whichever box has the focus, which is why the tests wait for the window to be active before
// typing.
void digitaJanelaItem(QWidget& janela, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(janela.windowHandle(), c.toLatin1());
}

// Everything an item needs before its window can open. The checks are EXPECT rather than ASSERT
// because ASSERT returns from the function, which a constructor does not allow; a failed step is
// reported and the rest still runs.
struct NotaJanelaItem {
    explicit NotaJanelaItem(AmbienteTeste& a, const QString& tipo) : nota(a.ctx) {
        a.g.TituloSistema = QStringLiteral("Lumivo");
        CadastroFornecedor f(a.ctx);
        f.cnpj = QStringLiteral("11222333000181");
        EXPECT_TRUE(f.Pesquisa_Dados());
        f.rs = QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA");
        f.ie = QStringLiteral("110042490114");
        f.uf = QStringLiteral("SP");
        EXPECT_TRUE(f.Cmd_Gravar_Click());
        const QSqlDatabase db = a.pasta.banco();
        // The codes cross on purpose: 123 is the own code of the biscuit and also the supplier
        // code of the water, so typing it matches both products, while 4455 and 900 match one
        // each.
        for (const auto& [codigo, descricao, forn] :
             {std::tuple<qint64, const char*, const char*>{123, "BISCOITO MARIA 200G", nullptr},
              {900, "AGUA MINERAL 500ML", "123"}}) {
            // The later amounts come from these values: two packages at 2.10 make 4,20, a base
            // index of 100 keeps the whole 4,20 as ICMS base, and a package of 12 turns them into
            // 24 units of stock.
            QVariantMap c{{QStringLiteral("CODIGO"), codigo},
                          {QStringLiteral("DESCRICAO"), QString::fromLatin1(descricao)},
                          {QStringLiteral("PRECO"), QStringLiteral("4.50")},
                          {QStringLiteral("QD"), QStringLiteral("10")},
                          {QStringLiteral("QD_EMBALAGEM"), QStringLiteral("12")},
                          {QStringLiteral("VALOR_COMPRA"), QStringLiteral("2.10")},
                          {QStringLiteral("CST"), QStringLiteral("000")},
                          {QStringLiteral("CFOP_ENTRADA"), QStringLiteral("1102")},
                          {QStringLiteral("Cod_NCM"), QStringLiteral("19053100")},
                          {QStringLiteral("ST_ENTRADA"), QStringLiteral("18")},
                          {QStringLiteral("Indice_BC"), QStringLiteral("100")}};
            // A null supplier code in the table above stands for 4455, so the biscuit gets that
            // one.
            if (forn)
                c.insert(QStringLiteral("CODIGO_FORN"), QString::fromLatin1(forn));
            else
                c.insert(QStringLiteral("CODIGO_FORN"), QStringLiteral("4455"));
            ErroBanco erro;
            EXPECT_TRUE(Produtos::InsereProduto(db, c, &erro)) << erro.descricao.toStdString();
        }
        // The handlers are called in the order an operator would set them off: activation, the
        // CNPJ and its lost focus, the other header boxes, the save, and then the button that
        // leads to the items.
        EXPECT_TRUE(nota.Form_Activate());
        nota.cnpj = QStringLiteral("11222333000181");
        nota.Msk_CNPJ_LostFocus();
        nota.numero = QStringLiteral("321");
        nota.dataEmissao = QStringLiteral("10122026");
        nota.dataEntrada = QStringLiteral("11122026");
        nota.cfop = QStringLiteral("1102");
        nota.tipo = tipo;
        EXPECT_TRUE(nota.Cmd_Grava_NF_Click());
        EXPECT_TRUE(nota.Cmd_Produto_Click());
    }
    // Built from the context of the AmbienteTeste given to the constructor, so that object has to
    // be declared first and live longer.
    NotaEntrada nota;
};

TEST(Frm_Entrada_ProdutoJanela, CodigoEscolhaEItemPorTeclas) {
    AmbienteTeste a;
    NotaJanelaItem n(a, TipoNotaEntrada::Entrada);
    ItemEntrada logica(a.ctx, n.nota);
    Frm_Entrada_Produto janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // Focus and key delivery depend on an active window, so a failure here ends the test instead
    // of letting every later focus check fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Produtos (Itens)"));
    EXPECT_EQ(janela.lbl_Valor_Unitario->text(), QStringLiteral("Valor Compra"));
    EXPECT_TRUE(janela.Txt_NVenda->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), janela.Txt_Cod_Vestrak);

    // Letters never reach the code; Enter with two matches brings up the chooser.
    QStringList grade;
    // Enter opens the chooser as a modal window and does not return until it closes, so the test
    // cannot act on it from the next statement. The timer fires inside the chooser's own event
    // loop and does the operator's part.
    QTimer escolhe;
    QObject::connect(&escolhe, &QTimer::timeout, [&] {
        // Null while the chooser is not up yet; the timer then tries again 20 ms later.
        auto* c = qobject_cast<Frm_Consulta_Item*>(QApplication::activeModalWidget());
        if (!c)
            return;
        // Stopped before the click, so a further tick cannot add the rows to the list a second
        // time.
        escolhe.stop();
        for (int i = 0; i < c->DataGrid1->rowCount(); ++i)
            grade << c->DataGrid1->item(i, 0)->text() + u'|' + c->DataGrid1->item(i, 1)->text();
        // Row 1 is the second one. The first row is a different product, so taking the wrong row
        // would show in the description checked below.
        c->DataGrid1->setCurrentCell(1, 0);
        c->Command2->click();
    });
    escolhe.start(20);
    // The "a" is dropped and the five digits stay, leading zeros included.
    digitaJanelaItem(janela, QStringLiteral("0a0123"));
    EXPECT_EQ(janela.Txt_Cod_Vestrak->text(), QStringLiteral("00123"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    // Also covers the case where no chooser came up; otherwise the timer would go on looking for
    // one through the rest of the test.
    escolhe.stop();
    // The chooser gone, the item window is active again.
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // The zeros typed in front do not count in the search: 00123 finds 900 through its supplier
    // code 123 and finds 123 through its own code.
    EXPECT_EQ(grade, (QStringList{QStringLiteral("900|AGUA MINERAL 500ML"), QStringLiteral("123|BISCOITO MARIA 200G")}));
    EXPECT_EQ(janela.Lbl_Descricao->text(), QStringLiteral("BISCOITO MARIA 200G"));
    EXPECT_EQ(janela.Lbl_Estoque->text(), QStringLiteral("10,00"));
    EXPECT_FALSE(janela.Cmd_Consultar_Prod->isEnabled());
    ASSERT_EQ(QApplication::focusWidget(), janela.Txt_Cod_Fornecedor);

    // Tab through the purchase data to the quantity: 2 typed as 0,0002 ... 2,0000.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    // Six Tabs lead from the supplier code to the quantity. A box added to or taken out of the tab
    // order in between breaks this count here and in the next test.
    ASSERT_EQ(QApplication::focusWidget(), janela.Txt_Qd);
    // Lets the work queued when the box gained the focus run first; keys sent earlier would meet
    // the box before its text is selected.
    QApplication::processEvents();
    // The digits push in from the right: 0,0002, then the x is ignored, then 0,0020, 0,0200,
    // 0,2000 and 2,0000.
    digitaJanelaItem(janela, QStringLiteral("2x0000"));
    EXPECT_EQ(janela.Txt_Qd->text(), QStringLiteral("2,0000"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    // Leaving the quantity box works out the total, 2 x 2,10 = 4,20, with the unit value the
    // lookup filled in.
    EXPECT_EQ(janela.Txt_Val_Total->text(), QStringLiteral("4,20"));
    EXPECT_EQ(janela.Txt_BC_ICMS->text(), QStringLiteral("4,20"));
    // 18 % of 4,20 is 0,756, and the value is cut to 0,75, not rounded to 0,76.
    EXPECT_EQ(janela.Txt_VL_ICMS->text(), QStringLiteral("0,75"));

    // A successful confirmation shows no message, empties the boxes and returns the focus to the
    // code, ready for the next item.
    janela.Cmd_Confirma_Venda->click();
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_TRUE(janela.Txt_Cod_Vestrak->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), janela.Txt_Cod_Vestrak);
    QSqlQuery q(a.pasta.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Codigo, QD FROM Tb_EntradaXItem")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), 123);
    // Stored in units, not packages: 2 packages x 12 = 24.
    EXPECT_EQ(q.value(1).toDouble(), 24.0);

    // Esc in the code box closes the window.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

// The window shown and active, as the keys need it.
void ativaJanelaItem(QWidget& janela) {
    janela.show();
    QApplication::setActiveWindow(&janela);
    // An ASSERT in a helper leaves only the helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// Products 123 (supplier code 4455) and 900 (supplier code 123): the item is saved on the
// product the lookup or the chooser found, whichever code reached it, and a code typed over after
// the lookup is refused until it is looked up.
TEST(Frm_Entrada_ProdutoJanela, ItemNoProdutoEncontrado) {
    const struct {
        const char* digitado;
        int linhaEscolhida; // -1: one match, no chooser
        // The product code expected in the item row, which is also the product whose stock has to
        // move.
        qint64 gravado;
    } casos[] = {{"00123", 0, 900}, {"123", 1, 123}, {"4455", -1, 123}, {"900", -1, 900}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        // A new environment for each case, so both stocks start at 10 and the item table starts
        // empty.
        AmbienteTeste a;
        NotaJanelaItem n(a, TipoNotaEntrada::Entrada);
        ItemEntrada logica(a.ctx, n.nota);
        Frm_Entrada_Produto janela(logica);
        ASSERT_NO_FATAL_FAILURE(ativaJanelaItem(janela));
        QTimer escolhe;
        QObject::connect(&escolhe, &QTimer::timeout, [&] {
            if (auto* e = qobject_cast<Frm_Consulta_Item*>(QApplication::activeModalWidget())) {
                escolhe.stop();
                e->DataGrid1->setCurrentCell(c.linhaEscolhida, 0);
                // Command1 here, where the first test used Command2: both take the current row.
                e->Command1->click();
            }
        });
        // The timer runs just for the codes that match twice. For 4455 and 900 the lookup has to
        // fill the window directly, with the focus already on the supplier code.
        if (c.linhaEscolhida >= 0)
            escolhe.start(20);
        digitaJanelaItem(janela, QString::fromLatin1(c.digitado));
        QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
        escolhe.stop();
        QApplication::setActiveWindow(&janela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        ASSERT_EQ(QApplication::focusWidget(), janela.Txt_Cod_Fornecedor);
        for (int k = 0; k < 6; ++k)
            QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), janela.Txt_Qd);
        QApplication::processEvents();
        digitaJanelaItem(janela, QStringLiteral("20000"));
        // The quantity has to lose the focus before the confirmation, since that is when the total
        // is worked out.
        QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
        janela.Cmd_Confirma_Venda->click();
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();

        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Codigo, Descricao FROM Tb_EntradaXItem")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toLongLong(), c.gravado);
        EXPECT_EQ(q.value(1).toString(), c.gravado == 900 ? QStringLiteral("AGUA MINERAL 500ML")
                                                          : QStringLiteral("BISCOITO MARIA 200G"));
        // Two packages of 12 on a stock of 10, on the product found only; the other keeps its
        // stock and its supplier code.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT CODIGO, QD, CODIGO_FORN FROM PRODUTOS ORDER BY CODIGO")));
        QStringList produtos;
        while (q.next())
            produtos << q.value(0).toString() + u'|' + QString::number(q.value(1).toDouble()) + u'|' + q.value(2).toString();
        // The product found goes from 10 to 10 + 2 x 12 = 34 and the other stays at 10. The rows
        // are ordered by code, so 123 is first in both lists.
        EXPECT_EQ(produtos, (c.gravado == 900 ? QStringList{"123|10|4455", "900|34|123"}
                                              : QStringList{"123|34|4455", "900|10|123"}));
    }
}

TEST(Frm_Entrada_ProdutoJanela, CodigoMudadoDepoisDaConsultaRecusado) {
    AmbienteTeste a;
    NotaJanelaItem n(a, TipoNotaEntrada::Entrada);
    ItemEntrada logica(a.ctx, n.nota);
    Frm_Entrada_Produto janela(logica);
    ASSERT_NO_FATAL_FAILURE(ativaJanelaItem(janela));
    // A code with a single match, so no chooser and no timer are needed.
    digitaJanelaItem(janela, QStringLiteral("4455"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(janela.Lbl_Descricao->text(), QStringLiteral("BISCOITO MARIA 200G"));
    // Back to the code box, 900 typed over the code without Enter, then the item confirmed.
    for (int k = 0; k < 3 && QApplication::focusWidget() != janela.Txt_Cod_Vestrak; ++k)
        QTest::keyClick(janela.windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), janela.Txt_Cod_Vestrak);
    QApplication::processEvents(); // the box selects its text on entry
    digitaJanelaItem(janela, QStringLiteral("900"));
    EXPECT_EQ(janela.Txt_Cod_Vestrak->text(), QStringLiteral("900"));
    // At this point the box reads 900 while the data shown belongs to 123. Saving would put the
    // item on a product the operator does not see in the code box, so the confirmation has to
    // refuse.
    janela.Cmd_Confirma_Venda->click();
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Entre com o Código do Produto\r\nOu Consulta Não Realizada")});
    EXPECT_EQ(QApplication::focusWidget(), janela.Txt_Cod_Vestrak);
    QSqlQuery q(a.pasta.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_EntradaXItem")));
    ASSERT_TRUE(q.next());
    // The refusal comes before anything is written: no item row, and both stocks still at 10.
    EXPECT_EQ(q.value(0).toInt(), 0);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT QD FROM PRODUTOS WHERE CODIGO IN (123, 900)")));
    while (q.next())
        EXPECT_EQ(q.value(0).toDouble(), 10.0);
}

TEST(Frm_Entrada_ProdutoJanela, SaidaSemPrecoDeVenda) {
    AmbienteTeste a;
    NotaJanelaItem n(a, TipoNotaEntrada::SaidaCupom);
    ItemEntrada logica(a.ctx, n.nota);
    Frm_Entrada_Produto janela(logica);
    janela.show();
    // Exposed is enough here, as no keys are sent. The window does have to be shown, because
    // isVisible is false for every child of a hidden window and the two checks below would then
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_EQ(janela.lbl_Valor_Unitario->text(), QStringLiteral("Valor Venda"));
    EXPECT_FALSE(janela.Txt_NVenda->isVisible());
    EXPECT_FALSE(janela.Lbl_NPreco->isVisible());
}

TEST(Frm_Entrada_ProdutoJanela, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_COMPRAS");
    // Skipped in ordinary runs; the pictures are made on request and nothing compares them.
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_COMPRAS não definido";
    for (const auto& [tipo, nome] : {std::pair{TipoNotaEntrada::Entrada, QStringLiteral("Frm_Entrada_Produto_Entrada")},
                                     std::pair{TipoNotaEntrada::Saida, QStringLiteral("Frm_Entrada_Produto_Saida")}}) {
        AmbienteTeste a;
        NotaJanelaItem n(a, tipo);
        ItemEntrada logica(a.ctx, n.nota);
        logica.codigo = QStringLiteral("123");
        // The logic is filled by its own handlers before the window is built on it, so no keys or
        // modal chooser are involved. Code 123 matches both products and has to be settled with
        // escolheProduto before the quantity is set.
        ASSERT_EQ(logica.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Varios);
        logica.escolheProduto(123);
        logica.qd = QStringLiteral("2,0000");
        logica.Txt_Qd_LostFocus();
        Frm_Entrada_Produto janela(logica);
        janela.show();
        (void)QTest::qWaitForWindowExposed(&janela);
        QApplication::processEvents();
        // save returns false when the file cannot be written, so a folder that does not exist
        // fails the test.
        EXPECT_TRUE(janela.grab().save(pasta + u'/' + nome + QStringLiteral(".png")));
        // The chooser is pictured in the first round alone; it is built from the list of matches
        // and takes no invoice type.
        if (tipo == TipoNotaEntrada::Entrada) {
            Frm_Consulta_Item escolha(logica.correspondencias);
            escolha.show();
            (void)QTest::qWaitForWindowExposed(&escolha);
            QApplication::processEvents();
            EXPECT_TRUE(escolha.grab().save(pasta + QStringLiteral("/Frm_Consulta_Item.png")));
        }
    }
}

} // namespace
} // namespace lumivo::teste
