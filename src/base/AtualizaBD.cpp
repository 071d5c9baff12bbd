#include "base/AtualizaBD.h"

#include "base/ErroConfiguracao.h"
#include "base/Mod_ICMP.h"
#include "base/ParametrosBD.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <utility>

namespace lumivo::Funcoes_Genericas {

namespace {

enum class Passo { Feito, Dispensado, Falhou };

struct ColunaNova {
    const char* tabela;
    const char* coluna;
    const char* tipo;
};

// The local list, in its order; the non-fiscal printer fill comes after the first four.
const ColunaNova ColunasLocaisAntes[] = {
    {"Tb_ItemXCupom", "cBenef", "VARCHAR(255)"},
    {"Tb_Configuracao_NFCe", "Fiscal_Confirmar", "SMALLINT DEFAULT 0"},
    {"Tb_Configuracao_NFCe", "NFiscal_Confirmar", "SMALLINT DEFAULT 0"},
    {"Tb_Configuracao_NFCe", "Impressora_NFiscal", "VARCHAR(255)"},
};
const ColunaNova ColunasClientesServidor[] = {
    {"CLIENTES", "Cod_Pais", "VARCHAR(4)"},    {"CLIENTES", "Pais", "VARCHAR(60)"},
    {"CLIENTES", "Data_Cadastro", "DATE"},     {"CLIENTES", "STATUS", "VARCHAR(10)"},
    {"CLIENTES", "LIMITE", "NUMERIC(15,2)"},
};

const ColunaNova ColunasLocaisDepois[] = {
    {"Tb_ItemXCupom", "CST_IPI", "VARCHAR(2)"},
    {"Tb_ItemXCupom", "CST_PIS", "VARCHAR(2)"},
    {"Tb_ItemXCupom", "CST_Cofins", "VARCHAR(2)"},
    {"Tb_ItemXCupom", "bMov", "SMALLINT"},
    {"Tb_ItemXCupom", "DEP", "INTEGER"},
    {"Tb_ItemXCupom", "Estoque_Baixado", "DOUBLE PRECISION"},
    {"Tb_Cupom", "CST_PIS", "VARCHAR(255)"},
    {"Tb_Cupom", "CST_Cofins", "VARCHAR(255)"},
    {"Tb_Cupom", "Op_Caixa", "VARCHAR(255)"},
    {"Tb_Cupom", "ID_Pedido", "DOUBLE PRECISION"},
    {"Tb_Cupom", "Vendedor", "VARCHAR(255)"},
    {"Tb_NFiscal", "Finalidade", "VARCHAR(100)"},
    {"Tb_NFiscal", "Z", "INTEGER"},
    {"Tb_ConVendas", "TelaVenda", "INTEGER"},
    {"Tb_NFiscal", "Descricao", "VARCHAR(14)"},
    {"Tb_NFiscal", "Valor", "DOUBLE PRECISION"},
};

const QString TabelaVersao = QStringLiteral("Tb_Usuario");
const QString ColunaVersao = QStringLiteral("Versao_Dados_Lumivo");

bool temColuna(const QSqlDatabase& db, const QString& tabela, const QString& coluna) {
    return Banco::colunas(db, tabela).contains(coluna.toUpper());
}

bool executar(QSqlDatabase db, const QString& sql, const Parametros& binds = {}) {
    QSqlQuery q(db);
    if (binds.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    return q.exec();
}

// A table that is not there has nothing to upgrade: its own script brings the final columns.
Passo adicionaColuna(const QSqlDatabase& db, const ColunaNova& c) {
    const QString tabela = QString::fromLatin1(c.tabela);
    const QString coluna = QString::fromLatin1(c.coluna);
    if (!Banco::tabelaExiste(db, tabela) || temColuna(db, tabela, coluna))
        return Passo::Dispensado;
    const QString sql =
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabela, coluna, QString::fromLatin1(c.tipo));
    return executar(db, sql) ? Passo::Feito : Passo::Falhou;
}

// The non-fiscal printer starts as the default printer; a printer already chosen is kept.
Passo preencheImpressoraNaoFiscal(const QSqlDatabase& db) {
    const QString tabela = QStringLiteral("Tb_Configuracao_NFCe");
    if (!Banco::tabelaExiste(db, tabela) || !temColuna(db, tabela, QStringLiteral("Impressora_NFiscal")))
        return Passo::Dispensado;
    const QString impressora = ImpressoraPadrao();
    if (impressora.isEmpty())
        return Passo::Dispensado;
    const bool ok = executar(db,
                             QStringLiteral("UPDATE Tb_Configuracao_NFCe SET Impressora_NFiscal = :p "
                                            "WHERE Impressora_NFiscal IS NULL OR Impressora_NFiscal = ''"),
                             {{QStringLiteral(":p"), impressora}});
    return ok ? Passo::Feito : Passo::Falhou;
}

// Item rows recorded while a whole-number rate ("18", the loaded form of "T18,00") was read as
// hundredths carry ST "0018" where "1800" belongs. Rows still in the local file (not yet copied
// to the server) are mended from their slot's rate. Only that exact wrong form of the slot's
// rate is touched, and no real rate is below 1 %, so the step runs at every connect and changes
// nothing once done.
Passo corrigeTaxasItens(const QSqlDatabase& db) {
    const QString itens = QStringLiteral("Tb_ItemXCupom");
    if (!Banco::tabelaExiste(db, itens) || !Banco::tabelaExiste(db, QStringLiteral("PARAMETROS")) ||
        !temColuna(db, itens, QStringLiteral("ST")) || !temColuna(db, itens, QStringLiteral("Tp_ST")))
        return Passo::Dispensado;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT DESCRICAO, VALOR FROM PARAMETROS WHERE DESCRICAO LIKE 'ALIQUOTA%'")))
        return Passo::Falhou;
    struct Correcao {
        QString slot, errado, certo;
    };
    QList<Correcao> correcoes;
    while (q.next()) {
        const QString chave = q.value(0).toString().trimmed();
        bool ok = false;
        const int k = chave.mid(8).toInt(&ok);
        const QString valor = q.value(1).toString().trimmed();
        if (!ok || k < 1 || k > 16 || chave != QStringLiteral("ALIQUOTA%1").arg(k) || valor.isEmpty())
            continue;
        const auto taxa = numeroDeTexto(valor.mid(1));
        if (!taxa || *taxa < 1 || *taxa >= 100 || *taxa != std::floor(*taxa))
            continue;
        const int inteira = static_cast<int>(*taxa);
        correcoes << Correcao{QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')),
                              QString::number(inteira).rightJustified(4, QLatin1Char('0')),
                              QString::number(inteira * 100).rightJustified(4, QLatin1Char('0'))};
    }
    q.finish();
    if (correcoes.isEmpty())
        return Passo::Dispensado;
    Transacao t(db);
    for (const Correcao& c : correcoes) {
        const bool ok = executar(db,
                                 QStringLiteral("UPDATE Tb_ItemXCupom SET ST = :certo WHERE ST = :errado "
                                                "AND Tp_ST IN (:t, :s, :slot)"),
                                 {{QStringLiteral(":certo"), c.certo},
                                  {QStringLiteral(":errado"), c.errado},
                                  {QStringLiteral(":t"), QString(QStringLiteral("T") + c.slot)},
                                  {QStringLiteral(":s"), QString(QStringLiteral("S") + c.slot)},
                                  {QStringLiteral(":slot"), c.slot}});
        if (!ok)
            return Passo::Falhou;
    }
    return t.commit() ? Passo::Feito : Passo::Falhou;
}

// A file made before the program kept the Yanco count of fiscal receipts gets its table, with
// the columns of the schema script; the count starts at the printer's next open routine.
Passo criaContadorCCF(const QSqlDatabase& db) {
    if (Banco::tabelaExiste(db, QStringLiteral("Tb_ContadorCCF")))
        return Passo::Dispensado;
    return executar(db, QStringLiteral("CREATE TABLE Tb_ContadorCCF (S_Fiscal VARCHAR(21) PRIMARY KEY, "
                                       "CCF BIGINT NOT NULL, COO BIGINT NOT NULL)"))
               ? Passo::Feito
               : Passo::Falhou;
}

// A table that a file made before it lacks, created with its schema script's columns and indexes,
// all of them or none; a table already there is left as it is.
Passo criaTabela(const QSqlDatabase& db, const QString& tabela, const QStringList& comandos) {
    if (Banco::tabelaExiste(db, tabela))
        return Passo::Dispensado;
    Transacao t(db);
    for (const QString& sql : comandos)
        if (!executar(db, sql))
            return Passo::Falhou;
    return t.commit() ? Passo::Feito : Passo::Falhou;
}

// The customer and supplier registrations' tables (db/clientes/102_clientes.sql and
// db/local/104_tb_fornecedor.sql).
Passo criaClientesLocal(const QSqlDatabase& db) {
    return criaTabela(
        db, QStringLiteral("CLIENTES"),
        {QStringLiteral("CREATE TABLE CLIENTES (ID_CODIGO INTEGER PRIMARY KEY, Tipo_Cli SMALLINT DEFAULT 0, "
                        "CPF VARCHAR(20), NOME VARCHAR(255), ENDERECO VARCHAR(255), Numero VARCHAR(20), "
                        "Complemento VARCHAR(255), BAIRRO VARCHAR(255), CIDADE VARCHAR(255), UF VARCHAR(2), "
                        "CEP VARCHAR(10), Telefone VARCHAR(20), Email VARCHAR(255), Cod_Cidade VARCHAR(7), "
                        "Cod_UF VARCHAR(2), Cod_Pais VARCHAR(4), Pais VARCHAR(60), Data_Cadastro DATE, "
                        "STATUS VARCHAR(10), IE VARCHAR(20), Mat_Cartao VARCHAR(30), DP VARCHAR(30), "
                        "LIMITE NUMERIC(15,2), Data_Compra DATE, Valor_Compra NUMERIC(15,2))"),
         QStringLiteral("CREATE INDEX IX_Clientes_CPF ON CLIENTES (CPF)")});
}

Passo criaFornecedor(const QSqlDatabase& db) {
    return criaTabela(
        db, QStringLiteral("Tb_Fornecedor"),
        {QStringLiteral("CREATE TABLE Tb_Fornecedor (Cod_Fornecedor INTEGER PRIMARY KEY, CNPJ VARCHAR(18), "
                        "IE VARCHAR(14), RS VARCHAR(80), IM VARCHAR(15), Endereco VARCHAR(34), "
                        "Complemento VARCHAR(22), Numero VARCHAR(6), Bairro VARCHAR(50), Cidade VARCHAR(30), "
                        "Cod_Municipio VARCHAR(7), UF VARCHAR(2), CEP VARCHAR(10), Fone VARCHAR(15), "
                        "Fax VARCHAR(15), Contato VARCHAR(28), Email VARCHAR(28), Suframa VARCHAR(9), "
                        "Cod_Pais INTEGER)"),
         QStringLiteral("CREATE UNIQUE INDEX UX_Fornecedor_CNPJ ON Tb_Fornecedor (CNPJ)")});
}

// A file made before billed marks could wait for the server gets their queue, with the columns
// of the schema script.
Passo criaFilaBaixaPrevenda(const QSqlDatabase& db) {
    return criaTabela(db, QStringLiteral("Tb_Prevenda_Baixa"),
                      {QStringLiteral("CREATE TABLE Tb_Prevenda_Baixa (ID_Prevenda BIGINT PRIMARY KEY, "
                                      "Numero BIGINT NOT NULL, Data DATE NOT NULL)")});
}

// A file made before the queued cancellations kept their local step's mark
// (db/local/300_cancela_dia.sql): its queued rows read as not yet taken back, as they were.
Passo colunaCancelaDia(const QSqlDatabase& db) {
    return adicionaColuna(db, {"Tb_Cancela_CF", "Dia_Desfeito", "SMALLINT NOT NULL DEFAULT 0"});
}

// A file made before a receipt could bill several orders gets their list, with the columns of
// its schema script.
Passo criaPedidosCupom(const QSqlDatabase& db) {
    return criaTabela(db, QStringLiteral("Tb_CupomXPedido"),
                      {QStringLiteral("CREATE TABLE Tb_CupomXPedido (Cod_Cupom INTEGER NOT NULL, ID_Prevenda BIGINT NOT NULL, "
                                      "Ordem INTEGER NOT NULL, PRIMARY KEY (Cod_Cupom, ID_Prevenda))")});
}

// A file made before an order's left-out items were kept for its billed mark gets their table
// (db/local/381_pedido_item_fora.sql).
Passo criaItensForaPedido(const QSqlDatabase& db) {
    return criaTabela(
        db, QStringLiteral("Tb_PedidoItemFora"),
        {QStringLiteral(
            "CREATE TABLE Tb_PedidoItemFora (ID_Prevenda BIGINT NOT NULL, ID_Item BIGINT NOT NULL, "
            "PRIMARY KEY (ID_Prevenda, ID_Item))")});
}

// A file made before a cancelled billed item's stock could wait for its receipt's copy gets its
// table (db/local/383_estoque_devolver.sql).
Passo criaEstoqueDevolver(const QSqlDatabase& db) {
    return criaTabela(db, QStringLiteral("Tb_EstoqueDevolver"),
                      {QStringLiteral("CREATE TABLE Tb_EstoqueDevolver (ID INTEGER PRIMARY KEY, Cod_Cupom INTEGER NOT NULL, "
                                      "Cod_Produto BIGINT NOT NULL, QD NUMERIC NOT NULL)")});
}

// A file made before a give-back taken at the cancellation kept its key (db/local/384_estoque_devolver_chave.sql).
Passo colunaChaveEstoqueDevolver(const QSqlDatabase& db) {
    return adicionaColuna(db, {"Tb_EstoqueDevolver", "Chave", "VARCHAR(36)"});
}

// A server made before it kept the give-backs taken at the cancellation
// (db/server/390_estoque_devolvido.sql).
Passo criaEstoqueDevolvido(const QSqlDatabase& db) {
    return criaTabela(db, QStringLiteral("Tb_EstoqueDevolvido"),
                      {QStringLiteral("CREATE TABLE Tb_EstoqueDevolvido (Chave VARCHAR(36) PRIMARY KEY, Data DATE NOT NULL)")});
}

// A server made before the billing till was kept on the order (db/server/380_prevenda_faturamento.sql).
Passo colunaSerieFaturamento(const QSqlDatabase& db) {
    return adicionaColuna(db, {"Tb_Prevenda", "Serie_Faturamento", "VARCHAR(21)"});
}

// A file made before purchase units were registered gets their table with the schema script's
// columns and its unique sigla index, both or neither, so the registration's refusal of a
// repeated sigla holds on an upgraded file too.
Passo criaTabelaUN(const QSqlDatabase& db) {
    return criaTabela(db, QStringLiteral("Tb_UN"),
                      {QStringLiteral("CREATE TABLE Tb_UN (Sigla_UN VARCHAR(6) NOT NULL, Nome_UN VARCHAR(50))"),
                       QStringLiteral("CREATE UNIQUE INDEX UX_UN_Sigla ON Tb_UN (Sigla_UN)")});
}

// A file made before purchase entry gets its invoice and item tables with the columns and
// indexes of db/local/106_tb_entrada.sql, all of them or none.
Passo criaEntrada(const QSqlDatabase& db) {
    const Passo cabecalho = criaTabela(
        db, QStringLiteral("Tb_Entrada"),
        {QStringLiteral("CREATE TABLE Tb_Entrada (ID_Entrada INTEGER PRIMARY KEY, NF BIGINT NOT NULL, "
                        "CNPJ VARCHAR(14) NOT NULL, IE VARCHAR(14), Data DATE, Data_Entrada DATE, UF VARCHAR(2), "
                        "CFOP VARCHAR(4), Modelo VARCHAR(4), Serie VARCHAR(3), Tipo VARCHAR(22), Status VARCHAR(9), "
                        "Ind_Pgto VARCHAR(8), Ind_Frete VARCHAR(12), Emitente VARCHAR(9), Valor_NF NUMERIC(15,2), "
                        "b_Calculo NUMERIC(15,2), V_ICMS NUMERIC(15,2), IF NUMERIC(15,2), Frete NUMERIC(15,2), "
                        "Desconto NUMERIC(15,2), IPI NUMERIC(15,2), b_CalculoIF NUMERIC(15,2), "
                        "Outras_Desp NUMERIC(15,2), Valor_Seguro NUMERIC(15,2), Validada SMALLINT)"),
         QStringLiteral("CREATE INDEX IX_Entrada_NF ON Tb_Entrada (NF, CNPJ)")});
    const Passo itens = criaTabela(
        db, QStringLiteral("Tb_EntradaXItem"),
        {QStringLiteral("CREATE TABLE Tb_EntradaXItem (ID_Item INTEGER PRIMARY KEY, NF BIGINT NOT NULL, "
                        "CNPJ VARCHAR(14) NOT NULL, Data DATE, N_Item INTEGER, Codigo BIGINT, Descricao VARCHAR(255), "
                        "QD_Item_NF NUMERIC(15,4), Vlr_Item_NF NUMERIC(15,6), Valor_Total NUMERIC(15,2), "
                        "ST_Compra NUMERIC(15,2), Preco_Venda NUMERIC(15,2), Est_Ant NUMERIC(15,3), Tipo SMALLINT, "
                        "Cod_Forn VARCHAR(14), CFOP VARCHAR(4), CST VARCHAR(3), B_Calc_ICMS NUMERIC(15,2), "
                        "Valor_ICMS NUMERIC(15,2), ST_IPI NUMERIC(15,2), Valor_IPI NUMERIC(15,2), QD NUMERIC(18,6), "
                        "B_Calc_ICMS_ST NUMERIC(15,2), Valor_ICMS_ST NUMERIC(15,2), ST_ICMS_ST NUMERIC(15,2), "
                        "ST_Desconto NUMERIC(15,2), VL_Desconto NUMERIC(15,2), UN_Entrada VARCHAR(6), "
                        "Valor_Unit NUMERIC(15,3), Indice_BC NUMERIC)"),
         QStringLiteral("CREATE INDEX IX_EntradaXItem_NF ON Tb_EntradaXItem (NF, CNPJ)"),
         QStringLiteral("CREATE INDEX IX_EntradaXItem_Codigo ON Tb_EntradaXItem (Codigo, Data)")});
    if (cabecalho == Passo::Falhou || itens == Passo::Falhou)
        return Passo::Falhou;
    return cabecalho == Passo::Feito || itens == Passo::Feito ? Passo::Feito : Passo::Dispensado;
}

// The invoice summary and check queries page their lists by day and row key
// (db/local/370_entrada_ordem.sql).
void criaIndicesEntrada(const QSqlDatabase& db) {
    if (!Banco::tabelaExiste(db, QStringLiteral("Tb_Entrada")))
        return;
    (void)executar(db, QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Entrada_TipoData ON Tb_Entrada (Tipo, Data)"));
    (void)executar(db, QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Entrada_CNPJData ON Tb_Entrada (CNPJ, Data)"));
}

// The purchase item lookup by supplier code (db/produtos/012_produtos_compra.sql), on both engines.
constexpr const char* kIndiceCodigoFornecedor = "CREATE INDEX IF NOT EXISTS IX_Produtos_CodigoForn ON PRODUTOS (CODIGO_FORN)";

// A file made before purchase items updated the product gets the columns of its last purchase
// (db/produtos/012_produtos_compra.sql) and the index the lookup by supplier code reads.
Passo colunasCompraProdutos(const QSqlDatabase& db) {
    static const ColunaNova colunas[] = {
        {"PRODUTOS", "Indice_BC", "NUMERIC"},           {"PRODUTOS", "ST_ENTRADA", "NUMERIC(15,2)"},
        {"PRODUTOS", "Indice_BC_ST", "NUMERIC(15,2)"},  {"PRODUTOS", "ST_ICMS_ST", "NUMERIC(15,2)"},
        {"PRODUTOS", "Indice_IPI", "NUMERIC(15,2)"},    {"PRODUTOS", "ST_IPI", "NUMERIC(15,2)"},
        {"PRODUTOS", "DATA_COMPRA", "DATE"},
    };
    bool falha = false;
    for (const ColunaNova& c : colunas)
        falha |= adicionaColuna(db, c) == Passo::Falhou;
    if (Banco::tabelaExiste(db, QStringLiteral("PRODUTOS")))
        falha |= !executar(db, QLatin1String(kIndiceCodigoFornecedor));
    return falha ? Passo::Falhou : Passo::Feito;
}

// A file made before the model-2 invoices gets their tables and the Sintegra run's staging of
// record 61, with the columns of their schema scripts (db/nfmodel2/280_tb_nf2.sql,
// db/local/282_tb_61_sintegra.sql).
void criaTabelasNF2(const QSqlDatabase& db) {
    const QString colunas61 = QStringLiteral(
        "(Cod_61 INTEGER PRIMARY KEY, Data_Mov DATE NOT NULL, NF_Ini INTEGER, NF_Fim INTEGER, CF VARCHAR(3), "
        "Total NUMERIC(15,2) NOT NULL DEFAULT 0, BC NUMERIC(15,2) NOT NULL DEFAULT 0, ST NUMERIC(5,2) NOT NULL DEFAULT 0, "
        "Valor_ICMS NUMERIC(15,2) NOT NULL DEFAULT 0, IFF NUMERIC(15,2) NOT NULL DEFAULT 0, "
        "Outras NUMERIC(15,2) NOT NULL DEFAULT 0)");
    (void)criaTabela(
        db, QStringLiteral("Tb_NF2"),
        {QStringLiteral("CREATE TABLE Tb_NF2 (NF INTEGER PRIMARY KEY, DATA DATE NOT NULL, NOME VARCHAR(60), "
                        "ENDERECO VARCHAR(60), CIDADE VARCHAR(40), UF VARCHAR(2), Doc VARCHAR(20), "
                        "STATUS SMALLINT NOT NULL DEFAULT 0, TOTAL_NF NUMERIC(15,2) NOT NULL DEFAULT 0, "
                        "DESCONTO NUMERIC(15,2) NOT NULL DEFAULT 0, VALOR_NF NUMERIC(15,2) NOT NULL DEFAULT 0, "
                        "Total_61 NUMERIC(15,2) NOT NULL DEFAULT 0)"),
         QStringLiteral("CREATE INDEX IX_NF2_Data ON Tb_NF2 (DATA, NF)")});
    (void)criaTabela(
        db, QStringLiteral("Tb_NF2XItem"),
        {QStringLiteral("CREATE TABLE Tb_NF2XItem (ID INTEGER PRIMARY KEY, NF INTEGER NOT NULL, Data DATE NOT NULL, "
                        "CODIGO BIGINT, Descricao VARCHAR(50), QD NUMERIC(15,3) NOT NULL DEFAULT 0, "
                        "Valor_Unit NUMERIC(15,2) NOT NULL DEFAULT 0, Valor_Total NUMERIC(15,2) NOT NULL DEFAULT 0, "
                        "ST NUMERIC(5,2) NOT NULL DEFAULT 0, Status SMALLINT NOT NULL DEFAULT 0, ID_Prod SMALLINT, "
                        "UN VARCHAR(6), Tp_ST VARCHAR(10), Contado_61 SMALLINT NOT NULL DEFAULT 0)"),
         QStringLiteral("CREATE INDEX IX_NF2XItem_NF ON Tb_NF2XItem (NF)"),
         QStringLiteral("CREATE INDEX IX_NF2XItem_Data ON Tb_NF2XItem (Data, ST)")});
    (void)criaTabela(db, QStringLiteral("Tb_61"),
                     {QStringLiteral("CREATE TABLE Tb_61 ") + colunas61,
                      QStringLiteral("CREATE INDEX IX_61_Data ON Tb_61 (Data_Mov, ST)")});
    (void)criaTabela(db, QStringLiteral("Tb_61_Sintegra"), {QStringLiteral("CREATE TABLE Tb_61_Sintegra ") + colunas61});
}

// Creates the version column with '0' in every row. Nothing to do without the table: the
// version then reads as 0 and the list runs.
void criaColunaVersao(QSqlDatabase db, bool servidor) {
    if (!Banco::tabelaExiste(db, TabelaVersao) || temColuna(db, TabelaVersao, ColunaVersao))
        return;
    Transacao t(db);
    const bool ok = servidor
                        ? executar(db, QStringLiteral("ALTER TABLE Tb_Usuario ADD COLUMN Versao_Dados_Lumivo "
                                                      "VARCHAR(50) NOT NULL DEFAULT '0'"))
                        : executar(db, QStringLiteral("ALTER TABLE Tb_Usuario ADD COLUMN Versao_Dados_Lumivo VARCHAR(50)")) &&
                              executar(db, QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = '0'"));
    if (ok)
        (void)t.commit();
}

// The lists are recorded as run only when no step failed; a step that failed for a passing
// reason runs again at the next connect, and the steps already done are skipped then.
void marcaVersao(QSqlDatabase db, bool algumaFalha) {
    if (algumaFalha)
        return;
    executar(db, QStringLiteral("UPDATE Tb_Usuario SET Versao_Dados_Lumivo = :v"),
             {{QStringLiteral(":v"), QString::number(VersaoAtualDados)}});
}

// ---- version 2: one form for the fiscal-day counters and rates (base/FormaFiscal.h) ----

struct ColunaFiscal {
    const char* tabela;
    const char* coluna;
};
const ColunaFiscal ContadoresFiscais[] = {
    {"Tb_Z", "Z"},       {"Tb_Z", "COO_INI"}, {"Tb_Z", "COO_Fin"},          {"Tb_Z", "CRO"},
    {"Tb_Z", "CCF_INI"}, {"Tb_Z", "CCF_Fim"}, {"Tb_60A", "Z"},              {"Tb_Totalizadores", "Z"},
    {"Tb_Finalizadoras", "Z"},
};

bool temTabelaColuna(const QSqlDatabase& db, const char* tabela, const char* coluna) {
    const QString t = QString::fromLatin1(tabela);
    return Banco::tabelaExiste(db, t) && temColuna(db, t, QString::fromLatin1(coluna));
}

// A counter of digits (blanks and any leading zeros allowed) rewritten in six digits, or in all
// its digits when it has more; anything else is left as it is.
bool converteContador(QSqlDatabase db, const ColunaFiscal& c, bool servidor) {
    const QString col = QString::fromLatin1(c.coluna);
    const QString d = QStringLiteral("ltrim(trim(%1), '0')").arg(col);
    const QString sql =
        servidor ? QStringLiteral("UPDATE %1 SET %2 = CASE WHEN length(%3) >= 6 THEN %3 ELSE lpad(%3, 6, '0') END "
                                  "WHERE trim(%2) ~ '^[0-9]+$' AND %2 <> CASE WHEN length(%3) >= 6 THEN %3 "
                                  "ELSE lpad(%3, 6, '0') END")
                 : QStringLiteral("UPDATE %1 SET %2 = CASE WHEN length(%3) >= 6 THEN %3 ELSE "
                                  "substr('000000' || %3, -6) END WHERE trim(%2) <> '' AND trim(%2) NOT GLOB "
                                  "'*[^0-9]*' AND %2 <> CASE WHEN length(%3) >= 6 THEN %3 ELSE "
                                  "substr('000000' || %3, -6) END");
    return executar(db, sql.arg(QString::fromLatin1(c.tabela), col, d));
}

// Tb_60A.ST_IF: "18,00" or "5.00" becomes "1800" or "0500", codes lose their blanks; the rows
// of a code with no type get the type the captures give it.
bool converteSituacoes(QSqlDatabase db, bool servidor) {
    if (!temTabelaColuna(db, "Tb_60A", "ST_IF"))
        return true;
    const QString taxa =
        servidor ? QStringLiteral("UPDATE Tb_60A SET ST_IF = lpad(replace(replace(trim(ST_IF), ',', ''), '.', ''), 4, "
                                  "'0') WHERE trim(ST_IF) ~ '^[0-9]{1,2}[,.][0-9]{2}$'")
                 : QStringLiteral("UPDATE Tb_60A SET ST_IF = substr('0000' || replace(replace(trim(ST_IF), ',', ''), "
                                  "'.', ''), -4) WHERE trim(ST_IF) GLOB '[0-9][,.][0-9][0-9]' OR trim(ST_IF) GLOB "
                                  "'[0-9][0-9][,.][0-9][0-9]'");
    return executar(db, taxa) && executar(db, QStringLiteral("UPDATE Tb_60A SET ST_IF = trim(ST_IF) WHERE ST_IF <> trim(ST_IF)")) &&
           (!temTabelaColuna(db, "Tb_60A", "Tp_ST") ||
            executar(db, QStringLiteral("UPDATE Tb_60A SET Tp_ST = CASE ST_IF WHEN 'I' THEN 'IT' WHEN 'N' THEN 'NT' "
                                        "WHEN 'F' THEN 'FT' WHEN 'CANC' THEN 'CT' WHEN 'DESC' THEN 'DT' ELSE ST_IF END "
                                        "WHERE Tp_ST IS NULL AND ST_IF IN ('I', 'N', 'F', 'CANC', 'DESC', 'ISS')")));
}

// The server keeps one row per device, reduction and slot (a restored local file sends its rows
// again): exact copies of a row go, then the unique index holds it. Rows that differ in more
// than their key are left for a person to judge, and the index then waits for the next run.
bool unico60A(QSqlDatabase db) {
    if (!temTabelaColuna(db, "Tb_60A", "Tp_ST"))
        return true;
    return executar(db, QStringLiteral(
                            "DELETE FROM Tb_60A a USING Tb_60A b WHERE a.ID > b.ID AND a.Serie_IF = b.Serie_IF "
                            "AND a.Z = b.Z AND COALESCE(a.Tp_ST, a.ST_IF) = COALESCE(b.Tp_ST, b.ST_IF) "
                            "AND a.VT_A IS NOT DISTINCT FROM b.VT_A AND a.Data_Z IS NOT DISTINCT FROM b.Data_Z")) &&
           executar(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS UX_60A_Slot ON Tb_60A "
                                       "(Serie_IF, Z, (COALESCE(Tp_ST, ST_IF)))"));
}

// The day row's money exact, and the payment-means document type wide enough for "CUPOM
// FISCAL". SQLite stores both declared types alike and does not hold VARCHAR lengths: only the
// server's columns change.
bool colunasServidor(QSqlDatabase db) {
    bool ok = true;
    if (Banco::tabelaExiste(db, QStringLiteral("Tb_Z")))
        for (const char* c : {"GT_Inicial", "VB", "GT"})
            ok = ok && executar(db, QStringLiteral("ALTER TABLE Tb_Z ALTER COLUMN %1 TYPE NUMERIC(15,2) USING "
                                                   "round(%1::numeric, 2)")
                                        .arg(QString::fromLatin1(c)));
    if (temTabelaColuna(db, "Tb_Finalizadoras", "Tp_Doc"))
        ok = ok && executar(db, QStringLiteral("ALTER TABLE Tb_Finalizadoras ALTER COLUMN Tp_Doc TYPE VARCHAR(20)"));
    return ok;
}

// All of version 2 or none of it.
bool formaFiscal(QSqlDatabase db, bool servidor) {
    Transacao t(db);
    bool ok = true;
    for (const ColunaFiscal& c : ContadoresFiscais)
        if (ok && temTabelaColuna(db, c.tabela, c.coluna))
            ok = converteContador(db, c, servidor);
    ok = ok && converteSituacoes(db, servidor);
    if (servidor)
        ok = ok && colunasServidor(db) && unico60A(db);
    return ok && t.commit();
}

// ---- the day row's turn money exact (Tb_Z.Venda_Liquida and Cancelamento) ----

const char* const ColunasDiaExatas[] = {"Venda_Liquida", "Cancelamento"};

// The declared type of a column as the database keeps it, in lower case; empty when it has none.
QString tipoColuna(const QSqlDatabase& db, const QString& tabela, const QString& coluna, bool servidor) {
    QSqlQuery q(db);
    q.prepare(servidor ? QStringLiteral("SELECT data_type FROM information_schema.columns WHERE table_schema = "
                                        "current_schema() AND lower(table_name) = lower(?) AND lower(column_name) = lower(?)")
                       : QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE lower(name) = lower(?)"));
    q.addBindValue(tabela);
    q.addBindValue(coluna);
    return q.exec() && q.next() ? q.value(0).toString().trimmed().toLower() : QString();
}

bool diaInexato(const QSqlDatabase& db, bool servidor) {
    for (const char* c : ColunasDiaExatas)
        if (tipoColuna(db, QStringLiteral("Tb_Z"), QLatin1String(c), servidor) == QLatin1String("double precision"))
            return true;
    return false;
}

// Files and servers made when these two were binary fractions get them as NUMERIC(15,2), the
// stored amounts rounded to the cent. Asked of the database at each connect: one catalogue read
// once done. SQLite changes no column type in place: the table is made again under its own
// declaration with the new types, its rows and indexes copied, all in one transaction.
bool diaExato(QSqlDatabase db, bool servidor) {
    if (!diaInexato(db, servidor))
        return true;
    Transacao t(db);
    bool ok = true;
    if (servidor) {
        for (const char* c : ColunasDiaExatas)
            ok = ok && executar(db, QStringLiteral("ALTER TABLE Tb_Z ALTER COLUMN %1 TYPE NUMERIC(15,2) USING "
                                                   "round(%1::numeric, 2)")
                                        .arg(QLatin1String(c)));
        return ok && t.commit();
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = 'tb_z'")) || !q.next())
        return false;
    QString tabela = q.value(0).toString();
    QStringList indices;
    if (!q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = 'tb_z' "
                               "AND sql IS NOT NULL")))
        return false;
    while (q.next())
        indices << q.value(0).toString();
    q.finish();
    tabela.replace(QRegularExpression(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\"?Tb_Z\"?"),
                                      QRegularExpression::CaseInsensitiveOption),
                   QStringLiteral("CREATE TABLE Tb_Z_Exato"));
    for (const char* c : ColunasDiaExatas)
        tabela.replace(QRegularExpression(QStringLiteral("\\b(%1)\\s+DOUBLE\\s+PRECISION").arg(QLatin1String(c)),
                                          QRegularExpression::CaseInsensitiveOption),
                       QStringLiteral("\\1 NUMERIC(15,2)"));
    ok = tabela.startsWith(QLatin1String("CREATE TABLE Tb_Z_Exato")) && executar(db, tabela) &&
         executar(db, QStringLiteral("INSERT INTO Tb_Z_Exato SELECT * FROM Tb_Z")) &&
         executar(db, QStringLiteral("UPDATE Tb_Z_Exato SET Venda_Liquida = round(Venda_Liquida, 2), "
                                     "Cancelamento = round(Cancelamento, 2)")) &&
         executar(db, QStringLiteral("DROP TABLE Tb_Z")) &&
         executar(db, QStringLiteral("ALTER TABLE Tb_Z_Exato RENAME TO Tb_Z"));
    for (const QString& i : std::as_const(indices))
        ok = ok && executar(db, i);
    return ok && t.commit();
}

const QString NomeConexaoServidor = QStringLiteral("atualizacao-servidor");

QSqlDatabase abreServidor(const ServidorConfig& s) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), NomeConexaoServidor);
    db.setHostName(s.host);
    db.setPort(s.porta);
    db.setDatabaseName(s.banco);
    db.setUserName(s.usuario);
    db.setPassword(s.senha);
    db.setConnectOptions(
        QStringLiteral("connect_timeout=%1;sslmode=%2").arg(qMax(1, s.timeoutSegundos)).arg(s.modoSsl));
    db.open();
    return db;
}

// A server that does not answer the ping is not worth the connect time-out. Without an ICMP
// socket, or for a host name, the short connect time-out alone bounds the wait.
bool servidorResponde(const QString& host) {
    if (!Mod_ICMP::enderecoValido(host) || !Mod_ICMP::IniciaSocket())
        return true;
    Mod_ICMP::RespostaEco resposta;
    const qint32 status = Mod_ICMP::Ping(host, resposta);
    Mod_ICMP::FinalizaSocket();
    return status == Mod_ICMP::IP_SUCCESS;
}

// The accountant window's columns (db/*/030_empresa.sql, db/*/340_contador_alterado.sql), on files and servers made when the
// table held only the CNPJ and the CPF. Asked of the database each time: one catalogue read.
Passo colunasContador(const QSqlDatabase& db) {
    static const ColunaNova colunas[] = {
        {"Tb_Contador", "NOME", "VARCHAR(255)"}, {"Tb_Contador", "CRC", "VARCHAR(20)"},
        {"Tb_Contador", "ENDERECO", "VARCHAR(60)"}, {"Tb_Contador", "NUMERO", "VARCHAR(10)"},
        {"Tb_Contador", "COMPL", "VARCHAR(60)"},   {"Tb_Contador", "BAIRRO", "VARCHAR(60)"},
        {"Tb_Contador", "COD_UF", "VARCHAR(7)"},   {"Tb_Contador", "UF", "VARCHAR(2)"},
        {"Tb_Contador", "CEP", "VARCHAR(8)"},      {"Tb_Contador", "FONE", "VARCHAR(10)"},
        {"Tb_Contador", "FAX", "VARCHAR(10)"},     {"Tb_Contador", "EMAIL", "VARCHAR(80)"},
        {"Tb_Contador", "Alterado", "TIMESTAMP"},
    };
    const QString tabela = QStringLiteral("Tb_Contador");
    if (!Banco::tabelaExiste(db, tabela))
        return Passo::Dispensado;
    const QStringList existentes = Banco::colunas(db, tabela);
    bool falha = false;
    for (const ColunaNova& c : colunas)
        if (!existentes.contains(QString::fromLatin1(c.coluna).toUpper()))
            falha |= adicionaColuna(db, c) == Passo::Falhou;
    return falha ? Passo::Falhou : Passo::Feito;
}

void atualizaServidor(QSqlDatabase db) {
    criaColunaVersao(db, true);
    (void)colunasContador(db);
    (void)colunaSerieFaturamento(db);
    (void)criaEstoqueDevolvido(db);
    (void)diaExato(db, true);
    const int versao = VersaoDados(db);
    if (versao >= VersaoAtualDados)
        return;
    bool falha = false;
    if (versao < 1) {
        const ColunaNova estoque{"TB_PrevendaXItem", "Estoque_baixado", "DOUBLE PRECISION NOT NULL DEFAULT 0"};
        falha |= adicionaColuna(db, estoque) == Passo::Falhou;
        const QString tabela = QStringLiteral("TB_PrevendaXItem");
        if (Banco::tabelaExiste(db, tabela)) {
            const QStringList cols = Banco::colunas(db, tabela);
            if (cols.contains(QStringLiteral("ESTOQUE_BAIXADO")) && cols.contains(QStringLiteral("QD")) &&
                cols.contains(QStringLiteral("BESTOQUE")))
                falha |= !executar(db, QStringLiteral("UPDATE TB_PrevendaXItem SET Estoque_baixado = QD "
                                                      "WHERE bEstoque = 1 AND Estoque_baixado = 0"));
        }
    }
    if (versao < 2)
        falha |= !formaFiscal(db, true);
    if (versao < 3) {
        // The customer identification writes these; servers made before them lack them.
        for (const ColunaNova& c : ColunasClientesServidor)
            falha |= adicionaColuna(db, c) == Passo::Falhou;
    }
    marcaVersao(db, falha);
}

ProvedorImpressoraPadrao& provedorImpressora() {
    static ProvedorImpressoraPadrao p;
    return p;
}

} // namespace

void definirImpressoraPadrao(ProvedorImpressoraPadrao provedor) { provedorImpressora() = std::move(provedor); }

QString ImpressoraPadrao() {
    const auto& p = provedorImpressora();
    return p ? p() : QString();
}

int VersaoDados(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(Banco::limitar(QStringLiteral("SELECT Versao_Dados_Lumivo FROM Tb_Usuario"), 1)) || !q.next())
        return 0;
    const QVariant v = q.value(0);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || d < -2147483648.0 || d > 2147483647.0)
        return 0;
    return static_cast<int>(d);
}

namespace {

// A receipt's items in item order (db/venda/109_ordem_itens.sql), on both engines.
constexpr const char* kIndiceItensOrdem = "CREATE INDEX IF NOT EXISTS IX_ItemXCupom_Ordem ON Tb_ItemXCupom (Cod_Cupom, Id_Item)";

// Off-line for days, a terminal keeps tens of thousands of issued notes in its local file until
// the server copy takes them: the sale's reads of its receipt in progress (by its number, or as
// the one receipt not yet issued) must find it by index, never by walking every note. Files made
// before these indexes (db/local/101_venda_local.sql) get them here; the partial one serves a
// query only while its terms read as CupomEmAndamento::condicao writes them.
void criaIndicesCupom(const QSqlDatabase& db) {
    QSqlQuery q(db);
    for (const char* indice :
         {"CREATE INDEX IF NOT EXISTS IX_Cupom_CCF ON Tb_Cupom (CCF)",
          "CREATE INDEX IF NOT EXISTS IX_Cupom_EmAndamento ON Tb_Cupom (Cod_Cupom) WHERE COALESCE(Status, 0) = 0 AND "
          "TRIM(COALESCE(Protocolo, '')) = '' AND UPPER(TRIM(COALESCE(Ocorrencia, ''))) <> 'CONTINGENCIA'",
          // The Movimento por ECF reads payments in its record order.
          "CREATE INDEX IF NOT EXISTS IX_FinalizadoraXCupom_Ordem ON Tb_FinalizadoraXCupom (S_Fiscal, CCF, COO, ID)",
          // ... and receipts and their items too, as the Sintegra record 60I does a day's.
          kIndiceItensOrdem,
          "CREATE INDEX IF NOT EXISTS IX_Cupom_Ordem ON Tb_Cupom (S_Fiscal, CCF, (CAST(COO AS INTEGER)), Cod_Cupom) "
          "WHERE Data IS NOT NULL",
          "CREATE INDEX IF NOT EXISTS IX_Cupom_DiaOrdem ON Tb_Cupom (Data, S_Fiscal, CCF, (CAST(COO AS INTEGER)), Cod_Cupom) "
          "WHERE Data IS NOT NULL"})
        (void)q.exec(QLatin1String(indice));
    // Each sale row writes a page of every index of its table into the synced log: an index that
    // only repeats the start of one made above goes once that one is there
    // (db/local/112_sem_indices_repetidos.sql).
    for (const auto& [repetido, maior] : {std::pair{"IX_ItemXCupom_Cupom", "IX_ItemXCupom_Ordem"},
                                          std::pair{"IX_Cupom_Dia", "IX_Cupom_DiaOrdem"}}) {
        QSqlQuery existe(db);
        existe.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
        existe.addBindValue(QLatin1String(maior));
        const bool ha = existe.exec() && existe.next();
        existe.finish(); // a statement still reading the schema would lock the drop out
        if (ha)
            (void)q.exec(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(repetido));
    }
}

// The COTEP block C's walk of a reduction's receipts by COO range (db/local/111_cupom_ordem_coo.sql).
void criaIndiceCupomCoo(const QSqlDatabase& db) {
    QSqlQuery q(db);
    (void)q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Cupom_OrdemCOO ON Tb_Cupom (S_Fiscal, "
                                "(CAST(COO AS INTEGER)), CCF, Cod_Cupom) WHERE Data IS NOT NULL"));
}

} // namespace

void AtualizaBDLocal(Contexto& ctx) {
    const FonteDados fonte = FonteDados::local(ctx.amb->pastaPrograma, TipoConexao::LocalODBC);
    {
        QSqlDatabase db = Banco::conexao(fonte);
        if (db.isOpen()) {
            criaColunaVersao(db, false);
            const int versao = VersaoDados(db);
            bool falha = false;
            if (versao < 1) {
                for (const ColunaNova& c : ColunasLocaisAntes)
                    falha |= adicionaColuna(db, c) == Passo::Falhou;
                falha |= preencheImpressoraNaoFiscal(db) == Passo::Falhou;
                for (const ColunaNova& c : ColunasLocaisDepois)
                    falha |= adicionaColuna(db, c) == Passo::Falhou;
            }
            if (versao < 2)
                falha |= !formaFiscal(db, false);
            if (versao < VersaoAtualDados)
                marcaVersao(db, falha);
            (void)corrigeTaxasItens(db);
            (void)criaContadorCCF(db);
            (void)criaFilaBaixaPrevenda(db);
            (void)colunaCancelaDia(db);
            (void)criaPedidosCupom(db);
            (void)criaItensForaPedido(db);
            (void)criaEstoqueDevolver(db);
            (void)colunaChaveEstoqueDevolver(db);
            (void)criaClientesLocal(db);
            (void)criaFornecedor(db);
            (void)criaTabelaUN(db);
            (void)criaEntrada(db);
            criaIndicesEntrada(db);
            (void)colunasCompraProdutos(db);
            (void)colunasContador(db);
            (void)diaExato(db, false);
            criaTabelasNF2(db);
        }
    }
    Banco::fechar(fonte);
    // Through the sale's own connection: a connection already open when another one adds a
    // partial index goes on planning without it.
    const QSqlDatabase venda = Banco::conexao(FonteDados::local(ctx.amb->pastaPrograma));
    if (venda.isOpen()) {
        criaIndicesCupom(venda);
        criaIndiceCupomCoo(venda);
    }
}

void AtualizaBDServidor(Contexto& ctx) {
    const ServidorConfig s = ctx.g->ServidorBD;
    if (!ServidorConfigurado(s) || !servidorResponde(s.host))
        return;
    {
        QSqlDatabase db = abreServidor(s);
        if (db.isOpen()) {
            atualizaServidor(db);
            // Servers made before them; once made, each is a look-up of its name. Without the
            // second, the purchase lookup in network mode reads every product.
            QSqlQuery q(db);
            (void)q.exec(QLatin1String(kIndiceItensOrdem));
            (void)q.exec(QLatin1String(kIndiceCodigoFornecedor));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(NomeConexaoServidor);
}

} // namespace lumivo::Funcoes_Genericas
