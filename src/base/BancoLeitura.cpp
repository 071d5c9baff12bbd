/*
 * Runs SELECTs and reads their rows straight from the SQLite or PostgreSQL client library, falling
 * back to a QSqlQuery when a query does not fit that route. ConexoesLeitura opens several
 * connections that share one state of the database, and a LeitorLinhas borrows one of them or
 * works on a QSqlDatabase. executar picks the route and leaves its state in one of m_sqlite, m_pg
 * or m_qt; proxima then moves to a row, and the value readers look only at that row. Their text
 * views point into engine memory, so they end when the reader moves on.
 */
#include "base/BancoLeitura.h"
#include "base/LimiteServidor.h"

#include <QDate>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace lumivo {

namespace {

// The engine's own handle of an open connection, when the driver is the one named.
template <class H>
H* handleDe(const QSqlDatabase& db, const char* tipo1, const char* tipo2) {
    // Qt hands the engine's pointer inside a QVariant tagged with a type name, which is compared
    // before the cast because constData is untyped. The variant holds the pointer itself, hence
    // the extra dereference. The driver keeps ownership, so the caller must not close what it
    // gets. Null comes back for a closed connection or another engine.
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), tipo1) != 0 && qstrcmp(h.typeName(), tipo2) != 0))
        return nullptr;
    return *static_cast<H* const*>(h.constData());
}

// The bind values read fast are the ones the fiscal readers pass: texts, dates, whole numbers.
bool bindSimples(const QVariant& v) {
    // A null text or an invalid date is refused because both direct routes would bind it as an
    // empty text, not as NULL; the query then goes through Qt. An empty text that is not null
    // passes.
    switch (v.typeId()) {
    case QMetaType::QString:
        return !v.toString().isNull();
    case QMetaType::QDate:
        return v.toDate().isValid();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

// The text form sent to PostgreSQL: a date as "2024-03-05", a whole number as "-7", a text as
// UTF-8. It expects values that bindSimples accepted.
QByteArray textoDoBind(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QByteArray::number(v.toLongLong());
    default:
        return v.toString().toUtf8();
    }
}

// The SQL with its ":name" binds as PostgreSQL's $1, $2 (one number per name), the names in
// `ordem`. Quoted texts and names, and "::" casts, are left as they are.
QByteArray posicional(const QString& sql, QList<QString>& ordem) {
    // Example: "a = :x AND b = :y OR c = :x" becomes "a = $1 AND b = $2 OR c = $1", with `ordem`
    // holding ":x", ":y". Names keep their colon, as the keys of the binds do, so executar can
    // look them up directly.
    QString r;
    r.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Copies through the closing quote, or to the end of the text when there is none. A
            // doubled quote, as in 'a''b', simply reads as two quoted pieces side by side. The
            // index stops one short because the loop adds one.
            const qsizetype fim = sql.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? n : fim + 1;
            r += QStringView(sql).mid(i, ate - i);
            i = ate - 1;
            continue;
        }
        // Must come before the bind test: in "x::date" the second colon is followed by a letter
        // and would otherwise be taken as a bind called ":date".
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            r += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < n && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            const QString nome = sql.mid(i, j - i);
            // A repeated name reuses its first number, so the value is sent once. Position k in
            // `ordem` is parameter $k+1.
            qsizetype k = ordem.indexOf(nome);
            if (k < 0) {
                ordem.append(nome);
                k = ordem.size() - 1;
            }
            r += u'$' + QString::number(k + 1);
            i = j - 1;
            continue;
        }
        r += c;
    }
    return r.toUtf8();
}

} // namespace

// Owns whichever of the two handles was set; abrirSqlite and abrirPostgres each fill one. A
// LeitorLinhas only borrows it and still uses the handle in its own cleanup, so the reader has to
// go first.
struct ConexaoLeitura {
    sqlite3* sqlite = nullptr;
    PGconn* pg = nullptr;
    ~ConexaoLeitura() {
        // Closing ends the read transaction.
        if (sqlite)
            sqlite3_close_v2(sqlite);
        if (pg)
            PQfinish(pg);
    }
};

ConexoesLeitura::ConexoesLeitura() = default;
ConexoesLeitura::~ConexoesLeitura() = default;

// All or nothing: earlier connections are dropped first, and if one of the new ones fails those
// already opened are closed too. After a true result the list holds `quantas` connections seeing
// the same data.
bool ConexoesLeitura::abrir(const QSqlDatabase& modelo, int quantas) {
    m_conexoes.clear();
    m_erro.clear();
    const bool ok = Banco::ehPostgres(modelo) ? abrirPostgres(modelo, quantas) : abrirSqlite(modelo, quantas);
    if (!ok)
        m_conexoes.clear();
    return ok;
}

namespace {

// Rows are discarded, as no callback is given. The reason is read at once because the next call on
// the handle may replace it.
bool execSqlite(sqlite3* h, const char* sql, QString* erro) {
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *erro = QString::fromUtf8(sqlite3_errmsg(h));
    return false;
}

// Fills `valor` only when exactly one row came back. The value is copied before PQclear, since
// PQgetvalue points into the result. A null result counts as a failure, and PQclear accepts it.
bool execPg(PGconn* h, const QByteArray& sql, QString* erro, QByteArray* valor = nullptr) {
    PGresult* r = PQexec(h, sql.constData());
    const auto status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok && valor && PQntuples(r) == 1)
        *valor = QByteArray(PQgetvalue(r, 0, 0));
    if (!ok)
        *erro = QString::fromUtf8(PQerrorMessage(h)).trimmed();
    PQclear(r);
    return ok;
}

} // namespace

// The readers get one common state by order: a write lock is taken first, each reader then starts
// its read transaction while nobody can commit, and only after the last one is the lock given up.
// Releasing it earlier would let a commit fall between two readers.
bool ConexoesLeitura::abrirSqlite(const QSqlDatabase& modelo, int quantas) {
    const QByteArray caminho = QFile::encodeName(modelo.databaseName());
    const auto abre = [&](int modo) -> sqlite3* {
        sqlite3* h = nullptr;
        // SQLITE_OPEN_NOMUTEX leaves the handle without a lock of its own, so two threads must not
        // use the same connection at once. A failed open normally still yields a handle, which
        // carries the message and has to be closed.
        if (sqlite3_open_v2(caminho.constData(), &h, modo | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            m_erro = QString::fromUtf8(h ? sqlite3_errmsg(h) : "sem memória");
            sqlite3_close_v2(h);
            return nullptr;
        }
        // Waits up to 5000 ms for a lock held by someone else, where SQLite would otherwise report
        // busy at once.
        sqlite3_busy_timeout(h, 5000);
        return h;
    };
    // Writers wait while the readers take their state.
    sqlite3* trava = abre(SQLITE_OPEN_READWRITE);
    if (!trava)
        return false;
    // Closes the locking connection on every return below, which also ends its transaction if
    // ROLLBACK was not reached.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> fecha(trava, sqlite3_close_v2);
    if (!execSqlite(trava, "BEGIN IMMEDIATE", &m_erro))
        return false;
    bool ok = true;
    for (int i = 0; ok && i < quantas; ++i) {
        auto c = std::make_unique<ConexaoLeitura>();
        c->sqlite = abre(SQLITE_OPEN_READONLY);
        // The read transaction begins at its first read.
        ok = c->sqlite && execSqlite(c->sqlite, "BEGIN", &m_erro) &&
             execSqlite(c->sqlite, "SELECT 1 FROM sqlite_master LIMIT 1", &m_erro);
        // Also reached when this connection failed: the loop then stops on `ok`, and abrir clears
        // the list.
        m_conexoes.push_back(std::move(c));
    }
    // The rollback has its own error text so that it cannot overwrite a reader's reason in m_erro.
    // It stands on the left of && so that it runs even when a reader failed.
    QString erro;
    return execSqlite(trava, "ROLLBACK", &erro) && ok;
}

bool ConexoesLeitura::abrirPostgres(const QSqlDatabase& modelo, int quantas) {
    // The program connection's address and login; its options ("connect_timeout=5;sslmode=prefer").
    std::vector<QByteArray> chaves{"host", "port", "dbname", "user", "password"};
    // Parallel to `chaves`: entry i of one belongs to entry i of the other, and the options below
    // are appended to both.
    std::vector<QByteArray> valores{modelo.hostName().toUtf8(), QByteArray::number(modelo.port()),
                                    modelo.databaseName().toUtf8(), modelo.userName().toUtf8(),
                                    modelo.password().toUtf8()};
    // QSqlDatabase gives -1 when no port was set. Emptied here, the entry is skipped below and
    // libpq applies its default.
    if (modelo.port() < 0)
        valores[1].clear();
    for (const QString& opcao : modelo.connectOptions().split(u';', Qt::SkipEmptyParts)) {
        // Splits at the first "=", so "connect_timeout=5" gives the key "connect_timeout" and the
        // value "5". A piece without "=" or with nothing before it is ignored.
        const qsizetype igual = opcao.indexOf(u'=');
        if (igual > 0) {
            chaves.push_back(opcao.left(igual).trimmed().toUtf8());
            valores.push_back(opcao.mid(igual + 1).trimmed().toUtf8());
        }
    }
    // These hold pointers into the byte arrays of `chaves` and `valores`, so those two must stay
    // unchanged until the last connection is made. Empty values are left out.
    std::vector<const char*> k, v;
    for (size_t i = 0; i < chaves.size(); ++i)
        if (!valores[i].isEmpty()) {
            k.push_back(chaves[i].constData());
            v.push_back(valores[i].constData());
        }
    // PQconnectdbParams takes no count; it reads until a null key.
    k.push_back(nullptr);
    v.push_back(nullptr);
    QByteArray instantaneo;
    for (int i = 0; i < quantas; ++i) {
        auto c = std::make_unique<ConexaoLeitura>();
        // The final 0 makes libpq take dbname as a plain name and not expand it as a connection
        // string. Even a failed attempt usually returns an object, which `c` frees on the early
        // return.
        c->pg = PQconnectdbParams(k.data(), v.data(), 0);
        if (!c->pg || PQstatus(c->pg) != CONNECTION_OK) {
            m_erro = c->pg ? QString::fromUtf8(PQerrorMessage(c->pg)).trimmed() : QStringLiteral("sem memória");
            return false;
        }
        // The first transaction's snapshot, taken by the others while it stays open. Planned
        // for whole results, as LeitorLinhas's own transaction is.
        if (!execPg(c->pg, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", &m_erro))
            return false;
        // The first connection exports the name of its snapshot and the later ones adopt it.
        // PostgreSQL accepts SET TRANSACTION SNAPSHOT only before the transaction's first query
        // and at REPEATABLE READ or stricter, so nothing may be run between BEGIN and this step.
        if (i == 0) {
            if (!execPg(c->pg, "SELECT pg_export_snapshot()", &m_erro, &instantaneo))
                return false;
        } else {
            // SET takes no bind parameters, so the name goes into the text as a quoted literal.
            // PQescapeLiteral allocates it; the concatenation has copied it by the time PQfreemem
            // runs.
            char* literal = PQescapeLiteral(c->pg, instantaneo.constData(), size_t(instantaneo.size()));
            const bool ok = literal && execPg(c->pg, QByteArray("SET TRANSACTION SNAPSHOT ") + literal, &m_erro);
            PQfreemem(literal);
            if (!ok)
                return false;
        }
        if (!execPg(c->pg, "SET LOCAL cursor_tuple_fraction = 1", &m_erro))
            return false;
        m_conexoes.push_back(std::move(c));
    }
    return true;
}

// SQLite: the statement stepped on the connection's own handle.
struct LeitorLinhas::Sqlite {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // The current row's columns as first read: a writer asks a column more than once (its type,
    // then its value), and each call into the library takes the connection's lock.
    struct Coluna {
        int tipo = 0; // 0: not read yet in this row
        qint64 inteiro = 0;
        double real = 0;
        // Points into SQLite's memory for the current row; it is not owned and ends at the next
        // step, reset or finalize.
        const char* texto = nullptr;
        int bytes = 0;
    };
    // Mutable because the const value readers fill it on demand. It must have as many entries as
    // the reader's m_nomes, which is what they check an index against.
    mutable std::vector<Coluna> colunas;
    bool proprio = true; // false: a statement Qt owns, only reset here
    ~Sqlite() {
        if (!st)
            return;
        if (proprio) {
            sqlite3_finalize(st);
        } else {
            // Lets the file's read go, and Qt's next run starts from a clean statement.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
    // Clearing the type is enough: coluna rereads a column whose type is 0, and SQLite's own type
    // codes start at 1.
    void novaLinha() {
        for (Coluna& c : colunas)
            c.tipo = 0;
    }
    // Binds the named values as Qt binds them: a whole number as one, a text as UTF-16, a date as
    // its ISO text. False with the engine's reason in `erro`.
    bool ligar(const Parametros& binds, QString& erro) {
        for (auto it = binds.cbegin(); it != binds.cend(); ++it) {
            // SQLite looks the parameter up with its prefix, so the keys must carry the colon, as
            // in ":id".
            const int i = sqlite3_bind_parameter_index(st, it.key().toUtf8().constData());
            if (i == 0)
                continue; // Qt ignores a bind the text does not use
            const QVariant& v = it.value();
            int r = SQLITE_OK;
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                r = sqlite3_bind_int64(st, i, v.toLongLong());
            } else {
                const QString t = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
                // The length is in bytes, two per UTF-16 unit: "abc" is passed as 6.
                // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `t` dies at
                // the end of this turn.
                r = sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
            }
            if (r != SQLITE_OK) {
                erro = QString::fromUtf8(sqlite3_errmsg(db));
                return false;
            }
        }
        return true;
    }
    // The statement's column names, as the engine reports them, with room for each one's value.
    void lerColunas(std::vector<QByteArray>& nomes) {
        // Appends to `nomes`, so the caller must pass it empty or the names and the column slots
        // would no longer match. Double quotes are removed from the names.
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i)
            nomes.push_back(QByteArray(sqlite3_column_name(st, i)).replace('"', QByteArray()));
        colunas.resize(size_t(n));
    }
    // Column `i` (valid) of the current row; a blob's bytes are not kept (read where needed).
    const Coluna& coluna(int i) const {
        Coluna& c = colunas[size_t(i)];
        if (c.tipo != 0)
            return c;
        // The type is asked before any value, since a conversion by SQLite can make a later answer
        // about the type meaningless. For NULL and blobs only the type is kept.
        c.tipo = sqlite3_column_type(st, i);
        switch (c.tipo) {
        case SQLITE_INTEGER:
            c.inteiro = sqlite3_column_int64(st, i);
            break;
        case SQLITE_FLOAT:
            c.real = sqlite3_column_double(st, i);
            break;
        case SQLITE_TEXT:
            // The text is fetched before its length so that the byte count refers to the UTF-8
            // form.
            c.texto = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            c.bytes = sqlite3_column_bytes(st, i);
            break;
        default:
            break;
        }
        return c;
    }
};

// PostgreSQL: a cursor in a read-only transaction of the reader's connection, fetched in batches.
struct LeitorLinhas::Postgres {
    static constexpr int kLote = 4000;
    PGconn* con = nullptr;
    PGresult* lote = nullptr;
    // Index inside the current batch, not in the whole result; -1 stands before its first row, and
    // the next proxima moves it to 0.
    int linha = -1;
    int linhas = 0;
    bool transacao = false; // the reader's own transaction (BEGIN here, COMMIT at the end)
    bool cursor = false;    // a cursor in a ConexaoLeitura's transaction, closed at the end
    bool fim = false;
    std::vector<Oid> tipos;
    bool adiante = false; // buscaAdiante()
    bool pedido = false;  // a FETCH sent and not yet received
    // A FETCH still on its way is received first, leaving the connection free for the closing
    // command. The reader's own transaction is rolled back, which also removes the cursor; in a
    // ConexaoLeitura's transaction only the cursor is closed, because ending it would lose the
    // shared snapshot.
    ~Postgres() {
        if (lote)
            PQclear(lote);
        if (pedido)
            PQclear(recebe());
        if (transacao)
            comando("ROLLBACK");
        else if (cursor)
            comando("CLOSE lumivo_leitura");
    }
    // For commands that return no rows; a result with rows counts as false here.
    bool comando(const char* sql) {
        PGresult* r = PQexec(con, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }
    QString erro() const { return QString::fromUtf8(PQerrorMessage(con)).trimmed(); }
    // The FETCH sent ahead, the connection then free for the next command.
    PGresult* recebe() {
        // libpq stays busy until PQgetResult returns null, so anything after the first result is
        // drained. The caller owns what is returned.
        PGresult* r = PQgetResult(con);
        while (PGresult* resto = PQgetResult(con))
            PQclear(resto);
        pedido = false;
        return r;
    }
};

struct LeitorLinhas::PorQt {
    // Forward only, as rows are read once and in order; the driver then need not keep the ones
    // already passed.
    explicit PorQt(const QSqlDatabase& db) : q(db) { q.setForwardOnly(true); }
    QSqlQuery q;
};

namespace {

// The PostgreSQL types read here, each as Qt's driver gives it; any other sends the query to Qt.
enum class TipoPg { Texto, Logico, Inteiro, Grande, Real, Data, Hora, Outro };

// A type not listed is read as the server's text. Outro is the group that makes executar give the
// direct route up, so a type whose text differs from what Qt would deliver belongs there.
TipoPg tipoPg(Oid oid) {
    switch (oid) {
    case 16:
        return TipoPg::Logico;
    case 20:
        return TipoPg::Grande;
    case 21:
    case 23:
    case 24:
    case 26:
    case 28:
    case 29:
        return TipoPg::Inteiro;
    case 700:
    case 701:
    case 1700:
        return TipoPg::Real;
    case 1082:
        return TipoPg::Data;
    case 1083:
        return TipoPg::Hora;
    case 17:   // bytea
    case 702:  // abstime
    case 703:  // reltime
    case 1114: // timestamp
    case 1184: // timestamptz
    case 1266: // timetz
        return TipoPg::Outro;
    default:
        return TipoPg::Texto;
    }
}

// Expects a value that is not NULL, in libpq's text format, which ends in a zero byte; atoi and
// the comparisons with names rely on that.
QVariant valorPg(TipoPg tipo, const char* v, int tamanho) {
    switch (tipo) {
    case TipoPg::Logico:
        return QVariant(v[0] == 't');
    case TipoPg::Grande:
        // The sign decides the type: "-5" becomes a signed 64-bit value, "5" an unsigned one.
        // inteiro depends on the same split.
        if (v[0] == '-')
            return QByteArray::fromRawData(v, tamanho).toLongLong();
        return QByteArray::fromRawData(v, tamanho).toULongLong();
    case TipoPg::Inteiro:
        return std::atoi(v);
    case TipoPg::Real: {
        double d = 0;
        // from_chars ignores the locale, so the decimal point is always a dot. The number counts
        // only if the whole text was used: "12.50" gives 12.5. One outside a double's range ends
        // as an invalid QVariant.
        const auto [fim, ec] = std::from_chars(v, v + tamanho, d);
        if (ec == std::errc() && fim == v + tamanho)
            return d;
        if (qstricmp(v, "NaN") == 0)
            return std::numeric_limits<double>::quiet_NaN();
        if (qstricmp(v, "Infinity") == 0)
            return std::numeric_limits<double>::infinity();
        if (qstricmp(v, "-Infinity") == 0)
            return -std::numeric_limits<double>::infinity();
        return {};
    }
    case TipoPg::Data: {
        // "yyyy-mm-dd", the server's ISO form; anything else as Qt reads it.
        const auto d = [v](int i) { return v[i] - '0'; };
        const auto digitos = [v](int de, int ate) {
            for (int i = de; i < ate; ++i)
                if (v[i] < '0' || v[i] > '9')
                    return false;
            return true;
        };
        // The length is tested first, so the fixed positions exist. For "2024-03-05" the year is
        // 2·1000 + 0·100 + 2·10 + 4 = 2024, the month 0·10 + 3 = 3 and the day 0·10 + 5 = 5.
        if (tamanho == 10 && v[4] == '-' && v[7] == '-' && digitos(0, 4) && digitos(5, 7) && digitos(8, 10))
            return QDate(d(0) * 1000 + d(1) * 100 + d(2) * 10 + d(3), d(5) * 10 + d(6), d(8) * 10 + d(9));
        return QDate::fromString(QString::fromLatin1(v, tamanho), Qt::ISODate);
    }
    case TipoPg::Hora:
        return QTime::fromString(QString::fromLatin1(v, tamanho), Qt::ISODate);
    case TipoPg::Texto:
    case TipoPg::Outro:
        break;
    }
    return QString::fromUtf8(v, tamanho);
}

// Gives a NULL the type of its column. A null Grande is signed, although a non-negative value of
// that type arrives unsigned from valorPg.
QMetaType tipoNuloPg(TipoPg tipo) {
    switch (tipo) {
    case TipoPg::Logico:
        return QMetaType::fromType<bool>();
    case TipoPg::Grande:
        return QMetaType::fromType<qlonglong>();
    case TipoPg::Inteiro:
        return QMetaType::fromType<int>();
    case TipoPg::Real:
        return QMetaType::fromType<double>();
    case TipoPg::Data:
        return QMetaType::fromType<QDate>();
    case TipoPg::Hora:
        return QMetaType::fromType<QTime>();
    case TipoPg::Texto:
    case TipoPg::Outro:
        break;
    }
    return QMetaType::fromType<QString>();
}

} // namespace

// `propria` permits executar to open a transaction on a PostgreSQL connection. Without it such
// queries go through Qt; SQLite does not look at it.
LeitorLinhas::LeitorLinhas(QSqlDatabase db, bool propria) : m_db(std::move(db)), m_propria(propria) {}

// Keeps a pointer only, so the connection must outlive the reader.
LeitorLinhas::LeitorLinhas(ConexaoLeitura& conexao) : m_conexao(&conexao), m_propria(true) {}

LeitorLinhas::~LeitorLinhas() = default;

// Borrows the statement already compiled inside `q`, so `q` must outlive this use. False with an
// empty m_erro means the statement was not eligible and can be run in the ordinary way; with a
// text, a bind failed. The names stay empty until proxima gets the first row.
bool LeitorLinhas::executarPreparada(QSqlQuery& q, const Parametros& binds) {
    m_erro.clear();
    m_nomes.clear();
    m_sqlite.reset();
    m_pg.reset();
    m_qt.reset();
    m_via = Via::Nenhuma;
    if (q.isActive() || !q.driver() || !q.driver()->isOpen() || !q.result() ||
        q.driver()->dbmsType() != QSqlDriver::SQLite)
        return false;
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        if (!bindSimples(it.value()))
            return false;
    const QVariant h = q.result()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "sqlite3_stmt*") != 0 && qstrcmp(h.typeName(), "sqlite3_stmt *") != 0))
        return false;
    sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(h.constData());
    // Only a statement that reads: one that writes runs once, through its owner.
    if (!st || !sqlite3_stmt_readonly(st))
        return false;
    auto s = std::make_unique<Sqlite>();
    s->db = sqlite3_db_handle(st);
    s->st = st;
    // Set before the binding, so that a failure there makes the destructor reset Qt's statement
    // and not finalize it.
    s->proprio = false;
    // SQLite refuses new values on a statement that is part way through its rows, so the reset
    // comes first. Clearing the old bindings makes a parameter absent from `binds` read as NULL.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!s->ligar(binds, m_erro))
        return false;
    m_sqlite = std::move(s);
    m_via = Via::Sqlite;
    return true;
}

// Tries the engine's library first and Qt last. An engine error on the direct route is final and
// returns false; only a bind, type or connection state that route does not take leads on to Qt.
// Dropping the previous state first matters on PostgreSQL, where the cursor name is fixed and the
// old cursor must be closed before a new one is declared.
bool LeitorLinhas::executar(const QString& sql, const Parametros& binds) {
    m_erro.clear();
    m_nomes.clear();
    m_sqlite.reset();
    m_pg.reset();
    m_qt.reset();
    m_pedeQt = false;
    bool simples = !m_soQt;
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        simples = simples && bindSimples(it.value());
    const bool postgres = m_conexao ? m_conexao->pg != nullptr : Banco::ehPostgres(m_db);

    if (simples && !postgres) {
        if (sqlite3* h = m_conexao ? m_conexao->sqlite : handleDe<sqlite3>(m_db, "sqlite3*", "sqlite3 *")) {
            auto s = std::make_unique<Sqlite>();
            s->db = h;
            // The length includes the terminating zero, which spares SQLite a copy of the text. An
            // empty or comment-only text compiles without error but gives no statement, hence the
            // second test.
            if (sqlite3_prepare16_v2(h, sql.utf16(), int((sql.size() + 1) * sizeof(QChar)), &s->st, nullptr) !=
                    SQLITE_OK ||
                !s->st) {
                m_erro = QString::fromUtf8(sqlite3_errmsg(h));
                return false;
            }
            if (!s->ligar(binds, m_erro))
                return false;
            s->lerColunas(m_nomes);
            m_sqlite = std::move(s);
            m_via = Via::Sqlite;
            return true;
        }
    }

    if (simples && m_propria && postgres) {
        // A ConexaoLeitura is in its transaction already; the program's connection is idle.
        if (PGconn* h = m_conexao ? m_conexao->pg : handleDe<PGconn>(m_db, "PGconn*", "pg_conn*");
            h && PQtransactionStatus(h) == (m_conexao ? PQTRANS_INTRANS : PQTRANS_IDLE)) {
            // Every early return below destroys `p`, and its destructor undoes just what the flags
            // say was begun. That is why transacao and cursor are set only after their command
            // succeeded.
            auto p = std::make_unique<Postgres>();
            p->con = h;
            p->adiante = m_adiante;
            QList<QString> ordem;
            const QByteArray texto = "DECLARE lumivo_leitura NO SCROLL CURSOR FOR " + posicional(sql, ordem);
            std::vector<QByteArray> valores;
            std::vector<const char*> ponteiros;
            valores.reserve(size_t(ordem.size()));
            for (const QString& nome : std::as_const(ordem)) {
                // A name in the SQL with no bind given is sent as a null pointer, which PostgreSQL
                // takes as NULL. The other pointers refer to `valores`, which lives past the
                // PQexecParams call.
                const auto it = binds.constFind(nome);
                valores.push_back(it == binds.cend() ? QByteArray() : textoDoBind(it.value()));
                ponteiros.push_back(it == binds.cend() ? nullptr : valores.back().constData());
            }
            // Planned for the whole result, as a plain query is: a cursor's plan would favour
            // the first rows. A ConexaoLeitura's transaction was set so when it began.
            if (!m_conexao) {
                if (!p->comando("BEGIN READ ONLY")) {
                    m_erro = p->erro();
                    return false;
                }
                p->transacao = true;
                if (!p->comando("SET LOCAL cursor_tuple_fraction = 1")) {
                    m_erro = p->erro();
                    return false;
                }
            }
            // No parameter types are given, so the server infers them from the query, and all
            // values travel as text.
            PGresult* r = PQexecParams(h, texto.constData(), int(ponteiros.size()), nullptr, ponteiros.data(), nullptr,
                                       nullptr, 0);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (!ok) {
                m_erro = p->erro();
                return false;
            }
            p->cursor = m_conexao != nullptr;
            m_pg = std::move(p);
            m_via = Via::Postgres;
            // The first batch tells the columns; a type not read here sends the query to Qt.
            if (!proxima() && !m_erro.isEmpty())
                return false;
            // The call above already stood on the first row. Stepping back to -1 makes the
            // caller's first proxima deliver row 0 from the batch in hand, without another FETCH.
            // An empty result still has a batch, so its column names are known.
            m_pg->linha = -1;
            bool conhecidos = true;
            if (m_pg->lote) {
                const int n = PQnfields(m_pg->lote);
                for (int i = 0; i < n; ++i) {
                    m_pg->tipos.push_back(PQftype(m_pg->lote, i));
                    m_nomes.push_back(QByteArray(PQfname(m_pg->lote, i)));
                    conhecidos = conhecidos && tipoPg(m_pg->tipos.back()) != TipoPg::Outro;
                }
            }
            if (conhecidos)
                return true;
            // Ends the cursor, and the transaction if it is the reader's, before Qt runs the query
            // again. The names are cleared because the Qt route appends its own.
            m_pg.reset();
            m_nomes.clear();
        }
    }

    // A ConexaoLeitura has no QSqlDatabase to run the query on. m_pedeQt lets the caller tell this
    // case from an engine error and repeat the query on a reader built from a QSqlDatabase.
    if (m_conexao) {
        m_pedeQt = true;
        m_erro = QStringLiteral("consulta lida só pelo Qt");
        return false;
    }
    m_qt = std::make_unique<PorQt>(m_db);
    m_via = Via::Qt;
    if (!m_qt->q.prepare(sql)) {
        m_erro = m_qt->q.lastError().text();
        return false;
    }
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        m_qt->q.bindValue(it.key(), it.value());
    if (!m_qt->q.exec()) {
        m_erro = m_qt->q.lastError().text();
        return false;
    }
    const QSqlRecord rec = m_qt->q.record();
    for (int i = 0; i < rec.count(); ++i)
        m_nomes.push_back(rec.fieldName(i).toUtf8());
    return true;
}

// False means either the end or a failure, and m_erro tells them apart. The caller should stop at
// the first false: stepping a finished SQLite statement again starts it over.
bool LeitorLinhas::proxima() {
    // Marks the values cached by valor as belonging to the previous row.
    std::fill(m_lido.begin(), m_lido.end(), 0);
    if (m_sqlite) {
        const int r = sqlite3_step(m_sqlite->st);
        // The step has invalidated the text pointers, so the cached columns are dropped before
        // anything can read them.
        m_sqlite->novaLinha();
        // The columns as the statement has them now: a kept statement is compiled again at its
        // step when the file's layout changed.
        if (r == SQLITE_ROW && !m_sqlite->proprio && m_nomes.empty())
            m_sqlite->lerColunas(m_nomes);
        if (r == SQLITE_ROW)
            return true;
        if (r != SQLITE_DONE)
            m_erro = QString::fromUtf8(sqlite3_errmsg(m_sqlite->db));
        return false;
    }
    if (m_pg) {
        Postgres& p = *m_pg;
        if (p.lote && ++p.linha < p.linhas) {
            // The batch asked ahead is taken off the socket as it comes, so the server never waits.
            if (p.pedido && p.linha % 1024 == 0)
                (void)PQconsumeInput(p.con);
            return true;
        }
        if (p.fim)
            return false;
        // Views and pointers into the old batch end here. The last batch never gets this far,
        // because `fim` returns first, so it stays until the reader is reused or destroyed.
        if (p.lote) {
            PQclear(p.lote);
            p.lote = nullptr;
        }
        static const QByteArray busca = "FETCH FORWARD " + QByteArray::number(Postgres::kLote) + " FROM lumivo_leitura";
        // Receives the batch requested ahead, if there is one; otherwise asks now and waits.
        p.lote = p.pedido ? p.recebe() : PQexec(p.con, busca.constData());
        if (PQresultStatus(p.lote) != PGRES_TUPLES_OK) {
            m_erro = p.erro();
            PQclear(p.lote);
            p.lote = nullptr;
            p.fim = true;
            return false;
        }
        p.linhas = PQntuples(p.lote);
        p.linha = 0;
        // A short batch marks the end. With 9000 rows the batches are 4000, 4000 and 1000; with
        // exactly 8000 a third, empty one is needed to find out, and the final test on `linhas`
        // then returns false.
        if (p.linhas < Postgres::kLote) {
            // The last batch: the transaction ends now, the rows stay in the batch.
            p.fim = true;
            const char* fecho = p.transacao ? "COMMIT" : "CLOSE lumivo_leitura";
            // Cleared before the command is sent, so the destructor does not close the same thing
            // twice. `fecho` was chosen from transacao just above, so the order of these lines
            // counts.
            p.transacao = p.cursor = false;
            if (!p.comando(fecho)) {
                m_erro = p.erro();
                return false;
            }
        } else if (p.adiante && !(p.pedido = PQsendQuery(p.con, busca.constData()) == 1)) {
            // The request for the next batch, sent while the caller reads this one, could not be
            // sent. At most one is pending at a time, and until it is received the connection
            // cannot serve other commands.
            m_erro = p.erro();
            p.fim = true;
            return false;
        }
        return p.linhas > 0;
    }
    if (m_qt) {
        if (m_qt->q.next())
            return true;
        if (m_qt->q.lastError().isValid() && m_qt->q.lastError().type() != QSqlError::NoError)
            m_erro = m_qt->q.lastError().text();
        return false;
    }
    return false;
}

// Converts a column at most once per row and keeps the QVariant, except on the Qt route, which
// asks the query each time. An index outside the columns gives an invalid QVariant.
QVariant LeitorLinhas::valor(int i) const {
    if (i < 0 || i >= int(m_nomes.size()))
        return {};
    if (m_qt)
        return m_qt->q.value(i);
    // The column count can differ from the previous query's, so the caches are resized on the
    // first read. The flags restart at 0, which leaves nothing stale from that query.
    if (m_lido.size() != m_nomes.size()) {
        m_lido.assign(m_nomes.size(), 0);
        m_valores.resize(m_nomes.size());
    }
    const auto k = size_t(i);
    if (!m_lido[k]) {
        m_valores[k] = ler(i);
        m_lido[k] = 1;
    }
    return m_valores[k];
}

QVariant LeitorLinhas::ler(int i) const {
    if (m_sqlite) {
        sqlite3_stmt* st = m_sqlite->st;
        const Sqlite::Coluna& c = m_sqlite->coluna(i);
        // As Qt's driver gives them.
        switch (c.tipo) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(c.inteiro));
        case SQLITE_FLOAT:
            return QVariant(c.real);
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
        default:
            return textoDe(i, c.texto, c.bytes);
        }
    }
    if (m_pg) {
        const Postgres& p = *m_pg;
        // Covers a call before the first proxima or after the end, when no row is current.
        if (!p.lote || p.linha < 0 || p.linha >= p.linhas)
            return {};
        const TipoPg tipo = tipoPg(p.tipos[size_t(i)]);
        if (PQgetisnull(p.lote, p.linha, i))
            return QVariant(tipoNuloPg(tipo), nullptr);
        if (tipo == TipoPg::Texto)
            return textoDe(i, PQgetvalue(p.lote, p.linha, i), PQgetlength(p.lote, p.linha, i));
        return valorPg(tipo, PQgetvalue(p.lote, p.linha, i), PQgetlength(p.lote, p.linha, i));
    }
    return {};
}

// A text column's value, stored as UTF-8 by both engines and read as it is (SQLite makes no UTF-16
// copy); the same bytes as the row before give the same QString back.
QString LeitorLinhas::textoDe(int i, const char* bytes, qsizetype tamanho) const {
    if (m_textos.size() != m_nomes.size())
        m_textos.resize(m_nomes.size());
    UltimoTexto& u = m_textos[size_t(i)];
    // The last condition is for an empty text in a column not decoded before: zero bytes equal the
    // empty cache, and the null QString stored there would be returned as if the value were NULL.
    // Decoding once gives an empty string that is not null.
    if (u.bytes.size() != tamanho || std::memcmp(u.bytes.constData(), bytes, size_t(tamanho)) != 0 ||
        (u.texto.isNull() && tamanho == 0)) {
        u.bytes = QByteArray(bytes, tamanho);
        u.texto = QString::fromUtf8(bytes, tamanho);
    }
    return u.texto;
}

} // namespace lumivo

namespace lumivo {

// Text columns skip the QVariant and use the per-column cache of textoDe. Anything else is
// converted from valor, so an SQLite integer 42 gives "42" and a NULL gives an empty string.
QString LeitorLinhas::texto(int i) const {
    if (i >= 0 && i < int(m_nomes.size())) {
        if (m_sqlite) {
            const Sqlite::Coluna& c = m_sqlite->coluna(i);
            if (c.tipo == SQLITE_TEXT)
                return textoDe(i, c.texto, c.bytes);
        }
        if (m_pg && m_pg->lote && m_pg->linha >= 0 && m_pg->linha < m_pg->linhas &&
            tipoPg(m_pg->tipos[size_t(i)]) == TipoPg::Texto && !PQgetisnull(m_pg->lote, m_pg->linha, i))
            return textoDe(i, PQgetvalue(m_pg->lote, m_pg->linha, i), PQgetlength(m_pg->lote, m_pg->linha, i));
    }
    return valor(i).toString();
}

// A view without a copy, to be used before the next proxima. NULL, an index out of range and the
// Qt route give nothing, and so does an SQLite column that does not hold text, whole numbers
// included.
std::optional<std::string_view> LeitorLinhas::textoUtf8(int i) const {
    if (i < 0 || i >= int(m_nomes.size()))
        return std::nullopt;
    if (m_sqlite) {
        const Sqlite::Coluna& c = m_sqlite->coluna(i);
        if (c.tipo != SQLITE_TEXT)
            return std::nullopt;
        return std::string_view(c.texto ? c.texto : "", size_t(c.bytes));
    }
    if (m_pg && m_pg->lote && m_pg->linha >= 0 && m_pg->linha < m_pg->linhas && !PQgetisnull(m_pg->lote, m_pg->linha, i)) {
        // A smallint, integer or bigint is the server's digits as Qt's number writes them too.
        const Oid oid = m_pg->tipos[size_t(i)];
        if (tipoPg(oid) == TipoPg::Texto || oid == 20 || oid == 21 || oid == 23)
            return std::string_view(PQgetvalue(m_pg->lote, m_pg->linha, i),
                                    size_t(PQgetlength(m_pg->lote, m_pg->linha, i)));
    }
    return std::nullopt;
}

// Answers only where valor would carry a signed integer, so the routes agree. On PostgreSQL a
// bigint "-5" gives -5 while "5" gives nothing, since valor holds that one as unsigned.
std::optional<qint64> LeitorLinhas::inteiro(int i) const {
    if (i >= 0 && i < int(m_nomes.size())) {
        if (m_sqlite) {
            const Sqlite::Coluna& c = m_sqlite->coluna(i);
            return c.tipo == SQLITE_INTEGER ? std::optional(c.inteiro) : std::nullopt;
        }
        if (m_pg && m_pg->lote && m_pg->linha >= 0 && m_pg->linha < m_pg->linhas &&
            !PQgetisnull(m_pg->lote, m_pg->linha, i)) {
            const char* v = PQgetvalue(m_pg->lote, m_pg->linha, i);
            switch (tipoPg(m_pg->tipos[size_t(i)])) {
            case TipoPg::Inteiro:
                return std::atoi(v);
            case TipoPg::Grande:
                // Qt gives a bigint as a LongLong only when negative (else an unsigned one).
                if (v[0] == '-')
                    return QByteArray::fromRawData(v, PQgetlength(m_pg->lote, m_pg->linha, i)).toLongLong();
                return std::nullopt;
            default:
                return std::nullopt;
            }
        }
        if (m_qt) {
            const QVariant v = m_qt->q.value(i);
            if (!v.isNull() && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong))
                return v.toLongLong();
        }
    }
    return std::nullopt;
}

// Only for values that are floating point already: an integer column gives nothing and is not
// converted.
std::optional<double> LeitorLinhas::real(int i) const {
    if (i < 0 || i >= int(m_nomes.size()))
        return std::nullopt;
    if (m_sqlite) {
        const Sqlite::Coluna& c = m_sqlite->coluna(i);
        return c.tipo == SQLITE_FLOAT ? std::optional(c.real) : std::nullopt;
    }
    if (m_pg && m_pg->lote && m_pg->linha >= 0 && m_pg->linha < m_pg->linhas) {
        // A numeric column read from its text as valorPg reads it, without a QVariant.
        if (tipoPg(m_pg->tipos[size_t(i)]) != TipoPg::Real || PQgetisnull(m_pg->lote, m_pg->linha, i))
            return std::nullopt;
        const char* v = PQgetvalue(m_pg->lote, m_pg->linha, i);
        const int n = PQgetlength(m_pg->lote, m_pg->linha, i);
        double d = 0;
        const auto [fim, ec] = std::from_chars(v, v + n, d);
        if (ec == std::errc() && fim == v + n)
            return d;
    }
    // Reached by the Qt route, and by a PostgreSQL text that from_chars did not fully accept, for
    // which valorPg also tries the names of the special values.
    const QVariant v = valor(i);
    if (v.typeId() == QMetaType::Double && !v.isNull())
        return v.toDouble();
    return std::nullopt;
}

} // namespace lumivo

namespace lumivo {

// The current value with no QVariant made; its text is a view into engine memory with the same
// short life as in textoUtf8. On the Qt route, or with no current PostgreSQL row, the result stays
// as constructed.
LeitorLinhas::Bruto LeitorLinhas::bruto(int i) const {
    using T = Bruto::Tipo;
    Bruto b;
    if (i < 0 || i >= int(m_nomes.size()))
        return b;
    if (m_sqlite) {
        sqlite3_stmt* st = m_sqlite->st;
        const Sqlite::Coluna& c = m_sqlite->coluna(i);
        switch (c.tipo) {
        case SQLITE_NULL:
            b.tipo = T::Nulo;
            break;
        case SQLITE_INTEGER:
            b.tipo = T::Inteiro;
            b.inteiro = c.inteiro;
            break;
        case SQLITE_FLOAT:
            b.tipo = T::Real;
            b.real = c.real;
            break;
        case SQLITE_TEXT:
            b.tipo = T::Texto;
            b.texto = std::string_view(c.texto ? c.texto : "", size_t(c.bytes));
            break;
        default: {
            // A blob is handed over as text. The pointer is asked before the length, so that the
            // count belongs to the converted form.
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            b.tipo = T::Texto;
            b.texto = std::string_view(v ? v : "", size_t(sqlite3_column_bytes(st, i)));
            break;
        }
        }
        return b;
    }
    if (m_pg) {
        const Postgres& p = *m_pg;
        if (!p.lote || p.linha < 0 || p.linha >= p.linhas)
            return b;
        if (PQgetisnull(p.lote, p.linha, i)) {
            b.tipo = T::Nulo;
            return b;
        }
        const char* v = PQgetvalue(p.lote, p.linha, i);
        const int n = PQgetlength(p.lote, p.linha, i);
        // Starts as the server's text, which is how booleans, dates and decimals leave here, for
        // example "t" or "2024-03-05". An integer type changes to Inteiro only if all its digits
        // were read and fit in 64 bits. Unlike inteiro, this takes a non-negative bigint too.
        b.tipo = T::Texto;
        b.texto = std::string_view(v, size_t(n));
        const TipoPg tipo = tipoPg(p.tipos[size_t(i)]);
        if (tipo == TipoPg::Inteiro || tipo == TipoPg::Grande) {
            long long x = 0;
            const auto [fim, ec] = std::from_chars(v, v + n, x);
            if (ec == std::errc() && fim == v + n) {
                b.tipo = T::Inteiro;
                b.inteiro = x;
            }
        }
    }
    return b;
}

} // namespace lumivo

namespace lumivo::LimiteServidor {

// Here, where the client library's header is seen.
int soquete(const QSqlDatabase& db) {
    // Gives -1 when the connection is closed, broken or not PostgreSQL. The socket still belongs
    // to libpq, so a caller may watch it but not close it.
    PGconn* h = handleDe<PGconn>(db, "PGconn*", "pg_conn*");
    return h && PQstatus(h) == CONNECTION_OK ? PQsocket(h) : -1;
}

// Null when `db` is not an open PostgreSQL connection. The pointer is borrowed and stops being
// valid once that connection is closed.
void* cliente(const QSqlDatabase& db) { return handleDe<PGconn>(db, "PGconn*", "pg_conn*"); }

// Reads the state libpq keeps locally and sends nothing to the server; null gives false. The cast
// is unchecked, so the argument must come from cliente().
bool comandoEmCurso(void* cliente) {
    return cliente && PQtransactionStatus(static_cast<PGconn*>(cliente)) == PQTRANS_ACTIVE;
}

} // namespace lumivo::LimiteServidor
