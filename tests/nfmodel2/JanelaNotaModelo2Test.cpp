// The model-2 invoice window and its item window on the test PostgreSQL, driven by keys sent to
// the top-level windows: a number validated with upper-case name and a state chosen from the list,
// an item added through the item window, a discount typed, the invoice recorded, and the title-bar
// box pointing Form2.BD back at the local file; and, when LUMIVO_TELAS_NF2 names a folder, pictures.

#include "nfmodel2/ui/Frm_NF2.h"
#include "NF2Teste.h"
#include "base/ConectaBancos.h"
#include "products/RepositorioProdutos.h"
#include "support/Fixtures.h"
#include "support/LinhasBanco.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace lumivo::teste {
namespace {

struct JanelaNotaTeste {
    JanelaNotaTeste() {
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.g.ModoRede = true;
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.g.ServidorBD = s.config();
        a.g.PathDados = a.pasta.caminho();
        a.g.TipoAliquota[3] = QStringLiteral("T");
        a.g.ValorAliquota[3] = QStringLiteral("17");
        EXPECT_TRUE(QSqlQuery(s.banco()).exec(QStringLiteral(
            "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO, QD, UN, ST) VALUES (1, 'ARROZ 5KG', 100, 10, 'UN', '04'), "
            "(2, 'FEIJAO 1KG', 8.5, 40, 'UN', '04')")));
    }
    BancoServidor s;
    AmbienteTeste a;
};

void teclasNota(QWindow* janela, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(janela, c.toLatin1());
}

void tabsNota(QWindow* janela, int vezes = 1) {
    for (int i = 0; i < vezes; ++i)
        QTest::keyClick(janela, Qt::Key_Tab);
}

TEST(Frm_NF2Janela, NotaDigitadaAteGravar) {
    LUMIVO_EXIGE_SERVIDOR();
    JanelaNotaTeste t;
    ASSERT_TRUE(t.s.ok()) << t.s.erro().toStdString();
    NotaModelo2 logica(t.a.ctx);
    ASSERT_TRUE(logica.Form_Load());
    EXPECT_EQ(t.a.form2.BD.fonte(), Funcoes_Genericas::FonteServidor(t.a.ctx));
    Frm_NF2 janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Nota Fiscal Modelo 2 # Venda Consumidor Final #"));
    ASSERT_EQ(QApplication::focusWidget(), janela.Txt_NF);
    EXPECT_FALSE(janela.Cmd_Finalizar->isEnabled());

    teclasNota(w, QStringLiteral("123"));
    tabsNota(w);
    teclasNota(w, QStringLiteral("05032024"));
    tabsNota(w);
    teclasNota(w, QStringLiteral("maria"));
    EXPECT_EQ(janela.Txt_Nome->text(), QStringLiteral("MARIA"));
    tabsNota(w, 4);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmb_UF);
    teclasNota(w, QStringLiteral("x"));
    QTest::keyClick(w, Qt::Key_Down); // from none to GO, then SP
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(janela.Cmb_UF->currentText(), QStringLiteral("SP"));
    tabsNota(w);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_Grava_NF);
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT NF, DATA, NOME, UF, STATUS FROM Tb_NF2")),
              QStringList{"123|2024-03-05|MARIA|SP|0"});
    EXPECT_TRUE(janela.Cmd_Produto->isEnabled());
    EXPECT_TRUE(janela.Cmd_Finalizar->isEnabled());

    // "&Incluir Produto": the item window takes the code, Enter finds it, the quantity is typed.
    QString tituloItem;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* itens = qobject_cast<Frm_NF2_Prod*>(QApplication::activeModalWidget());
        if (!itens || !tituloItem.isEmpty())
            return;
        vigia.stop();
        tituloItem = itens->windowTitle();
        QWindow* wi = itens->windowHandle();
        teclasNota(wi, QStringLiteral("1"));
        QTest::keyClick(wi, Qt::Key_Return);
        tabsNota(wi); // from the unit price to the quantity
        teclasNota(wi, QStringLiteral("2500"));
        tabsNota(wi, 3);
        if (QApplication::focusWidget() == itens->Cmd_Confirma_Venda)
            QTest::keyClick(wi, Qt::Key_Space);
        itens->Cmd_Concluir->click();
    });
    vigia.start(20);
    tabsNota(w);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_Produto);
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(tituloItem, QStringLiteral(" NF Modelo 2 # Produtos #"));
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT CODIGO, CAST(QD AS TEXT), CAST(Valor_Total AS TEXT), Tp_ST "
                                                    "FROM Tb_NF2XItem")),
              QStringList{"1|2.500|250.00|04T1700"});
    ASSERT_EQ(janela.DataGrid1->rowCount(), 1);
    EXPECT_EQ(janela.Label1->text(), QStringLiteral("250,00"));

    // The discount, then leaving it: the value of the invoice.
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    janela.Txt_Desc->setFocus();
    janela.Txt_Desc->selectAll();
    teclasNota(w, QStringLiteral("1050"));
    EXPECT_EQ(janela.Txt_Desc->text(), QStringLiteral("10,50"));
    tabsNota(w);
    EXPECT_EQ(janela.Txt_Total->text(), QStringLiteral("239,50"));
    janela.Cmd_Finalizar->click();
    EXPECT_EQ(t.a.msg.textos(), QStringList{"NF gravada com sucesso !"});
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT CAST(TOTAL_NF AS TEXT), CAST(VALOR_NF AS TEXT) FROM Tb_NF2")),
              QStringList{"250.00|239.50"});
    EXPECT_EQ(QApplication::focusWidget(), janela.Txt_NF);
    EXPECT_TRUE(janela.Txt_NF->text().isEmpty());

    // Esc does nothing; the title-bar box leaves as "&Sair" does.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    janela.close();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(t.a.form2.BD.fonte(), Funcoes_Genericas::FonteLocal(t.a.ctx));
}

// The window shown and active, as the keys need it.
void ativaJanelaNF2(QWidget& janela) {
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// A stored invoice's number typed and "&Validar ": the invoice shown.
void mostraNotaJanela(Frm_NF2& janela, const QString& numero) {
    janela.Txt_NF->setFocus();
    janela.Txt_NF->selectAll();
    teclasNota(janela.windowHandle(), numero);
    janela.Cmd_Grava_NF->click();
}

// "&Validar " for a new number typed into the window, its state the second of the list.
void validaNotaJanela(Frm_NF2& janela, const QString& numero) {
    QWindow* w = janela.windowHandle();
    janela.Txt_NF->setFocus();
    janela.Txt_NF->selectAll();
    teclasNota(w, numero);
    tabsNota(w);
    teclasNota(w, QStringLiteral("05032024"));
    tabsNota(w, 5);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmb_UF);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Down);
    tabsNota(w);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_Grava_NF);
    QTest::keyClick(w, Qt::Key_Space);
}

// "&Incluir Produto": the item window takes the code, Enter and the quantity as typed, then
// "Confirma &Item" and "&Fechar".
void incluiItemJanela(Frm_NF2& janela, const QString& codigo, const QString& quantidade) {
    bool feito = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* itens = qobject_cast<Frm_NF2_Prod*>(QApplication::activeModalWidget());
        if (!itens || feito)
            return;
        vigia.stop();
        feito = true;
        QWindow* wi = itens->windowHandle();
        teclasNota(wi, codigo);
        QTest::keyClick(wi, Qt::Key_Return);
        tabsNota(wi);
        teclasNota(wi, quantidade);
        tabsNota(wi);
        itens->Cmd_Confirma_Venda->click();
        itens->Cmd_Concluir->click();
    });
    vigia.start(20);
    janela.Cmd_Produto->click();
    vigia.stop();
    EXPECT_TRUE(feito);
    QApplication::setActiveWindow(&janela);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// A cancelled invoice takes no more items: its button is off, and its item logic refuses one
// (the stock stays as the cancel left it). A product deleted since gets its own box; the cancel
// is whole for the rest.
TEST(Frm_NF2Janela, NotaCanceladaNaoRecebeItens) {
    LUMIVO_EXIGE_SERVIDOR();
    JanelaNotaTeste t;
    ASSERT_TRUE(t.s.ok()) << t.s.erro().toStdString();
    NotaModelo2 logica(t.a.ctx);
    ASSERT_TRUE(logica.Form_Load());
    Frm_NF2 janela(logica);
    ASSERT_NO_FATAL_FAILURE(ativaJanelaNF2(janela));
    validaNotaJanela(janela, QStringLiteral("124"));
    incluiItemJanela(janela, QStringLiteral("1"), QStringLiteral("2000"));
    incluiItemJanela(janela, QStringLiteral("2"), QStringLiteral("3000"));
    ASSERT_EQ(janela.DataGrid1->rowCount(), 2) << t.a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT CODIGO, CAST(QD AS TEXT) FROM PRODUTOS ORDER BY CODIGO")),
              (QStringList{"1|8.000", "2|37.000"}));
    ErroBanco erro;
    ASSERT_TRUE(Produtos::ExcluiProduto(t.s.banco(), 2, &erro)) << erro.descricao.toStdString();

    // Shown again (a stored invoice is cancelled from its showing), then "&Cancelar NF".
    mostraNotaJanela(janela, QStringLiteral("124"));
    ASSERT_TRUE(janela.Cmd_Cancelar->isEnabled());
    t.a.msg.responder(Resposta::Sim);
    janela.Cmd_Cancelar->click();
    EXPECT_EQ(t.a.msg.textos(), (QStringList{"Deseja Cancelar NF ?",
                                             "Produto não cadastrado na Tabela PRODUTOS: 2\r\nO estoque deste produto não "
                                             "foi devolvido."}));
    EXPECT_EQ(janela.Label6->text(), QStringLiteral("CANCELADA"));
    EXPECT_FALSE(janela.Cmd_Produto->isEnabled());
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT STATUS FROM Tb_NF2")), QStringList{"1"});
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT CAST(QD AS TEXT) FROM PRODUTOS")), QStringList{"10.000"});

    // Shown in a new window, the cancelled invoice keeps the button off; its item logic refuses
    // the item.
    t.a.msg.caixas.clear();
    NotaModelo2 outra(t.a.ctx);
    ASSERT_TRUE(outra.Form_Load());
    Frm_NF2 outraJanela(outra);
    ASSERT_NO_FATAL_FAILURE(ativaJanelaNF2(outraJanela));
    mostraNotaJanela(outraJanela, QStringLiteral("124"));
    EXPECT_EQ(outraJanela.Label6->text(), QStringLiteral("CANCELADA"));
    EXPECT_FALSE(outraJanela.Cmd_Produto->isEnabled());
    ItemNotaModelo2 item(t.a.ctx, outra);
    item.Form_Load();
    item.Txt_Cod_Vestrak_Change(QStringLiteral("1"));
    item.Cmd_Confirma_Prod_Click();
    item.Txt_Qd = QStringLiteral("1,000");
    item.Txt_Qd_LostFocus();
    EXPECT_FALSE(item.GRAVA_DADOS());
    EXPECT_EQ(t.a.msg.textos(), QStringList{"NF Cancelada: não é possível incluir produtos."});
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_NF2XItem WHERE Status = 0")), QStringList{"0"});
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT CAST(QD AS TEXT) FROM PRODUTOS")), QStringList{"10.000"});
}

// A new invoice is cancelled from the window that created it, from the keys: the items' stock
// comes back, and recording it afterwards counts it nowhere.
TEST(Frm_NF2Janela, NotaNovaCanceladaLogoAposCriada) {
    LUMIVO_EXIGE_SERVIDOR();
    JanelaNotaTeste t;
    ASSERT_TRUE(t.s.ok()) << t.s.erro().toStdString();
    NotaModelo2 logica(t.a.ctx);
    ASSERT_TRUE(logica.Form_Load());
    Frm_NF2 janela(logica);
    ASSERT_NO_FATAL_FAILURE(ativaJanelaNF2(janela));
    EXPECT_FALSE(janela.Cmd_Cancelar->isEnabled());
    ASSERT_NO_FATAL_FAILURE(validaNotaJanela(janela, QStringLiteral("125")));
    EXPECT_TRUE(janela.Cmd_Cancelar->isEnabled());
    incluiItemJanela(janela, QStringLiteral("1"), QStringLiteral("2000"));
    ASSERT_EQ(janela.DataGrid1->rowCount(), 1) << t.a.msg.textos().join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(ativaJanelaNF2(janela));
    t.a.msg.caixas.clear();
    t.a.msg.responder(Resposta::Sim);
    // From "&Gravar NF" the tab passes the new invoice's "&Excluir NF" (off) to "&Cancelar NF".
    janela.Cmd_Finalizar->setFocus();
    tabsNota(janela.windowHandle());
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_Cancelar);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Deseja Cancelar NF ?"});
    EXPECT_EQ(janela.Label6->text(), QStringLiteral("CANCELADA"));
    EXPECT_FALSE(janela.Cmd_Produto->isEnabled());
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT NF, STATUS FROM Tb_NF2")), QStringList{"125|1"});
    EXPECT_EQ(
        linhasSql(t.s.banco(), QStringLiteral("SELECT CAST(QD AS TEXT) FROM PRODUTOS WHERE CODIGO = 1")),
        QStringList{"10.000"});

    t.a.msg.caixas.clear();
    janela.Cmd_Finalizar->click();
    EXPECT_EQ(t.a.msg.textos(), QStringList{"NF gravada com sucesso !"});
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_61")), QStringList{"0"});
}

// The header's boxes hold what their columns hold; the item keeps its product's unit; a discount
// above the products total is refused at "&Gravar NF" and nothing is recorded.
TEST(Frm_NF2Janela, CaixasUnidadeEDescontoAcimaDoTotal) {
    LUMIVO_EXIGE_SERVIDOR();
    JanelaNotaTeste t;
    ASSERT_TRUE(t.s.ok()) << t.s.erro().toStdString();
    ASSERT_TRUE(QSqlQuery(t.s.banco()).exec(QStringLiteral(
        "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO, QD, UN, ST) VALUES (3, 'BISCOITO PACOTE', 5, 20, 'PCTO', '04')")));
    NotaModelo2 logica(t.a.ctx);
    ASSERT_TRUE(logica.Form_Load());
    Frm_NF2 janela(logica);
    ASSERT_NO_FATAL_FAILURE(ativaJanelaNF2(janela));
    QWindow* w = janela.windowHandle();
    const struct {
        QLineEdit* caixa;
        int limite;
    } caixas[] = {{janela.Txt_Nome, 60}, {janela.Txt_Endereco, 60}, {janela.Txt_Cidade, 40}};
    for (const auto& c : caixas) {
        c.caixa->setFocus();
        teclasNota(w, QString(70, u'a'));
        EXPECT_EQ(c.caixa->text(), QString(c.limite, u'A'));
    }
    validaNotaJanela(janela, QStringLiteral("125"));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT LENGTH(NOME), LENGTH(ENDERECO), LENGTH(CIDADE) FROM Tb_NF2")),
              QStringList{"60|60|40"});

    incluiItemJanela(janela, QStringLiteral("3"), QStringLiteral("4000"));
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT UN, CAST(Valor_Total AS TEXT) FROM Tb_NF2XItem")),
              QStringList{"PCTO|20.00"});

    janela.Txt_Desc->setFocus();
    janela.Txt_Desc->selectAll();
    teclasNota(w, QStringLiteral("2001"));
    tabsNota(w);
    janela.Cmd_Finalizar->click();
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Desconto excedeu o limite"});
    EXPECT_EQ(QApplication::focusWidget(), janela.Txt_Desc);
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT CAST(DESCONTO AS TEXT), CAST(VALOR_NF AS TEXT) FROM Tb_NF2")),
              QStringList{"0.00|0.00"});
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_61")), QStringList{"0"});

    // The whole total as discount is a value of zero, and is recorded.
    t.a.msg.caixas.clear();
    janela.Txt_Desc->setFocus();
    janela.Txt_Desc->selectAll();
    teclasNota(w, QStringLiteral("2000"));
    janela.Cmd_Finalizar->click();
    EXPECT_EQ(t.a.msg.textos(), QStringList{"NF gravada com sucesso !"});
    EXPECT_EQ(linhasSql(t.s.banco(), QStringLiteral("SELECT CAST(DESCONTO AS TEXT), CAST(VALOR_NF AS TEXT) FROM Tb_NF2")),
              QStringList{"20.00|0.00"});
}

TEST(Frm_NF2Janela, Fotografias) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_NF2");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_NF2 não definido";
    LUMIVO_EXIGE_SERVIDOR();
    JanelaNotaTeste t;
    ASSERT_TRUE(t.s.ok());
    NotaModelo2 logica(t.a.ctx);
    ASSERT_TRUE(logica.Form_Load());
    logica.Txt_NF = QStringLiteral("123");
    logica.Msk_Data = QStringLiteral("05/03/2024");
    logica.Txt_Nome = QStringLiteral("MARIA DA SILVA");
    logica.Txt_Doc = QStringLiteral("123.456.789-09");
    logica.Txt_Endereco = QStringLiteral("RUA DAS FLORES, 10");
    logica.Txt_Cidade = QStringLiteral("CAMPINAS");
    logica.Cmb_UF = QStringLiteral("SP");
    logica.Cmd_Grava_NF_Click();
    ItemNotaModelo2 item(t.a.ctx, logica);
    item.Form_Load();
    for (const char* codigo : {"1", "2"}) {
        item.Txt_Cod_Vestrak_Change(QString::fromLatin1(codigo));
        item.Cmd_Confirma_Prod_Click();
        item.Txt_Qd = QStringLiteral("2,000");
        item.Txt_Qd_LostFocus();
        ASSERT_TRUE(item.GRAVA_DADOS());
    }
    Frm_NF2 janela(logica);
    janela.show();
    (void)QTest::qWaitForWindowExposed(&janela);
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_NF2.png")));

    item.Txt_Cod_Vestrak_Change(QStringLiteral("1"));
    item.Cmd_Confirma_Prod_Click();
    item.Txt_Qd = QStringLiteral("1,500");
    item.Txt_Qd_LostFocus();
    Frm_NF2_Prod itens(item, &janela);
    itens.show();
    (void)QTest::qWaitForWindowExposed(&itens);
    QApplication::processEvents();
    EXPECT_TRUE(itens.grab().save(pasta + QStringLiteral("/Frm_NF2_Prod.png")));
}

} // namespace
} // namespace lumivo::teste
