/*
 * Adds signed quantities to the stock kept in two tables, Tb_Estoque and the product's own row in
 * PRODUTOS. MoveEstoque moves one product and MoveEstoques a whole map in a few statements, both
 * creating a missing Tb_Estoque row; MoveEstoqueExistente leaves a missing one alone, and
 * MoveEstoqueProduto touches just PRODUTOS. The database does the sums and rounds them to three
 * decimals. No transaction is opened here, so the caller needs one to keep both tables in step
 * after a failure.
 */
#include "salerecord/Estoque_Servidor.h"

#include "base/Exato.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::Sintegra {

namespace {

// erro may be null; it is written only on failure, whether prepare or exec failed.
bool roda(QSqlQuery& q, const QString& sql, const QVariantList& binds, ErroBanco* erro) {
    if (q.prepare(sql)) {
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (q.exec())
            return true;
    }
    if (erro)
        *erro = Banco::erroDe(q.lastError());
    return false;
}

// The product's own stock, the one every stock figure reads, moves with the sale-time stock by the
// same quantity (a product the server does not register has none to move).
bool moveProduto(QSqlQuery& q, qint64 produto, const QString& quantidade, ErroBanco* erro) {
    return roda(q, QStringLiteral("UPDATE PRODUTOS SET QD = ROUND(COALESCE(QD, 0) + CAST(? AS NUMERIC), 3) WHERE CODIGO = ?"),
                {quantidade, produto}, erro);
}

} // namespace

// variacao carries six decimals: -2500000 means -2.5, so a stock of 10 becomes 7.5. With data the
// row's Dt_Venda changes too; without it the old date stays.
bool MoveEstoque(const QSqlDatabase& servidor, qint64 produto, qint64 variacao, const std::optional<QDate>& data,
                 ErroBanco* erro) {
    // The sum is done by the server on the row it locks, so two terminals selling the same
    // product never overwrite each other's movement.
    const QString quantidade = Exato::banco(variacao, 6);
    QSqlQuery q(servidor);
    const bool ok =
        data ? roda(q,
                    QStringLiteral("UPDATE Tb_Estoque SET QD = ROUND(COALESCE(QD, 0) + CAST(? AS NUMERIC), 3), "
                                   "Dt_Venda = ? WHERE Codigo = ?"),
                    {quantidade, *data, produto}, erro)
             : roda(q,
                    QStringLiteral("UPDATE Tb_Estoque SET QD = ROUND(COALESCE(QD, 0) + CAST(? AS NUMERIC), 3) "
                                   "WHERE Codigo = ?"),
                    {quantidade, produto}, erro);
    if (!ok)
        return false;
    // Read now, because moveProduto runs its own statement on the same query and would replace the
    // count.
    const bool existia = q.numRowsAffected() > 0;
    if (!moveProduto(q, produto, quantidade, erro))
        return false;
    if (existia)
        return true;
    // A product without a row starts from nothing, so a first sale of 2 leaves a stock of -2.
    return roda(q,
                QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD, Dt_Venda) VALUES (?, ROUND(CAST(? AS NUMERIC), 3), ?)"),
                {produto, quantidade, data ? QVariant(*data) : QVariant(QMetaType(QMetaType::QDate))}, erro);
}

// A true result with movido false means the product had no Tb_Estoque row; PRODUTOS isn't touched
// then either.
bool MoveEstoqueExistente(const QSqlDatabase& servidor, qint64 produto, qint64 variacao, const QDate& data,
                          bool& movido, ErroBanco* erro) {
    movido = false;
    QSqlQuery q(servidor);
    if (!roda(q,
              QStringLiteral("UPDATE Tb_Estoque SET QD = ROUND(COALESCE(QD, 0) + CAST(? AS NUMERIC), 3), "
                             "Dt_Venda = ? WHERE Codigo = ?"),
              {Exato::banco(variacao, 6), data, produto}, erro))
        return false;
    movido = q.numRowsAffected() > 0;
    return !movido || moveProduto(q, produto, Exato::banco(variacao, 6), erro);
}

bool MoveEstoques(const QSqlDatabase& servidor, const QMap<qint64, qint64>& variacoes, const std::optional<QDate>& data,
                  ErroBanco* erro) {
    if (variacoes.size() <= 1)
        return variacoes.isEmpty() || MoveEstoque(servidor, variacoes.firstKey(), variacoes.first(), data, erro);
    const QString lista = QStringList(variacoes.size(), QStringLiteral("?")).join(u',');
    QVariantList codigos;
    for (auto it = variacoes.cbegin(); it != variacoes.cend(); ++it)
        codigos << it.key();
    QSqlQuery q(servidor);
    q.setForwardOnly(true);
    // Locking in order of Codigo keeps two terminals with the same products from each waiting for
    // the other. The locks last until the caller's transaction ends.
    if (!roda(q, QStringLiteral("SELECT Codigo FROM Tb_Estoque WHERE Codigo IN (%1) ORDER BY Codigo FOR UPDATE").arg(lista),
              codigos, erro))
        return false;
    QSet<qint64> existentes;
    while (q.next())
        existentes.insert(q.value(0).toLongLong());

    QStringList linhas;
    QVariantList binds;
    const QVariant dataBanco = data ? QVariant(*data) : QVariant(QMetaType(QMetaType::QDate));
    if (!existentes.isEmpty()) {
        for (auto it = variacoes.cbegin(); it != variacoes.cend(); ++it) {
            if (!existentes.contains(it.key()))
                continue;
            linhas << QStringLiteral("(CAST(? AS BIGINT), CAST(? AS NUMERIC))");
            binds << it.key() << Exato::banco(it.value(), 6);
        }
        const QString textoData = data ? QStringLiteral(", Dt_Venda = ?") : QString();
        // The date's placeholder stands before the VALUES list in the text, so its bind goes
        // first: date, 7, -1, 9, -2 for one unit of product 7 and two of product 9.
        if (data)
            binds.prepend(dataBanco);
        // UPDATE with FROM applies one match per row; the map's unique keys ensure there is no
        // second one to lose.
        if (!roda(q,
                  QStringLiteral("UPDATE Tb_Estoque SET QD = ROUND(COALESCE(Tb_Estoque.QD, 0) + v.q, 3)%1 "
                                 "FROM (VALUES %2) AS v(c, q) WHERE Tb_Estoque.Codigo = v.c")
                      .arg(textoData, linhas.join(u',')),
                  binds, erro))
            return false;
    }
    linhas.clear();
    binds.clear();
    // PRODUTOS takes the whole map, including products with no Tb_Estoque row; a product it does
    // not hold is passed over.
    for (auto it = variacoes.cbegin(); it != variacoes.cend(); ++it) {
        linhas << QStringLiteral("(CAST(? AS BIGINT), CAST(? AS NUMERIC))");
        binds << it.key() << Exato::banco(it.value(), 6);
    }
    if (!roda(q,
              QStringLiteral("UPDATE PRODUTOS SET QD = ROUND(COALESCE(PRODUTOS.QD, 0) + v.q, 3) FROM (VALUES %1) AS v(c, q) "
                             "WHERE PRODUTOS.CODIGO = v.c")
                  .arg(linhas.join(u',')),
              binds, erro))
        return false;
    linhas.clear();
    binds.clear();
    // If the map holds 7 and 9 and the locking query found just 7, a row is inserted for 9 alone,
    // with its change as the opening stock.
    for (auto it = variacoes.cbegin(); it != variacoes.cend(); ++it) {
        if (existentes.contains(it.key()))
            continue;
        linhas << QStringLiteral("(?, ROUND(CAST(? AS NUMERIC), 3), ?)");
        binds << it.key() << Exato::banco(it.value(), 6) << dataBanco;
    }
    return linhas.isEmpty() ||
           roda(q, QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD, Dt_Venda) VALUES %1").arg(linhas.join(u',')),
                binds, erro);
}

// Takes three decimals where the functions above take six: 2500 is 2.5.
bool MoveEstoqueProduto(const QSqlDatabase& db, qint64 produto, qint64 milesimos, ErroBanco* erro) {
    QSqlQuery q(db);
    return moveProduto(q, produto, Exato::banco(milesimos, 3), erro);
}

// quantidade is the amount sold, so a positive value lowers the stock: 2000000 takes off 2.
bool Baixa_Estoque(const QSqlDatabase& servidor, qint64 produto, qint64 quantidade, const QDate& hoje, ErroBanco* erro) {
    return MoveEstoque(servidor, produto, -quantidade, hoje, erro);
}

// Dt_Venda is set to hoje here as well, just as a sale does.
bool Estorna_Estoque(const QSqlDatabase& servidor, qint64 produto, qint64 quantidade, const QDate& hoje,
                     ErroBanco* erro) {
    return MoveEstoque(servidor, produto, quantidade, hoje, erro);
}

} // namespace lumivo::Sintegra
