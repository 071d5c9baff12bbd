// The accountant's record: the checks in their order, the mended checks of CPF, CNPJ and CEP, a
// save and reload through the window's keys, cleared optional columns, two rows, a database
// refusal, the server and local copies in network mode and the start-up's copy of the whole row.
#include "fiscalmenu/Contador.h"
#include "fiscalmenu/ui/Frm_Contador.h"

#include "base/AtualizaBD.h"
#include "base/ParametrosRede.h"
#include "base/ParametrosRedeFixture.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {
// Helper names of this file only: the test build may compile several test files in one unit.
namespace cadastro_contador {

using namespace lumivo;
using namespace lumivo::teste;

void preenche(CadastroContador& c) {
    c.nome = QStringLiteral("JOSÉ CONTADOR");
    c.cpf = QStringLiteral("12345678909");
    c.crc = QStringLiteral("SP-123.456/O-7");
    c.cnpj = QStringLiteral("11222333000181");
    c.endereco = QStringLiteral("AV PAULISTA");
    c.numero = QStringLiteral("1000");
    c.complemento = QStringLiteral("SALA 5");
    c.bairro = QStringLiteral("BELA VISTA");
    c.codMunicipio = QStringLiteral("3550308");
    c.uf = QStringLiteral("SP");
    c.cep = QStringLiteral("01310100");
    c.fone = QStringLiteral("1132323232");
    c.fax = QStringLiteral("1132323233");
    c.email = QStringLiteral("jose@contab.com.br");
}

// The row as stored, column=value, Null as NULL.
QString linhaContador(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT NOME, CPF, CRC, CNPJ, ENDERECO, NUMERO, COMPL, BAIRRO, COD_UF, UF, CEP, FONE, "
                               "FAX, EMAIL, (SELECT COUNT(*) FROM Tb_Contador) FROM Tb_Contador ORDER BY ID_Contador")) ||
        !q.next())
        return QStringLiteral("<sem linha>");
    QStringList s;
    for (int i = 0; i < 15; ++i)
        s << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
    return s.join(u'|');
}

const QString kLinhaCompleta = QStringLiteral("JOSÉ CONTADOR|12345678909|SP-123.456/O-7|11222333000181|AV PAULISTA|1000|"
                                              "SALA 5|BELA VISTA|3550308|SP|01310100|1132323232|1132323233|"
                                              "jose@contab.com.br|1");

// The server rows the start-up reader needs besides the accountant's.
void servidorDoInicio(const QSqlDatabase& srv) {
    executaSql(srv, QStringLiteral("INSERT INTO Tb_ConVendas (FANTASIA, ENDERECO1, FONE, RODAPE1, RODAPE2, "
                                   "Cupom_Adicional, bProdutos, dVias, bServico, iTaxa, bEstoque) VALUES "
                                   "('LOJA', 'RUA', '1133334444', 'OBRIGADO', 'VOLTE', 1, 1, 3, 0, 0, 0)"));
    executaSql(srv, QStringLiteral("INSERT INTO Tb_SoftWare (NLaudo) VALUES ('LAUDO-0042')"));
    empresaNoServidor(srv);
}

struct AmbienteContador {
    AmbienteContador() { a.g.TituloSistema = QStringLiteral("Lumivo PDV"); }
    AmbienteTeste a;
};

// Filling the boxes one by one in the checks' order: each state shows the next check's message.
TEST(CadastroContador, ChecagensNaOrdem) {
    AmbienteContador t;
    CadastroContador c(t.a.ctx);
    const std::vector<std::pair<std::function<void()>, const char*>> passos{
        {[&] { c.nome = QStringLiteral("  "); }, "Nome do Contador Inválido !"},
        {[&] { c.nome = QStringLiteral("ANA"); }, "Número CRC do Contador Inválido !"},
        {[&] { c.crc = QStringLiteral("GO-1"); }, "Endereço Inválido !"},
        {[&] { c.endereco = QStringLiteral("RUA"); }, "Número Inválido !"},
        {[&] { c.numero = QStringLiteral("1"); }, "Código do municipio Inválido !"},
        {[&] { c.codMunicipio = QStringLiteral("5208707"); }, "Bairro Inválido !"},
        {[&] { c.bairro = QStringLiteral("CENTRO"); }, "UF Inválido !"},
        {[&] { c.uf = QStringLiteral("GO"); }, "CPF do Contador Inválido !"},
        {[&] { c.cpf = QStringLiteral("12345678909"); }, "CEP Inválido !"},
        {[&] { c.cep = QStringLiteral("74000000"); }, "Telefone Inválido !"},
        {[&] { c.fone = QStringLiteral("6232320000"); }, "Número do Fax Inválido !"},
        {[&] { c.fax = QStringLiteral("6232320001"); }, nullptr},
    };
    for (const auto& [passo, mensagem] : passos) {
        passo();
        t.a.msg.caixas.clear();
        const bool ok = c.ValidaDados();
        SCOPED_TRACE(mensagem ? mensagem : "aceito");
        EXPECT_EQ(ok, mensagem == nullptr);
        EXPECT_EQ(t.a.msg.textos(), mensagem ? QStringList{QString::fromUtf8(mensagem)} : QStringList());
        if (mensagem) {
            EXPECT_EQ(t.a.msg.caixas.value(0).icone, Icone::Critico);
            EXPECT_EQ(t.a.msg.caixas.value(0).titulo, QStringLiteral("Lumivo PDV"));
        }
    }
}

// CPF and CNPJ need all their digits and right check digits, the CEP its eight digits.
TEST(CadastroContador, DocumentosInteirosEValidos) {
    const struct {
        const char* campo;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"cpf", "123", "CPF do Contador Inválido !"},
        {"cpf", "12345678900", "CPF do Contador Inválido !"},
        {"cpf", "11111111111", "CPF do Contador Inválido !"},
        {"cep", "0131010", "CEP Inválido !"},
        {"cnpj", "1122233300018", "CNPJ do Contador Inválido !"},
        {"cnpj", "11222333000180", "CNPJ do Contador Inválido !"},
        {"cnpj", "", nullptr},
        {"cnpj", "11222333000181", nullptr},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.campo) + " " + k.valor);
        AmbienteContador t;
        CadastroContador c(t.a.ctx);
        preenche(c);
        const QString v = QString::fromLatin1(k.valor);
        QString& campo = k.campo == std::string("cpf") ? c.cpf : k.campo == std::string("cep") ? c.cep : c.cnpj;
        campo = v;
        EXPECT_EQ(c.ValidaDados(), k.mensagem == nullptr);
        EXPECT_EQ(t.a.msg.textos(), k.mensagem ? QStringList{QString::fromUtf8(k.mensagem)} : QStringList());
    }
}

// Typed through the window's keys: capitals where the window makes them, digits into the masks;
// saved, shown again in their masks, then the complement and the CNPJ cleared in the row.
TEST(CadastroContador, GravaERecarregaPelaJanela) {
    AmbienteContador t;
    {
        Frm_Contador janela(t.a.ctx);
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        QWindow* w = janela.windowHandle();
        const auto teclar = [w](const QString& texto) {
            for (const QChar ch : texto)
                QTest::keyClick(w, ch.toLatin1());
            QTest::keyClick(w, Qt::Key_Tab);
        };
        const auto caixa = [&janela](const char* nome) { return janela.findChild<QLineEdit*>(QLatin1String(nome)); };
        ASSERT_TRUE(caixa("Text1")->hasFocus());
        for (const char* texto : {"jose contador", "12345678909", "sp-123.456/o-7", "11222333000181", "av paulista",
                                  "1000", "sala 5", "bela vista", "3550308", "spx", "01310100", "1132323232",
                                  "1132323233", "jose@contab.com.br"})
            teclar(QString::fromLatin1(texto));
        EXPECT_EQ(caixa("Text1")->text(), QStringLiteral("JOSE CONTADOR"));
        EXPECT_EQ(caixa("Text8")->text(), QStringLiteral("SP"));
        EXPECT_EQ(caixa("Text6")->text(), QStringLiteral("3550308"));
        EXPECT_EQ(caixa("Text9")->text(), QStringLiteral("jose@contab.com.br"));
        // After the e-mail the focus is on "&Gravar".
        ASSERT_TRUE(janela.findChild<QPushButton*>(QStringLiteral("Command1"))->hasFocus());
        QTest::keyClick(w, Qt::Key_Space);
        EXPECT_EQ(t.a.msg.textos(), QStringList{QStringLiteral("Dados Gravados com Sucesso !")});
        EXPECT_EQ(t.a.msg.caixas.value(0).icone, Icone::Informacao);
        // The window stays, with what was typed.
        EXPECT_TRUE(janela.isVisible());
        EXPECT_EQ(caixa("Text5")->text(), QStringLiteral("SALA 5"));
    }
    EXPECT_EQ(linhaContador(t.a.pasta.banco()),
              QStringLiteral("JOSE CONTADOR|12345678909|SP-123.456/O-7|11222333000181|AV PAULISTA|1000|SALA 5|"
                             "BELA VISTA|3550308|SP|01310100|1132323232|1132323233|jose@contab.com.br|1"));

    Frm_Contador janela(t.a.ctx);
    const auto caixa = [&janela](const char* nome) { return janela.findChild<QLineEdit*>(QLatin1String(nome)); };
    EXPECT_EQ(caixa("MaskEdBox1")->displayText(), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(caixa("MaskEdBox2")->displayText(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(caixa("MaskEdBox3")->displayText(), QStringLiteral("01.310-100"));
    EXPECT_EQ(caixa("MaskEdBox4")->displayText(), QStringLiteral("(11) 3232-3232"));
    EXPECT_EQ(caixa("Text2")->text(), QStringLiteral("SP-123.456/O-7"));
    caixa("Text5")->clear();
    caixa("MaskEdBox2")->clear();
    caixa("Text9")->clear();
    EXPECT_EQ(caixa("MaskEdBox2")->displayText(), QStringLiteral("__.___.___/____-__"));
    janela.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(linhaContador(t.a.pasta.banco()),
              QStringLiteral("JOSE CONTADOR|12345678909|SP-123.456/O-7|NULL|AV PAULISTA|1000|NULL|BELA VISTA|3550308|SP|"
                             "01310100|1132323232|1132323233||1"));
}

TEST(CadastroContador, DuasLinhasJanelaVaziaEGravaNaPrimeira) {
    AmbienteContador t;
    const QSqlDatabase db = t.a.pasta.banco();
    executaSql(db, QStringLiteral("INSERT INTO Tb_Contador (NOME, CPF) VALUES ('PRIMEIRO', '1')"));
    executaSql(db, QStringLiteral("INSERT INTO Tb_Contador (NOME, CPF) VALUES ('SEGUNDO', '2')"));
    CadastroContador c(t.a.ctx);
    ASSERT_TRUE(c.MostraDados());
    EXPECT_TRUE(c.nome.isEmpty());
    preenche(c);
    ASSERT_TRUE(c.Command1_Click());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT NOME FROM Tb_Contador ORDER BY ID_Contador")));
    QStringList nomes;
    while (q.next())
        nomes << q.value(0).toString();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("JOSÉ CONTADOR"), QStringLiteral("SEGUNDO")}));
}

// A refused write says so and keeps what was typed; nothing claims success.
TEST(CadastroContador, RecusaDoBancoMantemCaixas) {
    AmbienteContador t;
    executaSql(t.a.pasta.banco(), QStringLiteral("DROP TABLE Tb_Contador"));
    CadastroContador c(t.a.ctx);
    preenche(c);
    EXPECT_FALSE(c.Command1_Click());
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_TRUE(t.a.msg.textos().at(0).startsWith(QStringLiteral("Erro ao Gravar Dados\r\n")));
    EXPECT_EQ(t.a.msg.caixas.at(0).icone, Icone::Critico);
    EXPECT_EQ(c.nome, QStringLiteral("JOSÉ CONTADOR"));
    EXPECT_EQ(c.cpf, QStringLiteral("12345678909"));
}

// A file made when the table held only CNPJ and CPF gets the window's columns at the connect
// step, whatever version its other upgrades have reached; its row is kept.
TEST(CadastroContador, ArquivoAntigoGanhaAsColunas) {
    AmbienteContador t;
    const QSqlDatabase db = t.a.pasta.banco();
    executaSql(db, QStringLiteral("DROP TABLE Tb_Contador"));
    executaSql(db, QStringLiteral("CREATE TABLE Tb_Contador (ID_Contador INTEGER PRIMARY KEY, CNPJ VARCHAR(14), "
                                  "CPF VARCHAR(11))"));
    executaSql(db, QStringLiteral("INSERT INTO Tb_Contador (CNPJ, CPF) VALUES (NULL, '12345678909')"));
    executaSql(db, QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = '3'"));
    Banco::fecharTodas();
    Funcoes_Genericas::AtualizaBDLocal(t.a.ctx);
    const QStringList colunas = Banco::colunas(t.a.pasta.banco(), QStringLiteral("Tb_Contador"));
    for (const char* c : {"NOME", "CRC", "ENDERECO", "NUMERO", "COMPL", "BAIRRO", "COD_UF", "UF", "CEP", "FONE", "FAX",
                          "EMAIL"})
        EXPECT_TRUE(colunas.contains(QLatin1String(c))) << c;
    CadastroContador c(t.a.ctx);
    ASSERT_TRUE(c.MostraDados());
    EXPECT_EQ(c.cpf, QStringLiteral("12345678909"));
}

// Network mode: saved on the server and in the local copy, read back from the server; with the
// server silent, the local copy alone. The start-up copies the server's whole row.
TEST(CadastroContador, ServidorECopiaLocal) {
    LUMIVO_EXIGE_SERVIDOR();
    Terminal t(Servidor::Respondendo, true);
    ASSERT_TRUE(t.srv->ok()) << t.srv->erro().toStdString();
    int pings = 0;
    bool responde = true;
    CadastroContador::Etapas etapas{[&](Contexto& ctx) {
        ++pings;
        ctx.g->StatusServidor = responde ? 0 : 11010;
    }};
    {
        CadastroContador c(t.ctx(), etapas);
        preenche(c);
        ASSERT_TRUE(c.Command1_Click()) << t.a.msg.textos().join(u'|').toStdString();
    }
    EXPECT_EQ(linhaContador(t.servidor()), kLinhaCompleta);
    EXPECT_EQ(linhaContador(t.local()), kLinhaCompleta);
    executaSql(t.servidor(), QStringLiteral("UPDATE Tb_Contador SET NOME = 'DO SERVIDOR'"));
    {
        CadastroContador c(t.ctx(), etapas);
        ASSERT_TRUE(c.MostraDados());
        EXPECT_EQ(c.nome, QStringLiteral("DO SERVIDOR"));
    }
    responde = false;
    {
        CadastroContador c(t.ctx(), etapas);
        ASSERT_TRUE(c.MostraDados());
        EXPECT_EQ(c.nome, QStringLiteral("JOSÉ CONTADOR"));
        c.bairro = QStringLiteral("CENTRO");
        ASSERT_TRUE(c.Command1_Click());
    }
    EXPECT_TRUE(linhaContador(t.local()).contains(QStringLiteral("|CENTRO|")));
    EXPECT_FALSE(linhaContador(t.servidor()).contains(QStringLiteral("|CENTRO|")));

    // The start-up reader takes the server's row into the local copy, every column.
    executaSql(t.local(), QStringLiteral("DELETE FROM Tb_Contador"));
    servidorDoInicio(t.servidor());
    t.a.msg.caixas.clear();
    Funcoes_Genericas::LeParametrosBDRede(t.ctx());
    EXPECT_EQ(t.a.msg.textos(), QStringList());
    EXPECT_EQ(linhaContador(t.local()), QString(kLinhaCompleta).replace(QStringLiteral("JOSÉ CONTADOR"),
                                                                        QStringLiteral("DO SERVIDOR")));
}

// A save made while the server was away is newer than the server's row: the next start-up keeps
// it in the local copy and gives it to the server, where the readers find it.
TEST(CadastroContador, InicioMantemACopiaMaisNova) {
    LUMIVO_EXIGE_SERVIDOR();
    Terminal t(Servidor::Respondendo, true);
    ASSERT_TRUE(t.srv->ok()) << t.srv->erro().toStdString();
    bool responde = true;
    CadastroContador::Etapas etapas{[&](Contexto& ctx) { ctx.g->StatusServidor = responde ? 0 : 11010; }};
    t.a.relogio.definir(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    {
        CadastroContador c(t.ctx(), etapas);
        preenche(c);
        ASSERT_TRUE(c.Command1_Click()) << t.a.msg.textos().join(u'|').toStdString();
    }
    responde = false;
    t.a.relogio.definir(QDateTime(QDate(2026, 12, 2), QTime(9, 0)));
    {
        CadastroContador c(t.ctx(), etapas);
        ASSERT_TRUE(c.MostraDados());
        c.bairro = QStringLiteral("CENTRO");
        ASSERT_TRUE(c.Command1_Click());
    }
    servidorDoInicio(t.servidor());
    t.a.msg.caixas.clear();
    Funcoes_Genericas::LeParametrosBDRede(t.ctx());
    EXPECT_EQ(t.a.msg.textos(), QStringList());
    const QString novo = QString(kLinhaCompleta).replace(QStringLiteral("BELA VISTA"), QStringLiteral("CENTRO"));
    EXPECT_EQ(linhaContador(t.local()), novo);
    EXPECT_EQ(linhaContador(t.servidor()), novo);

    // The server's row saved later is the one a later start-up copies.
    responde = true;
    t.a.relogio.definir(QDateTime(QDate(2026, 12, 3), QTime(9, 0)));
    {
        CadastroContador c(t.ctx(), etapas);
        ASSERT_TRUE(c.MostraDados());
        c.bairro = QStringLiteral("JARDINS");
        ASSERT_TRUE(c.Command1_Click());
    }
    executaSql(t.local(), QStringLiteral("UPDATE Tb_Contador SET BAIRRO = 'VELHO', Alterado = ?"),
               {QDateTime(QDate(2026, 11, 30), QTime(9, 0))});
    Funcoes_Genericas::LeParametrosBDRede(t.ctx());
    EXPECT_TRUE(linhaContador(t.local()).contains(QStringLiteral("|JARDINS|")));
}

} // namespace cadastro_contador
} // namespace

namespace {
namespace cadastro_contador {

// Pictures for scripts/screenshot-contador.sh: empty on first use, and filled from a saved row.
TEST(CadastroContador, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    AmbienteContador t;
    {
        Frm_Contador janela(t.a.ctx);
        janela.show();
        QApplication::processEvents();
        EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Contador.png")));
    }
    CadastroContador c(t.a.ctx);
    preenche(c);
    ASSERT_TRUE(c.Command1_Click());
    Frm_Contador janela(t.a.ctx);
    janela.show();
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Contador-gravado.png")));
}

} // namespace cadastro_contador
} // namespace
