// The stock extract and invoice summary windows as an operator types into them, keys sent to the
// top-level window: dates behind their masks, letters kept out of the code box, Enter searching,
// the type list taking no typing; and, when LUMIVO_TELAS_COMPRAS names a folder, their pictures.

#include "partners/ui/Frm_Cliente_Temporario.h"
#include "products/RepositorioProdutos.h"
#include "purchases/ui/Frm_ConsultasEntrada.h"
#include "LojaCompras.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace lumivo::teste {
namespace {

// Keys go to the window and not to a box, so they land wherever the focus is and pass through the
// masks and key filters. A wrong tab order therefore shows up as text in the wrong box.
void digitaConsultaEntrada(QWidget& janela, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(janela.windowHandle(), c.toLatin1());
}

// The price has one decimal and is over a thousand, so the window has to add both the thousands
// point and the second decimal: 1234.5 shows as 1.234,50.
void produtoConsultaEntrada(AmbienteTeste& a) {
    ErroBanco erro;
    ASSERT_TRUE(Produtos::InsereProduto(a.pasta.banco(),
                                        {{QStringLiteral("CODIGO"), 123},
                                         {QStringLiteral("DESCRICAO"), QStringLiteral("CAFE TORRADO 500G")},
                                         {QStringLiteral("PRECO"), QStringLiteral("1234.5")}},
                                        &erro))
        << erro.descricao.toStdString();
}

TEST(Frm_ConsultasEntradaJanela, ExtratoPorTeclas) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    produtoConsultaEntrada(a);
    // The logic is declared before its window, so it is destroyed after it and the window does not
    // outlive the object it works on.
    ExtratoProduto logica(a.ctx);
    Frm_Extrato_Prod janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // The focus checks below need an active window, so the test stops here if activation does not
    // come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("  Extrato Produto - Movimentação Fiscal"));
    // Three decimals before the first search; the figures a search writes have two.
    EXPECT_EQ(janela.Lbl_Ret_QDInicial->text(), QStringLiteral("0,000"));
    ASSERT_EQ(QApplication::focusWidget(), janela.Msk_Dt_Inicial);
    digitaConsultaEntrada(janela, QStringLiteral("01122026"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    digitaConsultaEntrada(janela, QStringLiteral("16122026"));
    EXPECT_EQ(janela.Msk_Dt_Final->text(), QStringLiteral("16/12/2026"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Txt_Cod_Prod);
    // The x is dropped and the digits around it stay, so the box holds 0123, which the search then
    // pads to 14 digits.
    digitaConsultaEntrada(janela, QStringLiteral("0x123"));
    EXPECT_EQ(janela.Txt_Cod_Prod->text(), QStringLiteral("0123"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(janela.Txt_Descricao->text(), QStringLiteral("CAFE TORRADO 500G"));
    EXPECT_EQ(janela.lbl_Ret_PrecoVenda->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(janela.Lbl_Ret_QdAtual->text(), QStringLiteral("0,00"));
    EXPECT_EQ(janela.Txt_Cod_Prod->text(), QStringLiteral("00000000000123"));
    EXPECT_EQ(QApplication::focusWidget(), janela.Txt_Cod_Prod);
    // A blank code on Enter.
    janela.Txt_Cod_Prod->selectAll();
    // The whole text is selected, so a single Backspace removes all 14 digits.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Backspace);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    // The search that worked raised no box, so this one message comes from the blank code.
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Código Invalido!")});
}

TEST(Frm_ConsultasEntradaJanela, ResumoPorTeclas) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    ResumoNotas logica(a.ctx);
    Frm_NF janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Notas Fiscal de Entrada"));
    digitaConsultaEntrada(janela, QStringLiteral("01122026"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    digitaConsultaEntrada(janela, QStringLiteral("31122026"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmb_Tipo);
    // A combo box normally jumps to the entry starting with the typed letter, which would be
    // ENTRADA here. The index staying at -1 shows that the key was swallowed.
    digitaConsultaEntrada(janela, QStringLiteral("e"));
    EXPECT_EQ(janela.Cmb_Tipo->currentIndex(), -1);
    janela.Cmd_OK->click();
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Favor Selecionar tipo de entrada !")});
    EXPECT_EQ(QApplication::focusWidget(), janela.Cmb_Tipo);
    // With nothing selected, the Down arrow takes the first entry, so the arrows still work while
    // letters do not.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(janela.Cmb_Tipo->currentText(), QStringLiteral("ENTRADA"));
    janela.Cmd_OK->click();
    // The earlier message has not been cleared, so the last one is read. No invoice was entered
    // here, and after the refusal the focus returns to the first date.
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("Não existe NF Cadastrada no Período!"));
    EXPECT_EQ(janela.Lbl_Ret_Saldo->text(), QStringLiteral("0,00"));
    EXPECT_EQ(QApplication::focusWidget(), janela.Msk_Dt_Inicial);
}

TEST(Frm_ConsultasEntradaJanela, Telas) {
    // Without a folder in this variable the test is skipped, so ordinary runs write no pictures.
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_COMPRAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_COMPRAS não definido";
    AmbienteTeste a;
    produtoConsultaEntrada(a);
    ExtratoProduto extrato(a.ctx);
    extrato.dataInicial = QStringLiteral("01122026");
    extrato.dataFinal = QStringLiteral("16122026");
    extrato.codigo = QStringLiteral("123");
    // The search runs before the window exists, so the picture also shows that the window takes up
    // figures already held by the logic.
    extrato.Cmd_Ok_Click();
    Frm_Extrato_Prod e(extrato);
    e.show();
    (void)QTest::qWaitForWindowExposed(&e);
    // Lets pending layout and paint events finish before the window is grabbed.
    QApplication::processEvents();
    // Saving returns false when the file cannot be written, so a missing folder fails the test.
    EXPECT_TRUE(e.grab().save(pasta + QStringLiteral("/Frm_Extrato_Prod.png")));

    ResumoNotas resumo(a.ctx);
    resumo.dataInicial = QStringLiteral("01122026");
    resumo.dataFinal = QStringLiteral("31122026");
    resumo.tipo = QStringLiteral("ENTRADA");
    // The results are filled in by hand, with no search and no stored invoices. One row is NORMAL
    // and one CANCELADA, so both states appear in the picture.
    resumo.notas = {{"4512", "11222333000181", "10/12/2026", "225,00", "62,50", "1312,50", "NORMAL"},
                    {"4513", "11222333000181", "11/12/2026", "18,00", "0,00", "100,00", "CANCELADA"}};
    // These agree with the rows: the NORMAL invoice alone makes 1.312,50, and 1.312,50 - 1.712,50
    // = -400,00, hence the red set by hand below.
    resumo.totalEntrada = QStringLiteral("1.312,50");
    resumo.totalSaidas = QStringLiteral("1.712,50");
    resumo.saldo = QStringLiteral("-400,00");
    resumo.corSaldo = ResumoNotas::VermelhoEscuro;
    Frm_NF n(resumo);
    n.show();
    (void)QTest::qWaitForWindowExposed(&n);
    QApplication::processEvents();
    EXPECT_TRUE(n.grab().save(pasta + QStringLiteral("/Frm_NF.png")));

    ConfereNF confere(a.ctx);
    confere.cnpj = QStringLiteral("11222333000181");
    confere.notas = {{"4512", "11222333000181", "10/12/2026", "1312,50", "1250,00", "225,00", "0,00", "0,00", "62,50", "0,00"}};
    // Also filled by hand, one item for the invoice above, so the grid shows every column with a
    // value of realistic width.
    confere.itens = {{"4512", "001", "7890001", "PRODUTO DE TESTE 1", "000", "1102", "12,000", "34,722000", "416,67",
                      "416,67", "75,00", "20,83", "18,00", "0,00", "0,00", "0,00", "5,00"}};
    confere.legendaItens = QStringLiteral("1  Cadastrados na NF");
    Frm_Conf_NF c(confere);
    c.show();
    (void)QTest::qWaitForWindowExposed(&c);
    QApplication::processEvents();
    EXPECT_TRUE(c.grab().save(pasta + QStringLiteral("/Frm_Conf_NF.png")));
}

TEST(Frm_ConsultasEntradaJanela, ConfereNFPorTeclas) {
    AmbienteTeste a;
    ConfereNF logica(a.ctx);
    Frm_Conf_NF janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Confere NF"));
    ASSERT_EQ(QApplication::focusWidget(), janela.MaskEdBox1);
    digitaConsultaEntrada(janela, QStringLiteral("11a222333000181"));
    EXPECT_EQ(janela.MaskEdBox1->text(), QStringLiteral("11.222.333/0001-81"));
    // The mask's dots, slash and dash stay in the box; the logic receives the bare 14 digits, and
    // does so while typing, before the box is left.
    EXPECT_EQ(logica.cnpj, QStringLiteral("11222333000181"));
    janela.Command1->click();
    // A supplier with no invoices gives an empty grid and no message, unlike the summary, which
    // says that nothing was found.
    EXPECT_EQ(janela.DataGrid1->rowCount(), 0);
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

// A supplier's invoices past one page: the grid reads only the pages it can show, and the next
// ones as the operator moves down it with the arrow key; every invoice shows once, by day and then
// as entered (not by number).
TEST(Frm_ConsultasEntradaJanela, ConfereNFLePaginasAoDescer) {
    AmbienteTeste a;
    // A fatal failure inside a helper leaves just that helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(lojaCompras(a));
    produtoConsultaEntrada(a);
    QStringList esperadas;
    for (int i = 0; i < 24; ++i) {
        // 7 and 24 share no factor, so the 24 numbers from 500 to 523 come up once each, out of
        // order. Three invoices fall on each day: 521, 504 and 511 on the 2nd, for instance, where
        // sorting by number would put 504 first.
        const QString numero = QString::number(500 + (i * 7) % 24);
        notaCompras(a, FornecedorComprasA, numero, TipoNotaEntrada::Entrada,
                    QString::number(1 + i / 3).rightJustified(2, u'0') + QStringLiteral("122026"), 123, QStringLiteral("1,0000"),
                    QStringLiteral("1,000000"), QStringLiteral("1,00"));
        esperadas << numero;
    }
    a.msg.caixas.clear();
    // Pages of 4 split the 24 invoices into 6 reads, and with three invoices a day the page breaks
    // fall inside days.
    ConfereNF logica(a.ctx, 4);
    Frm_Conf_NF janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    ASSERT_EQ(QApplication::focusWidget(), janela.MaskEdBox1);
    digitaConsultaEntrada(janela, FornecedorComprasA);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Command1);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    const auto listados = [&janela] {
        QStringList r;
        for (int i = 0; i < janela.DataGrid1->rowCount(); ++i)
            r << janela.DataGrid1->item(i, 0)->text();
        return r;
    };
    // The grid asks for pages until its last row is out of view, and no further.
    for (int volta = 0; volta < 50; ++volta)
        QApplication::processEvents();
    // How many rows fit depends on the platform's fonts and row height, so the test checks limits
    // and not a fixed count: some rows, fewer than 24, and whole pages of 4.
    const int lidas = janela.DataGrid1->rowCount();
    EXPECT_GT(lidas, 0);
    EXPECT_LT(lidas, 24);
    EXPECT_EQ(lidas % 4, 0);
    EXPECT_EQ(listados(), esperadas.mid(0, lidas));

    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.DataGrid1);
    // 23 moves lead from the first row to the last; 30 leave a margin, and the extra ones must
    // stay on row 23. Events run after every key so that a page can arrive before the next move.
    for (int tecla = 0; tecla < 30; ++tecla) {
        QTest::keyClick(janela.windowHandle(), Qt::Key_Down);
        QApplication::processEvents();
    }
    // The full list equals the order of entry, so no page was read twice or left out on the way
    // down.
    EXPECT_EQ(listados(), esperadas);
    EXPECT_EQ(janela.DataGrid1->currentRow(), 23);
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
}

} // namespace
} // namespace lumivo::teste
