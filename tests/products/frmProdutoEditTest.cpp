// The product editor, the stock maintenance, the NCM list and the help window, keys sent to the
// top-level window as a keyboard does: a new product typed box by box (filters, amounts entering
// from the right, the purchase unit sent to the registration) and stored; a registered code
// switching to "Altera"; the stock maintenance storing 15 from 10 + 5,00, and its "Sai&r" going
// back to the editor with what was typed; the server's NCM codes, or an empty grid and the
// database box; the help's nine lines and the installation's companies.

#include "base/ConectaBancos.h"
#include "base/Instalacao.h"
#include "products/CadastroUnidades.h"
#include "products/ConsultaNCM.h"
#include "products/EdicaoProduto.h"
#include "products/ManutencaoEstoque.h"
#include "products/RepositorioProdutos.h"
#include "products/ui/Frm_Consulta_NCM.h"
#include "products/ui/Frm_HelpProdutoEdit.h"
#include "products/ui/Frm_Manutencao.h"
#include "products/ui/frmProdutoEdit.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace lumivo::teste {
namespace {

// Gives the connection to the local database that the context names, through which the tests read
// back what the windows stored. A test builds the logic on an AmbienteTeste, opens its window over
// it, sends keys, then checks three things: the boxes, the messages gathered in a.msg and the row
// itself. Dialogs the editor would open are replaced by functions set before the key that calls
// them.
QSqlDatabase bancoEditorJanela(const AmbienteTeste& a) { return Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)); }

// A code with no row still reads successfully and gives an empty optional, so a caller must know
// the product exists before dereferencing the result. The check is an EXPECT because an ASSERT
// cannot be used in a function that returns a value.
std::optional<QVariantMap> leEditorJanela(const AmbienteTeste& a, qint64 codigo) {
    std::optional<QVariantMap> p;
    EXPECT_TRUE(Produtos::LeProduto(bancoEditorJanela(a), codigo, p));
    return p;
}

// The keys go to whichever box holds the focus, so the caller places it first. Each character
// passes through Latin-1, so the text must stay within that set.
void teclasEditorJanela(QWidget& janela, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(janela.windowHandle(), c.toLatin1());
}

// Tab until `alvo` holds the focus, as a user walks the boxes; false when it never does.
bool tabAteEditorJanela(QWidget& janela, QWidget* alvo) {
    // If the target already has the focus no Tab is sent, which keeps its leaving rules from
    // running. The limit of 40 ends the walk when the target cannot be reached, for example
    // because it is disabled.
    for (int i = 0; i < 40 && QApplication::focusWidget() != alvo; ++i) {
        QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
        // Focus changes queued by a box that was just left must settle before the next comparison.
        QApplication::processEvents();
    }
    return QApplication::focusWidget() == alvo;
}

// The button reached by Tab and pressed by Space, as a keyboard does (a mnemonic presses its
// button only after the click's animation).
void apertaEditorJanela(QWidget& janela, QWidget* botao) {
    // A failed ASSERT returns from this helper only; the test that called it goes on.
    ASSERT_TRUE(tabAteEditorJanela(janela, botao));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
}

// A click on an option's mark.
void marcaEditorJanela(QWidget* opcao) { QTest::mouseClick(opcao, Qt::LeftButton, {}, QPoint(8, opcao->height() / 2)); }

// The focus and the keys sent to the window handle depend on the window being active, so each
// window passes through here before its first key. The order matters: it must be visible before it
// can be activated.
void ativaEditorJanela(QWidget& janela) {
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// One continuous session: each step starts from the focus and the text the previous one left, so
// steps cannot be moved or dropped without adjusting those after them.
TEST(frmProdutoEditJanela, NovoProdutoDigitadoEGravado) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    EdicaoProduto e(a.ctx);
    frmProdutoEdit janela(e, QStringLiteral("789"));
    QStringList unidadesPedidas;
    // Takes the place of the unit registration window: it notes the unit it was asked for and
    // hands the same one back as the answer, so the test can go on without a second dialog.
    janela.mostraUnidades = [&unidadesPedidas](const QString& u) -> std::optional<QString> {
        unidadesPedidas << u;
        return u;
    };
    ativaEditorJanela(janela);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Edição de Produto"));

    // A new code's defaults, the focus in the abbreviation box.
    EXPECT_EQ(janela.LbAcao->text(), QStringLiteral("Novo"));
    EXPECT_EQ(janela.txtCodigo->text(), QStringLiteral("789"));
    EXPECT_EQ(janela.Combo1->currentText(), QStringLiteral("TRUNCA"));
    EXPECT_EQ(janela.Combo2->currentText(), QStringLiteral("TERCEIROS"));
    EXPECT_EQ(janela.Combo3->currentText(), QStringLiteral("ICMS"));
    EXPECT_EQ(janela.Combo4->currentText(), QStringLiteral("MERCADORIA PARA REVENDA"));
    for (QLineEdit* c : {janela.txtUnitario, janela.Txt_VL_UltimaCompra, janela.Txt_Estoque_Ideal})
        EXPECT_EQ(c->text(), QStringLiteral("0,00")) << c->objectName().toStdString();
    // The quantity per package has a point on a new code, while the form cleared after storing
    // shows a comma; both texts are compared exactly, further down for the second.
    EXPECT_EQ(janela.Txt_QD_Embalagem->text(), QStringLiteral("0.00000"));
    EXPECT_EQ(janela.Txt_Ret_Est->text(), QStringLiteral("0,00"));
    EXPECT_FALSE(janela.cmdExcluir->isEnabled());
    EXPECT_FALSE(janela.Cmd_NCM->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), janela.txtAbreviacao);

    // The sale fields: upper case, digits only, a list never typed into.
    teclasEditorJanela(janela, QStringLiteral("arroz t1"));
    EXPECT_EQ(janela.txtAbreviacao->text(), QStringLiteral("ARROZ T1"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    teclasEditorJanela(janela, QStringLiteral("un"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    // The letter is dropped and the leading zero stays, because the code is text and not a number:
    // "0a7" gives "07".
    teclasEditorJanela(janela, QStringLiteral("0a7"));
    EXPECT_EQ(janela.txtST->text(), QStringLiteral("07"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    teclasEditorJanela(janela, QStringLiteral("3"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    // An ASSERT, since the next key only proves something if it lands on the list.
    ASSERT_EQ(QApplication::focusWidget(), janela.Combo1);
    teclasEditorJanela(janela, QStringLiteral("x"));
    EXPECT_EQ(janela.Combo1->currentText(), QStringLiteral("TRUNCA"));

    // The price enters from the right; letters never reach it.
    ASSERT_TRUE(tabAteEditorJanela(janela, janela.txtUnitario));
    // Each digit enters as the last cent: 1 gives 0,01, then 2, 3, 4, 5 and 6 make 123456 cents,
    // shown as 1.234,56. The x between them changes nothing.
    teclasEditorJanela(janela, QStringLiteral("1"));
    EXPECT_EQ(janela.txtUnitario->text(), QStringLiteral("0,01"));
    teclasEditorJanela(janela, QStringLiteral("2x3456"));
    EXPECT_EQ(janela.txtUnitario->text(), QStringLiteral("1.234,56"));
    // Backspace takes the last digit away and the rest moves right: 123456 cents become 12345,
    // shown as 123,45.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Backspace);
    EXPECT_EQ(janela.txtUnitario->text(), QStringLiteral("123,45"));
    // Puts the amount back to 1.234,56, the price the stored row is compared with below.
    teclasEditorJanela(janela, QStringLiteral("6"));

    // The purchase fields, walking on round the window.
    ASSERT_TRUE(tabAteEditorJanela(janela, janela.txtDescricao));
    teclasEditorJanela(janela, QStringLiteral("arroz tipo 1 5kg"));
    ASSERT_TRUE(tabAteEditorJanela(janela, janela.Txt_CST));
    teclasEditorJanela(janela, QStringLiteral("000"));
    ASSERT_TRUE(tabAteEditorJanela(janela, janela.Text1));
    teclasEditorJanela(janela, QStringLiteral("1102"));
    ASSERT_TRUE(tabAteEditorJanela(janela, janela.Txt_UN_Entrada));
    // Left empty: its message, and the focus comes back.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    // The message and the return of the focus may still be queued after the Tab, so events run
    // before either is checked.
    QApplication::processEvents();
    // value(0) gives an empty text when no message came, so a missing box fails the comparison
    // instead of reading past the end of the list.
    EXPECT_EQ(a.msg.textos().value(0), QStringLiteral("Favor informar a unidade de medida de compra!"));
    EXPECT_EQ(QApplication::focusWidget(), janela.Txt_UN_Entrada);
    // A unit not registered: its message and the unit registration with the unit typed.
    teclasEditorJanela(janela, QStringLiteral("fardo6"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(a.msg.textos().value(1), QStringLiteral("Unidade de médida não cadastrada!\nFavor cadastrá-la"));
    // The registration receives the unit as the box holds it, in upper case, and is asked only
    // once: the empty box before it did not call it.
    EXPECT_EQ(unidadesPedidas, QStringList{QStringLiteral("FARDO6")});
    EXPECT_EQ(janela.Txt_UN_Entrada->text(), QStringLiteral("FARDO6"));
    ASSERT_TRUE(tabAteEditorJanela(janela, janela.Txt_QD_Embalagem));
    // A quantity reads as typed: 6 is six.
    teclasEditorJanela(janela, QStringLiteral("6"));
    EXPECT_EQ(janela.Txt_QD_Embalagem->text(), QStringLiteral("6"));
    ASSERT_TRUE(tabAteEditorJanela(janela, janela.Combo2));
    // Down moves from the default TERCEIROS to PROPRIA, which is stored as "P" in IPPT; the
    // untouched TRUNCA is stored as "T" in IAT.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(janela.Combo2->currentText(), QStringLiteral("PROPRIA"));
    ASSERT_TRUE(tabAteEditorJanela(janela, janela.Txt_Codigo_Genero));
    teclasEditorJanela(janela, QStringLiteral("7"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    // The supplier's code is typed next without looking for its box, so the Tab must have landed
    // there.
    ASSERT_EQ(QApplication::focusWidget(), janela.Txt_Codigo_Fornecedor);
    teclasEditorJanela(janela, QStringLiteral("F-77"));

    // Enter presses OK: stored, then a cleared form for the next product.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    // The three boxes are the empty unit, the unregistered unit and the confirmation. Any further
    // refusal by the editor would show up in this count, and its text in the failure message.
    ASSERT_EQ(a.msg.caixas.size(), 3) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("Produto 789 gravado!"));
    const auto p = leEditorJanela(a, 789);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("ARROZ TIPO 1 5KG"));
    EXPECT_EQ(p->value(QStringLiteral("ABREVIACAO")).toString(), QStringLiteral("ARROZ T1"));
    // The text 1.234,56 is stored as exactly 123456 hundredths; comparing decimals keeps binary
    // rounding out of the check.
    EXPECT_EQ(Decimal::deVariant(p->value(QStringLiteral("PRECO"))), Decimal::escalado(123456, 2));
    EXPECT_EQ(p->value(QStringLiteral("ST")).toString(), QStringLiteral("07"));
    // Code 07 is stored without a tax-situation text, so the column stays Null rather than empty.
    EXPECT_TRUE(p->value(QStringLiteral("SITUACAO_TRIBUTARIA")).isNull());
    EXPECT_EQ(p->value(QStringLiteral("IPPT")).toString(), QStringLiteral("P"));
    EXPECT_EQ(p->value(QStringLiteral("IAT")).toString(), QStringLiteral("T"));
    EXPECT_EQ(p->value(QStringLiteral("UN_ENTRADA")).toString(), QStringLiteral("FARDO6"));
    EXPECT_EQ(Decimal::deVariant(p->value(QStringLiteral("QD_EMBALAGEM"))), Decimal::inteiro(6));
    // The genre is stored as typed, with no zero put before it.
    EXPECT_EQ(p->value(QStringLiteral("COD_GENERO")).toString(), QStringLiteral("7"));
    EXPECT_EQ(p->value(QStringLiteral("CODIGO_FORN")).toString(), QStringLiteral("F-77"));
    EXPECT_EQ(janela.LbAcao->text(), QStringLiteral("Novo"));
    EXPECT_TRUE(janela.txtDescricao->text().isEmpty());
    // A cleared form is not the same as a new code's form: this list has nothing selected, where
    // the new code began with TERCEIROS.
    EXPECT_EQ(janela.Combo2->currentIndex(), -1);
    EXPECT_EQ(janela.Txt_QD_Embalagem->text(), QStringLiteral("0,00000"));
    EXPECT_FALSE(janela.cmdEstoque->isEnabled());
    // The focus on the code box is what lets the next step type a code straight away.
    EXPECT_EQ(QApplication::focusWidget(), janela.txtCodigo);

    // OK on the registered code: "Altera" with its boxes, nothing stored.
    teclasEditorJanela(janela, QStringLiteral("789"));
    // The same key that stored the product now loads it, because the code typed is already
    // registered.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(janela.LbAcao->text(), QStringLiteral("Altera"));
    // The code is locked while the product is being changed, and the focus goes to the description
    // instead. The code is shown filled with zeros to 14 digits, so 789 becomes 00000000000789.
    EXPECT_FALSE(janela.txtCodigo->isEnabled());
    EXPECT_EQ(janela.txtCodigo->text(), QStringLiteral("00000000000789"));
    EXPECT_EQ(janela.txtUnitario->text(), QStringLiteral("1.234,56"));
    EXPECT_EQ(janela.Combo2->currentText(), QStringLiteral("PROPRIA"));
    EXPECT_EQ(QApplication::focusWidget(), janela.txtDescricao);

    // Esc with a price clears; Esc on the cleared form closes.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(janela.LbAcao->text(), QStringLiteral("Novo"));
    EXPECT_EQ(janela.txtUnitario->text(), QStringLiteral("0,00"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

// A registered product with stock 10, its purchase unit registered, opened in the change mode as
// the list opens it.
void estoqueDezEditorJanela(AmbienteTeste& a) {
    CadastroUnidades unidades(a.ctx);
    // Activation receives the unit's code first; the description is filled in afterwards and the
    // button then registers both.
    unidades.Form_Activate(QStringLiteral("CX"));
    unidades.Txt_Descricao = QStringLiteral("CAIXA");
    unidades.Command1_Click();
    // Messages from registering the unit are dropped, so the tests that use this product can
    // require that no box appeared at all.
    a.msg.caixas.clear();
    ASSERT_TRUE(Produtos::InsereProduto(
        bancoEditorJanela(a),
        {{QStringLiteral("CODIGO"), 55}, {QStringLiteral("DESCRICAO"), QStringLiteral("SABAO EM PO 1KG")},
         {QStringLiteral("ABREVIACAO"), QStringLiteral("SABAO PO")}, {QStringLiteral("ST"), QStringLiteral("01")},
         {QStringLiteral("DEP"), 2}, {QStringLiteral("PRECO"), QStringLiteral("9.90")},
         {QStringLiteral("QD"), QStringLiteral("10")}, {QStringLiteral("UN"), QStringLiteral("UN")},
         {QStringLiteral("IAT"), QStringLiteral("T")}, {QStringLiteral("IPPT"), QStringLiteral("T")},
         {QStringLiteral("Tp_ST"), QStringLiteral("ICMS")},
         {QStringLiteral("Tipo_Prod"), QStringLiteral("MERCADORIA PARA REVENDA")},
         {QStringLiteral("CST"), QStringLiteral("000")}, {QStringLiteral("CFOP_ENTRADA"), QStringLiteral("1102")},
         {QStringLiteral("UN_ENTRADA"), QStringLiteral("CX")}, {QStringLiteral("QD_EMBALAGEM"), QStringLiteral("12")},
         {QStringLiteral("CODIGO_FORN"), QStringLiteral("F-1")}}));
}

// Two sessions on the same product: the first takes the stock from 10 to 15, and the second starts
// from that 15, so their order is fixed.
TEST(frmProdutoEditJanela, EstoqueInicialGravaPelaManutencaoESairVoltaAoEditor) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    estoqueDezEditorJanela(a);

    // Entry 5,00 left with "&Entrada", then "&Saída Manual" chosen, then "&Confirma": 15 stored.
    {
        // The block destroys the first editor and its window before the second session builds its
        // own.
        EdicaoProduto e(a.ctx);
        // The row is dereferenced without a check, which relies on the helper above having stored
        // product 55.
        e.preencheDe(*leEditorJanela(a, 55));
        // The second argument is either a new product's code, as in the previous test, or the word
        // "Altera" for a product already loaded into the logic.
        frmProdutoEdit janela(e, QStringLiteral("Altera"));
        bool vista = false;
        // This function runs while the stock button's key is still being handled, so the whole
        // dialog is driven from inside it. A failed ASSERT here leaves only the function, and
        // vista tells afterwards whether it ran at all.
        janela.mostraManutencao = [&](ManutencaoEstoque& m) {
            // The dialog lives on the stack although it has a parent; it is destroyed when the
            // function returns, before the editor's window.
            Frm_Manutencao f(m, &janela);
            ativaEditorJanela(f);
            vista = true;
            EXPECT_EQ(f.windowTitle(), QStringLiteral("  Manutenção de Produtos"));
            EXPECT_EQ(f.Ret_Cod->text(), QStringLiteral("00000000000055"));
            EXPECT_EQ(f.Ret_Desc->text(), QStringLiteral("SABAO PO"));
            EXPECT_EQ(f.Ret_Atual->text(), QStringLiteral("10,00"));
            EXPECT_EQ(QApplication::focusWidget(), f.Opt_Entrada);
            EXPECT_TRUE(f.Opt_Entrada->isChecked());
            ASSERT_TRUE(tabAteEditorJanela(f, f.Text1));
            // The movement is typed as it reads (a letter is no digit): 5 is five units.
            teclasEditorJanela(f, QStringLiteral("5x"));
            // Unlike the price, which would show 0,05, this box takes the digit as whole units.
            EXPECT_EQ(f.Text1->text(), QStringLiteral("5"));
            QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
            // Leaving the box applies the movement: 10 + 5 = 15.
            EXPECT_EQ(f.Ret_Estoque->text(), QStringLiteral("15,00"));
            // Entered and left again unchanged: applied once.
            QTest::keyClick(f.windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), f.Text1);
            // Coming back into the box takes the movement out again, 15 - 5 = 10, so leaving it a
            // second time gives 15 and not 20.
            EXPECT_EQ(f.Ret_Estoque->text(), QStringLiteral("10,00"));
            QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
            EXPECT_EQ(f.Ret_Estoque->text(), QStringLiteral("15,00"));
            marcaEditorJanela(f.Opt_Saida);
            EXPECT_TRUE(f.Opt_Saida->isChecked());
            // Changing the option after the movement was applied does not work it out again: the
            // result stays 15,00 and does not become 5,00. That result is what the confirmation
            // stores.
            EXPECT_EQ(f.Ret_Estoque->text(), QStringLiteral("15,00"));
            QTest::mouseClick(f.Cmd_Confirma, Qt::LeftButton);
            EXPECT_FALSE(f.isVisible());
        };
        ativaEditorJanela(janela);
        apertaEditorJanela(janela, janela.cmdEstoque);
        // Without this, a button that never opened the maintenance would skip every check made
        // inside the function.
        EXPECT_TRUE(vista);
        EXPECT_FALSE(janela.isVisible()); // stored: the editor closes with it
        EXPECT_EQ(Decimal::deVariant(leEditorJanela(a, 55)->value(QStringLiteral("QD"))), Decimal::inteiro(15));
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    }

    // A manual exit typed, then "Sai&r": nothing stored, the editor still open with its boxes.
    EdicaoProduto e(a.ctx);
    // Read again from the table, so this session starts from the 15 stored by the first and not
    // from the values in the earlier editor.
    e.preencheDe(*leEditorJanela(a, 55));
    frmProdutoEdit janela(e, QStringLiteral("Altera"));
    janela.mostraManutencao = [&](ManutencaoEstoque& m) {
        Frm_Manutencao f(m, &janela);
        ativaEditorJanela(f);
        // Here the exit is chosen before the quantity is typed, so leaving the box subtracts; in
        // the first session the choice came after the entry had been applied.
        marcaEditorJanela(f.Opt_Saida);
        ASSERT_TRUE(tabAteEditorJanela(f, f.Text1));
        teclasEditorJanela(f, QStringLiteral("12"));
        QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(f.Ret_Estoque->text(), QStringLiteral("3,00")); // 15 - 12,00
        apertaEditorJanela(f, f.Cmd_Sair);
        EXPECT_FALSE(f.isVisible());
    };
    ativaEditorJanela(janela);
    janela.txtDescricao->setFocus();
    // With everything selected, the first key replaces the old description instead of adding to
    // it.
    janela.txtDescricao->selectAll();
    teclasEditorJanela(janela, QStringLiteral("SABAO EM PO 2KG"));
    apertaEditorJanela(janela, janela.cmdEstoque);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(janela.LbAcao->text(), QStringLiteral("Altera"));
    // The description typed before the dialog opened is still in its box, though it was never
    // stored.
    EXPECT_EQ(janela.txtDescricao->text(), QStringLiteral("SABAO EM PO 2KG"));
    // The editor shows the stored 15,00, not the 3,00 worked out in the abandoned maintenance.
    EXPECT_EQ(janela.Txt_Ret_Est->text(), QStringLiteral("15,00"));
    // The table is read as well as the boxes: both the stock and the description must be as they
    // were before this session.
    EXPECT_EQ(Decimal::deVariant(leEditorJanela(a, 55)->value(QStringLiteral("QD"))), Decimal::inteiro(15));
    EXPECT_EQ(leEditorJanela(a, 55)->value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("SABAO EM PO 1KG"));
    ativaEditorJanela(janela); // the window the closed dialog hands the keyboard back to
    // "&Fechar" leaves without storing or asking.
    apertaEditorJanela(janela, janela.cmdFechar);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST(Frm_Consulta_NCMJanela, CodigosDoServidorEmOrdem) {
    LUMIVO_EXIGE_SERVIDOR();
    AmbienteTeste a;
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    // The codes go in out of order (22021000, 04072100, 10063021), so finding 04072100 in the
    // first row and 22021000 in the last shows that the list sorts them. The leading zero survives
    // because the code is text.
    executaSql(servidor.banco(), QStringLiteral("INSERT INTO Tb_NCM (Cod_NCM, Nome_NCM) VALUES (?, ?), (?, ?), (?, ?)"),
               {QStringLiteral("22021000"), QStringLiteral("Águas com adição de açúcar"), QStringLiteral("04072100"),
                QStringLiteral("Ovos de galinha"), QStringLiteral("10063021"), QStringLiteral("Arroz polido")});
    a.g.ServidorBD = servidor.config();
    a.g.ModoRede = false; // the list reads the server whatever the mode
    ConsultaNCM logica(a.ctx);
    ASSERT_TRUE(logica.Form_Load());
    Frm_Consulta_NCM janela(logica);
    ativaEditorJanela(janela);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Consulta Código NCM"));
    const QAbstractItemModel* m = janela.DataGrid1->model();
    // An ASSERT, since the checks below read rows 0 and 2 directly.
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código NCM"));
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("04072100"));
    EXPECT_EQ(m->index(2, 0).data().toString(), QStringLiteral("22021000"));
    EXPECT_EQ(m->index(2, 1).data().toString(), QStringLiteral("Águas com adição de açúcar"));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    // "&Confirma" does nothing; "&Fechar" closes.
    apertaEditorJanela(janela, janela.Command1);
    EXPECT_TRUE(janela.isVisible());
    apertaEditorJanela(janela, janela.Command2);
    EXPECT_FALSE(janela.isVisible());

    // A server without the table: an empty grid and the database box, the program going on.
    QSqlQuery apaga(servidor.banco());
    ASSERT_TRUE(apaga.exec(QStringLiteral("DROP TABLE Tb_NCM"))) << apaga.lastError().text().toStdString();
    // A fresh logic object is loaded, so an empty list cannot be confused with the three rows the
    // first one had read.
    ConsultaNCM semTabela(a.ctx);
    EXPECT_FALSE(semTabela.Form_Load());
    EXPECT_EQ(semTabela.lista().rowCount(), 0);
    // The count is required before the first box is indexed.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].titulo, QStringLiteral("ERRO"));
    // Only the ending is compared, as it names the place that failed; the text before it is left
    // open.
    EXPECT_TRUE(a.msg.caixas[0].texto.endsWith(QStringLiteral("Frm_Consulta_NCM_Form_Load()")));
}

TEST(Frm_Consulta_NCMJanela, ServidorForaDoArGradeVaziaEAviso) {
    AmbienteTeste a;
    ServidorConfig ausente;
    ausente.host = QStringLiteral("127.0.0.1");
    ausente.porta = 1; // nothing listens there
    ausente.banco = QStringLiteral("lumivo");
    ausente.usuario = QStringLiteral("lumivo");
    a.g.ServidorBD = ausente;
    ConsultaNCM logica(a.ctx);
    // The load fails before the window exists, and the window must still open over that logic with
    // an empty grid.
    EXPECT_FALSE(logica.Form_Load());
    Frm_Consulta_NCM janela(logica);
    ativaEditorJanela(janela);
    EXPECT_EQ(janela.DataGrid1->model()->rowCount(), 0);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
}

TEST(Frm_HelpProdutoEditJanela, IndicesEEmpresasDaInstalacao) {
    AmbienteTeste a;
    // The settings file is written into this environment's own data folder, the same path that is
    // loaded below.
    QFile ini(InstalacaoConfig::arquivo(a.pasta.caminho()));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DESENVOLVEDOR]\r\nRazaoSocial=LUMIVO SISTEMAS LTDA\r\nEmail=dev@lumivo.example\r\n"
              "[COMERCIALIZACAO]\r\nNome=AUTOMACAO COMERCIAL SUL\r\nFone=(51) 3333-0000\r\nEmail=vendas@sul.example\r\n");
    // Closing writes out what is still buffered, so it must come before the settings are loaded.
    ini.close();
    // The globals are filled before the window is built, because the window takes its company
    // lines from the context.
    Variaveis_Globais::InicializaVariaveis(a.g, QDate(2026, 12, 16), a.pasta.caminho(),
                                           InstalacaoConfig::carregar(a.pasta.caminho(), nullptr));
    Frm_HelpProdutoEdit janela(a.ctx);
    ativaEditorJanela(janela);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Help Cadastro Produtos"));
    // Texts are compared exactly, including the missing space in "07,00%". The numbers jump from
    // 06 to 14, so a label's position is not its code: indice6 shows 14.
    const char* linhas[][2] = {{"01", "03,00 %"},  {"02", "07,00%"},  {"03", "12,00 %"},
                               {"04", "17,00 %"},  {"05", "25,00 %"}, {"06", "19,00 %"},
                               {"14", "F1 - Retido na Fonte"}, {"15", "I1 - Isento"}, {"16", "N1 - Não Tributado"}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("indice%1").arg(i))->text(), QString::fromUtf8(linhas[i][0]));
        EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("texto%1").arg(i))->text(), QString::fromUtf8(linhas[i][1]));
    }
    // Labels run from indice0 to indice8; finding no indice9 proves that there are nine and no
    // more.
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("indice9")), nullptr);
    // Name and phone share the first line and the e-mail takes the second, whereas the developer's
    // name and e-mail below are joined on one line.
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lblComercializado1"))->text(),
              QStringLiteral("AUTOMACAO COMERCIAL SUL - Fone: (51) 3333-0000"));
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lblComercializado2"))->text(), QStringLiteral("vendas@sul.example"));
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lblDesenvolvido1"))->text(),
              QStringLiteral("LUMIVO SISTEMAS LTDA - dev@lumivo.example"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());

    // Without the selling company's section, the developer sells it.
    AmbienteTeste b;
    // Nothing is written to this second folder, so the settings load without the companies given
    // above. Each line then holds the name alone, with no dash, phone or e-mail left hanging after
    // it.
    Variaveis_Globais::InicializaVariaveis(b.g, QDate(2026, 12, 16), b.pasta.caminho(),
                                           InstalacaoConfig::carregar(b.pasta.caminho(), nullptr));
    EXPECT_EQ(LinhasComercializado(b.g), QStringList{QStringLiteral("LUMIVO SISTEMAS")});
    EXPECT_EQ(LinhaDesenvolvido(b.g), QStringLiteral("LUMIVO SISTEMAS"));
}

} // namespace
} // namespace lumivo::teste
