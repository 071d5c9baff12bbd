#pragma once
// Databases the checkout reaches: the terminal's SQLite file (if.db) and the shop's PostgreSQL
// server. Engine differences live here and nowhere else.

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class QSqlQuery;

namespace lumivo {

// The connection kinds the cursors are pointed at. The local kinds all reach if.db; LocalODBC
// is a second, separate connection for whole-table deletes and schema changes.
enum class TipoConexao { Nenhuma, Local, LocalCurta, PastaDados, Servidor, LocalODBC };

struct ServidorConfig {
    QString host;
    int porta = 5432;
    QString banco;
    QString usuario;
    QString senha;            // kept in memory only; comes from the secret store
    int timeoutSegundos = 3;  // a silent server must not block the start
    QString modoSsl = QStringLiteral("prefer");

    bool operator==(const ServidorConfig&) const = default;
};

struct FonteDados {
    TipoConexao tipo = TipoConexao::Nenhuma;
    QString caminho; // folder of the local file for the local kinds
    ServidorConfig servidor;

    static FonteDados local(const QString& pasta, TipoConexao tipo = TipoConexao::Local);
    static FonteDados doServidor(const ServidorConfig& s);

    bool definida() const { return tipo != TipoConexao::Nenhuma; }
    bool ehServidor() const { return tipo == TipoConexao::Servidor; }
    QString arquivo() const; // the if.db path of a local kind
    // Name of the Qt connection serving this source; the local kinds but ODBC share one.
    QString nomeConexao() const;
    // Printable form, never with the password.
    QString descricao() const;

    bool operator==(const FonteDados&) const = default;
};

using Parametros = QVariantMap; // named binds, ":name" -> value

struct ErroBanco {
    int numero = 0;
    QString descricao;
    QString fonte;
    bool ok() const { return numero == 0 && descricao.isEmpty(); }
};

namespace Banco {

inline constexpr const char* NomeArquivoLocal = "if.db";

// Opens (or reuses) the connection for a source. On failure the returned database is not open
// and `erro` says why.
QSqlDatabase conexao(const FonteDados& fonte, ErroBanco* erro = nullptr);
// Closes and forgets every connection of a source (the next use reopens it).
void fechar(const FonteDados& fonte);
void fecharTodas();

bool ehPostgres(const QSqlDatabase& db);
// Columns of a table as the database reports them (upper case), to detect missing ones.
QStringList colunas(const QSqlDatabase& db, const QString& tabela);
bool tabelaExiste(const QSqlDatabase& db, const QString& tabela);
// Appends a row limit to a SELECT in the engine's own words.
QString limitar(const QString& sql, int linhas);
// A condition "`expressao` begins with `inicio`" that the engine answers from an index, with its
// bound values added to `binds` under names starting with `nome` (":x" gives ":x_ini", ...).
// SQLite searches a binary index only with a range (a LIKE prefix scans the table); PostgreSQL
// takes LIKE over a pattern index. The text is matched as typed: quotes, "%" and "_" included.
QString condicaoInicio(const QSqlDatabase& db, const QString& expressao, const QString& inicio, const QString& nome,
                       QVariantMap& binds);
// A condition "`expressao` contains `parte`" (no index serves it), matched as typed.
QString condicaoContem(const QString& expressao, const QString& parte, const QString& nome, QVariantMap& binds);

ErroBanco erroDe(const class QSqlError& e);

// Prepares `sql` on `q`, binds the named values and runs it; false with the database's reason in
// `erro` when either step fails.
bool executar(QSqlQuery& q, const QString& sql, const Parametros& binds, ErroBanco& erro);

// Runs a schema script: statements end with ';' at a line end, "--" starts a comment line.
// Stops at the first failing statement. The whole script runs in one transaction. A folder
// stands for its *.sql files taken in name order.
bool executarScript(const QSqlDatabase& db, const QString& arquivoScript, ErroBanco* erro = nullptr);
// Makes a fresh if.db in a folder from the local schema script; refuses to touch an existing file.
bool criarArquivoLocal(const QString& pasta, const QString& arquivoScript, ErroBanco* erro = nullptr);

} // namespace Banco

// All of it or none of it: rolls back unless committed. A guard opened while another one holds
// the same connection joins it: its commit leaves the decision to the outer guard, and its
// rollback makes the outer commit fail and undo everything. A guard opened as `Parte` inside
// another one is a savepoint instead: its rollback undoes its own changes only, and the outer
// guard still commits the rest (alone, it is a transaction like any other).
class Transacao {
public:
    enum class Aninhada { Junta, Parte };
    explicit Transacao(QSqlDatabase db, Aninhada modo = Aninhada::Junta);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    bool iniciada() const { return m_iniciada; }
    [[nodiscard]] bool commit();
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_iniciada = false;
    bool m_fim = false;
    bool m_aninhada = false;
    QString m_pontoSalvo; // the savepoint of a `Parte` guard inside another one
};

} // namespace lumivo
