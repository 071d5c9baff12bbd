// The purchase invoice window as an operator types into it, keys sent to the top-level window:
// the supplier found on leaving the CNPJ box, letters kept out of the number, CFOP and amount
// boxes and the lists, the dates filled on leaving them, amounts entering from the right, the
// total on entering its box, and "&Validar " storing the header; and, when LUMIVO_TELAS_COMPRAS
// names a folder, the window's picture.

#include "base/Exato.h"
#include "partners/CadastroFornecedor.h"
#include "partners/ui/Frm_Cliente_Temporario.h"
#include "purchases/ui/Frm_Entrada.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace lumivo::teste {
namespace {

// Keys are sent to the window, which passes them to the focused box, so each box's own filtering
// and the tab order are tested together.
void digitaJanelaEntrada(QWidget& janela, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(janela.windowHandle(), c.toLatin1());
}

void tabJanelaEntrada(QWidget& janela, int vezes = 1) {
    for (int i = 0; i < vezes; ++i)
        QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
}

// The CNPJ is looked up before the other fields are filled, and then the record is saved. The IE
// and UF given here are what the refusal test later expects to see cleared.
void fornecedorJanelaEntrada(AmbienteTeste& a) {
    CadastroFornecedor f(a.ctx);
    f.cnpj = QStringLiteral("11222333000181");
    ASSERT_TRUE(f.Pesquisa_Dados());
    f.rs = QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA");
    f.ie = QStringLiteral("110042490114");
    f.uf = QStringLiteral("SP");
    ASSERT_TRUE(f.Cmd_Gravar_Click());
}

TEST(Frm_EntradaJanela, TeclasDoCabecalhoAteValidar) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    // The supplier has to be stored before the CNPJ box is left, since that is when the window
    // looks it up.
    fornecedorJanelaEntrada(a);
    NotaEntrada logica(a.ctx);
    Frm_Entrada janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QApplication::processEvents(); // the activation
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Nota Fiscal Série 1 /  NF-e"));
    // Storing is locked at the start; it opens once the supplier has been found, as checked after
    // the Tab.
    EXPECT_FALSE(janela.Cmd_Grava_NF->isEnabled());
    EXPECT_EQ(janela.Cmb_Tipo->count(), 3);
    ASSERT_EQ(QApplication::focusWidget(), janela.Msk_CNPJ);

    digitaJanelaEntrada(janela, QStringLiteral("11222333000181"));
    EXPECT_EQ(janela.Msk_CNPJ->text(), QStringLiteral("11.222.333/0001-81"));
    tabJanelaEntrada(janela);
    EXPECT_EQ(janela.Lbl_RS->text(), QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA"));
    EXPECT_TRUE(janela.Cmd_Grava_NF->isEnabled());
    ASSERT_EQ(QApplication::focusWidget(), janela.Txt_NF);

    digitaJanelaEntrada(janela, QStringLiteral("12a3"));
    EXPECT_EQ(janela.Txt_NF->text(), QStringLiteral("123"));
    tabJanelaEntrada(janela);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmb_Tipo);
    // The letter s would select another type in an ordinary combo box. ENTRADA, already selected,
    // has to stay.
    digitaJanelaEntrada(janela, QStringLiteral("s"));
    EXPECT_EQ(janela.Cmb_Tipo->currentText(), QStringLiteral("ENTRADA"));
    tabJanelaEntrada(janela);
    digitaJanelaEntrada(janela, QStringLiteral("1x102"));
    EXPECT_EQ(janela.Txt_CFOP->text(), QStringLiteral("1102"));
    tabJanelaEntrada(janela, 3);
    ASSERT_EQ(QApplication::focusWidget(), janela.Msk_Data);
    // The box is left empty and the window fills it on leaving. The next one is filled the same
    // way but with the following day, so the two dates are not copies of each other.
    tabJanelaEntrada(janela);
    EXPECT_EQ(janela.Msk_Data->text(), QStringLiteral("16/12/2026"));
    tabJanelaEntrada(janela);
    EXPECT_EQ(janela.Msk_Data_Entrada->text(), QStringLiteral("17/12/2026"));
    tabJanelaEntrada(janela, 2);
    ASSERT_EQ(QApplication::focusWidget(), janela.Text2);
    QApplication::processEvents(); // the box selects its text on entry
    // Digits push in from the right with two fixed decimals: 15000 reads as 150,00, and the x
    // between them is ignored.
    digitaJanelaEntrada(janela, QStringLiteral("150x00"));
    EXPECT_EQ(janela.Text2->text(), QStringLiteral("150,00"));
    // Backspace takes the last digit and the rest shift right, from 15000 to 1500, or 15,00.
    // Typing 0 afterwards restores the 150,00 that is stored below.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Backspace);
    EXPECT_EQ(janela.Text2->text(), QStringLiteral("15,00"));
    digitaJanelaEntrada(janela, QStringLiteral("0"));
    tabJanelaEntrada(janela, 8);
    ASSERT_EQ(QApplication::focusWidget(), janela.Text7);
    QApplication::processEvents();
    // Typed the same way, 1000 is 10,00; it is stored in the IPI column.
    digitaJanelaEntrada(janela, QStringLiteral("1000"));
    tabJanelaEntrada(janela);
    ASSERT_EQ(QApplication::focusWidget(), janela.Text8);
    // No item yet: the IPI alone; the ICMS base lies inside the goods and adds nothing.
    EXPECT_EQ(janela.Text8->text(), QStringLiteral("10,00"));
    // The total is worked out, not typed, so the digit has no effect.
    digitaJanelaEntrada(janela, QStringLiteral("9"));
    EXPECT_EQ(janela.Text8->text(), QStringLiteral("10,00"));

    tabJanelaEntrada(janela);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_Grava_NF);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    QSqlQuery q(a.pasta.banco());
    // There is no filter on purpose: together with the failing second next() below, it proves that
    // exactly one header was stored.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT NF, CFOP, b_Calculo, IPI, Valor_NF, Data FROM Tb_Entrada")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), 123);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("1102"));
    // The amounts are compared as whole hundredths, 150.00 as 15000 and 10.00 as 1000, which
    // avoids comparing floating-point values.
    EXPECT_EQ(Exato::doBanco(q.value(2), 2), 15000);
    EXPECT_EQ(Exato::doBanco(q.value(3), 2), 1000);
    EXPECT_EQ(Exato::doBanco(q.value(4), 2), 1000);
    EXPECT_EQ(q.value(5).toDate(), QDate(2026, 12, 16));
    EXPECT_FALSE(q.next());
    // Once the header is stored it cannot be stored again from here, and the buttons for items and
    // for finishing open in its place.
    EXPECT_FALSE(janela.Cmd_Grava_NF->isEnabled());
    EXPECT_TRUE(janela.Cmd_Produto->isEnabled() && janela.Cmd_Finalizar->isEnabled());
    // The items move stock by the stored type: the list no longer changes it.
    EXPECT_FALSE(janela.Cmb_Tipo->isEnabled());

    // Esc does not close the window; "&Sair" does.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    janela.Cmd_Fechar->click();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(janela.descarregada());
}

// A supplier found, then another CNPJ typed over it that is not registered or not valid: the box,
// the supplier's name and data gone, and "&Validar " stores no header for that CNPJ.
TEST(Frm_EntradaJanela, CnpjRecusadoNaoLevaOFornecedorAnterior) {
    // The first CNPJ has valid check digits but no supplier record; the second is the registered
    // one with its last digit changed, so it fails the check itself. Each has its own message.
    const struct {
        const char* cnpj;
        const char* mensagem;
    } casos[] = {{"11444777000161", "Fornecedor não cadastrado!"}, {"11222333000182", "CNPJ Inválido"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cnpj);
        // A new environment for each case, so the second starts without the first one's messages
        // and database rows.
        AmbienteTeste a;
        a.g.TituloSistema = QStringLiteral("Lumivo");
        fornecedorJanelaEntrada(a);
        NotaEntrada logica(a.ctx);
        Frm_Entrada janela(logica);
        janela.show();
        QApplication::setActiveWindow(&janela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        QApplication::processEvents();
        digitaJanelaEntrada(janela, QStringLiteral("11222333000181"));
        tabJanelaEntrada(janela);
        ASSERT_EQ(janela.Lbl_RS->text(), QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA"));

        // Going back with Shift+Tab keeps the supplier that was found, which is the state the next
        // CNPJ must not inherit.
        QTest::keyClick(janela.windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), janela.Msk_CNPJ);
        // One Backspace for each of the 14 digits; the mask's separators need none.
        for (int k = 0; k < 14; ++k)
            QTest::keyClick(janela.windowHandle(), Qt::Key_Backspace);
        digitaJanelaEntrada(janela, QString::fromLatin1(c.cnpj));
        tabJanelaEntrada(janela);
        EXPECT_EQ(a.msg.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(janela.Lbl_RS->text().isEmpty());
        // These two belong to the supplier found before. If they stayed, they could be used
        // together with a CNPJ they do not belong to.
        EXPECT_TRUE(logica.estado.IEFornecedorEntrada.isEmpty() && logica.estado.UFFornecedorEntrada.isEmpty());

        // A number of no stored invoice enables "&Validar "; the header is still refused.
        a.msg.caixas.clear();
        ASSERT_EQ(QApplication::focusWidget(), janela.Txt_NF);
        digitaJanelaEntrada(janela, QStringLiteral("123"));
        tabJanelaEntrada(janela);
        janela.Cmd_Grava_NF->click();
        // Both cases end in the same message here, even the one first refused as invalid, because
        // by now the box has been emptied and there is no supplier to store for.
        EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Fornecedor não cadastrado!")});
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_Entrada")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
}

TEST(Frm_EntradaJanela, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_COMPRAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_COMPRAS não definido";
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    fornecedorJanelaEntrada(a);
    NotaEntrada logica(a.ctx);
    // There is no window yet, so the test calls the steps itself in the order the window would:
    // activation, leaving the CNPJ box, the fields, the total and then storing.
    ASSERT_TRUE(logica.Form_Activate());
    logica.cnpj = QStringLiteral("11222333000181");
    logica.Msk_CNPJ_LostFocus();
    logica.numero = QStringLiteral("4512");
    logica.dataEmissao = QStringLiteral("10122026");
    logica.dataEntrada = QStringLiteral("11122026");
    logica.cfop = QStringLiteral("1102");
    logica.baseICMS = QStringLiteral("1.250,00");
    logica.valorICMS = QStringLiteral("225,00");
    logica.ipi = QStringLiteral("62,50");
    logica.Totaliza_NF();
    ASSERT_TRUE(logica.Cmd_Grava_NF_Click());
    QSqlQuery q(a.pasta.banco());
    // The rows go straight into the table, with no item window involved. In the text, %1 appears
    // twice and the first arg fills both places, so item 2 is PRODUTO DE TESTE 2 with code
    // 7890002.
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Tb_EntradaXItem (NF, CNPJ, N_Item, Codigo, Descricao, QD, Valor_Unit, "
                                          "Valor_Total) VALUES (4512, '11222333000181', %1, %2, 'PRODUTO DE TESTE %1', "
                                          "12, 34.722, 416.67)")
                               .arg(i)
                               .arg(7890000 + i)));
    // The rows were written without the logic knowing, so it is told that the item window has
    // closed, as it would be after real entry.
    logica.ItemJanelaFechada();
    // Three items of 416,67 make 1.250,01, so the total shown matches the rows inserted above.
    logica.totalProdutos = QStringLiteral("1.250,01");
    // Built once the invoice is stored and its items are in, so the picture shows the window with
    // a filled header and item list.
    Frm_Entrada janela(logica);
    janela.show();
    (void)QTest::qWaitForWindowExposed(&janela);
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Entrada.png")));
}

} // namespace
} // namespace lumivo::teste
