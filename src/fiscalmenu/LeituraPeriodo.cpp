#include "fiscalmenu/LeituraPeriodo.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::ArquivoFiscal {

namespace {

// A server that is configured and answers a query now: an open connection may have been cut.
bool servidorResponde(const FonteDados& servidor, QString* erro) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(servidor, &e);
    if (!db.isOpen() && !db.open()) {
        *erro = e.ok() ? db.lastError().text() : e.descricao;
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 1"))) {
        *erro = q.lastError().text();
        // A dead connection is dropped, so the next run connects anew.
        Banco::fechar(servidor);
        return false;
    }
    return true;
}

} // namespace

ResultadoOrigem origemPeriodo(const std::optional<FonteDados>& servidor, const FonteDados& local, bool modoRede) {
    ResultadoOrigem r;
    QString erro;
    const bool configurado = servidor && servidor->definida() && !servidor->servidor.host.trimmed().isEmpty();
    if (configurado && servidorResponde(*servidor, &erro)) {
        r.origem = OrigemPeriodo{servidor, local};
        return r;
    }
    if (modoRede) {
        r.erro = QStringLiteral("Servidor não respondeu: arquivo não gerado (%1)")
                     .arg(configurado ? erro : QStringLiteral("servidor não configurado"));
        return r;
    }
    r.origem = OrigemPeriodo{std::nullopt, local};
    r.servidorNaoLido = true;
    return r;
}

ResultadoOrigem origemPeriodo(Contexto& ctx) {
    return origemPeriodo(Funcoes_Genericas::FonteServidor(ctx), Funcoes_Genericas::FonteLocal(ctx), ctx.g->ModoRede);
}

qint64 numeroDe(const QSqlRecord& r, const char* coluna) {
    const QVariant v = r.value(QLatin1String(coluna));
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

qint64 diaDe(const QSqlRecord& r, const char* coluna) {
    const QVariant v = r.value(QLatin1String(coluna));
    if (v.isNull())
        return 0;
    QDate d = v.toDate();
    if (!d.isValid())
        d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toJulianDay() : 0;
}

struct LeitorPeriodo::Lado {
    explicit Lado(QSqlDatabase db, bool doServidor) : q(db), servidor(doServidor) { q.setForwardOnly(true); }
    QSqlQuery q;
    bool servidor;
    bool tem = false;
    QSqlRecord registro;
    Chave chave;
};

LeitorPeriodo::LeitorPeriodo(OrigemPeriodo origem, ConsultaPeriodo consulta)
    : m_origem(std::move(origem)), m_consulta(std::move(consulta)) {}

LeitorPeriodo::~LeitorPeriodo() {
    m_emitindo = nullptr;
    m_servidor.reset();
    if (!m_conexaoPropria.isEmpty())
        QSqlDatabase::removeDatabase(m_conexaoPropria);
}

bool LeitorPeriodo::avancar(Lado& l) {
    l.tem = l.q.next();
    if (l.tem) {
        l.registro = l.q.record();
        l.chave = m_consulta.chave(l.registro);
        return true;
    }
    if (l.q.lastError().isValid() && l.q.lastError().type() != QSqlError::NoError) {
        m_erro = QStringLiteral("%1: %2").arg(l.servidor ? QStringLiteral("servidor") : QStringLiteral("banco local"),
                                              l.q.lastError().text());
        return false;
    }
    return true;
}

bool LeitorPeriodo::abrir() {
    m_erro.clear();
    const auto abreLado = [this](const FonteDados& f, bool servidor) -> std::unique_ptr<Lado> {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(f, &e);
        if (!db.isOpen() && !db.open()) {
            m_erro = e.ok() ? db.lastError().text() : e.descricao;
            return nullptr;
        }
        if (servidor) {
            // PostgreSQL streams one forward-only result per connection: each reader has its own,
            // so two readers (a reduction's two total tables) can stream side by side.
            static int numero = 0;
            m_conexaoPropria = QStringLiteral("leitura-periodo-%1").arg(++numero);
            db = QSqlDatabase::cloneDatabase(db, m_conexaoPropria);
            if (!db.open()) {
                m_erro = QStringLiteral("servidor: %1").arg(db.lastError().text());
                return nullptr;
            }
        }
        auto l = std::make_unique<Lado>(db, servidor);
        if (!l->q.prepare(m_consulta.sql)) {
            m_erro = l->q.lastError().text();
            return nullptr;
        }
        for (auto it = m_consulta.binds.cbegin(); it != m_consulta.binds.cend(); ++it)
            l->q.bindValue(it.key(), it.value());
        if (!l->q.exec()) {
            m_erro = QStringLiteral("%1: %2").arg(servidor ? QStringLiteral("servidor") : QStringLiteral("banco local"),
                                                  l->q.lastError().text());
            return nullptr;
        }
        if (!avancar(*l))
            return nullptr;
        return l;
    };
    if (m_origem.servidor) {
        m_servidor = abreLado(*m_origem.servidor, true);
        if (!m_servidor)
            return false;
    }
    m_local = abreLado(m_origem.local, false);
    return m_local != nullptr;
}

bool LeitorPeriodo::proximo() {
    if (!m_erro.isEmpty())
        return false;
    for (;;) {
        if (m_emitindo && m_emitindo->tem && m_emitindo->chave == m_grupo) {
            m_registro = m_emitindo->registro;
            m_chaveAtual = m_emitindo->chave;
            m_doServidor = m_emitindo->servidor;
            return avancar(*m_emitindo);
        }
        m_emitindo = nullptr;
        Lado* s = m_servidor && m_servidor->tem ? m_servidor.get() : nullptr;
        Lado* l = m_local && m_local->tem ? m_local.get() : nullptr;
        if (!s && !l)
            return false;
        if (s && l && s->chave == l->chave) {
            // The server holds this group: the local copy, not yet removed, is skipped whole.
            m_grupo = s->chave;
            while (l->tem && l->chave == m_grupo)
                if (!avancar(*l))
                    return false;
            m_emitindo = s;
        } else if (s && (!l || s->chave < l->chave)) {
            m_emitindo = s;
        } else {
            m_emitindo = l;
        }
        m_grupo = m_emitindo->chave;
    }
}

} // namespace lumivo::ArquivoFiscal
