#include "base/Cursor.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>

namespace lumivo {

namespace {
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
    m_consulta.reset();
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
    if (&q == m_consulta.get() && !m_registroConsulta.isEmpty()) {
        m_registro = m_registroConsulta;
        m_nomes = m_nomesConsulta;
    } else {
        defineRegistro(q.record());
        if (&q == m_consulta.get()) {
            m_registroConsulta = m_registro;
            m_nomesConsulta = m_nomes;
        }
    }
    const int n = m_registro.count();
    while (q.next()) {
        Linha l;
        l.valores.resize(n);
        for (int i = 0; i < n; ++i)
            l.valores[i] = q.value(i);
        l.originais = l.valores;
        l.alterado.fill(false, n);
        m_linhas.push_back(std::move(l));
    }
    m_pos = 0;
}

bool Cursor::abrir(const QString& sql, const Parametros& binds) {
    m_erro = {};
    // Reuse the prepared statement while the text stays the same and its connection is still
    // open: scans ask the same query with a new code each time, and going back through the
    // connection registry costs more than the lookup itself.
    const bool reutilizar = m_consulta && m_consulta->lastQuery() == sql && m_consulta->driver() &&
                            m_consulta->driver()->isOpen() && QSqlDatabase::contains(m_consultaConexao);
    limpar();
    m_sql = sql;
    if (!reutilizar) {
        ErroBanco e;
        QSqlDatabase db = banco(&e);
        if (!db.isOpen()) {
            m_erro = e;
            m_consulta.reset();
            return false;
        }
        m_consulta = std::make_unique<QSqlQuery>(db);
        m_registroConsulta = {};
        m_nomesConsulta.clear();
        m_consulta->setForwardOnly(true);
        m_consultaConexao = db.connectionName();
        if (!m_consulta->prepare(sql)) {
            m_erro = Banco::erroDe(m_consulta->lastError());
            m_consulta.reset();
            return false;
        }
    }
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        m_consulta->bindValue(it.key(), it.value());
    if (!m_consulta->exec()) {
        m_erro = Banco::erroDe(m_consulta->lastError());
        m_consulta.reset();
        return false;
    }
    carregar(*m_consulta);
    m_consulta->finish();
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
    const QSqlIndex pk = db.primaryIndex(Banco::ehPostgres(db) ? tabela.toLower() : tabela);
    for (int i = 0; i < pk.count(); ++i)
        m_chave << pk.fieldName(i);
    if (m_registro.isEmpty())
        defineRegistro(db.record(Banco::ehPostgres(db) ? tabela.toLower() : tabela));
    return true;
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
    for (qsizetype i = 0; i < m_nomes.size(); ++i)
        if (m_nomes[i].compare(nome, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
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
        nomes << m_registro.fieldName(i);
        binds.insert(QStringLiteral(":v%1").arg(i), l.valores[i]);
    }
    QSqlQuery q(db);
    if (l.nova) {
        QStringList marcas;
        for (int i = 0; i < m_registro.count(); ++i)
            if (l.alterado[i])
                marcas << QStringLiteral(":v%1").arg(i);
        QString sql = nomes.isEmpty()
                          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_tabela)
                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(m_tabela, nomes.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')));
        const bool pg = Banco::ehPostgres(db);
        if (pg && m_chave.size() == 1)
            sql += QStringLiteral(" RETURNING ") + m_chave.first();
        if (!prepararEExecutar(q, sql, binds))
            return false;
        m_novaChave = {};
        if (pg && m_chave.size() == 1) {
            if (q.next())
                m_novaChave = q.value(0);
        } else {
            m_novaChave = q.lastInsertId();
        }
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
        QStringList sets;
        for (int i = 0; i < m_registro.count(); ++i)
            if (l.alterado[i])
                sets << m_registro.fieldName(i) + QStringLiteral(" = :v%1").arg(i);
        QStringList onde;
        for (int k = 0; k < m_chave.size(); ++k) {
            onde << m_chave[k] + QStringLiteral(" = :k%1").arg(k);
            binds.insert(QStringLiteral(":k%1").arg(k), l.originais[indice(m_chave[k])]);
        }
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(m_tabela, sets.join(QLatin1Char(',')), onde.join(QStringLiteral(" AND ")));
        if (!prepararEExecutar(q, sql, binds))
            return false;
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
