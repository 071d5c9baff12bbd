// The customer editor over a fresh if.db's CLIENTES: each mode and how it is reached, the ten
// checks in their order, the write of a normal and a card customer, card to normal, the card
// flag across openings, deletion answered No, Cancel and Yes, and a write the file refuses.

#include "base/Variaveis_Globais.h"
#include "partners/EdicaoCliente.h"
#include "support/Fixtures.h"
#include "partners/ui/frmClienteEdit.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace lumivo::teste {
namespace {

// One customer row, columns by name (Null as "<null>"), or nothing when the code has no row.
QStringList linhaClienteEdicao(const QSqlDatabase& db, qint64 codigo, const QStringList& colunas) {
    // A column list goes in and a list of the same length and order comes out, so callers compare
    // it whole with an expected QStringList or read it by index.
    QSqlQuery q(db);
    // Column names cannot be bound as values, so they are joined into the text and must come from
    // literals in the tests; the customer code is bound.
    q.prepare(QStringLiteral("SELECT %1 FROM CLIENTES WHERE ID_CODIGO = ?").arg(colunas.join(QLatin1Char(','))));
    q.addBindValue(codigo);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QStringList r;
    // A missing row leaves the list empty, which is how the deletion test tells "no customer" from
    // a customer whose columns are null.
    if (q.next())
        for (int i = 0; i < colunas.size(); ++i)
            r << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    return r;
}

// Gives -1 when the query yields no row, a value no expected count can match, so a failed read is
// not taken for an empty table.
int clientesGravadosEdicao(const QSqlDatabase& db) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")));
    return q.next() ? q.value(0).toInt() : -1;
}

// The order matters: abreExistente reads these by position, from 0 for Tipo_Cli to 10 for STATUS.
// A column added in the middle shifts the later indexes there and the full-row comparison in
// NovoAbreVazioEGravaUmClienteNormal.
const QStringList ColunasEdicao{QStringLiteral("Tipo_Cli"), QStringLiteral("NOME"),     QStringLiteral("CPF"),
                                QStringLiteral("Mat_Cartao"), QStringLiteral("DP"),     QStringLiteral("ENDERECO"),
                                QStringLiteral("BAIRRO"),   QStringLiteral("CIDADE"),   QStringLiteral("UF"),
                                QStringLiteral("Telefone"), QStringLiteral("STATUS")};

// The tests start from two stored customers, 7 with a card and 8 without, so the counts expected
// below start at 2 and a newly stored customer is looked up under code 9.
class EdicaoClienteTeste : public ::testing::Test {
protected:
    void SetUp() override {
        a.g.TituloSistema = QStringLiteral("Lumivo NFC-e 2026");
        executaSql(db(), QStringLiteral("INSERT INTO CLIENTES (ID_CODIGO, Tipo_Cli, NOME, CPF, Mat_Cartao, DP, ENDERECO, "
                                        "BAIRRO, CIDADE, UF, Telefone, STATUS) VALUES (7, 1, 'JOAO CARTAO', "
                                        "'123.456.789-09', 'M-77', 'PD9', 'RUA A', 'CENTRO', 'RECIFE', 'PE', "
                                        "'8133330000', '1')"));
        // Mat_Cartao and DP are left out and stay null. STATUS is '2' rather than the "1" a new
        // form starts with, so a status replaced by that default would show.
        executaSql(db(), QStringLiteral("INSERT INTO CLIENTES (ID_CODIGO, Tipo_Cli, NOME, CPF, ENDERECO, BAIRRO, CIDADE, "
                                        "UF, Telefone, STATUS) VALUES (8, 0, 'MARIA CASA', '987.654.321-00', "
                                        "'RUA B', 'BOA VISTA', 'RECIFE', 'PE', '8144440000', '2')"));
    }
    QSqlDatabase db() { return a.pasta.banco(); }

    // What the list does before it opens the editor on a stored customer.
    void abreExistente(EdicaoCliente& e, qint64 codigo) {
        // The ASSERT below leaves only this helper, not the calling test, which would go on with
        // an editor that was never filled.
        const QStringList l = linhaClienteEdicao(db(), codigo, ColunasEdicao);
        ASSERT_EQ(l.size(), ColunasEdicao.size());
        // Anything but "0" counts as a card customer, so a null type, read as "<null>", would too.
        const bool cartao = l[0] != QLatin1String("0");
        // The flag is global state that outlives the editor, so it is set in both cases; otherwise
        // a value left by an earlier customer would stay.
        a.g.ClienteCartao = cartao ? 1 : 0;
        if (cartao) {
            e.Opt_Cartao_Click();
            e.matricula = l[3];
            e.pd = l[4];
        } else {
            e.Opt_Normal_Click();
        }
        e.codigo = QString::number(codigo);
        e.nome = l[1];
        e.cpf = l[2];
        e.endereco = l[5];
        e.bairro = l[6];
        e.cidade = l[7];
        e.uf = l[8];
        e.telefone = l[9];
        e.status = l[10];
        // The tag has to be in place before Form_Activate, which picks the mode from it: with
        // "Altera" the loaded customer is edited, while an untouched tag gives "Novo" and its
        // notice.
        e.tag = QStringLiteral("Altera");
        e.Form_Activate();
    }
    // Fills what the checks ask of a normal customer, except the status, which keeps the "1" set
    // by Form_Activate. The type and the card fields are left to the caller.
    static void preenche(EdicaoCliente& e) {
        e.nome = QStringLiteral("ANA NOVA");
        e.cpf = QStringLiteral("111.222.333-96");
        e.endereco = QStringLiteral("RUA C");
        e.bairro = QStringLiteral("CENTRO");
        e.cidade = QStringLiteral("OLINDA");
        e.uf = QStringLiteral("PE");
        e.telefone = QStringLiteral("8135550000");
    }

    AmbienteTeste a;
};

TEST_F(EdicaoClienteTeste, NovoAbreVazioEGravaUmClienteNormal) {
    EdicaoCliente e(a.ctx);
    EXPECT_EQ(e.legenda(), QStringLiteral("Edição de Cliente"));
    e.Form_Activate();
    EXPECT_EQ(e.modo(), QStringLiteral("Novo"));
    EXPECT_EQ(e.legendaOK(), QStringLiteral("&OK"));
    EXPECT_EQ(e.status, QStringLiteral("1"));
    EXPECT_FALSE(e.excluirHabilitado());
    EXPECT_EQ(e.foco(), QStringLiteral("Opt_Normal"));
    // This one notice is the baseline: the later checks that the count is still 1 mean that
    // neither the clearing nor the save opened a box.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{QStringLiteral("Lumivo NFC-e 2026"), QStringLiteral("Escolha o tipo de Cliente"),
                                      Icone::Informacao, Botoes::Ok, 1}));

    // OK with an empty name only clears the form again.
    e.cpf = QStringLiteral("X");
    // In "Novo" an empty name never reaches the checks, so no box appears; in "Altera" the same
    // empty name is refused with a message, as the first case of VerificacoesNaOrdem shows.
    e.btOK_Click();
    EXPECT_EQ(e.cpf, QString());
    EXPECT_EQ(a.msg.caixas.size(), 1);

    int avisos = 0;
    e.novoGravado = [&] { ++avisos; };
    e.Opt_Normal_Click();
    e.Opt_Normal_LostFocus();
    preenche(e);
    // The two trailing spaces must come back from the file, unlike the card number in TrocaDeTipo,
    // which is trimmed.
    e.nome = QStringLiteral("ANA NOVA  "); // stored as typed
    e.btOK_Click();
    EXPECT_EQ(a.msg.caixas.size(), 1) << a.msg.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(e.modo(), QString());
    EXPECT_EQ(e.legendaOK(), QStringLiteral("&OK"));
    // The two customers of SetUp plus this one.
    EXPECT_EQ(clientesGravadosEdicao(db()), 3);
    // The row is the next code after 8. Both card columns are null, not empty text, and the final
    // "1" is the status the form opened with.
    EXPECT_EQ(linhaClienteEdicao(db(), 9, ColunasEdicao),
              (QStringList{QStringLiteral("0"), QStringLiteral("ANA NOVA  "), QStringLiteral("111.222.333-96"),
                           QStringLiteral("<null>"), QStringLiteral("<null>"), QStringLiteral("RUA C"),
                           QStringLiteral("CENTRO"), QStringLiteral("OLINDA"), QStringLiteral("PE"),
                           QStringLiteral("8135550000"), QStringLiteral("1")}));
    // The empty mode: OK starts a new customer; Esc then clears, a second Esc closes.
    e.btOK_Click();
    EXPECT_EQ(e.modo(), QStringLiteral("Novo"));
    e.btLimpar_Click();
    EXPECT_EQ(e.modo(), QString());
    EXPECT_FALSE(e.fechado());
    e.btLimpar_Click();
    EXPECT_TRUE(e.fechado());
}

// The ten checks in their order, each with its message and the box given the focus.
TEST_F(EdicaoClienteTeste, VerificacoesNaOrdem) {
    // estraga spoils an otherwise valid stored customer, so the message can only come from what it
    // changed.
    struct Caso {
        const char* nome;
        std::function<void(EdicaoCliente&)> estraga;
        const char* texto;
        const char* foco;
    };
    // Eleven cases cover ten checks, as the status is tried both empty and as a letter. Many cases
    // also spoil a field checked later: "cpf" empties the address too, and still expects the CPF
    // message, which proves the order. The card cases use blanks to show that spaces count as
    // empty.
    const Caso casos[] = {
        {"nome", [](EdicaoCliente& e) { e.nome.clear(); e.cpf.clear(); }, "Entre com o Nome do Cliente", "txtNome"},
        {"cpf", [](EdicaoCliente& e) { e.cpf.clear(); e.endereco.clear(); }, "Entre com o CPF", "txtCPF"},
        {"matricula", [](EdicaoCliente& e) { e.Opt_Cartao_Click(); e.matricula = QStringLiteral("  "); e.endereco.clear(); },
         "Entre com a Matricula do Cartão", "Txt_Matricula"},
        {"pd", [](EdicaoCliente& e) { e.Opt_Cartao_Click(); e.matricula = QStringLiteral("M1"); e.pd = QStringLiteral(" "); },
         "Entre com PD", "Txt_PD"},
        {"endereco", [](EdicaoCliente& e) { e.endereco.clear(); e.bairro.clear(); }, "Entre com o Endereço", "txtEndereco"},
        {"bairro", [](EdicaoCliente& e) { e.bairro.clear(); e.cidade.clear(); }, "Entre com o Bairro", "txtBairro"},
        {"cidade", [](EdicaoCliente& e) { e.cidade.clear(); e.uf.clear(); }, "Entre com a Cidade", "txtCidade"},
        {"uf", [](EdicaoCliente& e) { e.uf.clear(); e.telefone.clear(); }, "Entre com o Estado", "txtUF"},
        {"telefone", [](EdicaoCliente& e) { e.telefone.clear(); e.status.clear(); }, "Entre com o Telefone", "txtTelefone"},
        {"status vazio", [](EdicaoCliente& e) { e.status.clear(); }, "Status do cliente deve ser numérico", "txtStatus"},
        {"status letra", [](EdicaoCliente& e) { e.status = QStringLiteral("A"); }, "Status do cliente deve ser numérico",
         "txtStatus"},
    };
    // The cases share one database and customer 8 is never restored; that works because a refused
    // OK writes nothing, which the last check of each round confirms.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        a.msg.caixas.clear();
        EdicaoCliente e(a.ctx);
        abreExistente(e, 8);
        c.estraga(e);
        e.btOK_Click();
        ASSERT_EQ(a.msg.caixas.size(), 1);
        // These boxes have an empty title and no icon, unlike the notice of a new form. The texts
        // have accents and are read as UTF-8.
        EXPECT_EQ(a.msg.caixas[0], (Caixa{QString(), QString::fromUtf8(c.texto), Icone::Nenhum, Botoes::Ok, 1}));
        EXPECT_EQ(e.foco(), QString::fromLatin1(c.foco));
        // The mode survives a refusal, so the next OK still changes this customer instead of
        // starting a new one.
        EXPECT_EQ(e.modo(), QStringLiteral("Altera"));
        // The prefix comparison is case-sensitive: only Txt_Matricula and Txt_PD match, not the
        // txt boxes. These cases click the card option without leaving it, and a disabled Qt
        // widget cannot take the focus, so the check itself has to enable the boxes.
        if (e.foco().startsWith(QLatin1String("Txt_"))) {
            EXPECT_TRUE(e.cartaoHabilitado()) << "a card box is enabled before it gets the focus";
        }
        EXPECT_EQ(linhaClienteEdicao(db(), 8, {QStringLiteral("NOME"), QStringLiteral("STATUS")}),
                  (QStringList{QStringLiteral("MARIA CASA"), QStringLiteral("2")}));
    }
}

// Card to normal keeps Mat_Cartao and DP; normal to card stores the trimmed card fields; after a
// change the OK button reads "Novo".
TEST_F(EdicaoClienteTeste, TrocaDeTipo) {
    {
        // The first editor lives in its own block and is gone before the second opens; the
        // database and the card flag carry over.
        EdicaoCliente e(a.ctx);
        abreExistente(e, 7);
        EXPECT_TRUE(e.cartaoHabilitado());
        EXPECT_TRUE(e.excluirHabilitado());
        e.Opt_Normal_Click();
        e.Opt_Normal_LostFocus();
        EXPECT_FALSE(e.cartaoHabilitado());
        e.btOK_Click();
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(e.legendaOK(), QStringLiteral("Novo"));
        EXPECT_EQ(a.g.ClienteCartao, 0);
        // Only the type changes; the card data stay in the row although the customer is now
        // normal.
        EXPECT_EQ(linhaClienteEdicao(db(), 7, {QStringLiteral("Tipo_Cli"), QStringLiteral("Mat_Cartao"), QStringLiteral("DP")}),
                  (QStringList{QStringLiteral("0"), QStringLiteral("M-77"), QStringLiteral("PD9")}));
        // With the button reading "Novo", this second press starts an empty form rather than
        // saving again.
        e.btOK_Click();
        EXPECT_EQ(e.modo(), QStringLiteral("Novo"));
        EXPECT_EQ(e.legendaOK(), QStringLiteral("&OK"));
    }
    EdicaoCliente e(a.ctx);
    abreExistente(e, 8);
    e.Opt_Cartao_Click();
    e.Opt_Cartao_LostFocus();
    EXPECT_TRUE(e.cartaoHabilitado());
    e.matricula = QStringLiteral(" M-88 ");
    e.pd = QStringLiteral("PD1");
    e.btOK_Click();
    EXPECT_EQ(linhaClienteEdicao(db(), 8, {QStringLiteral("Tipo_Cli"), QStringLiteral("Mat_Cartao"), QStringLiteral("DP")}),
              (QStringList{QStringLiteral("1"), QStringLiteral("M-88"), QStringLiteral("PD1")}));
    EXPECT_EQ(a.g.ClienteCartao, 1);
}

// A card customer's window closed by its close box keeps the flag at 1; the next new customer,
// with the normal option selected but never left, is stored as the option says.
TEST_F(EdicaoClienteTeste, BandeiraDoCartaoNaoVazaParaOProximo) {
    {
        EdicaoCliente e(a.ctx);
        abreExistente(e, 7);
        e.fechadoPelaCaixa();
    }
    // An ASSERT, because with the flag already at 0 the rest would pass without showing anything.
    ASSERT_EQ(a.g.ClienteCartao, 1);
    EdicaoCliente e(a.ctx);
    e.Form_Activate();
    EXPECT_FALSE(e.cartaoHabilitado());
    // Opt_Normal_LostFocus is deliberately not called: the click alone must outweigh the 1 left in
    // the flag, or the customer would be stored as type 1.
    e.Opt_Normal_Click();
    preenche(e);
    e.btOK_Click();
    EXPECT_EQ(linhaClienteEdicao(db(), 9, {QStringLiteral("Tipo_Cli"), QStringLiteral("Mat_Cartao")}),
              (QStringList{QStringLiteral("0"), QStringLiteral("<null>")}));
    EXPECT_EQ(a.g.ClienteCartao, 0);
    // "&Fechar" puts the flag to 0 as well.
    a.g.ClienteCartao = 1;
    // The save above has just put the flag to 0, so it is raised by hand to make the effect of
    // closing visible.
    EdicaoCliente f(a.ctx);
    f.btCancelar_Click();
    EXPECT_TRUE(f.fechado());
    EXPECT_EQ(a.g.ClienteCartao, 0);
}

// Yes comes last because all three cases use customer 8 in the same database: the two refusals
// leave 2 rows, the deletion leaves 1.
TEST_F(EdicaoClienteTeste, ExcluirPerguntaEApagaSoNoSim) {
    const struct {
        Resposta resposta;
        int restam;
    } casos[] = {{Resposta::Nao, 2}, {Resposta::Cancelar, 2}, {Resposta::Sim, 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(nomeResposta(c.resposta).toStdString());
        a.msg.caixas.clear();
        EdicaoCliente e(a.ctx);
        abreExistente(e, 8);
        // The answer is set before the click, since the question is asked inside btExcluir_Click.
        a.msg.responder(c.resposta);
        e.btExcluir_Click();
        ASSERT_EQ(a.msg.caixas.size(), 1);
        EXPECT_EQ(a.msg.caixas[0],
                  (Caixa{QString(), QStringLiteral("Deseja Excluir Cliente ?"), Icone::Nenhum, Botoes::SimNaoCancelar, 2}));
        EXPECT_EQ(clientesGravadosEdicao(db()), c.restam);
        // One remaining row stands for "deleted": the editor then goes to the empty mode, and
        // otherwise stays on the customer.
        EXPECT_EQ(e.modo(), c.restam == 1 ? QString() : QStringLiteral("Altera"));
    }
    EXPECT_TRUE(linhaClienteEdicao(db(), 8, {QStringLiteral("NOME")}).isEmpty());
    EXPECT_EQ(linhaClienteEdicao(db(), 7, {QStringLiteral("NOME")}), QStringList{QStringLiteral("JOAO CARTAO")});
}

// A write the file refuses: "Erro ao Gravar Dados", the mode and boxes kept, nothing stored.
TEST_F(EdicaoClienteTeste, GravacaoRecusada) {
    // The trigger fires only on UPDATE, so the customer can still be read, and ABORT undoes the
    // statement. It also ties the test to changes being written with UPDATE: a delete and insert
    // would get past it.
    executaSql(db(), QStringLiteral("CREATE TRIGGER TR_RecusaCliente BEFORE UPDATE ON CLIENTES BEGIN "
                                    "SELECT RAISE(ABORT, 'arquivo bloqueado'); END"));
    EdicaoCliente e(a.ctx);
    abreExistente(e, 8);
    e.nome = QStringLiteral("OUTRO NOME");
    e.btOK_Click();
    // The exact list shows that the operator gets this one text and not the database's own
    // message.
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Erro ao Gravar Dados")});
    EXPECT_EQ(e.modo(), QStringLiteral("Altera"));
    EXPECT_EQ(e.nome, QStringLiteral("OUTRO NOME"));
    EXPECT_EQ(linhaClienteEdicao(db(), 8, {QStringLiteral("NOME")}), QStringList{QStringLiteral("MARIA CASA")});
}

// The window as the operator meets it: the notice over a new form, keys to the top-level window,
// Enter for OK, Esc to clear and then to close.
TEST_F(EdicaoClienteTeste, JanelaPeloTeclado) {
    EdicaoCliente e(a.ctx);
    frmClienteEdit janela(e);
    janela.show();
    // A widget reports hasFocus only while its window is active, so the focus checks below depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // Showing the window is what activates the form here; the wait runs the event loop until the
    // mode has changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.modo() == QLatin1String("Novo"); }));
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Escolha o tipo de Cliente")});
    EXPECT_EQ(janela.LbAcao->text(), QStringLiteral("Novo"));
    EXPECT_TRUE(janela.Opt_Normal->hasFocus());
    EXPECT_FALSE(janela.Txt_Matricula->isEnabled());
    // The native window exists only once shown. Keys sent to it travel through the focused widget
    // as real typing does, so Enter and Esc are tested from wherever the focus is.
    QWindow* w = janela.windowHandle();
    QTest::mouseClick(janela.Opt_Cartao, Qt::LeftButton);
    EXPECT_TRUE(janela.Opt_Cartao->isChecked());
    janela.txtNome->setFocus(Qt::TabFocusReason); // leaving the card option enables the card boxes
    EXPECT_TRUE(janela.Txt_Matricula->isEnabled());
    for (const char c : {'j', 'o', 'a', 'o'})
        QTest::keyClick(w, c);
    // The keys were lower case: the window turns them into capitals and passes them on to the
    // editor as they are typed.
    EXPECT_EQ(janela.txtNome->text(), QStringLiteral("JOAO"));
    EXPECT_EQ(e.nome, QStringLiteral("JOAO"));
    // With a name present OK goes on to the checks; the CPF is checked before the card fields, so
    // the chosen card option does not change the message.
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(a.msg.textos().last(), QStringLiteral("Entre com o CPF"));
    EXPECT_TRUE(janela.txtCPF->hasFocus());
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(janela.LbAcao->text(), QString());
    EXPECT_EQ(janela.txtNome->text(), QString());
    EXPECT_TRUE(janela.isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(clientesGravadosEdicao(db()), 2);
}

// A photograph of the window on a card customer (scripts/screenshot-teste.sh).
TEST_F(EdicaoClienteTeste, Fotografia) {
    // Runs only when the variable names a folder. The folder must already exist: saving does not
    // create it, and the test then fails.
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_CLIENTES");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_CLIENTES não definido";
    EdicaoCliente e(a.ctx);
    e.tag = QStringLiteral("Altera");
    frmClienteEdit janela(e);
    abreExistente(e, 7);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    // Leaves time for pending painting after the window is exposed, so the picture is complete.
    QTest::qWait(100);
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/cliente-edicao.png")));
}

} // namespace
} // namespace lumivo::teste
