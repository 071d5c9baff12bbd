#include "base/Banco.h"
#include "base/BancoDatas.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace lumivo {

namespace {

// The write-ahead log of the local file is copied back into the file (a checkpoint) by a thread
// of its own, with a connection of its own, never inside a sale's commit: done there, one
// commit in a hundred waited for the whole copy and its sync, the slowest items of the sale.
// The copy never blocks the writer, and a killed program loses nothing by it: committed
// transactions are in the synced log until the copy is done. SQLite's own checkpoint inside the
// commit stays as a backstop, far beyond the thread's pace, should the thread fall behind.
class Checkpoints {
public:
    static Checkpoints& instancia() {
        static Checkpoints* c = [] {
            auto* novo = new Checkpoints;
            // The threads end with the application, before the database drivers go.
            qAddPostRoutine([] { instancia().pararTodos(); });
            return novo;
        }();
        return *c;
    }

    // Commits between two checkpoints. After each checkpoint the next commit starts the log over
    // and syncs the log's header as well as its frames: two syncs for that one item. Every 100
    // commits that was one item in a hundred, exactly the slow 1 %; every 500 it is one in 500,
    // with about 5,000 pages of log (20 MB, reused from then on), half of SQLite's own backstop.
    static constexpr int CommitsPorCheckpoint = 500;
    // Writes outside a guarded transaction are not counted: a slow timer takes them. Not faster:
    // at a cashier's pace each timed checkpoint is one more item with two syncs.
    static constexpr auto IntervaloMaximo = std::chrono::minutes(5);
    static constexpr int PaginasDeReserva = 10000;

    void iniciar(const QString& conexao, const QString& arquivo) {
        std::lock_guard mapa(m_mapa);
        if (m_trabalhos.count(conexao))
            return;
        auto t = std::make_unique<Trabalho>();
        Trabalho* w = t.get();
        w->linha = std::thread([w, arquivo, conexao] { roda(*w, arquivo, QStringLiteral("checkpoint:") + conexao); });
        m_trabalhos.emplace(conexao, std::move(t));
    }

    void commitFeito(const QString& conexao) {
        std::lock_guard mapa(m_mapa);
        const auto it = m_trabalhos.find(conexao);
        if (it == m_trabalhos.end())
            return;
        Trabalho& w = *it->second;
        bool acorda = false;
        {
            std::lock_guard l(w.m);
            acorda = ++w.commits >= CommitsPorCheckpoint;
        }
        if (acorda)
            w.cv.notify_one();
    }

    // Before the connection closes: the last connection to go folds the log into the file.
    void parar(const QString& conexao) {
        std::lock_guard mapa(m_mapa);
        const auto it = m_trabalhos.find(conexao);
        if (it == m_trabalhos.end())
            return;
        encerra(*it->second);
        m_trabalhos.erase(it);
    }

    void pararTodos() {
        std::lock_guard mapa(m_mapa);
        for (auto& [nome, w] : m_trabalhos)
            encerra(*w);
        m_trabalhos.clear();
    }

private:
    struct Trabalho {
        std::thread linha;
        std::mutex m;
        std::condition_variable cv;
        int commits = 0;
        bool parar = false;
    };

    static void encerra(Trabalho& w) {
        {
            std::lock_guard l(w.m);
            w.parar = true;
        }
        w.cv.notify_one();
        if (w.linha.joinable())
            w.linha.join();
    }

    static void roda(Trabalho& w, const QString& arquivo, const QString& nome) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            db.setDatabaseName(arquivo);
            if (db.open()) {
                QSqlQuery q(db);
                std::unique_lock l(w.m);
                while (!w.parar) {
                    w.cv.wait_for(l, IntervaloMaximo,
                                  [&w] { return w.parar || w.commits >= CommitsPorCheckpoint; });
                    if (w.parar)
                        break;
                    w.commits = 0;
                    l.unlock();
                    // PASSIVE copies what no reader still needs and never waits: what is left goes
                    // the next time.
                    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                    q.finish();
                    l.lock();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }

    // A commit off the window thread (the server copy's worker) reads the map too.
    std::mutex m_mapa;
    std::map<QString, std::unique_ptr<Trabalho>> m_trabalhos; // by the local connection's name
};

bool foraDaLinhaPrincipal() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

// A connection belongs to the thread that opened it: off the application's thread a source has
// a connection of that thread's own, under its own name.
QString nomeNaLinha(const FonteDados& fonte) {
    QString nome = fonte.nomeConexao();
    if (!nome.isEmpty() && foraDaLinhaPrincipal())
        nome += QStringLiteral("@linha-%1").arg(quintptr(QThread::currentThreadId()));
    return nome;
}

} // namespace

FonteDados FonteDados::local(const QString& pasta, TipoConexao tipo) {
    FonteDados f;
    f.tipo = tipo;
    f.caminho = QDir::cleanPath(pasta);
    return f;
}

FonteDados FonteDados::doServidor(const ServidorConfig& s) {
    FonteDados f;
    f.tipo = TipoConexao::Servidor;
    f.servidor = s;
    return f;
}

QString FonteDados::arquivo() const {
    return QDir(caminho).filePath(QString::fromLatin1(Banco::NomeArquivoLocal));
}

QString FonteDados::nomeConexao() const {
    switch (tipo) {
    case TipoConexao::Nenhuma:
        return {};
    case TipoConexao::Local:
    case TipoConexao::LocalCurta:
    case TipoConexao::PastaDados:
        return QStringLiteral("local:") + arquivo();
    case TipoConexao::LocalODBC:
        return QStringLiteral("odbc:") + arquivo();
    case TipoConexao::Servidor:
        return QStringLiteral("servidor:%1@%2:%3/%4")
            .arg(servidor.usuario, servidor.host)
            .arg(servidor.porta)
            .arg(servidor.banco);
    }
    return {};
}

QString FonteDados::descricao() const {
    switch (tipo) {
    case TipoConexao::Nenhuma:
        return {};
    case TipoConexao::Servidor:
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
            .arg(servidor.host)
            .arg(servidor.porta)
            .arg(servidor.banco, servidor.usuario);
    default:
        return arquivo();
    }
}

namespace Banco {

ErroBanco erroDe(const QSqlError& e) {
    ErroBanco r;
    if (!e.isValid())
        return r;
    bool ok = false;
    r.numero = e.nativeErrorCode().toInt(&ok);
    if (!ok || r.numero == 0)
        r.numero = static_cast<int>(e.type()) == 0 ? -1 : 1000 + static_cast<int>(e.type());
    r.descricao = e.text().trimmed();
    r.fonte = e.driverText().isEmpty() ? e.databaseText() : e.driverText();
    return r;
}

bool executar(QSqlQuery& q, const QString& sql, const Parametros& binds, ErroBanco& erro) {
    if (!q.prepare(sql)) {
        erro = erroDe(q.lastError());
        return false;
    }
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec()) {
        erro = erroDe(q.lastError());
        return false;
    }
    return true;
}

QSqlDatabase conexao(const FonteDados& fonte, ErroBanco* erro) {
    if (erro)
        *erro = {};
    const QString nome = nomeNaLinha(fonte);
    if (nome.isEmpty()) {
        if (erro)
            *erro = {-1, QStringLiteral("Conexão não definida"), {}};
        return {};
    }
    QSqlDatabase db;
    if (QSqlDatabase::contains(nome)) {
        db = QSqlDatabase::database(nome, false);
    } else if (fonte.ehServidor()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        db.setHostName(fonte.servidor.host);
        db.setPort(fonte.servidor.porta);
        db.setDatabaseName(fonte.servidor.banco);
        db.setUserName(fonte.servidor.usuario);
        db.setPassword(fonte.servidor.senha);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;sslmode=%2")
                                 .arg(qMax(1, fonte.servidor.timeoutSegundos))
                                 .arg(fonte.servidor.modoSsl));
    } else {
        // Never create an empty file by mistake: the local file comes with the program.
        if (!QFileInfo::exists(fonte.arquivo())) {
            if (erro)
                *erro = {-1, QStringLiteral("Arquivo não encontrado: ") + fonte.arquivo(), {}};
            return {};
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(fonte.arquivo());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (db.isOpen())
        return db;
    if (!db.open()) {
        if (erro)
            *erro = erroDe(db.lastError());
        return db;
    }
    if (!ehPostgres(db)) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // A sale step the device accepted is committed right after its answer and must outlive a
        // killed program and a power cut: write-ahead log with a full sync at each commit keeps
        // every committed transaction (the log is synced before the commit returns), and a
        // killed writer leaves nothing half-written. Readers on the second connection are not
        // blocked by the writer.
        q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        // The sale reads products by code from tables of up to millions of rows: 16 MB of pages
        // keep the code index in memory (the default 2 MB makes each scan go to the disk).
        q.exec(QStringLiteral("PRAGMA cache_size = -16384"));
        // The window thread's connection keeps the checkpoints; a worker's comes and goes.
        if (fonte.tipo != TipoConexao::LocalODBC && !foraDaLinhaPrincipal()) {
            q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(Checkpoints::PaginasDeReserva));
            Checkpoints::instancia().iniciar(nome, fonte.arquivo());
        }
    }
    return db;
}

void fechar(const FonteDados& fonte) {
    const QString nome = nomeNaLinha(fonte);
    if (nome.isEmpty() || !QSqlDatabase::contains(nome))
        return;
    Checkpoints::instancia().parar(nome);
    {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

void fecharTodas() {
    Checkpoints::instancia().pararTodos();
    const QStringList nomes = QSqlDatabase::connectionNames();
    for (const QString& nome : nomes) {
        if (!nome.startsWith(QLatin1String("local:")) && !nome.startsWith(QLatin1String("odbc:")) &&
            !nome.startsWith(QLatin1String("servidor:")))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
}

bool ehPostgres(const QSqlDatabase& db) { return db.driverName() == QLatin1String("QPSQL"); }

QStringList colunas(const QSqlDatabase& db, const QString& tabela) {
    QStringList r;
    const QSqlRecord rec = db.record(ehPostgres(db) ? tabela.toLower() : tabela);
    for (int i = 0; i < rec.count(); ++i)
        r << rec.fieldName(i).toUpper();
    return r;
}

bool tabelaExiste(const QSqlDatabase& db, const QString& tabela) {
    const QStringList t = db.tables();
    for (const QString& n : t)
        if (n.compare(tabela, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString comoData(const QSqlDatabase& db, const QString& coluna) {
    // SQLite keeps a bound QDate as "yyyy-MM-dd" text; date() brings a stored date and time to
    // the same form. PostgreSQL casts a DATE to itself and cuts a timestamp to its day.
    return ehPostgres(db) ? QStringLiteral("CAST(%1 AS DATE)").arg(coluna) : QStringLiteral("date(%1)").arg(coluna);
}

QString dataExibida(const QVariant& valor) {
    QDate d = valor.toDate();
    if (!d.isValid())
        d = QDate::fromString(valor.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString limitar(const QString& sql, int linhas) {
    // Both engines speak LIMIT; kept in one place should another engine come.
    return sql + QStringLiteral(" LIMIT %1").arg(linhas);
}

namespace {
// The text for a LIKE pattern with '\\' as its escape: its own '%', '_' and '\\' match themselves.
QString escapaLike(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 4);
    for (QChar c : texto) {
        if (c == u'%' || c == u'_' || c == u'\\')
            r += u'\\';
        r += c;
    }
    return r;
}
} // namespace

QString condicaoInicio(const QSqlDatabase& db, const QString& expressao, const QString& inicio, const QString& nome,
                       QVariantMap& binds) {
    if (ehPostgres(db)) {
        binds.insert(QString(nome + QStringLiteral("_ini")), QString(escapaLike(inicio) + u'%'));
        return expressao + QStringLiteral(" LIKE ") + nome + QStringLiteral("_ini ESCAPE '\\'");
    }
    // Every text that begins with `inicio` sorts from it up to it followed by the highest
    // character, byte for byte in UTF-8 as SQLite's binary collation compares.
    binds.insert(QString(nome + QStringLiteral("_ini")), inicio);
    binds.insert(QString(nome + QStringLiteral("_fim")), QString(inicio + QString::fromUcs4(U"\U0010FFFF")));
    return QStringLiteral("(%1 >= %2_ini AND %1 < %2_fim)").arg(expressao, nome);
}

QString condicaoContem(const QString& expressao, const QString& parte, const QString& nome, QVariantMap& binds) {
    binds.insert(QString(nome + QStringLiteral("_parte")), QString(u'%' + escapaLike(parte) + u'%'));
    return expressao + QStringLiteral(" LIKE ") + nome + QStringLiteral("_parte ESCAPE '\\'");
}

bool executarScript(const QSqlDatabase& db, const QString& arquivoScript, ErroBanco* erro) {
    QStringList arquivos;
    if (QFileInfo(arquivoScript).isDir()) {
        const QDir dir(arquivoScript);
        for (const QString& n : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
            arquivos << dir.filePath(n);
    } else {
        arquivos << arquivoScript;
    }
    QString texto;
    for (const QString& a : std::as_const(arquivos)) {
        QFile f(a);
        if (!f.open(QIODevice::ReadOnly)) {
            if (erro)
                *erro = {-1, QStringLiteral("Script não encontrado: ") + a, {}};
            return false;
        }
        texto += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
    }
    if (arquivos.isEmpty()) {
        if (erro)
            *erro = {-1, QStringLiteral("Script não encontrado: ") + arquivoScript, {}};
        return false;
    }
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    QStringList comandos;
    QString atual;
    for (const QString& linha : linhas) {
        const QString t = linha.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--")))
            continue;
        atual += linha + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            comandos << atual.trimmed().chopped(1);
            atual.clear();
        }
    }
    if (!atual.trimmed().isEmpty())
        comandos << atual.trimmed();
    QSqlDatabase banco = db;
    Transacao t(banco);
    QSqlQuery q(banco);
    for (const QString& c : std::as_const(comandos)) {
        if (!q.exec(c)) {
            if (erro) {
                *erro = erroDe(q.lastError());
                erro->fonte = c.left(200);
            }
            return false;
        }
    }
    if (!t.commit()) {
        if (erro)
            *erro = erroDe(banco.lastError());
        return false;
    }
    return true;
}

bool criarArquivoLocal(const QString& pasta, const QString& arquivoScript, ErroBanco* erro) {
    const FonteDados fonte = FonteDados::local(pasta);
    if (QFileInfo::exists(fonte.arquivo())) {
        if (erro)
            *erro = {-1, QStringLiteral("O arquivo já existe: ") + fonte.arquivo(), {}};
        return false;
    }
    QDir().mkpath(pasta);
    const QString nome = QStringLiteral("criacao:") + fonte.arquivo();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(fonte.arquivo());
        if (!db.open()) {
            if (erro)
                *erro = erroDe(db.lastError());
        } else {
            ok = executarScript(db, arquivoScript, erro);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    if (!ok)
        QFile::remove(fonte.arquivo());
    return ok;
}

} // namespace Banco

namespace {
struct TransacaoAberta {
    int profundidade = 0;
    bool desfazer = false;
};
// Open transactions by connection, per thread: a connection is used by its own thread only.
QHash<QString, TransacaoAberta>& transacoesAbertas() {
    static thread_local QHash<QString, TransacaoAberta> abertas;
    return abertas;
}
} // namespace

Transacao::Transacao(QSqlDatabase db, Aninhada modo) : m_db(std::move(db)) {
    if (!m_db.isOpen())
        return;
    auto& abertas = transacoesAbertas();
    const QString nome = m_db.connectionName();
    if (abertas.contains(nome)) {
        TransacaoAberta& aberta = abertas[nome];
        ++aberta.profundidade;
        m_aninhada = true;
        if (modo == Aninhada::Parte) {
            m_pontoSalvo = QStringLiteral("parte%1").arg(aberta.profundidade);
            m_iniciada = QSqlQuery(m_db).exec(QStringLiteral("SAVEPOINT ") + m_pontoSalvo);
            if (!m_iniciada)
                --aberta.profundidade;
            return;
        }
        m_iniciada = true;
        return;
    }
    m_iniciada = m_db.transaction();
    if (m_iniciada)
        abertas.insert(nome, {1, false});
}

Transacao::~Transacao() {
    if (m_iniciada && !m_fim)
        rollback();
}

bool Transacao::commit() {
    if (!m_iniciada || m_fim)
        return false;
    m_fim = true;
    auto& abertas = transacoesAbertas();
    const QString nome = m_db.connectionName();
    if (m_aninhada) {
        auto it = abertas.find(nome);
        if (it == abertas.end())
            return false;
        --it->profundidade;
        if (!m_pontoSalvo.isEmpty() && !QSqlQuery(m_db).exec(QStringLiteral("RELEASE ") + m_pontoSalvo)) {
            it->desfazer = true;
            return false;
        }
        return !it->desfazer;
    }
    const bool desfazer = abertas.value(nome).desfazer;
    abertas.remove(nome);
    if (!desfazer && m_db.commit()) {
        Checkpoints::instancia().commitFeito(nome);
        return true;
    }
    m_db.rollback();
    return false;
}

void Transacao::rollback() {
    if (!m_iniciada || m_fim)
        return;
    m_fim = true;
    auto& abertas = transacoesAbertas();
    const QString nome = m_db.connectionName();
    if (m_aninhada) {
        auto it = abertas.find(nome);
        if (it == abertas.end())
            return;
        --it->profundidade;
        if (!m_pontoSalvo.isEmpty()) {
            QSqlQuery q(m_db);
            // A savepoint that cannot be undone leaves its changes in: the whole goes instead.
            if (q.exec(QStringLiteral("ROLLBACK TO ") + m_pontoSalvo) && q.exec(QStringLiteral("RELEASE ") + m_pontoSalvo))
                return;
        }
        it->desfazer = true;
        return;
    }
    abertas.remove(nome);
    m_db.rollback();
}

} // namespace lumivo
