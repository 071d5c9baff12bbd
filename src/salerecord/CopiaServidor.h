#pragma once
// What the copies to the server share (the sales after each receipt, the fiscal day after each
// reduction): statements with positional binds that keep their first failure, server rows built
// column by column and sent many to a statement, and the server connection they run on.

#include "base/Banco.h"

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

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

// Statements a run prepares once and runs again with other values: on the server a prepare and
// its release are a round trip each, more than a receipt's own statements. Kept no longer than
// the run, and never past the connection.
class Preparadas {
public:
    explicit Preparadas(QSqlDatabase db) : m_db(std::move(db)) {}
    // The query of `sql`; `nova` says it is still to be prepared.
    QSqlQuery& para(const QString& sql, bool* nova);
    void esquece(const QString& sql);

private:
    QSqlDatabase m_db;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_consultas;
};

// Statements with positional binds; the first failure is kept with the statement that failed.
// Given a run's prepared statements, each text is prepared once there.
class Sql {
public:
    explicit Sql(const QSqlDatabase& db) : m_propria(db) {}
    explicit Sql(Preparadas& preparadas) : m_preparadas(&preparadas) {}
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;
    bool rodar(const QString& sql, const QVariantList& binds = {});
    void falhou(ErroBanco e, const QString& onde);
    QList<QSqlRecord> linhas();
    QSqlQuery& q() { return *m_q; }
    const ErroBanco& erro() const { return m_erro; }

private:
    QSqlQuery m_propria;
    QSqlQuery* m_q = &m_propria;
    Preparadas* m_preparadas = nullptr;
    ErroBanco m_erro;
};

// Rows of one table sent in few statements (a receipt's items, a day's payments). Consecutive
// rows with the same columns share a statement, so the rows reach the server in their order.
bool insereLinhas(Sql& s, const QString& tabela, const QList<LinhaServidor>& linhas);

// Rows on their way to the server under one batch name: listed locally (Tb_Envio_Dia: batch,
// table, key) before the server transaction, the batch recorded by the server inside that
// transaction, and the rows removed here by their keys only after its commit. A run stopped
// between the two commits is settled by the next one, which asks the server whether the batch
// arrived: its rows leave the local file (it did) or are sent again (it did not).
struct TabelaLote {
    QString nome, chave;
};
class LoteEnvio {
public:
    LoteEnvio(QSqlDatabase local, QSqlDatabase servidor, QList<TabelaLote> tabelas);
    // Settles the batches of earlier runs whose name matches `padrao` (SQL LIKE).
    bool concluiAnteriores(const QString& padrao = QStringLiteral("%"));
    // Lists the rows (one list per table, in the tables' order) under a new batch named `prefixo`
    // and a fresh id, in one local transaction.
    bool lista(const QString& prefixo, const QList<QList<QSqlRecord>>& linhas);
    // Records the batch on the server, inside the caller's server transaction.
    bool registraNoServidor(Sql& s, const QString& serie, const QDateTime& quando);
    // After the server's commit: the batch's rows and its list leave the local file together.
    bool remove() { return removeLote(m_lote); }
    // Nothing reached the server: the rows stay, without their list.
    void esquece();
    const ErroBanco& erro() const { return m_erro; }

    // One whole run: the earlier batches matching `padrao` settled; the rows read by `le` (one
    // list per table, false with its error on failure); when there are any, listed under
    // `prefixo`, inserted by `insere` into one server transaction (failures kept on the Sql it is
    // given) with the batch recorded by `serie` and `quando`, and removed here after the commit.
    // `etapa` is told "lote-local", "confirma-servidor", "servidor-confirmado" and
    // "local-confirmado" as the run passes them. True when every row read reached the server.
    using Leitura = std::function<bool(QList<QList<QSqlRecord>>& linhas, ErroBanco& erro)>;
    using Insercao = std::function<bool(Sql& s, const QList<QList<QSqlRecord>>& linhas)>;
    bool rodar(const QString& padrao, const QString& prefixo, const QString& serie, const QDateTime& quando,
               const Leitura& le, const Insercao& insere, const std::function<void(const QString&)>& etapa);

private:
    // True once committed; false when nothing was committed; nothing when the commit's outcome
    // is not known.
    std::optional<bool> envia(const QString& serie, const QDateTime& quando, const QList<QList<QSqlRecord>>& linhas,
                              const Insercao& insere, const std::function<void(const QString&)>& etapa);
    bool falha(const ErroBanco& e);
    bool removeLote(const QString& lote);

    QSqlDatabase m_local, m_servidor;
    QList<TabelaLote> m_tabelas;
    QString m_lote;
    ErroBanco m_erro;
};

// The server connection of the copies; one the server dropped since its last use, or that does
// not answer its check within the terminal's connect limit, is opened again.
QSqlDatabase conexaoServidor(Contexto& ctx, ErroBanco* erro);
// The terminal's connect limit in milliseconds, which also bounds each server call of the copy.
int limiteMs(const Contexto& ctx);

} // namespace CopiaServidor
} // namespace lumivo
