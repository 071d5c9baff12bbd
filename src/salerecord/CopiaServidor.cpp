/*
 * Carries local rows to the server in named batches, on statements that keep their first error.
 * LoteEnvio::rodar drives a run: it settles earlier batches, reads the rows, commits their list
 * locally, sends them with the batch name in one server transaction, then deletes them here. That
 * order matters, because after a stop the server's record of the batch name decides whether the
 * rows are deleted or sent again. Sql runs the statements, on its own query or on one kept in
 * Preparadas.
 */
#include "salerecord/CopiaServidor.h"

#include "base/Contexto.h"
#include "base/LimiteServidor.h"

#include <QSqlError>
#include <QUuid>

namespace lumivo::CopiaServidor {

namespace {
// Rows per statement: one round trip for a receipt's items, few for a day.
constexpr int LinhasPorInsert = 200;
} // namespace

QVariant paraServidor(const QVariant& v) {
    if (!v.isNull() && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float))
        return QString::number(v.toDouble(), 'g', 15);
    return v;
}

// Two columns and three rows give VALUES (?,?),(?,?),(?,?), so the binds must come row by row, in
// column order.
QString LinhaServidor::insertLinhas(const QString& tabela, const QStringList& colunas, int linhas) {
    const QString uma = QStringLiteral("(") + QStringList(colunas.size(), QStringLiteral("?")).join(u',') + QStringLiteral(")");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(tabela, colunas.join(QStringLiteral(", ")), QStringList(linhas, uma).join(u','));
}

// The map holds pointers, so a query handed out stays where it is when later texts are added,
// until esquece drops it.
QSqlQuery& Preparadas::para(const QString& sql, bool* nova) {
    auto [it, inserida] = m_consultas.try_emplace(sql);
    if (inserida)
        it->second = std::make_unique<QSqlQuery>(m_db);
    *nova = inserida;
    return *it->second;
}

void Preparadas::esquece(const QString& sql) { m_consultas.erase(sql); }

bool Sql::rodar(const QString& sql, const QVariantList& binds) {
    bool preparar = true;
    if (m_preparadas)
        m_q = &m_preparadas->para(sql, &preparar);
    if (preparar)
        m_q->setForwardOnly(true);
    else
        m_q->finish(); // rows of its last run left unread
    if (!preparar || m_q->prepare(sql)) {
        for (int i = 0; i < binds.size(); ++i)
            m_q->bindValue(i, binds[i]);
        if (m_q->exec())
            return true;
    }
    falhou(Banco::erroDe(m_q->lastError()), sql);
    // A statement that failed is prepared anew the next time.
    if (m_preparadas) {
        // m_q would otherwise point at the query erased on the next line.
        m_q = &m_propria;
        m_preparadas->esquece(sql);
    }
    return false;
}

// An error that reads as ok would make the failure look like success to a caller testing erro(),
// so it gets code -1.
void Sql::falhou(ErroBanco e, const QString& onde) {
    if (e.ok())
        e = {-1, QStringLiteral("falha sem descrição"), {}};
    e.fonte = onde;
    if (m_erro.ok())
        m_erro = e;
}

QList<QSqlRecord> Sql::linhas() {
    QList<QSqlRecord> r;
    while (m_q->next())
        r << m_q->record();
    return r;
}

// With 450 rows of equal columns the statements take 200, 200 and 50. Columns A, A, B, A make
// three statements, since only neighbours are joined. An empty list succeeds without a statement,
// and rows sent before a failure are left for the caller's transaction to undo.
bool insereLinhas(Sql& s, const QString& tabela, const QList<LinhaServidor>& linhas) {
    qsizetype de = 0;
    while (de < linhas.size()) {
        qsizetype ate = de + 1;
        while (ate < linhas.size() && ate - de < LinhasPorInsert && linhas[ate].colunas == linhas[de].colunas)
            ++ate;
        QVariantList valores;
        for (qsizetype i = de; i < ate; ++i)
            valores << linhas[i].valores;
        if (!s.rodar(LinhaServidor::insertLinhas(tabela, linhas[de].colunas, static_cast<int>(ate - de)), valores))
            return false;
        de = ate;
    }
    return true;
}

LoteEnvio::LoteEnvio(QSqlDatabase local, QSqlDatabase servidor, QList<TabelaLote> tabelas)
    : m_local(std::move(local)), m_servidor(std::move(servidor)), m_tabelas(std::move(tabelas)) {}

bool LoteEnvio::falha(const ErroBanco& e) {
    if (m_erro.ok())
        m_erro = e;
    return false;
}

// padrao should match only batches of this object's tables, because removeLote visits no others
// before it drops the list.
bool LoteEnvio::concluiAnteriores(const QString& padrao) {
    Sql l(m_local);
    if (!l.rodar(QStringLiteral("SELECT DISTINCT Lote FROM Tb_Envio_Dia WHERE Lote LIKE ?"), {padrao}))
        return falha(l.erro());
    for (const QSqlRecord& r : l.linhas()) {
        const QString lote = r.value(0).toString();
        Sql s(m_servidor);
        if (!s.rodar(QStringLiteral("SELECT 1 FROM Tb_Envio_Dia WHERE Lote = ?"), {lote}))
            return falha(s.erro());
        // The name was inserted in the same server transaction as the rows, so finding it proves
        // that they arrived too.
        if (s.q().next()) {
            if (!removeLote(lote))
                return false;
        } else {
            Sql d(m_local);
            if (!d.rodar(QStringLiteral("DELETE FROM Tb_Envio_Dia WHERE Lote = ?"), {lote}))
                return falha(d.erro());
        }
    }
    return true;
}

// Each record must carry its table's chave column, since removeLote finds the rows by it.
bool LoteEnvio::lista(const QString& prefixo, const QList<QList<QSqlRecord>>& linhas) {
    m_lote = prefixo + QUuid::createUuid().toString(QUuid::Id128);
    Transacao t(m_local);
    Sql l(m_local);
    for (qsizetype i = 0; i < m_tabelas.size() && i < linhas.size(); ++i)
        for (const QSqlRecord& r : linhas[i])
            if (!l.rodar(QStringLiteral("INSERT INTO Tb_Envio_Dia (Lote, Tabela, Chave) VALUES (?, ?, ?)"),
                         {m_lote, m_tabelas[i].nome, r.value(m_tabelas[i].chave)}))
                return falha(l.erro());
    if (!t.commit())
        return falha(Banco::erroDe(m_local.lastError()));
    return true;
}

bool LoteEnvio::registraNoServidor(Sql& s, const QString& serie, const QDateTime& quando) {
    if (!s.rodar(QStringLiteral("INSERT INTO Tb_Envio_Dia (Lote, Serie_IF, Data_Envio) VALUES (?, ?, ?)"),
                 {m_lote, serie, quando}))
        return falha(s.erro());
    return true;
}

bool LoteEnvio::rodar(const QString& padrao, const QString& prefixo, const QString& serie, const QDateTime& quando,
                      const Leitura& le, const Insercao& insere, const std::function<void(const QString&)>& etapa) {
    auto passo = [&etapa](const char* nome) {
        if (etapa)
            etapa(QLatin1String(nome));
    };
    // Settled before le reads, or rows the server already has would be read and sent a second
    // time.
    if (!concluiAnteriores(padrao))
        return false;
    QList<QList<QSqlRecord>> linhas;
    ErroBanco e;
    if (!le(linhas, e))
        return falha(e);
    qsizetype total = 0;
    for (const QList<QSqlRecord>& l : linhas)
        total += l.size();
    if (total == 0)
        return true;
    if (!lista(prefixo, linhas))
        return false;
    passo("lote-local");
    const std::optional<bool> confirmado = envia(serie, quando, linhas, insere, etapa);
    if (!confirmado)
        return false; // the commit's outcome is unknown: the list stays, and the next run asks the server
    if (!*confirmado) {
        // m_erro keeps the server's error, as esquece reports none of its own. A list it fails to
        // delete is settled by the next run whose padrao matches.
        esquece();
        return false;
    }
    passo("servidor-confirmado");
    if (!remove())
        return false;
    passo("local-confirmado");
    return true;
}

std::optional<bool> LoteEnvio::envia(const QString& serie, const QDateTime& quando,
                                     const QList<QList<QSqlRecord>>& linhas, const Insercao& insere,
                                     const std::function<void(const QString&)>& etapa) {
    Transacao t(m_servidor);
    Sql s(m_servidor);
    if (!t.iniciada()) {
        falha(Banco::erroDe(m_servidor.lastError()));
        return false;
    }
    if (!insere(s, linhas)) {
        falha(s.erro());
        return false;
    }
    if (!registraNoServidor(s, serie, quando))
        return false;
    if (etapa)
        etapa(QStringLiteral("confirma-servidor"));
    // A commit can fail after the server has applied it, when only the answer is lost, so this
    // can't be reported as nothing committed.
    if (!t.commit()) {
        falha(Banco::erroDe(m_servidor.lastError()));
        return std::nullopt;
    }
    return true;
}

void LoteEnvio::esquece() {
    Sql l(m_local);
    (void)l.rodar(QStringLiteral("DELETE FROM Tb_Envio_Dia WHERE Lote = ?"), {m_lote});
}

// Deleting by listed key spares rows added since the list was made. The list goes last because the
// row deletes read it.
bool LoteEnvio::removeLote(const QString& lote) {
    Transacao t(m_local);
    Sql l(m_local);
    for (const TabelaLote& tab : m_tabelas)
        if (!l.rodar(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT Chave FROM Tb_Envio_Dia WHERE Lote = ? AND "
                                    "Tabela = ?)")
                         .arg(tab.nome, tab.chave),
                     {lote, tab.nome}))
            return falha(l.erro());
    if (!l.rodar(QStringLiteral("DELETE FROM Tb_Envio_Dia WHERE Lote = ?"), {lote}))
        return falha(l.erro());
    if (!t.commit())
        return falha(Banco::erroDe(m_local.lastError()));
    return true;
}

// A setting of 0 or less still gives 1000 ms; 5 gives 5000.
int limiteMs(const Contexto& ctx) { return qMax(1, ctx.g->ServidorBD.timeoutSegundos) * 1000; }

QSqlDatabase conexaoServidor(Contexto& ctx, ErroBanco* erro) {
    QSqlDatabase db = Banco::conexao(FonteDados::doServidor(ctx.g->ServidorBD), erro);
    if (db.isOpen()) {
        bool responde = false;
        {
            // A kept connection gone silent answers nothing: the check waits no longer than a
            // connect would, and the connection is then opened again.
            const LimiteServidor::Vigia vigia(db, limiteMs(ctx));
            QSqlQuery q(db);
            responde = q.exec(QStringLiteral("SELECT 1"));
        }
        if (responde)
            return db;
        // The query and the vigia ended with their block, before the connection they use is
        // closed. If it can't be opened again, the caller gets a closed handle back.
        db.close();
        if (!db.open() && erro)
            *erro = Banco::erroDe(db.lastError());
    }
    return db;
}

} // namespace lumivo::CopiaServidor
