#include "base/Cursor.h"

#include "base/BancoLeitura.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>

#include <algorithm>

namespace lumivo {

namespace {
// Enough for the writes a sale step cycles through on one cursor.
constexpr std::size_t MaximoTextosGravar = 8;

// ":v<i>", the bind of column i in a written row; the common ones built once.
QString marcaValor(int i) {
    static const QStringList feitas = [] {
        QStringList r;
        for (int k = 0; k < 128; ++k)
            r << QStringLiteral(":v%1").arg(k);
        return r;
    }();
    return i >= 0 && i < feitas.size() ? feitas[i] : QStringLiteral(":v%1").arg(i);
}

// A row as read: its values, the same as its first values, none changed.
template <class Linha, class Valor>
Linha linhaLida(int n, Valor valor) {
    Linha l;
    l.valores.resize(n);
    for (int i = 0; i < n; ++i)
        l.valores[i] = valor(i);
    l.originais = l.valores;
    l.alterado.fill(false, n);
    return l;
}

bool identificadorValido(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}
} // namespace

Cursor::Cursor(QString nome) : m_nome(std::move(nome)) {}

Cursor::~Cursor() = default;

void Cursor::apontar(const FonteDados& fonte) {
    m_preparadas.clear();
    m_chaves.clear();
    m_layouts.clear();
    m_textosGravar.clear();
    m_versao.reset();
    m_fonte = fonte;
    limpar();
}

QSqlDatabase Cursor::banco(ErroBanco* erro) const { return Banco::conexao(m_fonte, erro); }

void Cursor::limpar() {
    ++m_geracao;
    m_erroDefinir = {};
    m_linhas.clear();
    defineRegistro({});
    m_tabela.clear();
    m_chave.clear();
    m_pos = 0;
}

bool Cursor::prepararEExecutar(QSqlQuery& q, const QString& sql, const Parametros& binds) {
    if (!q.prepare(sql)) {
        m_erro = Banco::erroDe(q.lastError());
        if (m_erro.ok())
            m_erro = {-1, QStringLiteral("SQL inválido"), m_nome};
        return false;
    }
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec()) {
        m_erro = Banco::erroDe(q.lastError());
        if (m_erro.ok())
            m_erro = {-1, QStringLiteral("Falha ao executar"), m_nome};
        return false;
    }
    return true;
}

void Cursor::carregar(QSqlQuery& q) {
    const auto p = std::find_if(m_preparadas.begin(), m_preparadas.end(),
                                [&q](const Preparada& x) { return x.q.get() == &q; });
    if (p != m_preparadas.end() && !p->registro.isEmpty()) {
        m_registro = p->registro;
        m_nomes = p->nomes;
    } else {
        defineRegistro(q.record());
        if (p != m_preparadas.end()) {
            p->registro = m_registro;
            p->nomes = m_nomes;
        }
    }
    const int n = m_registro.count();
    while (q.next())
        m_linhas.push_back(linhaLida<Linha>(n, [&q](int i) { return q.value(i); }));
    m_pos = 0;
}

namespace {
// Enough for the texts one cursor cycles through in a sale step; older ones are finalised.
constexpr std::size_t MaximoPreparadas = 12;

bool viva(const QSqlQuery& q, const QString& conexao) {
    return q.driver() && q.driver()->isOpen() && QSqlDatabase::contains(conexao);
}

// The SQLite driver keeps the column list of a statement's first run: a statement whose columns
// come from a table's layout ("SELECT *") must be prepared again once the layout changed.
bool colunasDoEsquema(const QSqlDatabase& db, const QString& sql) {
    return !Banco::ehPostgres(db) && sql.contains(QLatin1Char('*'));
}

// SQLite notices a schema change made on another connection only when a statement runs: one
// prepared before that is compiled against the old layout, and its first run, re-compiled,
// brings another column count than the driver made room for, which crashes the driver. Running
// a statement over the schema table makes the connection load the layout the file holds now.
// Done once for each schema version a connection is seen with.
void carregaEsquema(const QSqlDatabase& db, qint64 versao) {
    static QHash<QString, qint64> vistas;
    const QString nome = db.connectionName();
    const auto it = vistas.constFind(nome);
    if (versao >= 0 && it != vistas.cend() && *it == versao)
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
    vistas.insert(nome, versao);
}
} // namespace

qint64 Cursor::versaoEsquema(const QSqlDatabase* db) {
    if (!m_versao || !viva(*m_versao, m_versaoConexao)) {
        m_versao.reset();
        QSqlDatabase aberto = db ? *db : banco();
        if (!aberto.isOpen())
            return -1;
        auto q = std::make_unique<QSqlQuery>(aberto);
        q->setForwardOnly(true);
        if (!q->prepare(QStringLiteral("PRAGMA schema_version")))
            return -1;
        m_versao = std::move(q);
        m_versaoConexao = aberto.connectionName();
    }
    qint64 v = -1;
    if (m_versao->exec() && m_versao->next())
        v = m_versao->value(0).toLongLong();
    m_versao->finish();
    m_versaoDoAbrir = v;
    return v;
}

QSqlQuery* Cursor::guardada(const QString& sql) {
    for (auto it = m_preparadas.begin(); it != m_preparadas.end(); ++it) {
        if (it->sql != sql)
            continue;
        // Any change of the file's schema, from any connection, bumps its version.
        if (!viva(*it->q, it->conexao) || (it->verificaEsquema && versaoEsquema(nullptr) != it->versaoEsquema)) {
            m_preparadas.erase(it);
            return nullptr;
        }
        std::rotate(m_preparadas.begin(), it, it + 1);
        return m_preparadas.front().q.get();
    }
    return nullptr;
}

QSqlQuery* Cursor::preparada(const QSqlDatabase& db, const QString& sql) {
    if (QSqlQuery* q = guardada(sql))
        return q;
    Preparada p{sql, db.connectionName(), std::make_unique<QSqlQuery>(db)};
    // Read before preparing: a change in between only makes the next run prepare again.
    if (colunasDoEsquema(db, sql)) {
        p.verificaEsquema = true;
        p.versaoEsquema = versaoEsquema(&db);
        carregaEsquema(db, p.versaoEsquema);
    }
    p.q->setForwardOnly(true);
    if (!p.q->prepare(sql)) {
        m_erro = Banco::erroDe(p.q->lastError());
        if (m_erro.ok())
            m_erro = {-1, QStringLiteral("SQL inválido"), m_nome};
        return nullptr;
    }
    if (m_preparadas.size() >= MaximoPreparadas)
        m_preparadas.pop_back();
    m_preparadas.insert(m_preparadas.begin(), std::move(p));
    return m_preparadas.front().q.get();
}

bool Cursor::executarGuardada(QSqlQuery& q, const Parametros& binds) {
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (q.exec())
        return true;
    m_erro = Banco::erroDe(q.lastError());
    if (m_erro.ok())
        m_erro = {-1, QStringLiteral("Falha ao executar"), m_nome};
    // A statement that failed is prepared afresh next time.
    std::erase_if(m_preparadas, [&q](const Preparada& p) { return p.q.get() == &q; });
    return false;
}

QSqlQuery* Cursor::executarSql(const QSqlDatabase* db, const QString& sql, const Parametros& binds) {
    // A kept statement still on an open connection runs without going back through the
    // connection registry: scans ask the same query with a new code each time, and the registry
    // costs more than the lookup itself.
    QSqlDatabase aberto;
    auto conecta = [&]() -> const QSqlDatabase* {
        if (db)
            return db;
        ErroBanco e;
        aberto = banco(&e);
        if (!aberto.isOpen()) {
            m_erro = e;
            return nullptr;
        }
        return &aberto;
    };
    if (QSqlQuery* q = guardada(sql)) {
        const bool servidor = q->driver()->dbmsType() == QSqlDriver::PostgreSQL;
        if (executarGuardada(*q, binds))
            return q;
        if (!servidor)
            return nullptr;
        // The server drops a kept plan whose tables changed: a fresh statement decides.
        const ErroBanco primeiro = m_erro;
        const QSqlDatabase* d = conecta();
        QSqlQuery* novo = d ? preparada(*d, sql) : nullptr;
        if (novo && executarGuardada(*novo, binds)) {
            m_erro = {};
            return novo;
        }
        m_erro = primeiro;
        return nullptr;
    }
    const QSqlDatabase* d = conecta();
    if (!d)
        return nullptr;
    QSqlQuery* q = preparada(*d, sql);
    return q && executarGuardada(*q, binds) ? q : nullptr;
}

bool Cursor::abrir(const QString& sql, const Parametros& binds) {
    m_erro = {};
    limpar();
    m_sql = sql;
    m_versaoDoAbrir = -1;
    // A kept statement on the local file whose columns are known is stepped through the SQLite
    // API: the driver describes every column again at each run, which costs a sale step's small
    // reads more than the reads themselves. A first run, a failure or columns other than those
    // known go through the driver, whose rows and errors are the reference.
    if (QSqlQuery* k = guardada(sql); k && k->driver()->dbmsType() == QSqlDriver::SQLite) {
        const Preparada& p = m_preparadas.front(); // guardada moved the statement it found first
        const int n = p.registro.count();
        QVector<Linha> linhas;
        LeitorLinhas r(QSqlDatabase(), false);
        bool lido = n > 0 && r.executarPreparada(*k, binds);
        for (bool primeira = true; lido && r.proxima(); primeira = false) {
            if (primeira) {
                const auto& nomes = r.nomes();
                lido = nomes.size() == static_cast<size_t>(n);
                for (int i = 0; lido && i < n; ++i)
                    lido = QString::fromUtf8(nomes[static_cast<size_t>(i)]) == p.nomes[i];
            }
            if (lido)
                linhas.push_back(linhaLida<Linha>(n, [&r](int i) { return r.valor(i); }));
        }
        if (lido && r.erro().isEmpty()) {
            m_registro = p.registro;
            m_nomes = p.nomes;
            m_linhas = std::move(linhas);
            m_pos = 0;
            return true;
        }
    }
    QSqlQuery* q = executarSql(nullptr, sql, binds);
    if (!q)
        return false;
    carregar(*q);
    q->finish();
    return true;
}

bool Cursor::abrirTabela(const QString& tabela, const QString& filtro, const Parametros& binds,
                         const QString& ordem) {
    if (!identificadorValido(tabela)) {
        m_erro = {-1, QStringLiteral("Tabela inválida: ") + tabela, m_nome};
        return false;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + tabela;
    if (!filtro.isEmpty())
        sql += QStringLiteral(" WHERE ") + filtro;
    if (!ordem.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + ordem;
    if (!abrir(sql, binds))
        return false;
    m_tabela = tabela;
    QSqlDatabase db = banco();
    m_chave = chavePrimaria(db, tabela);
    if (m_registro.isEmpty())
        defineRegistro(db.record(Banco::ehPostgres(db) ? tabela.toLower() : tabela));
    return true;
}

bool Cursor::abrirParaIncluir(const QString& tabela, const QString& chaveVazia) {
    ErroBanco e;
    QSqlDatabase db = banco(&e);
    if (!identificadorValido(tabela) || !db.isOpen() || Banco::ehPostgres(db))
        return abrirTabela(tabela, chaveVazia + QStringLiteral(" = 0"));
    const qint64 versao = versaoEsquema(&db);
    auto it = m_layouts.find(tabela);
    if (versao < 0 || it == m_layouts.end() || it->versao != versao || it->conexao != db.connectionName()) {
        // Read through the query the first time: its columns are the layout, its failure the reason.
        if (!abrirTabela(tabela, chaveVazia + QStringLiteral(" = 0")))
            return false;
        if (versao >= 0 && m_versaoDoAbrir == versao)
            m_layouts.insert(tabela, {db.connectionName(), versao, m_registro, m_nomes});
        return true;
    }
    m_erro = {};
    limpar();
    m_sql = QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" WHERE ") + chaveVazia + QStringLiteral(" = 0");
    m_registro = it->registro;
    m_nomes = it->nomes;
    m_tabela = tabela;
    m_versaoDoAbrir = versao;
    m_chave = chavePrimaria(db, tabela);
    return true;
}

QStringList Cursor::chavePrimaria(const QSqlDatabase& db, const QString& tabela) {
    const bool pg = Banco::ehPostgres(db);
    auto ler = [&] {
        QStringList r;
        const QSqlIndex pk = db.primaryIndex(pg ? tabela.toLower() : tabela);
        for (int i = 0; i < pk.count(); ++i)
            r << pk.fieldName(i);
        return r;
    };
    if (pg)
        return ler();
    // Reading the key asks the file for the table's layout, which costs more than a sale's row
    // write: it is kept for the schema version it was read under.
    const qint64 versao = m_versaoDoAbrir >= 0 ? m_versaoDoAbrir : versaoEsquema(&db);
    if (versao < 0)
        return ler();
    const auto it = m_chaves.constFind(tabela);
    if (it != m_chaves.cend() && it->versao == versao && it->conexao == db.connectionName())
        return it->colunas;
    ChaveLida k{db.connectionName(), versao, ler()};
    m_chaves.insert(tabela, k);
    return k.colunas;
}

int Cursor::executar(const QString& sql, const Parametros& binds) {
    m_erro = {};
    ErroBanco e;
    QSqlDatabase db = banco(&e);
    if (!db.isOpen()) {
        m_erro = e;
        return -1;
    }
    QSqlQuery q(db);
    if (binds.isEmpty()) {
        // Schema statements cannot be prepared on every engine; without values nothing is bound.
        if (!q.exec(sql)) {
            m_erro = Banco::erroDe(q.lastError());
            return -1;
        }
        return q.numRowsAffected();
    }
    if (!prepararEExecutar(q, sql, binds))
        return -1;
    return q.numRowsAffected();
}

void Cursor::defineRegistro(QSqlRecord registro) {
    m_registro = std::move(registro);
    m_nomes.clear();
    m_nomes.reserve(m_registro.count());
    for (int i = 0; i < m_registro.count(); ++i)
        m_nomes << m_registro.fieldName(i);
}

// Every field read passes here: the names are kept apart, since QSqlRecord::fieldName copies
// the whole field.
int Cursor::indice(const QString& nome) const {
    // Folding case costs more than the rest of a lookup, and a sale step looks up dozens of
    // fields an item: names of another length are passed over (case folding keeps the length)
    // and the exact spelling, the usual one, is tried before folding.
    for (qsizetype i = 0; i < m_nomes.size(); ++i) {
        const QString& n = m_nomes[i];
        if (n.size() == nome.size() && (n == nome || n.compare(nome, Qt::CaseInsensitive) == 0))
            return static_cast<int>(i);
    }
    return -1;
}

QVariant Cursor::campo(const QString& nome) const {
    const int i = indice(nome);
    if (i < 0 || eof())
        return {};
    return m_linhas[m_pos].valores[i];
}

QString Cursor::texto(const QString& nome) const {
    const QVariant v = campo(nome);
    return v.isNull() ? QString() : v.toString();
}

bool Cursor::temCampo(const QString& nome) const { return indice(nome) >= 0; }

QStringList Cursor::campos() const {
    QStringList r;
    for (int i = 0; i < m_registro.count(); ++i)
        r << m_registro.fieldName(i);
    return r;
}

QVector<QVariant> Cursor::valoresLinha() const { return eof() ? QVector<QVariant>() : m_linhas[m_pos].valores; }

void Cursor::definirLinha(const QString& sql, const QSqlRecord& registro, const QVector<QVariant>& valores) {
    m_erro = {};
    limpar();
    m_sql = sql;
    defineRegistro(registro);
    Linha l;
    l.valores = valores;
    l.valores.resize(m_registro.count());
    l.originais = l.valores;
    l.alterado.fill(false, m_registro.count());
    m_linhas.push_back(std::move(l));
}

void Cursor::novo() {
    Linha l;
    const int n = m_registro.count();
    l.valores.resize(n);
    l.originais.resize(n);
    l.alterado.fill(false, n);
    l.nova = true;
    m_linhas.push_back(std::move(l));
    m_pos = contagem() - 1;
}

void Cursor::definir(const QString& nomeCampo, const QVariant& valor) {
    const int i = indice(nomeCampo);
    if (i < 0 || eof()) {
        m_erro = {-1, QStringLiteral("Campo inexistente: ") + nomeCampo, m_nome};
        m_erroDefinir = m_erro;
        return;
    }
    m_linhas[m_pos].valores[i] = valor;
    m_linhas[m_pos].alterado[i] = true;
}

bool Cursor::gravar() {
    m_erro = {};
    if (!m_erroDefinir.ok()) {
        // Saving the rest would silently lose the value that had nowhere to go.
        m_erro = m_erroDefinir;
        m_erroDefinir = {};
        return false;
    }
    if (m_tabela.isEmpty() || eof()) {
        m_erro = {-1, QStringLiteral("Cursor sem tabela para gravar"), m_nome};
        return false;
    }
    ErroBanco e;
    QSqlDatabase db = banco(&e);
    if (!db.isOpen()) {
        m_erro = e;
        return false;
    }
    Linha& l = m_linhas[m_pos];
    QStringList nomes;
    Parametros binds;
    for (int i = 0; i < m_registro.count(); ++i) {
        if (!l.alterado[i])
            continue;
        nomes << m_nomes[i];
        binds.insert(marcaValor(i), l.valores[i]);
    }
    // The text of the same write as before is taken as it was built.
    const auto guardado = std::find_if(m_textosGravar.begin(), m_textosGravar.end(), [&](const TextoGravar& t) {
        return t.nova == l.nova && t.colunas == l.alterado && t.tabela == m_tabela && t.nomes == nomes &&
               t.chave == m_chave;
    });
    const QString* sqlGuardado = guardado != m_textosGravar.end() ? &guardado->sql : nullptr;
    // The kept text, or the one `montar` builds, kept from now on.
    auto textoDe = [&](const auto& montar) {
        if (sqlGuardado)
            return *sqlGuardado;
        const QString sql = montar();
        if (m_textosGravar.size() >= MaximoTextosGravar)
            m_textosGravar.erase(m_textosGravar.begin());
        m_textosGravar.push_back({m_tabela, l.nova, l.alterado, nomes, m_chave, sql});
        return sql;
    };
    if (l.nova) {
        const bool pg = Banco::ehPostgres(db);
        const QString sql = textoDe([&] {
            QStringList marcas;
            for (int i = 0; i < m_registro.count(); ++i)
                if (l.alterado[i])
                    marcas << marcaValor(i);
            QString r = nomes.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_tabela)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(m_tabela, nomes.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')));
            if (pg && m_chave.size() == 1)
                r += QStringLiteral(" RETURNING ") + m_chave.first();
            return r;
        });
        QSqlQuery* q = executarSql(&db, sql, binds);
        if (!q)
            return false;
        m_novaChave = {};
        if (pg && m_chave.size() == 1) {
            if (q->next())
                m_novaChave = q->value(0);
        } else {
            m_novaChave = q->lastInsertId();
        }
        q->finish();
        // Keep the row as the database now holds it, the new key included.
        if (m_chave.size() == 1) {
            const int k = indice(m_chave.first());
            if (k >= 0 && !l.alterado[k])
                l.valores[k] = m_novaChave;
        }
    } else {
        if (nomes.isEmpty())
            return true;
        if (m_chave.isEmpty()) {
            m_erro = {-1, QStringLiteral("Tabela sem chave primária: ") + m_tabela, m_nome};
            return false;
        }
        for (int k = 0; k < m_chave.size(); ++k)
            binds.insert(QStringLiteral(":k%1").arg(k), l.originais[indice(m_chave[k])]);
        const QString sql = textoDe([&] {
            QStringList sets;
            for (int i = 0; i < m_registro.count(); ++i)
                if (l.alterado[i])
                    sets << m_nomes[i] + QStringLiteral(" = ") + marcaValor(i);
            QStringList onde;
            for (int k = 0; k < m_chave.size(); ++k)
                onde << m_chave[k] + QStringLiteral(" = :k%1").arg(k);
            return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(m_tabela, sets.join(QLatin1Char(',')), onde.join(QStringLiteral(" AND ")));
        });
        QSqlQuery* q = executarSql(&db, sql, binds);
        if (!q)
            return false;
        q->finish();
    }
    l.nova = false;
    l.originais = l.valores;
    l.alterado.fill(false);
    return true;
}

bool Cursor::excluir() {
    m_erro = {};
    if (m_tabela.isEmpty() || eof()) {
        m_erro = {-1, QStringLiteral("Cursor sem linha para excluir"), m_nome};
        return false;
    }
    Linha& l = m_linhas[m_pos];
    if (!l.nova) {
        if (m_chave.isEmpty()) {
            m_erro = {-1, QStringLiteral("Tabela sem chave primária: ") + m_tabela, m_nome};
            return false;
        }
        ErroBanco e;
        QSqlDatabase db = banco(&e);
        if (!db.isOpen()) {
            m_erro = e;
            return false;
        }
        QStringList onde;
        Parametros binds;
        for (int k = 0; k < m_chave.size(); ++k) {
            onde << m_chave[k] + QStringLiteral(" = :k%1").arg(k);
            binds.insert(QStringLiteral(":k%1").arg(k), l.originais[indice(m_chave[k])]);
        }
        QSqlQuery q(db);
        if (!prepararEExecutar(q, QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_tabela, onde.join(QStringLiteral(" AND "))),
                               binds))
            return false;
    }
    m_linhas.removeAt(m_pos);
    return true;
}

} // namespace lumivo
