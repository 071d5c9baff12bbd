// The supplier registration over a fresh if.db's Tb_Fornecedor: new and existing suppliers, the
// columns a save writes or keeps, the CNPJ that is not on file after one that is, the refused
// CNPJ and write, the lookup purchase entry makes by the invoice's digits, and the window as an
// operator types into it.

#include "base/Variaveis_Globais.h"
#include "partners/CadastroFornecedor.h"
#include "partners/ui/Frm_Fornecedor.h"
#include "partners/ui/Frm_Cliente_Temporario.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lumivo::teste {
namespace {

const QString CnpjA = QStringLiteral("11222333000181");
const QString CnpjB = QStringLiteral("11444777000161");

// One supplier row, columns by name (Null as "<null>"), or nothing when the CNPJ has no row.
QStringList linhaFornecedor(const QSqlDatabase& db, const QString& cnpj, const QStringList& colunas) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM Tb_Fornecedor WHERE CNPJ = ?").arg(colunas.join(QLatin1Char(','))));
    q.addBindValue(cnpj);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QStringList r;
    if (q.next())
        for (int i = 0; i < colunas.size(); ++i)
            r << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    return r;
}

// Types a text at the window, a key at a time, as the keyboard sends it.
void digitaFornecedor(QWindow* w, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(w, c.toLatin1());
}

int fornecedoresGravados(const QSqlDatabase& db) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_Fornecedor")));
    return q.next() ? q.value(0).toInt() : -1;
}

class CadastroFornecedorTeste : public ::testing::Test {
protected:
    void SetUp() override {
        a.g.TituloSistema = QStringLiteral("Lumivo NFC-e 2026");
        a.g.EmitenteCidade = QStringLiteral("São Paulo");
        a.g.EmitenteCodigoMunicipio = QStringLiteral("3550308");
        a.g.EmitenteUF = QStringLiteral("sp");
    }
    QSqlDatabase db() { return a.pasta.banco(); }

    // A supplier with every box given, saved through the window's logic.
    void gravaCompleto(CadastroFornecedor& f, const QString& cnpj) {
        f.cnpj = cnpj;
        ASSERT_TRUE(f.Pesquisa_Dados());
        f.ie = QStringLiteral("110042490114");
        f.rs = QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA");
        f.im = QStringLiteral("12345");
        f.endereco = QStringLiteral("RUA DA CONSOLACAO");
        f.complemento = QStringLiteral("SALA 4");
        f.numero = QStringLiteral("900");
        f.bairro = QStringLiteral("CONSOLACAO");
        f.cep = QStringLiteral("01302000");
        f.fone = QStringLiteral("1132321000");
        f.Msk_Fone_LostFocus();
        f.contato = QStringLiteral("MARIA");
        f.email = QStringLiteral("compras@bv.com.br");
        f.suframa = QStringLiteral("123456789");
        ASSERT_TRUE(f.Cmd_Gravar_Click());
    }

    AmbienteTeste a;
    const QStringList todas{QStringLiteral("CNPJ"),   QStringLiteral("IE"),          QStringLiteral("RS"),
                            QStringLiteral("IM"),     QStringLiteral("Endereco"),    QStringLiteral("Complemento"),
                            QStringLiteral("Numero"), QStringLiteral("Bairro"),      QStringLiteral("Cidade"),
                            QStringLiteral("UF"),     QStringLiteral("Cod_Municipio"), QStringLiteral("CEP"),
                            QStringLiteral("Fone"),   QStringLiteral("Fax"),         QStringLiteral("Contato"),
                            QStringLiteral("Email"),  QStringLiteral("Suframa"),     QStringLiteral("Cod_Pais")};
};

TEST_F(CadastroFornecedorTeste, NovoFornecedorGravaOsDigitosEAsMascarasEVoltaAosPadroes) {
    CadastroFornecedor f(a.ctx);
    EXPECT_EQ(f.legenda(), QStringLiteral("  Fornecedor"));
    // The company's municipality, the city in upper case.
    EXPECT_EQ((QStringList{f.cidade, f.codMunicipio, f.uf}),
              (QStringList{QStringLiteral("SÃO PAULO"), QStringLiteral("3550308"), QStringLiteral("SP")}));
    gravaCompleto(f, CnpjA);
    EXPECT_EQ(linhaFornecedor(db(), CnpjA, todas),
              (QStringList{CnpjA, QStringLiteral("110042490114"), QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA"),
                           QStringLiteral("12345"), QStringLiteral("RUA DA CONSOLACAO"), QStringLiteral("SALA 4"),
                           QStringLiteral("900"), QStringLiteral("CONSOLACAO"), QStringLiteral("SÃO PAULO"),
                           QStringLiteral("SP"), QStringLiteral("3550308"), QStringLiteral("01.302-000"),
                           QStringLiteral("(11) 3232-1000"), QStringLiteral("(11) 3232-1000"), QStringLiteral("MARIA"),
                           QStringLiteral("compras@bv.com.br"), QStringLiteral("123456789"), QStringLiteral("<null>")}));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    // After the save: empty boxes and the three defaults.
    EXPECT_TRUE(f.cnpj.isEmpty() && f.rs.isEmpty() && f.fax.isEmpty());
    EXPECT_EQ(f.cidade, QStringLiteral("SÃO PAULO"));

    // Purchase entry finds the supplier by the digits of the invoice's CNPJ.
    const QString daNota = QStringLiteral("11.222.333/0001-81");
    QString digitos;
    for (const QChar c : daNota)
        if (c.isDigit())
            digitos += c;
    EXPECT_EQ(linhaFornecedor(db(), digitos, {QStringLiteral("RS"), QStringLiteral("IE"), QStringLiteral("UF")}),
              (QStringList{QStringLiteral("DISTRIBUIDORA BOA VISTA LTDA"), QStringLiteral("110042490114"),
                           QStringLiteral("SP")}));
}

// The optional columns are written only when their box is not blank: an emptied "I.M.:" keeps the
// stored IM, a Null Complemento keeps what the box showed, a mobile phone keeps its mask, a
// half-typed CEP or phone counts as empty, and the other supplier's row does not change.
TEST_F(CadastroFornecedorTeste, FornecedorExistenteSoMudaOQueFoiDigitado) {
    CadastroFornecedor f(a.ctx);
    gravaCompleto(f, CnpjB);
    executaSql(db(), QStringLiteral("INSERT INTO Tb_Fornecedor (CNPJ, RS, IM, Complemento, CEP, Fax) VALUES "
                                    "(?, 'ATACADO SUL', '777', NULL, '04.001-000', '(11) 5555-0000')"),
               {CnpjA});
    const QStringList outro = linhaFornecedor(db(), CnpjB, todas);

    f.cnpj = CnpjB;
    ASSERT_TRUE(f.Pesquisa_Dados());
    EXPECT_EQ(f.complemento, QStringLiteral("SALA 4"));
    f.cnpj = CnpjA;
    ASSERT_TRUE(f.Pesquisa_Dados());
    EXPECT_TRUE(f.existente());
    EXPECT_EQ(f.rs, QStringLiteral("ATACADO SUL"));
    EXPECT_EQ(f.complemento, QStringLiteral("SALA 4")) << "a Null column leaves its box as it was";
    EXPECT_EQ(f.cep, QStringLiteral("04001000"));

    f.im.clear();
    f.complemento = QStringLiteral("   ");
    f.cep = QStringLiteral("0400");
    f.fone = QStringLiteral("11987654321");
    f.Msk_Fone_LostFocus();
    ASSERT_TRUE(f.Cmd_Gravar_Click());
    EXPECT_EQ(linhaFornecedor(db(), CnpjA, {QStringLiteral("IM"), QStringLiteral("Complemento"), QStringLiteral("CEP"),
                                            QStringLiteral("Fone"), QStringLiteral("Fax")}),
              (QStringList{QStringLiteral("777"), QStringLiteral("<null>"), QStringLiteral("04.001-000"),
                           QStringLiteral("(11) 98765-4321"), QStringLiteral("(11) 98765-4321")}));
    EXPECT_EQ(linhaFornecedor(db(), CnpjB, todas), outro);
    EXPECT_EQ(fornecedoresGravados(db()), 2);

    // An empty phone leaves a typed fax alone.
    f.fax = QStringLiteral("1140041234");
    f.fone.clear();
    f.Msk_Fone_LostFocus();
    EXPECT_EQ(f.fax, QStringLiteral("1140041234"));
}

// A CNPJ not on file, typed after one that is: the boxes go back to the defaults, so only the
// defaults and what was typed afterwards are stored under it.
TEST_F(CadastroFornecedorTeste, CnpjNovoDepoisDeUmExistenteNaoHerdaOsDados) {
    CadastroFornecedor f(a.ctx);
    gravaCompleto(f, CnpjA);
    f.cnpj = CnpjA;
    ASSERT_TRUE(f.Pesquisa_Dados());
    ASSERT_EQ(f.endereco, QStringLiteral("RUA DA CONSOLACAO"));
    f.cnpj = CnpjB;
    ASSERT_TRUE(f.Pesquisa_Dados());
    EXPECT_FALSE(f.existente());
    EXPECT_EQ(f.cnpj, CnpjB);
    f.rs = QStringLiteral("NOVO FORNECEDOR");
    ASSERT_TRUE(f.Cmd_Gravar_Click());
    EXPECT_EQ(linhaFornecedor(db(), CnpjB, todas),
              (QStringList{CnpjB, QString(), QStringLiteral("NOVO FORNECEDOR"), QStringLiteral("<null>"),
                           QStringLiteral("<null>"), QStringLiteral("<null>"), QStringLiteral("<null>"),
                           QStringLiteral("<null>"), QStringLiteral("SÃO PAULO"), QStringLiteral("SP"),
                           QStringLiteral("3550308"), QStringLiteral("<null>"), QStringLiteral("<null>"),
                           QStringLiteral("<null>"), QStringLiteral("<null>"), QStringLiteral("<null>"),
                           QStringLiteral("<null>"), QStringLiteral("<null>")}));
}

TEST_F(CadastroFornecedorTeste, CnpjInvalidoNaoGravaNada) {
    const QString casos[] = {QString(), QStringLiteral("11222333000180"), QStringLiteral("00000000000000"),
                             QStringLiteral("1122233300018"), QStringLiteral("11111111111111")};
    for (const QString& cnpj : casos) {
        SCOPED_TRACE(cnpj.toStdString());
        a.msg.caixas.clear();
        CadastroFornecedor f(a.ctx);
        f.cnpj = cnpj;
        ASSERT_TRUE(f.Pesquisa_Dados());
        f.rs = QStringLiteral("QUALQUER");
        EXPECT_FALSE(f.Cmd_Gravar_Click());
        EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("CNPJ Inválido")});
        EXPECT_EQ(f.rs, QStringLiteral("QUALQUER")) << "what was typed stays in the boxes";
        EXPECT_EQ(fornecedoresGravados(db()), 0);
    }
}

// A write the database refuses is reported, nothing is stored and the boxes keep what was typed;
// once the database takes it, the next save stores the row once.
TEST_F(CadastroFornecedorTeste, GravacaoRecusadaAvisaENaoPerdeODigitado) {
    executaSql(db(), QStringLiteral("CREATE TRIGGER TR_Recusa BEFORE INSERT ON Tb_Fornecedor BEGIN "
                                    "SELECT RAISE(ABORT, 'arquivo bloqueado'); END"));
    CadastroFornecedor f(a.ctx);
    f.cnpj = CnpjA;
    ASSERT_TRUE(f.Pesquisa_Dados());
    f.rs = QStringLiteral("RECUSADO");
    EXPECT_FALSE(f.Cmd_Gravar_Click());
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Erro ao Gravar Dados")});
    EXPECT_EQ(f.rs, QStringLiteral("RECUSADO"));
    EXPECT_EQ(fornecedoresGravados(db()), 0);
    executaSql(db(), QStringLiteral("DROP TRIGGER TR_Recusa"));
    EXPECT_TRUE(f.Cmd_Gravar_Click());
    EXPECT_EQ(fornecedoresGravados(db()), 1);
}

// The window as an operator types: keys to the top-level window, Tab between the boxes.
TEST_F(CadastroFornecedorTeste, JanelaPeloTeclado) {
    CadastroFornecedor f(a.ctx);
    Frm_Fornecedor janela(f);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    ASSERT_TRUE(janela.Msk_CNPJ->hasFocus());
    EXPECT_EQ(janela.Txt_Cidade->text(), QStringLiteral("SÃO PAULO"));

    digitaFornecedor(w, QStringLiteral("11a222333000181"));
    EXPECT_EQ(janela.Msk_CNPJ->text(), QStringLiteral("11.222.333/0001-81"));
    QTest::keyClick(w, Qt::Key_Tab); // the lookup: not on file
    EXPECT_FALSE(f.existente());
    ASSERT_TRUE(janela.Msk_IE->hasFocus());
    digitaFornecedor(w, QStringLiteral("11x0042"));
    QTest::keyClick(w, Qt::Key_Tab);
    digitaFornecedor(w, QStringLiteral("9a8b7")); // I.M.: letters never appear
    EXPECT_EQ(janela.Txt_IM->text(), QStringLiteral("987"));
    QTest::keyClick(w, Qt::Key_Tab);
    digitaFornecedor(w, QStringLiteral("casa d'agua 50%"));
    EXPECT_EQ(janela.Txt_RS->text(), QStringLiteral("CASA D'AGUA 50%"));
    janela.Msk_Fone->setFocus(Qt::TabFocusReason);
    QApplication::processEvents(); // the box selects its text on entry, as before a first key
    digitaFornecedor(w, QStringLiteral("1132321000"));
    QTest::keyClick(w, Qt::Key_Tab);
    EXPECT_EQ(janela.Msk_Fax->text(), QStringLiteral("(11) 3232-1000"));

    janela.Cmd_Gravar->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linhaFornecedor(db(), CnpjA, {QStringLiteral("IE"), QStringLiteral("IM"), QStringLiteral("RS"),
                                            QStringLiteral("Fax")}),
              (QStringList{QStringLiteral("110042"), QStringLiteral("987"), QStringLiteral("CASA D'AGUA 50%"),
                           QStringLiteral("(11) 3232-1000")}));
    EXPECT_TRUE(janela.Msk_CNPJ->hasFocus());
    EXPECT_EQ(janela.Txt_RS->text(), QString());
    EXPECT_EQ(janela.Txt_UF->text(), QStringLiteral("SP"));

    // Typing the stored CNPJ again fills the boxes.
    digitaFornecedor(w, CnpjA);
    QTest::keyClick(w, Qt::Key_Tab);
    EXPECT_TRUE(f.existente());
    EXPECT_EQ(janela.Txt_RS->text(), QStringLiteral("CASA D'AGUA 50%"));
    janela.Cmd_Sair->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_FALSE(janela.isVisible());
}

// A photograph of the window with a supplier on screen (scripts/screenshot-teste.sh).
TEST_F(CadastroFornecedorTeste, Fotografia) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_FORNECEDOR");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_FORNECEDOR não definido";
    CadastroFornecedor f(a.ctx);
    gravaCompleto(f, CnpjA);
    f.cnpj = CnpjA;
    ASSERT_TRUE(f.Pesquisa_Dados());
    Frm_Fornecedor janela(f);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QTest::qWait(100);
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/fornecedor.png")));
}

} // namespace
} // namespace lumivo::teste
