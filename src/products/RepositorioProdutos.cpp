/*
 * Builds the queries behind the product search lists and reads, inserts, changes and deletes rows
 * of PRODUTOS. The list functions only describe a query in a ConsultaLista and return it. The
 * writers that take column names check them through colunasValidas before any SQL is built, and
 * every write runs through roda; update, delete and stock movement then look at the affected rows
 * to notice a missing product. Failures come back as false, with the details copied into the
 * optional erro. No statement here begins or commits a transaction, so grouping several calls into
 * one is up to the caller.
 */
#include "products/RepositorioProdutos.h"

#include "base/Cursor.h"
#include "base/Exato.h"
#include "base/NumeroBrasil.h"
#include "base/Variaveis_Globais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>

namespace lumivo::Produtos {

namespace {

// The slots without a rate: tax substitution, exempt, not taxed.
constexpr std::array<const char*, 3> SemTaxa{"F1", "I1", "N1"};

// The grid's columns by the names the window reads, the same in every list.
QString colunas(const QString& estoque) {
    // CODIGO is qualified because the server list joins Tb_Estoque, which has a Codigo column too,
    // and the bare name would be ambiguous there. Whatever expression comes in as estoque goes out
    // under the name QD.
    return QStringLiteral("PRODUTOS.CODIGO AS Codigo, DESCRICAO, ABREVIACAO, Referencia, DEP, "
                          "Situacao_Tributaria, UN, ") +
           estoque + QStringLiteral(" AS QD, PRECO, Preco_Atacado, IAT, IPPT");
}

// Order and key are set here so that the lists share them; the caller still has to fill the
// columns and the origin before the query is usable.
ConsultaLista base(const FonteDados& fonte) {
    ConsultaLista c;
    c.fonte = fonte;
    c.ordem = OrdemLista();
    c.chave = ChaveLista();
    return c;
}

// The result is always false, so a caller can record the error and return in one statement. With a
// null erro the details are dropped and only the false remains.
bool falha(ErroBanco* erro, const ErroBanco& e) {
    if (erro)
        *erro = e;
    return false;
}

// For refusals decided in this code and not by the database; they carry the number -1.
bool falha(ErroBanco* erro, const QString& texto) {
    ErroBanco e;
    e.numero = -1;
    e.descricao = texto;
    return falha(erro, e);
}

// The columns named, checked against the table's own: a name reaches the statement's text only
// when the database reports it as a column of PRODUTOS, so no outside text shapes the SQL.
bool colunasValidas(const QSqlDatabase& db, const QVariantMap& colunas, QStringList& nomes, ErroBanco* erro) {
    const QStringList daTabela = Banco::colunas(db, QStringLiteral("PRODUTOS"));
    for (auto it = colunas.cbegin(); it != colunas.cend(); ++it) {
        // The map's keys are case-sensitive, so "preco" and "PRECO" can both be in it. Here they
        // become the same name, and the second one is refused as repeated.
        const QString nome = it.key().trimmed().toUpper();
        if (!daTabela.contains(nome))
            return falha(erro, QStringLiteral("Coluna desconhecida em PRODUTOS: %1").arg(it.key()));
        if (nomes.contains(nome))
            return falha(erro, QStringLiteral("Coluna repetida em PRODUTOS: %1").arg(it.key()));
        // Names are kept in the map's key order, and both writers bind colunas.values(), which has
        // that same order. Sorting or skipping names here would put values under the wrong
        // columns.
        nomes << nome;
    }
    return true;
}

// Values are bound by position, the first to the first "?", so valores must follow the statement's
// order. The query object belongs to the caller, who can fetch rows or count the affected ones
// afterwards.
bool roda(QSqlQuery& q, const QString& sql, const QVariantList& valores, ErroBanco* erro) {
    if (!q.prepare(sql))
        return falha(erro, Banco::erroDe(q.lastError()));
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        return falha(erro, Banco::erroDe(q.lastError()));
    return true;
}

// A row keyed by its columns' names in upper case (the engines report them in different cases).
QVariantMap linhaProduto(const QSqlRecord& r, const QVector<QVariant>& valores) {
    QVariantMap linha;
    for (int i = 0; i < r.count(); ++i)
        linha.insert(r.fieldName(i).toUpper(), valores.value(i));
    return linha;
}

// Every row the cursor's query gives.
bool linhasProduto(Cursor& c, const QString& sql, const Parametros& binds, QList<QVariantMap>& linhas,
                   ErroBanco* erro) {
    // Cleared before the query is opened, so a failed opening leaves an empty list and not the
    // rows of an earlier read.
    linhas.clear();
    if (!c.abrir(sql, binds))
        return falha(erro, c.erro());
    for (c.primeiro(); !c.eof(); c.proximo())
        linhas.append(linhaProduto(c.registro(), c.valoresLinha()));
    return true;
}

QString semProduto(qint64 codigo) {
    return QStringLiteral("Produto não cadastrado: %1").arg(codigo);
}

} // namespace

// After trimming, the index must be two characters that read as a number, so "01" passes and "1"
// does not. Refusing anything outside 1 to 16 here is what keeps the array positions computed
// below in range.
std::optional<QString> SituacaoTributaria(const EstadoGlobal& g, const QString& st) {
    const QString t = st.trimmed();
    const auto n = t.size() == 2 ? digitosInteiro(t) : std::nullopt;
    if (!n || *n < 1 || *n > 16)
        return std::nullopt;
    // 14, 15 and 16 become positions 0, 1 and 2 of SemTaxa without consulting the rate table; 1 to
    // 13 go on to its positions 0 to 12.
    if (*n >= 14)
        return QString::fromLatin1(SemTaxa[static_cast<size_t>(*n - 14)]);
    const auto i = static_cast<size_t>(*n - 1);
    const auto taxa = lerDecimalBrasil(g.ValorAliquota[i].trimmed());
    if (g.TipoAliquota[i].trimmed().isEmpty() || !taxa)
        return std::nullopt;
    // Padding to five characters gives rates below ten their leading zero. Index "02" reads
    // position 1; with type T and rate 7 the number is "7,00", padded to "07,00", and the result
    // is "T07,00".
    return g.TipoAliquota[i].trimmed() + textoDecimalBrasil(taxa->arredondado(2), 2, false).rightJustified(5, u'0');
}

// A null description sorts as empty text instead of wherever the engine would place nulls.
QString OrdemLista() {
    return QStringLiteral("COALESCE(DESCRICAO, '')");
}
QString ChaveLista() {
    return QStringLiteral("PRODUTOS.CODIGO");
}

ConsultaLista ListaLocal(const FonteDados& fonte) {
    ConsultaLista c = base(fonte);
    c.colunas = colunas(QStringLiteral("PRODUTOS.QD"));
    c.origem = QStringLiteral("PRODUTOS");
    return c;
}

// The inner join leaves out products without a row in Tb_Estoque. A blank reference adds no
// condition, so the whole joined list is described.
ConsultaLista ListaServidor(const FonteDados& fonte, const QString& referencia) {
    ConsultaLista c = base(fonte);
    // Listed when the server stocks them; the stock shown is the product's own, which every
    // movement moves.
    c.colunas = colunas(QStringLiteral("PRODUTOS.QD"));
    c.origem = QStringLiteral("PRODUTOS INNER JOIN Tb_Estoque ON Tb_Estoque.Codigo = PRODUTOS.CODIGO");
    if (!referencia.trimmed().isEmpty())
        c.filtro = Banco::condicaoContem(QStringLiteral("Referencia"), referencia.trimmed(),
                                         QStringLiteral(":ref"), c.binds);
    return c;
}

ConsultaLista ListaLocalPorReferencia(const FonteDados& fonte, const QString& referencia) {
    ConsultaLista c = ListaLocal(fonte);
    if (!referencia.trimmed().isEmpty())
        c.filtro = Banco::condicaoContem(QStringLiteral("Referencia"), referencia.trimmed(),
                                         QStringLiteral(":ref"), c.binds);
    return c;
}

bool LeProduto(const QSqlDatabase& db, qint64 codigo, std::optional<QVariantMap>& produto, ErroBanco* erro) {
    produto.reset();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!roda(q, QStringLiteral("SELECT * FROM PRODUTOS WHERE CODIGO = ?"), {codigo}, erro))
        return false;
    // next() is false both when there is no row and when the fetch failed, and only lastError
    // tells them apart. No row counts as a successful read, with produto left empty.
    if (!q.next())
        return q.lastError().isValid() ? falha(erro, Banco::erroDe(q.lastError())) : true;
    const QSqlRecord r = q.record();
    QVector<QVariant> valores(r.count());
    for (int i = 0; i < r.count(); ++i)
        valores[i] = r.value(i);
    produto = linhaProduto(r, valores);
    return true;
}

bool LeProduto(Cursor& cursor, qint64 codigo, std::optional<QVariantMap>& produto, ErroBanco* erro) {
    produto.reset();
    QList<QVariantMap> linhas;
    if (!linhasProduto(cursor, QStringLiteral("SELECT * FROM PRODUTOS WHERE CODIGO = :cod"),
                       {{QStringLiteral(":cod"), codigo}}, linhas, erro))
        return false;
    if (!linhas.isEmpty())
        produto = linhas.first();
    return true;
}

// The supplier code is bound as text and the product's own code as a number. Both conditions sit
// in one SELECT, so a product that matches both ways comes back once.
bool LeProdutosPorCodigo(Cursor& cursor, qint64 codigo, QList<QVariantMap>& produtos, ErroBanco* erro) {
    // One statement gives the matches and, when there is one, the whole row the window fills from.
    return linhasProduto(cursor,
                         QStringLiteral("SELECT * FROM PRODUTOS WHERE CODIGO_FORN = :forn OR CODIGO = :cod "
                                        "ORDER BY DESCRICAO, CODIGO"),
                         {{QStringLiteral(":forn"), QString::number(codigo)}, {QStringLiteral(":cod"), codigo}},
                         produtos, erro);
}

bool InsereProduto(const QSqlDatabase& db, const QVariantMap& colunas, ErroBanco* erro) {
    QStringList nomes;
    if (!colunasValidas(db, colunas, nomes, erro))
        return false;
    // An empty map passes the name check, but it would leave the INSERT with no column to list.
    if (nomes.isEmpty())
        return falha(erro, QStringLiteral("Nenhuma coluna para gravar em PRODUTOS"));
    // One marker for each name: the keys "codigo" and "preco" give (CODIGO, PRECO) VALUES (?, ?).
    QStringList marcas;
    for (int i = 0; i < nomes.size(); ++i)
        marcas << QStringLiteral("?");
    QSqlQuery q(db);
    // The map's values follow its keys' order, the order the names were taken in.
    return roda(q,
                QStringLiteral("INSERT INTO PRODUTOS (%1) VALUES (%2)")
                    .arg(nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                colunas.values(), erro);
}

bool AtualizaProduto(const QSqlDatabase& db, qint64 codigo, const QVariantMap& colunas, ErroBanco* erro) {
    QStringList nomes;
    if (!colunasValidas(db, colunas, nomes, erro))
        return false;
    QSqlQuery q(db);
    if (nomes.isEmpty()) {
        // Nothing to change: only say whether the product is there.
        std::optional<QVariantMap> p;
        if (!LeProduto(db, codigo, p, erro))
            return false;
        return p ? true : falha(erro, semProduto(codigo));
    }
    QStringList atribuicoes;
    for (const QString& n : nomes)
        atribuicoes << n + QStringLiteral(" = ?");
    QVariantList valores = colunas.values();
    // The WHERE marker is the last one in the statement, so the code must be bound after the
    // column values.
    valores << codigo;
    if (!roda(q, QStringLiteral("UPDATE PRODUTOS SET %1 WHERE CODIGO = ?").arg(atribuicoes.join(QStringLiteral(", "))),
              valores, erro))
        return false;
    return q.numRowsAffected() > 0 ? true : falha(erro, semProduto(codigo));
}

bool ExcluiProduto(const QSqlDatabase& db, qint64 codigo, ErroBanco* erro) {
    QSqlQuery q(db);
    if (!roda(q, QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO = ?"), {codigo}, erro))
        return false;
    return q.numRowsAffected() > 0 ? true : falha(erro, semProduto(codigo));
}

// The sum is done inside the UPDATE, so no stock value read earlier by the program can overwrite
// another movement. A null QD counts as zero. With QD at 10, a movement of -2500 thousandths is
// sent as "-2.500" and leaves 7.5; the CAST makes the database add that text as a number.
bool MovimentaEstoque(const QSqlDatabase& db, qint64 codigo, qint64 movimento, ErroBanco* erro) {
    QSqlQuery q(db);
    if (!roda(q,
              QStringLiteral("UPDATE PRODUTOS SET QD = ROUND(COALESCE(QD, 0) + CAST(? AS NUMERIC), 3) "
                             "WHERE CODIGO = ?"),
              {Exato::banco(movimento, 3), codigo}, erro))
        return false;
    return q.numRowsAffected() > 0 ? true : falha(erro, semProduto(codigo));
}

} // namespace lumivo::Produtos
