/*
 * Walks the item rows of many receipts in one forward pass instead of one query per receipt. abrir
 * runs the query and stops on its first row, and ate moves on to the receipt asked for; column 0
 * of the query must be the receipt number. Server reads use a cloned connection that belongs to
 * the object.
 */
#include "fiscalmenu/ItensDosCupons.h"

#include "base/Exato.h"

#include <QSqlError>

#include <cmath>

namespace lumivo::ArquivoFiscal {

ItensDosCupons::~ItensDosCupons() {
    // The query must go first: Qt requires that none is left on a connection when removeDatabase
    // is called.
    m_q.reset();
    if (!m_conexao.isEmpty())
        QSqlDatabase::removeDatabase(m_conexao);
}

bool ItensDosCupons::abrir(const QString& sql, const QString& ordemItens, const Parametros& binds) {
    m_q.reset();
    m_tem = false;
    m_erro.clear();
    ErroBanco e;
    QSqlDatabase db;
    if (m_servidor) {
        if (m_conexao.isEmpty()) {
            QSqlDatabase base = Banco::conexao(*m_origem.servidor, &e);
            if (!base.isOpen() && !base.open()) {
                m_erro = e.ok() ? base.lastError().text() : e.descricao;
                return false;
            }
            // The counter gives each clone its own name, since a repeated name would replace an
            // existing connection. Later calls of abrir reuse the clone.
            static int numero = 0;
            m_conexao = QStringLiteral("itens-cupons-%1").arg(++numero);
            QSqlDatabase::cloneDatabase(base, m_conexao);
        }
        db = QSqlDatabase::database(m_conexao);
        if (!db.isOpen()) {
            m_erro = db.lastError().text();
            return false;
        }
    } else {
        db = Banco::conexao(m_origem.local, &e);
        if (!db.isOpen() && !db.open()) {
            m_erro = e.ok() ? db.lastError().text() : e.descricao;
            return false;
        }
    }
    // On PostgreSQL the query runs without ordemItens, and m_ordenar records that the rows come
    // unsorted in that respect.
    m_ordenar = Banco::ehPostgres(db);
    m_q = std::make_unique<LeitorLinhas>(db, m_servidor);
    if (m_servidor)
        m_q->buscaAdiante();
    if (!m_q->executar(m_ordenar ? sql : sql + ordemItens, binds)) {
        m_erro = m_q->erro();
        return false;
    }
    return avancar();
}

bool ItensDosCupons::avancar() {
    m_tem = m_q->proxima();
    if (m_tem) {
        const auto n = m_q->inteiro(0);
        m_cupom = n ? *n : m_q->valor(0).toLongLong();
        return true;
    }
    m_erro = m_q->erro();
    // Running out of rows is a success with m_tem false; false is kept for a read error.
    return m_erro.isEmpty();
}

bool ItensDosCupons::ate(qint64 cupom) {
    // Rows passed over cannot be reached again, so receipts must be asked for in the order of the
    // query.
    while (m_tem && m_cupom != cupom)
        if (!avancar())
            return false;
    return m_tem;
}

qint64 exatoDe(const LeitorLinhas& x, int coluna, int casas) {
    qint64 p = 1;
    for (int k = 0; k < casas; ++k)
        p *= 10;
    // Rounding is needed because 1.15 * 100 is 114.99999999999999 in a double; llround makes it
    // 115. An integer 5 with two places simply becomes 500.
    if (const auto r = x.real(coluna))
        return std::llround(*r * double(p));
    if (const auto n = x.inteiro(coluna))
        return *n * p;
    return Exato::doBanco(x.valor(coluna), casas);
}

} // namespace lumivo::ArquivoFiscal
