// The pre-sale order windows by objectName with real key events sent to the top-level window:
// the finishing dialog over a sale of 25,90 and the order search billing an order into the sale
// screen. With LUMIVO_TELAS set they leave their pictures there (taken under Xvfb).

#include "dav/ui/Frm_Consulta_Pedido.h"
#include "dav/ui/Frm_Finalizadora_DAV.h"
#include "sale/ui/TelaVendaPedido.h"
#include "TerminalVenda.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace lumivo::teste {
namespace {

// A checkout whose server is a fresh database, its sale screen visible.
struct CaixaJanelaDAV {
    // When the server database is not available the body returns early and leaves the sale screen
    // hidden and the cursors not redirected. A test must therefore check servidor.ok() before
    // using anything else.
    CaixaJanelaDAV() : t("NFC-e", nfce()) {
        if (!servidor.ok())
            return;
        // The configuration and both update cursors have to name the same server database, so that
        // what the tests insert there is what the order code finds.
        t.a.g.ServidorBD = servidor.config();
        t.a.form2.Ado_Atualiza.apontar(servidor.fonte());
        t.a.form2.Ado_Atualiza1.apontar(servidor.fonte());
        t.tela.definirVisivel(true);
    }
    // The declaration order matters: tela holds on to parts of t, so t must be built before it and
    // destroyed after it.
    BancoServidor servidor;
    TerminalVenda t;
    TelaVendaPedido tela{t.a.ctx, t.tela, t.teclas};
};

// Characters typed as a keyboard does: to the window, which hands them to its focused box.
void digitaDAV(QWindow* janela, const QString& texto) {
    // Meant for plain Latin text: a character outside Latin-1 would be sent as a zero key.
    for (QChar ch : texto)
        QTest::keyClick(janela, ch.toLatin1());
}

// Does nothing unless the variable is set, so the tests can call it between steps without changing
// their course.
void fotoDAV(QWidget& janela, const char* nome) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        return;
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png")));
}

TEST(JanelaFinalizadoraDAV, TeclasNaJanelaEFecharMantemAVenda) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaJanelaDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    executaSql(c.servidor.banco(), QStringLiteral("INSERT INTO Tb_Colaborador (ID_Colaborador, Nome, Funcao) "
                                                  "VALUES (1, 'ANA', 'VENDEDOR')"));
    // The quantity is 25,900 at a unit price of 1,00, which gives the total of 25,90 expected
    // below.
    vende(c.t, 7001, QStringLiteral("25,900"));
    FinalizacaoDAV logica(c.t.a.ctx, c.tela);
    int gravacoes = 0;
    // Takes the place of the recording and returns no order, which the dialog must treat as a
    // failure. The counter shows that OK really got this far.
    logica.FinalizaDAV = [&](Contexto&, const DialogoDAV&) -> std::optional<PedidoDAV> {
        ++gravacoes;
        return std::nullopt;
    };
    logica.Form_Load();
    Frm_Finalizadora_DAV janela(logica);
    EXPECT_EQ(janela.windowTitle(), " Pedido de Venda  << DAV >>  Consumidor Exija a Nota Fiscal");
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    // The label is used without a null check, so the name passed has to exist in the window.
    auto rotulo = [&](const char* nome) { return janela.findChild<QLabel*>(QString::fromLatin1(nome))->text(); };
    auto* valor = janela.findChild<QLineEdit*>(QStringLiteral("Txt_ValorPago"));
    ASSERT_TRUE(valor);
    EXPECT_TRUE(valor->hasFocus());
    // The amount starts out selected, so the first digit typed replaces 25,90 and is not added to
    // it.
    EXPECT_EQ(valor->selectedText(), "25,90");
    EXPECT_EQ(rotulo("Lbl_Total"), "25,90");

    // The letter and the dash are dropped, leaving the digits 5000, shown as 50,00. The change is
    // 50,00 - 25,90 = 24,10.
    digitaDAV(w, QStringLiteral("5a0-00"));
    EXPECT_EQ(valor->text(), "50,00");
    EXPECT_EQ(rotulo("Lbl_Troco"), "24,10");
    // F6 is refused while no customer is given. The window stays usable, and F2 then changes the
    // payment form without taking the focus from the amount.
    QTest::keyClick(w, Qt::Key_F6);
    EXPECT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Favor informar cliente!")});
    QTest::keyClick(w, Qt::Key_F2);
    EXPECT_EQ(rotulo("Lbl_FormaPagamento"), "CHEQUE");
    EXPECT_TRUE(valor->hasFocus());
    QTest::keyClick(w, Qt::Key_Tab);
    auto* vendedor = janela.findChild<QComboBox*>(QStringLiteral("Cmb_Vendedor"));
    EXPECT_TRUE(vendedor->hasFocus());
    EXPECT_EQ(vendedor->count(), 2);
    QTest::keyClick(w, Qt::Key_Tab);
    digitaDAV(w, QStringLiteral("mesa 2"));
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("Txt_Identificacao"))->text(), "MESA 2");
    fotoDAV(janela, "Frm_Finalizadora_DAV");

    // OK with a failed recording keeps the window and its fields; Esc closes it, the sale kept.
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(gravacoes, 1);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(valor->text(), "50,00");
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    // The counter counts lines, not units: one line of 25,900 is 1.
    EXPECT_EQ(c.t.a.g.QuantidadeItens, 1);
    // Only the first five characters are compared, so anything after the amount in the box is left
    // out of the check.
    EXPECT_EQ(c.t.tela.texto(QStringLiteral("txtSubTotal")).left(5), "25,90");
}

TEST(JanelaConsultaPedido, PesquisaEFaturaPeloTeclado) {
    LUMIVO_EXIGE_SERVIDOR();
    CaixaJanelaDAV c;
    ASSERT_TRUE(c.servidor.ok()) << c.servidor.erro().toStdString();
    ASSERT_TRUE(c.t.ok);
    const QSqlDatabase s = c.servidor.banco();
    // The two orders fall on different days and add up to 3,00 + 1.234,50 = 1.237,50, the total
    // expected once both are listed.
    executaSql(s, QStringLiteral("INSERT INTO Tb_Prevenda (ID_Prevenda, Data, Status, Identificacao, Total_NF, Forma_Pgto, "
                                 "Condicao_Pgto, Parcelas_Pgto, Vendedor) VALUES "
                                 "(31, DATE '2026-12-15', 0, 'MARIA DA SILVA', 3.00, 'DINHEIRO', 'A VISTA', '01', 'ANA'), "
                                 "(32, DATE '2026-12-16', 0, 'JOSE', 1234.50, 'CREDITO ROTATIVO', 'A PRAZO', '01', 'PDV')"));
    // Only order 31 gets an item, because it is the only one billed. Its 3 units at 1,00 agree
    // with the order's total.
    executaSql(s, QStringLiteral("INSERT INTO Tb_PrevendaXItem (ID_Prevenda, Codigo, QD, Valor_Unitario, Desconto_Item, "
                                 "Total_Item, Estoque_Baixado) VALUES (31, 7001, 3, 1.00, 0, 3, 3)"));
    ConsultaPedido logica(c.t.a.ctx, c.tela);
    logica.Form_Load();
    Frm_Consulta_Pedido janela(logica);
    EXPECT_EQ(janela.windowTitle(), "Consulta Pedido de Vendas");
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    auto* inicio = janela.findChild<QLineEdit*>(QStringLiteral("Msk_Dt_Inicial"));
    ASSERT_TRUE(inicio && inicio->hasFocus());
    // The search opens on the 16th, a start date that would leave out order 31 of the 15th. That
    // is why the date is moved back before searching.
    EXPECT_EQ(inicio->text(), "16/12/2026");
    fotoDAV(janela, "Frm_Consulta_Pedido-vazia");

    // Home puts the cursor on the first position, so the eight digits overwrite the date in place
    // and give 01/12/2026.
    QTest::keyClick(w, Qt::Key_Home);
    digitaDAV(w, QStringLiteral("01122026"));
    QTest::keyClick(w, Qt::Key_Return);
    auto* grade = janela.findChild<QTableView*>(QStringLiteral("Dtg_Pedidos"));
    EXPECT_EQ(grade->model()->rowCount(), 2);
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("Dtg_Pedidos_Caption"))->text(), "2 D.A.V's Registrados");
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("Lbl_Total"))->text(), "R$ 1.237,50");
    // Order 32 comes first, so row 1 is order 31 and column 3 shows its total.
    EXPECT_EQ(grade->model()->index(0, 0).data().toString(), "32");
    EXPECT_EQ(grade->model()->index(1, 3).data().toString(), "3,00");
    fotoDAV(janela, "Frm_Consulta_Pedido");

    // The identification typed in capitals, Enter searches; "&Faturar" bills the row and closes.
    QTest::keyClick(w, Qt::Key_Tab);
    QTest::keyClick(w, Qt::Key_Tab);
    digitaDAV(w, QStringLiteral("maria"));
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("Txt_Pesquisar"))->text(), "MARIA");
    QTest::keyClick(w, Qt::Key_Return);
    // The typed word only has to match part of the identification: MARIA finds MARIA DA SILVA and
    // leaves JOSE out.
    EXPECT_EQ(grade->model()->rowCount(), 1);
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("Dtg_Pedidos_Caption"))->text(), "1 D.A.V Registrado");
    QTest::keyClick(w, Qt::Key_Tab);
    QTest::keyClick(w, Qt::Key_Tab);
    ASSERT_TRUE(janela.findChild<QPushButton*>(QStringLiteral("Cmd_Confirmar"))->hasFocus());
    // Space presses the button that has the focus, so the two Tabs before it are part of what is
    // tested.
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_FALSE(janela.isVisible()) << c.t.a.msg.textos().join(" | ").toStdString();
    // Three units of one product make one line in the sale, and the order's number is kept with
    // it.
    EXPECT_EQ(c.t.a.g.QuantidadeItens, 1);
    EXPECT_EQ(c.t.a.g.CodigoPrevenda, 31);
}

} // namespace
} // namespace lumivo::teste
