#include "salerecord/Estoque_Servidor.h"

#include "base/Exato.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::Sintegra {

namespace {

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

} // namespace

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
    if (q.numRowsAffected() > 0)
        return true;
    return roda(q,
                QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD, Dt_Venda) VALUES (?, ROUND(CAST(? AS NUMERIC), 3), ?)"),
                {produto, quantidade, data ? QVariant(*data) : QVariant(QMetaType(QMetaType::QDate))}, erro);
}

bool Baixa_Estoque(const QSqlDatabase& servidor, qint64 produto, qint64 quantidade, const QDate& hoje, ErroBanco* erro) {
    return MoveEstoque(servidor, produto, -quantidade, hoje, erro);
}

bool Estorna_Estoque(const QSqlDatabase& servidor, qint64 produto, qint64 quantidade, const QDate& hoje,
                     ErroBanco* erro) {
    return MoveEstoque(servidor, produto, quantidade, hoje, erro);
}

} // namespace lumivo::Sintegra
