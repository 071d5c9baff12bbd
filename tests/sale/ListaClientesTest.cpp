// The customer list over a fresh if.db's CLIENTES: loaded in code order with the 13 columns by
// position, the code search (found, missing, not a number, empty table), the name search in code
// order with quotes and "%" matched as typed, opening a row in the editor, and leaving.

#include "base/Variaveis_Globais.h"
#include "partners/EdicaoCliente.h"
#include "partners/ListaClientes.h"
#include "partners/ui/frmClientes.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace lumivo::teste {
namespace {

// Each test gets its own AmbienteTeste, since googletest builds a new fixture object per test, so
// rows and message boxes of one test do not reach the next. Customers are written straight into
// CLIENTES through a.pasta.banco(), and the list under test reads them through a.ctx. A row must
// therefore be inserted before Form_Load, or be followed by Command2_Click, to show up in the
// list.
class ListaClientesTeste : public ::testing::Test {
protected:
    void insereClienteLista(int codigo, int tipo, const QString& nome, const QString& mat = QString()) {
        QSqlQuery q(a.pasta.banco());
        q.prepare(QStringLiteral("INSERT INTO CLIENTES (ID_CODIGO, Tipo_Cli, NOME, CPF, Mat_Cartao, DP, ENDERECO, BAIRRO, "
                                 "CIDADE, UF, Telefone, LIMITE, STATUS) VALUES (?, ?, ?, ?, ?, ?, 'RUA A', 'CENTRO', "
                                 "'RECIFE', 'PE', '8133330000', 150, '1')"));
        q.addBindValue(codigo);
        q.addBindValue(tipo);
        q.addBindValue(nome);
        // The code is padded to two digits so that each customer gets a CPF of its own in the
        // usual shape: code 5 gives 123.456.789-05 and code 12 gives 123.456.789-12. Codes of 100
        // and above would make the CPF one character too long.
        q.addBindValue(QStringLiteral("123.456.789-%1").arg(codigo, 2, 10, QLatin1Char('0')));
        // An empty mat binds NULL instead of an empty text, and DP follows it, so only a customer
        // with a registration carries a DP such as PD5.
        q.addBindValue(mat.isEmpty() ? QVariant() : QVariant(mat));
        q.addBindValue(mat.isEmpty() ? QVariant() : QVariant(QStringLiteral("PD%1").arg(codigo)));
        // A fatal assertion leaves only this helper. The calling test is marked as failed but goes
        // on running.
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // The four rows are chosen for the searches: 5 is the lowest code and the only card customer,
    // 12 and 30 share the prefix ANA, and 20 has a quote and a percent sign in its name.
    void cadastra() {
        // Inserted out of order: the list shows them by code.
        insereClienteLista(30, 0, QStringLiteral("ANA PAULA"));
        insereClienteLista(5, 1, QStringLiteral("JOAO CARTAO"), QStringLiteral("M-5"));
        insereClienteLista(12, 0, QStringLiteral("ANA MARIA"));
        insereClienteLista(20, 0, QStringLiteral("D'AVILA 50%"));
    }
    AmbienteTeste a;
};

TEST_F(ListaClientesTeste, CarregaEmOrdemDeCodigoComAsTrezeColunas) {
    cadastra();
    ListaClientes l(a.ctx);
    l.Form_Load();
    EXPECT_EQ(l.legendaGrade(), QStringLiteral("Clientes Cadastrados"));
    ASSERT_EQ(l.lista().columnCount(), 13);
    const QStringList titulos{"COD.",     "CPF",    "MATRICULA", "DP",       "NOME",   "ENDERECO", "BAIRRO",
                              "CIDADE",   "UF",     "TELEFONE",  "LIMITE",   "STATUS", "Tipo_Cli"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(l.lista().headerData(i, Qt::Horizontal).toString(), titulos[i]) << i;
    ASSERT_EQ(l.lista().rowCount(), 4);
    QStringList codigos;
    for (int i = 0; i < 4; ++i)
        codigos << l.lista().data(l.lista().index(i, 0)).toString();
    // The codes must be ordered as numbers. Ordered as text they would come out as 12, 20, 30, 5.
    EXPECT_EQ(codigos, (QStringList{"5", "12", "20", "30"}));
    // celula takes only a column because it reads the row the list stands on, which after loading
    // is the first one, code 5.
    EXPECT_EQ(l.celula(ListaClientes::Nome), QStringLiteral("JOAO CARTAO"));
    EXPECT_EQ(l.celula(ListaClientes::Matricula), QStringLiteral("M-5"));
    EXPECT_EQ(l.celula(ListaClientes::TipoCli), QStringLiteral("1"));
}

TEST_F(ListaClientesTeste, PesquisaPorCodigo) {
    struct Caso {
        const char* codigo;
        bool achado;
        const char* nomeAtual; // the row the list stands on afterwards
    };
    // The last two cases begin with digits but are not numbers. A conversion that stopped at the
    // first bad character would read "20 OR 1=1" as 20 and wrongly move to D'AVILA 50%.
    const Caso casos[] = {
        {"20", true, "D'AVILA 50%"},
        {"99", false, "ANA MARIA"},
        {"1A", false, "ANA MARIA"},
        {"20 OR 1=1", false, "ANA MARIA"},
    };
    cadastra();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        ListaClientes l(a.ctx);
        l.Form_Load();
        // The search starts from 12, not from the first row, so that a miss which keeps the row
        // can be told from one that jumps back to the top (code 5).
        ASSERT_TRUE(l.PesquisaCliente(QStringLiteral("12")));
        // The message recorder outlives the loop's lists. Without clearing it, the second miss
        // would find two boxes where one is expected.
        a.msg.caixas.clear();
        l.txtCodigo = QString::fromUtf8(c.codigo);
        l.Command1_Click();
        EXPECT_EQ(l.celula(ListaClientes::Nome), QString::fromUtf8(c.nomeAtual));
        // Exactly one of the two focus requests is set: the grid after a hit, the code box after a
        // miss.
        EXPECT_EQ(l.focoNaGrade, c.achado);
        EXPECT_EQ(l.focoNoCodigo, !c.achado);
        EXPECT_EQ(l.txtCodigo, QString::fromUtf8(c.codigo));
        if (c.achado) {
            EXPECT_TRUE(a.msg.caixas.isEmpty());
        } else {
            ASSERT_EQ(a.msg.caixas.size(), 1);
            EXPECT_EQ(a.msg.caixas[0], (Caixa{QString(), QStringLiteral("Código do Cliente Não Encontrado"),
                                              Icone::Nenhum, Botoes::Ok, 1}));
        }
    }
}

TEST_F(ListaClientesTeste, PesquisaPorNomeNaOrdemDeCodigo) {
    struct Caso {
        const char* nome;
        const char* codigoAtual;
    };
    // Names match from their beginning and with case respected, so "ana" finds nothing and the
    // list stays on code 5. Unlike the code search, a name that is not found shows no box.
    const Caso casos[] = {
        {"ANA", "12"},        // ANA MARIA (12) before ANA PAULA (30)
        {"ANA P", "30"},
        {"D'AVILA 5", "20"},  // a quote matched as typed
        {"%", "5"},           // no name begins with "%": the list stays where it was
        {"ana", "5"},
    };
    cadastra();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ListaClientes l(a.ctx);
        l.Form_Load();
        l.txtNome = QString::fromUtf8(c.nome);
        l.Command1_Click();
        EXPECT_EQ(l.celula(ListaClientes::Codigo), QString::fromUtf8(c.codigoAtual));
        EXPECT_TRUE(a.msg.caixas.isEmpty());
    }
}

TEST_F(ListaClientesTeste, TabelaVaziaNaoAchaNada) {
    ListaClientes l(a.ctx);
    l.Form_Load();
    EXPECT_EQ(l.lista().rowCount(), 0);
    l.txtNome = QStringLiteral("ANA");
    l.Command1_Click();
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    // txtNome still holds ANA here, so the box that follows shows that a filled code takes
    // precedence over the name.
    l.txtCodigo = QStringLiteral("1");
    l.Command1_Click();
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, QStringLiteral("Código do Cliente Não Encontrado"));
    EdicaoCliente e(a.ctx);
    // With no row to stand on, abreNoEditor returns false and leaves the editor's tag empty.
    EXPECT_FALSE(l.abreNoEditor(e));
    EXPECT_TRUE(e.tag.isEmpty());
}

TEST_F(ListaClientesTeste, AbreLinhaNoEditorSemLimite) {
    cadastra();
    ListaClientes l(a.ctx);
    l.Form_Load();

    // A card customer after a normal one: the flag and the option follow the row.
    a.g.ClienteCartao = 0;
    // Each opening uses a new editor, so the option set for the card customer cannot be mistaken
    // for one set by the second row.
    EdicaoCliente cartao(a.ctx);
    ASSERT_TRUE(l.abreNoEditor(cartao));
    EXPECT_EQ(a.g.ClienteCartao, 1);
    EXPECT_TRUE(cartao.opcaoCartao);
    EXPECT_EQ(cartao.matricula, QStringLiteral("M-5"));
    EXPECT_EQ(cartao.pd, QStringLiteral("PD5"));
    EXPECT_EQ(cartao.codigo, QStringLiteral("5"));
    EXPECT_EQ(cartao.tag, QStringLiteral("Altera"));

    // abreNoEditor takes the current row, so the search is what chooses customer 12.
    ASSERT_TRUE(l.PesquisaCliente(QStringLiteral("12")));
    EdicaoCliente normal(a.ctx);
    ASSERT_TRUE(l.abreNoEditor(normal));
    // The global flag was left at 1 by the card customer, so 0 here proves that opening a normal
    // one resets it.
    EXPECT_EQ(a.g.ClienteCartao, 0);
    EXPECT_TRUE(normal.opcaoNormal);
    EXPECT_FALSE(normal.opcaoCartao);
    EXPECT_EQ(normal.nome, QStringLiteral("ANA MARIA"));
    EXPECT_EQ(normal.cpf, QStringLiteral("123.456.789-12"));
    EXPECT_EQ(normal.cidade, QStringLiteral("RECIFE"));
    EXPECT_EQ(normal.status, QStringLiteral("1"));
    // No box of the editor takes the limit (150).
    for (const QString& caixa : {normal.codigo, normal.nome, normal.cpf, normal.endereco, normal.bairro, normal.cidade,
                                 normal.uf, normal.telefone, normal.status, normal.matricula, normal.pd})
        EXPECT_NE(caixa, QStringLiteral("150"));

    // The editor, opened from the row, comes up in its change mode.
    normal.Form_Activate();
    EXPECT_EQ(normal.modo(), QStringLiteral("Altera"));
}

TEST_F(ListaClientesTeste, SaiSoComSim) {
    ListaClientes l(a.ctx);
    l.Form_Load();
    for (Resposta r : {Resposta::Nao, Resposta::Cancelar}) {
        // The answer is given before the click because the question is asked and answered inside
        // Command3_Click.
        a.msg.responder(r);
        EXPECT_FALSE(l.Command3_Click());
    }
    a.msg.responder(Resposta::Sim);
    EXPECT_TRUE(l.Command3_Click());
    // One box per click: a refusal does not keep the next attempt from asking again.
    ASSERT_EQ(a.msg.caixas.size(), 3);
    EXPECT_EQ(a.msg.caixas[0],
              (Caixa{QString(), QStringLiteral("Deseja sair ?"), Icone::Nenhum, Botoes::SimNaoCancelar, 3}));
}

TEST_F(ListaClientesTeste, RefreshMostraOQueFoiGravadoDepois) {
    ListaClientes l(a.ctx);
    l.Form_Load();
    EXPECT_EQ(l.lista().rowCount(), 0);
    insereClienteLista(7, 0, QStringLiteral("NOVO"));
    // The list was loaded while the table was empty, so the new row can only come from this
    // reload.
    l.Command2_Click();
    ASSERT_EQ(l.lista().rowCount(), 1);
    EXPECT_EQ(l.celula(ListaClientes::Nome), QStringLiteral("NOVO"));
}

// The window as the operator meets it: a code typed and Enter finds the customer and puts the
// focus in the grid, Enter there opens it in the editor; a missing code keeps the box; Esc asks
// "Deseja sair ?" and only Yes closes.
TEST_F(ListaClientesTeste, JanelaPeloTeclado) {
    cadastra();
    ListaClientes l(a.ctx);
    l.Form_Load();
    frmClientes janela(l);
    QString aberto;
    // The start value is neither 0 nor 1, so the later check for 0 also proves that the hook ran.
    int cartaoAoAbrir = -1;
    janela.mostraEditor = [&](EdicaoCliente& e) {
        aberto = e.codigo + QLatin1Char(' ') + e.nome + QLatin1Char(' ') + e.tag;
        // The flag is read inside the hook, which checks that it is already set when the editor is
        // shown.
        cartaoAoAbrir = a.g.ClienteCartao;
    };
    janela.show();
    // The focus checks below hold only in an active window, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Cadastro de Clientes"));
    EXPECT_TRUE(janela.txtCodigo->hasFocus());
    // The native window exists only after show. Keys sent to it, and not to a widget, let Qt
    // deliver them to whatever has the focus, which is what this test is about.
    QWindow* w = janela.windowHandle();

    for (const char c : {'9', '9'})
        QTest::keyClick(w, c);
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Código do Cliente Não Encontrado")});
    EXPECT_TRUE(janela.txtCodigo->hasFocus());
    EXPECT_EQ(janela.txtCodigo->text(), QStringLiteral("99"));
    EXPECT_TRUE(aberto.isEmpty());

    // The missed code stays in the box, so both digits go first. Otherwise the next search would
    // be for 9920.
    QTest::keyClick(w, Qt::Key_Backspace);
    QTest::keyClick(w, Qt::Key_Backspace);
    for (const char c : {'2', '0'})
        QTest::keyClick(w, c);
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_TRUE(janela.DataGrid1->hasFocus());
    EXPECT_TRUE(aberto.isEmpty()); // found, not opened
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(aberto, QStringLiteral("20 D'AVILA 50% Altera"));
    EXPECT_EQ(cartaoAoAbrir, 0);
    EXPECT_TRUE(janela.txtCodigo->hasFocus());

    a.msg.responder(Resposta::Cancelar);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    a.msg.responder(Resposta::Sim);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    // The first text is the miss for 99 and is skipped. The two left are one question per Esc, the
    // first cancelled and the second accepted.
    EXPECT_EQ(a.msg.textos().mid(1), (QStringList{QStringLiteral("Deseja sair ?"), QStringLiteral("Deseja sair ?")}));
}

// A photograph of the list (scripts/screenshot-clientes.sh).
TEST_F(ListaClientesTeste, Fotografia) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_CLIENTES");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_CLIENTES não definido";
    cadastra();
    ListaClientes l(a.ctx);
    l.Form_Load();
    frmClientes janela(l);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    // The wait runs the event loop a little longer, so that pending layout and painting are done
    // before the picture is taken.
    QTest::qWait(100);
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/clientes-lista.png")));
}

} // namespace
} // namespace lumivo::teste
