#pragma once
// What the copies to the server share (the sales after each receipt, the fiscal day after each
// reduction): statements with positional binds that keep their first failure, server rows built
// column by column and sent many to a statement, and the server connection they run on.

#include "base/Banco.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace lumivo {

struct Contexto;

namespace CopiaServidor {

// A local value as the server takes it: a number the local file keeps as a binary fraction goes
// as the decimal text it shows (15 significant digits), so the NUMERIC column gets it exactly.
QVariant paraServidor(const QVariant& v);

// The columns and values of one server row being built.
struct LinhaServidor {
    QStringList colunas;
    QVariantList valores;
    void com(const QString& coluna, const QVariant& valor) {
        colunas << coluna;
        valores << paraServidor(valor);
    }
    void copia(const QSqlRecord& r, const char* coluna) { com(QLatin1String(coluna), r.value(QLatin1String(coluna))); }
    void copiaSeHouver(const QSqlRecord& r, const char* coluna) {
        if (!r.value(QLatin1String(coluna)).isNull())
            copia(r, coluna);
    }
    void aparadaSeHouver(const QSqlRecord& r, const char* coluna) {
        const QVariant v = r.value(QLatin1String(coluna));
        if (!v.isNull())
            com(QLatin1String(coluna), v.toString().trimmed());
    }
    QString insert(const QString& tabela) const { return insertLinhas(tabela, colunas, 1); }
    static QString insertLinhas(const QString& tabela, const QStringList& colunas, int linhas);
};

// Statements with positional binds; the first failure is kept with the statement that failed.
class Sql {
public:
    explicit Sql(const QSqlDatabase& db) : m_q(db) {}
    bool rodar(const QString& sql, const QVariantList& binds = {});
    void falhou(ErroBanco e, const QString& onde);
    QList<QSqlRecord> linhas();
    QSqlQuery& q() { return m_q; }
    const ErroBanco& erro() const { return m_erro; }

private:
    QSqlQuery m_q;
    ErroBanco m_erro;
};

// Rows of one table sent in few statements (a receipt's items, a day's payments). Consecutive
// rows with the same columns share a statement, so the rows reach the server in their order.
bool insereLinhas(Sql& s, const QString& tabela, const QList<LinhaServidor>& linhas);

// The server connection of the copies; one the server dropped since its last use is opened again.
QSqlDatabase conexaoServidor(Contexto& ctx, ErroBanco* erro);

} // namespace CopiaServidor
} // namespace lumivo
