// Schema upgrades on real databases: an old local file, a half-upgraded one, one whose company
// table has no row and the file the program comes with, each run twice with nothing changed by
// the second run; the server list on a real PostgreSQL database; a server that is not there.
#include "base/AtualizaBD.h"
#include "base/ParametrosBD.h"
#include "support/Fixtures.h"

#include <QSqlQuery>
#include <QTcpServer>

using namespace lumivo;
using namespace lumivo::teste;
namespace FG = lumivo::Funcoes_Genericas;

namespace {

void exec(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// Every table with its columns and rows, to compare a database before and after a run.
QStringList retrato(const QSqlDatabase& db) {
    QStringList r;
    QStringList tabelas = db.tables();
    tabelas.sort(Qt::CaseInsensitive);
    for (const QString& t : std::as_const(tabelas)) {
        r << t + QStringLiteral(" (") + Banco::colunas(db, t).join(QLatin1Char(',')) + QLatin1Char(')');
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM ") + t);
        QStringList linhas;
        while (q.next()) {
            QStringList l;
            for (int i = 0; i < q.record().count(); ++i)
                l << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            linhas << l.join(QLatin1Char('|'));
        }
        linhas.sort();
        r << linhas;
    }
    return r;
}

QStringList valores(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList r;
    while (q.next())
        r << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    return r;
}

class AtualizaBDLocalTest : public ::testing::Test {
protected:
    void SetUp() override {
        FG::definirImpressoraPadrao([] { return QStringLiteral("Impressora d'Caixa"); });
    }
    void TearDown() override { FG::definirImpressoraPadrao({}); }

    QSqlDatabase db() { return a.pasta.banco(); }

    // The tables of a file from before the upgrades, in place of what the scripts made.
    void arquivoAntigo() {
        QSqlDatabase d = db();
        for (const char* t : {"Tb_Usuario", "Tb_ItemXCupom", "Tb_Cupom", "Tb_NFiscal", "Tb_Configuracao_NFCe",
                              "Tb_ConVendas"})
            exec(d, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QString::fromLatin1(t)));
        exec(d, QStringLiteral("CREATE TABLE Tb_Usuario (ID_Usuario INTEGER PRIMARY KEY, Razao VARCHAR(60))"));
        exec(d, QStringLiteral("CREATE TABLE Tb_ItemXCupom (Id_Item INTEGER PRIMARY KEY, QD DOUBLE PRECISION)"));
        exec(d, QStringLiteral("CREATE TABLE Tb_Cupom (Cod_Cupom INTEGER PRIMARY KEY, CCF INTEGER)"));
        exec(d, QStringLiteral("CREATE TABLE Tb_NFiscal (ID INTEGER PRIMARY KEY, Data DATE)"));
        exec(d, QStringLiteral("CREATE TABLE Tb_Configuracao_NFCe (ID INTEGER PRIMARY KEY, Serie VARCHAR(3))"));
        exec(d, QStringLiteral("CREATE TABLE Tb_ConVendas (ID_ConVendas INTEGER PRIMARY KEY, FANTASIA VARCHAR(60))"));
        exec(d, QStringLiteral("INSERT INTO Tb_Configuracao_NFCe (Serie) VALUES ('001')"));
        exec(d, QStringLiteral("INSERT INTO Tb_ItemXCupom (QD) VALUES (2)"));
    }
    void comEmpresa() {
        exec(db(), QStringLiteral("INSERT INTO Tb_Usuario (Razao) VALUES ('LOJA')"));
        exec(db(), QStringLiteral("INSERT INTO Tb_Usuario (Razao) VALUES ('FILIAL')"));
    }
    void atualizar() { FG::AtualizaBDLocal(a.ctx); }
    // Runs the upgrade twice: the second run changes nothing.
    void duasVezes() {
        atualizar();
        const QStringList depois = retrato(db());
        atualizar();
        EXPECT_EQ(retrato(db()), depois);
    }
    void todasAsColunas() {
        const QSqlDatabase d = db();
        const QStringList itens = Banco::colunas(d, QStringLiteral("Tb_ItemXCupom"));
        for (const char* c : {"CBENEF", "CST_IPI", "CST_PIS", "CST_COFINS", "BMOV", "DEP", "ESTOQUE_BAIXADO"})
            EXPECT_TRUE(itens.contains(QString::fromLatin1(c))) << c;
        const QStringList nfce = Banco::colunas(d, QStringLiteral("Tb_Configuracao_NFCe"));
        for (const char* c : {"FISCAL_CONFIRMAR", "NFISCAL_CONFIRMAR", "IMPRESSORA_NFISCAL"})
            EXPECT_TRUE(nfce.contains(QString::fromLatin1(c))) << c;
        const QStringList cupom = Banco::colunas(d, QStringLiteral("Tb_Cupom"));
        for (const char* c : {"CST_PIS", "CST_COFINS", "OP_CAIXA", "ID_PEDIDO", "VENDEDOR"})
            EXPECT_TRUE(cupom.contains(QString::fromLatin1(c))) << c;
        const QStringList nf = Banco::colunas(d, QStringLiteral("Tb_NFiscal"));
        for (const char* c : {"FINALIDADE", "Z", "DESCRICAO", "VALOR"})
            EXPECT_TRUE(nf.contains(QString::fromLatin1(c))) << c;
        EXPECT_TRUE(Banco::colunas(d, QStringLiteral("Tb_ConVendas")).contains(QStringLiteral("TELAVENDA")));
    }

    AmbienteTeste a;
};

TEST_F(AtualizaBDLocalTest, ArquivoAntigoRecebeAListaInteiraEAVersaoAtual) {
    arquivoAntigo();
    comEmpresa();
    duasVezes();
    todasAsColunas();
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT Versao_Dados_Lumivo FROM Tb_Usuario")),
              (QStringList{QString::number(FG::VersaoAtualDados), QString::number(FG::VersaoAtualDados)}));
    // The printer name goes in as a value: the apostrophe is stored as it is.
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT Impressora_NFiscal FROM Tb_Configuracao_NFCe")),
              QStringList{QStringLiteral("Impressora d'Caixa")});
    EXPECT_EQ(FG::VersaoDados(db()), FG::VersaoAtualDados);
}

// Items recorded while a whole-number rate was read as hundredths ("0018" for 18 %) are mended
// from their slot's rate, whatever the version; every other ST stays, and a second run changes
// nothing.
TEST_F(AtualizaBDLocalTest, TaxaInteiraGravadaEmCentesimosEhCorrigida) {
    QSqlDatabase d = db();
    exec(d, QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = '1'"));
    exec(d, QStringLiteral("DELETE FROM PARAMETROS WHERE DESCRICAO LIKE 'ALIQUOTA%'"));
    for (const char* linha : {"('ALIQUOTA1', 'T18,00')", "('ALIQUOTA2', 'T07,00')", "('ALIQUOTA3', 'T12,00')",
                              "('ALIQUOTA4', 'S04,50')", "('ALIQUOTA5', 'T1800')", "('ALIQUOTA6', '')"})
        exec(d, QStringLiteral("INSERT INTO PARAMETROS (DESCRICAO, VALOR) VALUES %1").arg(QLatin1String(linha)));
    struct Item {
        const char* tpSt;
        const char* st;
        const char* corrigido;
    };
    const Item itens[] = {
        {"T01", "0018", "1800"}, // 18 % read as hundredths
        {"T02", "0007", "0700"}, // 7 %
        {"01", "0018", "1800"},  // slot without its type letter
        {"T01", "1800", "1800"}, // already right
        {"T03", "0018", "0018"}, // not the wrong form of this slot's 12 %
        {"S04", "0450", "0450"}, // 4,5 % was always right
        {"T05", "1800", "1800"}, // Daruma's hundredths
        {"F", "F", "F"},
        {"T06", "0000", "0000"},
    };
    int id = 1;
    for (const Item& i : itens)
        exec(d, QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, Id_Item, Tp_ST, ST) VALUES (1, %1, '%2', '%3')")
                    .arg(id++)
                    .arg(QLatin1String(i.tpSt), QLatin1String(i.st)));
    duasVezes();
    QStringList esperado;
    for (const Item& i : itens)
        esperado << QString::fromLatin1(i.corrigido);
    EXPECT_EQ(valores(d, QStringLiteral("SELECT ST FROM Tb_ItemXCupom ORDER BY Id_Item")), esperado);
    EXPECT_EQ(FG::VersaoDados(d), FG::VersaoAtualDados);
}

// A file made before the program kept the Yanco count of fiscal receipts, the queue of billed
// marks waiting for the server, the orders of a receipt, or a cancelled billed item's stock waiting
// for the server (with its key), gets the table with the schema scripts' columns, whatever the
// version; a second run changes nothing.
TEST_F(AtualizaBDLocalTest, ArquivoSemContadorCCFRecebeATabela) {
    const struct {
        const char* tabela;
        QStringList colunas;
    } tabelas[] = {{"Tb_ContadorCCF", {QStringLiteral("S_FISCAL"), QStringLiteral("CCF"), QStringLiteral("COO")}},
                   {"Tb_Prevenda_Baixa", {QStringLiteral("ID_PREVENDA"), QStringLiteral("NUMERO"), QStringLiteral("DATA")}},
                   {"Tb_CupomXPedido", {QStringLiteral("COD_CUPOM"), QStringLiteral("ID_PREVENDA"), QStringLiteral("ORDEM")}},
                   {"Tb_EstoqueDevolver",
                    {QStringLiteral("ID"), QStringLiteral("COD_CUPOM"), QStringLiteral("COD_PRODUTO"), QStringLiteral("QD"),
                     QStringLiteral("CHAVE")}}};
    for (const auto& t : tabelas) {
        const QString tabela = QString::fromLatin1(t.tabela);
        ASSERT_EQ(Banco::colunas(db(), tabela), t.colunas) << t.tabela;
        exec(db(), QStringLiteral("DROP TABLE ") + tabela);
    }
    exec(db(), QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = '1'"));
    duasVezes();
    for (const auto& t : tabelas)
        EXPECT_EQ(Banco::colunas(db(), QString::fromLatin1(t.tabela)), t.colunas) << t.tabela;
}

// A file made before the customer and supplier registrations reached the local file gets both
// tables with the scripts' columns and indexes; a table already there keeps its rows.
TEST_F(AtualizaBDLocalTest, ArquivoSemClientesEFornecedorRecebeAsTabelas) {
    QSqlDatabase d = db();
    const QStringList clientes = Banco::colunas(d, QStringLiteral("CLIENTES"));
    const QStringList fornecedor = Banco::colunas(d, QStringLiteral("Tb_Fornecedor"));
    ASSERT_TRUE(clientes.contains(QStringLiteral("MAT_CARTAO")));
    ASSERT_TRUE(fornecedor.contains(QStringLiteral("COD_PAIS")));
    exec(d, QStringLiteral("DROP TABLE CLIENTES"));
    exec(d, QStringLiteral("DROP TABLE Tb_Fornecedor"));
    duasVezes();
    EXPECT_EQ(Banco::colunas(d, QStringLiteral("CLIENTES")), clientes);
    EXPECT_EQ(Banco::colunas(d, QStringLiteral("Tb_Fornecedor")), fornecedor);
    EXPECT_EQ(valores(d, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                        "lower(name) IN ('ix_clientes_cpf', 'ux_fornecedor_cnpj') ORDER BY 1")),
              (QStringList{QStringLiteral("IX_Clientes_CPF"), QStringLiteral("UX_Fornecedor_CNPJ")}));
    // The CNPJ stays unique, and a table already there is not made again.
    exec(d, QStringLiteral("INSERT INTO Tb_Fornecedor (CNPJ, RS) VALUES ('11222333000181', 'A')"));
    QSqlQuery q(d);
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO Tb_Fornecedor (CNPJ, RS) VALUES ('11222333000181', 'B')")));
    atualizar();
    EXPECT_EQ(valores(d, QStringLiteral("SELECT RS FROM Tb_Fornecedor")), QStringList{QStringLiteral("A")});
}

// A file made before purchase units were registered gets their table with the script's columns
// and its unique sigla index; a second run keeps the units registered in between.
TEST_F(AtualizaBDLocalTest, ArquivoSemTabelaDeUnidadesRecebeTabelaEIndiceUnico) {
    const QStringList colunas = Banco::colunas(db(), QStringLiteral("Tb_UN"));
    ASSERT_EQ(colunas, (QStringList{QStringLiteral("SIGLA_UN"), QStringLiteral("NOME_UN")}));
    exec(db(), QStringLiteral("DROP TABLE Tb_UN"));
    duasVezes();
    EXPECT_EQ(Banco::colunas(db(), QStringLiteral("Tb_UN")), colunas);
    exec(db(), QStringLiteral("INSERT INTO Tb_UN (Sigla_UN, Nome_UN) VALUES ('FARDO6', 'FARDO COM 6')"));
    QSqlQuery repetida(db());
    EXPECT_FALSE(repetida.exec(QStringLiteral("INSERT INTO Tb_UN (Sigla_UN, Nome_UN) VALUES ('FARDO6', 'OUTRO')")));
    duasVezes();
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT Nome_UN FROM Tb_UN")), QStringList{QStringLiteral("FARDO COM 6")});
}

TEST_F(AtualizaBDLocalTest, ArquivoMeioAtualizadoCompletaSemPerderOQueJaTinha) {
    arquivoAntigo();
    comEmpresa();
    QSqlDatabase d = db();
    exec(d, QStringLiteral("ALTER TABLE Tb_Usuario ADD COLUMN Versao_Dados_Lumivo VARCHAR(50)"));
    exec(d, QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = '0'"));
    exec(d, QStringLiteral("ALTER TABLE Tb_ConVendas ADD COLUMN TelaVenda INTEGER"));
    exec(d, QStringLiteral("ALTER TABLE Tb_ItemXCupom ADD COLUMN cBenef VARCHAR(255)"));
    exec(d, QStringLiteral("ALTER TABLE Tb_Configuracao_NFCe ADD COLUMN Impressora_NFiscal VARCHAR(255)"));
    exec(d, QStringLiteral("UPDATE Tb_Configuracao_NFCe SET Impressora_NFiscal = 'EPSON TM-T20'"));
    exec(d, QStringLiteral("INSERT INTO Tb_ConVendas (FANTASIA, TelaVenda) VALUES ('LOJA', 12)"));
    duasVezes();
    todasAsColunas();
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT Versao_Dados_Lumivo FROM Tb_Usuario")),
              (QStringList{QString::number(FG::VersaoAtualDados), QString::number(FG::VersaoAtualDados)}));
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT Impressora_NFiscal FROM Tb_Configuracao_NFCe")),
              QStringList{QStringLiteral("EPSON TM-T20")});
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT TelaVenda FROM Tb_ConVendas")), QStringList{QStringLiteral("12")});
}

TEST_F(AtualizaBDLocalTest, EmpresaSemLinhaRodaAListaSemMudarNadaNaSegunda) {
    arquivoAntigo();
    duasVezes();
    todasAsColunas();
    EXPECT_TRUE(Banco::colunas(db(), QStringLiteral("Tb_Usuario")).contains(QStringLiteral("VERSAO_DADOS_LUMIVO")));
    EXPECT_EQ(FG::VersaoDados(db()), 0); // never reaches 1 without a row
}

TEST_F(AtualizaBDLocalTest, VersaoJaMarcadaNaoRepara) {
    arquivoAntigo();
    comEmpresa();
    exec(db(), QStringLiteral("ALTER TABLE Tb_Usuario ADD COLUMN Versao_Dados_Lumivo VARCHAR(50)"));
    exec(db(), QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = '%1'").arg(FG::VersaoAtualDados));
    const QStringList antes = retrato(db());
    atualizar();
    EXPECT_EQ(retrato(db()), antes);
}

TEST_F(AtualizaBDLocalTest, VersaoIlegivelContaComoZero) {
    arquivoAntigo();
    comEmpresa();
    exec(db(), QStringLiteral("ALTER TABLE Tb_Usuario ADD COLUMN Versao_Dados_Lumivo VARCHAR(50)"));
    for (const char* v : {"NULL", "'abc'", "''"}) {
        SCOPED_TRACE(v);
        exec(db(), QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = %1").arg(QString::fromLatin1(v)));
        EXPECT_EQ(FG::VersaoDados(db()), 0);
    }
    atualizar();
    todasAsColunas();
    EXPECT_EQ(FG::VersaoDados(db()), FG::VersaoAtualDados);
}

TEST_F(AtualizaBDLocalTest, SemImpressoraPadraoAListaSegue) {
    FG::definirImpressoraPadrao({});
    arquivoAntigo();
    comEmpresa();
    duasVezes();
    todasAsColunas();
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT Impressora_NFiscal FROM Tb_Configuracao_NFCe")),
              QStringList{QStringLiteral("<null>")});
    EXPECT_EQ(FG::VersaoDados(db()), FG::VersaoAtualDados);
}

TEST_F(AtualizaBDLocalTest, ArquivoQueVemComOProgramaFicaIgualNaSegunda) {
    duasVezes();
}

// A step that fails is not recorded as done: the version stays 0, the list runs again at the
// next start and the steps already done are skipped then.
TEST_F(AtualizaBDLocalTest, PassoQueFalhaNaoMarcaAVersao) {
    arquivoAntigo();
    comEmpresa();
    exec(db(), QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON Tb_Configuracao_NFCe "
                              "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    atualizar();
    todasAsColunas();
    EXPECT_EQ(FG::VersaoDados(db()), 0);
    exec(db(), QStringLiteral("DROP TRIGGER falha"));
    atualizar();
    EXPECT_EQ(FG::VersaoDados(db()), FG::VersaoAtualDados);
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT Impressora_NFiscal FROM Tb_Configuracao_NFCe")),
              QStringList{QStringLiteral("Impressora d'Caixa")});
}

class AtualizaBDServidorTest : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        servidor = std::make_unique<BancoServidor>();
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        QSqlDatabase d = servidor->banco();
        exec(d, QStringLiteral("DROP TABLE IF EXISTS Tb_Usuario"));
        exec(d, QStringLiteral("DROP TABLE IF EXISTS TB_PrevendaXItem"));
        exec(d, QStringLiteral("DROP TABLE IF EXISTS Tb_EstoqueDevolvido"));
        exec(d, QStringLiteral("CREATE TABLE Tb_Usuario (ID_Usuario SERIAL PRIMARY KEY, Razao VARCHAR(60))"));
        exec(d, QStringLiteral("CREATE TABLE TB_PrevendaXItem (ID SERIAL PRIMARY KEY, QD DOUBLE PRECISION, bEstoque SMALLINT)"));
        exec(d, QStringLiteral("INSERT INTO Tb_Usuario (Razao) VALUES ('LOJA')"));
        exec(d, QStringLiteral("INSERT INTO TB_PrevendaXItem (QD, bEstoque) VALUES (5, 1), (3, 0), (2.5, 1)"));
        a.g.ServidorBD = servidor->config();
    }
    QSqlDatabase db() { return servidor->banco(); }

    AmbienteTeste a;
    std::unique_ptr<BancoServidor> servidor;
};

TEST_F(AtualizaBDServidorTest, CriaAVersaoEBaixaOEstoqueDosItensControlados) {
    FG::AtualizaBDServidor(a.ctx);
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT Versao_Dados_Lumivo FROM Tb_Usuario")),
              QStringList{QString::number(FG::VersaoAtualDados)});
    EXPECT_EQ(valores(db(), QStringLiteral("SELECT Estoque_baixado FROM TB_PrevendaXItem ORDER BY ID")),
              (QStringList{QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("2.5")}));
    EXPECT_TRUE(Banco::tabelaExiste(db(), QStringLiteral("Tb_EstoqueDevolvido")));
    const QStringList depois = retrato(db());
    // A new item after the upgrade keeps its own value: the list does not run again.
    FG::AtualizaBDServidor(a.ctx);
    EXPECT_EQ(retrato(db()), depois);
}

// A server made before the customer identification keeps its customers and gains the columns
// the identification writes.
TEST_F(AtualizaBDServidorTest, ClientesAntigosGanhamAsColunasDaIdentificacao) {
    QSqlDatabase d = db();
    exec(d, QStringLiteral("DROP TABLE IF EXISTS CLIENTES"));
    exec(d, QStringLiteral("CREATE TABLE CLIENTES (ID_CODIGO INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                           "CPF VARCHAR(20), NOME VARCHAR(255))"));
    exec(d, QStringLiteral("INSERT INTO CLIENTES (CPF, NOME) VALUES ('123.456.789-09', 'MARIA')"));
    FG::AtualizaBDServidor(a.ctx);
    const QStringList colunas = Banco::colunas(d, QStringLiteral("CLIENTES"));
    for (const char* c : {"COD_PAIS", "PAIS", "DATA_CADASTRO", "STATUS", "LIMITE"})
        EXPECT_TRUE(colunas.contains(QLatin1String(c))) << c;
    EXPECT_EQ(valores(d, QStringLiteral("SELECT NOME FROM CLIENTES")), QStringList{QStringLiteral("MARIA")});
    exec(d, QStringLiteral("DROP TABLE CLIENTES"));
}

// A server made before the purchase lookup by supplier code gains its index, which the lookup's
// plan then reads instead of every product.
TEST_F(AtualizaBDServidorTest, ProdutosAntigosGanhamOIndiceDoCodigoDoFornecedor) {
    QSqlDatabase d = db();
    exec(d, QStringLiteral("DROP INDEX IX_Produtos_CodigoForn"));
    const QString plano = QStringLiteral("EXPLAIN SELECT * FROM PRODUTOS WHERE CODIGO_FORN = '123' OR CODIGO = 123");
    exec(d, QStringLiteral("SET enable_seqscan = off"));
    EXPECT_FALSE(valores(d, plano).join(u'\n').contains(QStringLiteral("ix_produtos_codigoforn")));
    FG::AtualizaBDServidor(a.ctx);
    EXPECT_TRUE(valores(d, plano).join(u'\n').contains(QStringLiteral("ix_produtos_codigoforn")))
        << valores(d, plano).join(u'\n').toStdString();
    exec(d, QStringLiteral("RESET enable_seqscan"));
}

TEST_F(AtualizaBDServidorTest, EmpresaSemLinhaERepeticao) {
    exec(db(), QStringLiteral("DELETE FROM Tb_Usuario"));
    FG::AtualizaBDServidor(a.ctx);
    EXPECT_TRUE(Banco::colunas(db(), QStringLiteral("Tb_Usuario")).contains(QStringLiteral("VERSAO_DADOS_LUMIVO")));
    const QStringList depois = retrato(db());
    FG::AtualizaBDServidor(a.ctx);
    EXPECT_EQ(retrato(db()), depois);
}

TEST_F(AtualizaBDServidorTest, ServidorSemLoginOuForaDoArNaoMudaNada) {
    const QStringList antes = retrato(db());
    a.g.ServidorBD.usuario.clear(); // no built-in login: not configured
    FG::AtualizaBDServidor(a.ctx);
    EXPECT_EQ(retrato(db()), antes);

    // A port where nothing listens: refused at once, nothing done.
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const int porta = livre.serverPort();
    livre.close();
    a.g.ServidorBD = servidor->config();
    a.g.ServidorBD.porta = porta;
    FG::AtualizaBDServidor(a.ctx);
    EXPECT_EQ(retrato(db()), antes);
}

} // namespace
