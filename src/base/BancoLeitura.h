#pragma once
// A forward-only reader of one query's rows for the fiscal files, which stream a month of rows
// (a million items): it reads through the engines' own client libraries, on the connection Qt
// opened, instead of QSqlQuery, whose row step converts every column of every row to a QVariant.
//   - SQLite: the statement is stepped with the sqlite3 API on the connection's own handle.
//   - PostgreSQL: on a connection that is the reader's alone (LeitorPeriodo clones one per
//     reader), the query runs as a cursor in a read-only transaction and rows come by FETCH in
//     batches of a few thousand, so memory stays flat and round trips few.
// A column's value comes as QSqlQuery::value() gives it on that engine (same type, same value),
// built only when asked. A query whose binds or columns fall outside the kinds handled here is
// read through QSqlQuery itself, with the same results.
//
// Use:
//     LeitorLinhas r(db, true);
//     if (!r.executar(sql, binds)) { show r.erro(); return; }
//     while (r.proxima()) use(r.valor(0));
//     if (!r.erro().isEmpty()) { show r.erro(); return; }

#include "base/Banco.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QSqlQuery;

namespace lumivo {

struct ConexaoLeitura;

// Connections of their own to one database for readers on other threads (a large file's ranges
// read side by side), opened together so that all of them see one state of it, whatever
// commits meanwhile:
//   - PostgreSQL: the first connection's REPEATABLE READ read-only transaction exports its
//     snapshot, and every other one's takes it (SET TRANSACTION SNAPSHOT).
//   - SQLite (write-ahead log): each connection (read-only, on the file) begins its read
//     transaction while a connection of the set's holds every writer off (BEGIN IMMEDIATE, a
//     few milliseconds; a writer waits for it as for any other). The read transactions then see
//     the same commits until they end, and keep the log's pages they need from checkpoints.
// Each connection is read by one thread at a time; its transaction lasts as long as the set.
class ConexoesLeitura {
public:
    ConexoesLeitura();
    ~ConexoesLeitura();
    ConexoesLeitura(const ConexoesLeitura&) = delete;
    ConexoesLeitura& operator=(const ConexoesLeitura&) = delete;

    // `modelo`: an open connection of the database (its file, or its server's address and login).
    [[nodiscard]] bool abrir(const QSqlDatabase& modelo, int quantas);
    int quantas() const { return int(m_conexoes.size()); }
    ConexaoLeitura& operator[](int i) { return *m_conexoes[size_t(i)]; }
    const QString& erro() const { return m_erro; }

private:
    bool abrirSqlite(const QSqlDatabase& modelo, int quantas);
    bool abrirPostgres(const QSqlDatabase& modelo, int quantas);

    std::vector<std::unique_ptr<ConexaoLeitura>> m_conexoes;
    QString m_erro;
};

class LeitorLinhas {
public:
    // `propria`: the connection serves this reader alone while it reads (a PostgreSQL cursor
    // holds a transaction on it); a shared one is read on PostgreSQL through QSqlQuery.
    LeitorLinhas(QSqlDatabase db, bool propria);
    // On a connection of a ConexoesLeitura, inside its transaction (a reader on another thread).
    // Qt's reading is not at hand there: a query that needs it fails with pedeQt().
    explicit LeitorLinhas(ConexaoLeitura& conexao);
    ~LeitorLinhas();
    LeitorLinhas(const LeitorLinhas&) = delete;
    LeitorLinhas& operator=(const LeitorLinhas&) = delete;

    // Runs the query (":name" binds). False with erro() on a failure.
    [[nodiscard]] bool executar(const QString& sql, const Parametros& binds);
    // Runs `q`, a statement its owner keeps prepared through Qt on a SQLite connection, through
    // the SQLite API: QSqlQuery::exec() describes every column again at each run, which costs a
    // wide row asked by its key over and over (the sale's product) more than reading it. Qt keeps
    // owning the statement (it goes when the connection closes); the reader resets it when it
    // ends. The columns (nomes()) are known at the first row. False when `q` cannot be run so
    // (not SQLite, not prepared, running, a statement that writes, a bind of a kind not read
    // here), with erro() only when the engine refused a bind: the owner then runs it through Qt.
    [[nodiscard]] bool executarPreparada(QSqlQuery& q, const Parametros& binds);
    // The next row. False at the end, or on a failure (erro() then set).
    [[nodiscard]] bool proxima();
    // The columns' names, as the engine reports them; known once executar() succeeded.
    const std::vector<QByteArray>& nomes() const { return m_nomes; }
    // The current row's column `i` as QSqlQuery::value(i) would give it.
    QVariant valor(int i) const;
    // The same as valor(i).toString(), a text column read without a QVariant.
    QString texto(int i) const;
    // The column's number when valor(i) is a whole number (Int or LongLong) or a double; nothing
    // for any other value, which the caller then reads through valor().
    std::optional<qint64> inteiro(int i) const;
    std::optional<double> real(int i) const;
    // The column's bytes (UTF-8) when texto(i) is exactly them read as UTF-8: a SQLite text value,
    // a PostgreSQL text or whole-number (smallint, integer, bigint) column, not Null. Nothing for
    // any other value. The bytes last until the next row.
    std::optional<std::string_view> textoUtf8(int i) const;
    const QString& erro() const { return m_erro; }
    // executar() failed on a ConexaoLeitura because the query's binds or columns are of a kind
    // read only through QSqlQuery: the caller reads it on the program's connection instead.
    bool pedeQt() const { return m_pedeQt; }

    // The current row's column `i` as the engine holds it, read in place: no QVariant, no QString
    // (a writer of a large file builds its lines straight from it). SQLite: its integer, real or
    // text (UTF-8; a blob as its bytes); PostgreSQL: an integer column's number, any other value as
    // the server's text. A text's bytes last until the next row. Read through Qt: Outro (valor()).
    struct Bruto {
        enum class Tipo { Nulo, Inteiro, Real, Texto, Outro };
        Tipo tipo = Tipo::Outro;
        qint64 inteiro = 0;
        double real = 0;
        std::string_view texto;
    };
    Bruto bruto(int i) const;
    // Read through QSqlQuery whatever the query (set before executar()): to compare the roads.
    void soPeloQt() { m_soQt = true; }
    // On the server's cursor, the next batch is asked for as soon as one arrives and drained from
    // the socket while this one is read, so the server makes it meanwhile (set before executar();
    // the connection then serves nothing else until the reader ends or reads its last row).
    void buscaAdiante() { m_adiante = true; }

    // How the rows are read (for the tests).
    enum class Via { Nenhuma, Sqlite, Postgres, Qt };
    Via via() const { return m_via; }

private:
    struct Sqlite;
    struct Postgres;
    struct PorQt;
    QVariant ler(int i) const;

    QSqlDatabase m_db;
    ConexaoLeitura* m_conexao = nullptr;
    bool m_propria;
    bool m_pedeQt = false;
    bool m_soQt = false;
    bool m_adiante = false;
    Via m_via = Via::Nenhuma;
    std::unique_ptr<Sqlite> m_sqlite;
    std::unique_ptr<Postgres> m_pg;
    std::unique_ptr<PorQt> m_qt;
    std::vector<QByteArray> m_nomes;
    // The current row's values already built: a writer asks some columns more than once.
    mutable std::vector<QVariant> m_valores;
    mutable std::vector<char> m_lido;
    // Each column's last text and its bytes: a month's rows repeat most texts (serial, model,
    // the receipt's counters, the item's codes), which then share one QString instead of a copy.
    struct UltimoTexto {
        QByteArray bytes;
        QString texto;
    };
    mutable std::vector<UltimoTexto> m_textos;
    QString textoDe(int i, const char* bytes, qsizetype tamanho) const;
    QString m_erro;
};

} // namespace lumivo
