/*
 * Chooses the databases a period is read from, then merges one ordered query per database into a
 * single stream of rows. origemPeriodo() tests the server with a real query and returns the
 * sources; LeitorPeriodo::abrir() opens them and leaves each side on its first row, and proximo()
 * picks the side to hand out by comparing keys. The caller and the key function both read the row
 * through Linha, which points at that side's LeitorLinhas, so a side may not advance while its row
 * is still in use. m_emitindo, m_pendente and m_grupo carry this state from one call to the next.
 * The conversion helpers turn columns into the whole numbers that keys and amounts are made of.
 */
#include "fiscalmenu/LeituraPeriodo.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace lumivo::ArquivoFiscal {

namespace {

// A server that is configured and answers a query now: an open connection may have been cut.
bool servidorResponde(const FonteDados& servidor, QString* erro) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(servidor, &e);
    // A description left in e by Banco::conexao() takes precedence; the driver's own lastError()
    // is used when e reports nothing.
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
    // A host of blanks alone counts as no server at all, so no connection is attempted and erro
    // stays empty.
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

// Looks in three places, cheapest first: the table by address, the hash by address, then the names
// themselves ignoring case. The first two trust the pointer and not the text, so a name must be a
// literal or otherwise keep both its address and its content while the query lives; a reused
// buffer would get the position of its earlier text.
int Linha::posicao(const char* coluna) const {
    if (!m_nomes)
        return -1;
    const auto endereco = reinterpret_cast<quintptr>(coluna);
    // Fibonacci hashing: literals lie a few bytes apart, and their addresses' low bits alone collide.
    Nomes::Recente& r = m_nomes->recentes[(quint64(endereco) * 0x9E3779B97F4A7C15ULL) >> 56];
    if (r.nome == coluna)
        return r.posicao;
    if (const auto it = m_nomes->posicoes.constFind(coluna); it != m_nomes->posicoes.cend()) {
        r = {coluna, *it};
        return *it;
    }
    int p = -1;
    for (size_t i = 0; i < m_nomes->nomes.size(); ++i)
        if (qstricmp(m_nomes->nomes[i].constData(), coluna) == 0) {
            p = static_cast<int>(i);
            break;
        }
    // A miss is remembered too: -1 goes in for an unknown column, so its names are not searched
    // again on the next row.
    m_nomes->posicoes.insert(coluna, p);
    return p;
}

QVariant Linha::valor(const char* coluna) const {
    const int i = posicao(coluna);
    if (i < 0)
        return {};
    return m_leitor ? m_leitor->valor(i) : m_valores[static_cast<size_t>(i)];
}

QString Linha::texto(const char* coluna) const {
    const int i = posicao(coluna);
    if (i < 0)
        return {};
    return m_leitor ? m_leitor->texto(i) : m_valores[static_cast<size_t>(i)].toString();
}

std::optional<qint64> Linha::inteiro(const char* coluna) const {
    const int i = posicao(coluna);
    if (i < 0)
        return std::nullopt;
    if (m_leitor)
        return m_leitor->inteiro(i);
    // A copy holds QVariants, and of these Int and LongLong count as whole numbers here; a numeric
    // text gives nothing and is left to numeroDe().
    const QVariant& v = m_valores[static_cast<size_t>(i)];
    if (!v.isNull() && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong))
        return v.toLongLong();
    return std::nullopt;
}

std::optional<double> Linha::real(const char* coluna) const {
    const int i = posicao(coluna);
    if (i < 0)
        return std::nullopt;
    if (m_leitor)
        return m_leitor->real(i);
    const QVariant& v = m_valores[static_cast<size_t>(i)];
    if (v.typeId() == QMetaType::Double && !v.isNull())
        return v.toDouble();
    return std::nullopt;
}

std::optional<qint64> Linha::inteiroGuardado(const char* coluna) const {
    const int i = posicao(coluna);
    if (i < 0 || !m_leitor)
        return std::nullopt;
    const LeitorLinhas::Bruto b = m_leitor->bruto(i);
    return b.tipo == LeitorLinhas::Bruto::Tipo::Inteiro ? std::optional(b.inteiro) : std::nullopt;
}

std::optional<std::string_view> Linha::textoUtf8(const char* coluna) const {
    const int i = posicao(coluna);
    if (i < 0 || !m_leitor)
        return std::nullopt;
    return m_leitor->textoUtf8(i);
}

// The copy takes the values out of the reader and shares the names, and its m_leitor stays null.
// It therefore outlives the next proximo(), while inteiroGuardado() and textoUtf8() give nothing
// on it. Copying a copy works from m_valores.
Linha Linha::copia() const {
    Linha c;
    c.m_nomes = m_nomes;
    if (m_nomes)
        for (size_t i = 0; i < m_nomes->nomes.size(); ++i)
            c.m_valores.push_back(m_leitor ? m_leitor->valor(static_cast<int>(i)) : m_valores[i]);
    return c;
}

namespace {

bool ehInteiro(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

// The result is meaningful only with *ok true: " 42 " gives 42, while "12,5" or an empty text
// gives 0 with *ok false.
qint64 inteiroDe(const QVariant& v, bool* ok) {
    if (ehInteiro(v)) {
        *ok = true;
        return v.toLongLong();
    }
    return v.toString().trimmed().toLongLong(ok);
}

// Tries the readings that need no QVariant first. The limit of 18 digits keeps the hand-made sum
// below the qint64 maximum, which has 19; a longer, signed or padded text goes on to toLongLong(),
// which detects overflow and then yields 0.
qint64 numeroDe(const Linha& r, const char* coluna) {
    if (const auto n = r.inteiro(coluna))
        return *n;
    // A text of digits alone ("000042", a month's counters) read from its bytes.
    if (const auto t = r.textoUtf8(coluna); t && !t->empty() && t->size() <= 18 &&
                                             std::all_of(t->begin(), t->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        qint64 n = 0;
        // "000042" leaves n at 0 through the zeros, then makes 4 and 42.
        for (const char c : *t)
            n = n * 10 + (c - '0');
        return n;
    }
    const QVariant v = r.valor(coluna);
    if (v.isNull())
        return 0;
    if (ehInteiro(v))
        return v.toLongLong();
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

namespace {

// A double or whole number read in place; anything else (a NUMERIC's text) through Exato.
template <class Fonte, class Coluna>
qint64 exatoDaFonte(const Fonte& r, Coluna coluna, int casas) {
    // p is 10 to the power of casas. With two places a whole 7 becomes 700, and a double 0.29
    // becomes 28.999999999999996 and is rounded to 29; a plain cast would lose that hundredth.
    qint64 p = 1;
    for (int k = 0; k < casas; ++k)
        p *= 10;
    if (const auto x = r.real(coluna))
        return std::llround(*x * double(p));
    if (const auto n = r.inteiro(coluna))
        return *n * p;
    return Exato::doBanco(r.valor(coluna), casas);
}

} // namespace

qint64 exatoDe(const Linha& r, const char* coluna, int casas) {
    return exatoDaFonte(r, coluna, casas);
}

qint64 exatoDe(const LeitorLinhas& x, int coluna, int casas) {
    return exatoDaFonte(x, coluna, casas);
}

// A text with a time after the date, such as "2024-03-15 10:20:00", may not convert as a whole, so
// its first ten characters are tried as an ISO date. 2000-01-01 gives 2451545.
qint64 diaDe(const Linha& r, const char* coluna) {
    const QVariant v = r.valor(coluna);
    if (v.isNull())
        return 0;
    QDate d = v.toDate();
    if (!d.isValid())
        d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toJulianDay() : 0;
}

namespace {

std::function<void(const QString&)>& ganchoAbertura() {
    // Empty until defineGanchoAbertura() fills it, which is why abrir() tests it before the call.
    static std::function<void(const QString&)> g;
    return g;
}

} // namespace

// One database's stream with its current row and that row's key. linha points into q of the same
// object, so a Lado must stay where it was built; the reader holds it by unique_ptr and m_emitindo
// refers to it by plain pointer.
struct LeitorPeriodo::Lado {
    // The server side streams on a connection of its own.
    explicit Lado(QSqlDatabase db, bool doServidor) : q(std::move(db), doServidor), servidor(doServidor) {}
    Lado(ConexaoLeitura& c, bool doServidor) : q(c), servidor(doServidor) {}
    LeitorLinhas q;
    bool servidor;
    bool tem = false;
    Linha linha;
    Chave chave;
};

LeitorPeriodo::LeitorPeriodo(OrigemPeriodo origem, ConsultaPeriodo consulta)
    : m_origem(std::move(origem)), m_consulta(std::move(consulta)) {}

LeitorPeriodo::~LeitorPeriodo() {
    // The order matters: m_emitindo points into a side, and the server's query must be gone before
    // its connection is removed, since Qt warns about removing a connection still in use.
    m_emitindo = nullptr;
    m_servidor.reset();
    if (!m_conexaoPropria.isEmpty())
        QSqlDatabase::removeDatabase(m_conexaoPropria);
}

// Before the first row and after the end there is no side to read, so an empty row without names
// is returned and its columns read as absent.
const Linha& LeitorPeriodo::registro() const {
    static const Linha vazia;
    return m_emitindo ? m_emitindo->linha : vazia;
}

bool LeitorPeriodo::doServidor() const { return m_emitindo && m_emitindo->servidor; }

// Reaching the end is a success: true comes back with l.tem false. False means a failure, with
// m_erro already set.
bool LeitorPeriodo::avancar(Lado& l) {
    l.tem = l.q.proxima();
    if (l.tem) {
        // Names are taken once, at the first row, and serve the whole query; the position caches
        // live with them.
        if (!l.linha.m_nomes) {
            auto nomes = std::make_shared<Linha::Nomes>();
            nomes->nomes = l.q.nomes();
            l.linha.m_nomes = std::move(nomes);
            l.linha.m_leitor = &l.q;
        }
        // The key is computed from the row in place, so it has to be taken again after every move.
        l.chave = m_consulta.chave(l.linha);
        return true;
    }
    if (!l.q.erro().isEmpty()) {
        m_erro = QStringLiteral("%1: %2").arg(l.servidor ? QStringLiteral("servidor") : QStringLiteral("banco local"),
                                              l.q.erro());
        return false;
    }
    return true;
}

bool LeitorPeriodo::abrir() {
    m_erro.clear();
    // A side on the connection given to it, else on the program's.
    const auto lado = [this](const FonteDados& f, bool servidor) -> std::unique_ptr<Lado> {
        if (ConexaoLeitura* c = servidor ? m_conexaoServidor : m_conexaoLocal)
            return std::make_unique<Lado>(*c, servidor);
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
            // Connection names are global to the process in Qt, and opening a second one under a
            // name in use would replace the first; the counter keeps them apart.
            m_conexaoPropria = QStringLiteral("leitura-periodo-%1").arg(++numero);
            db = QSqlDatabase::cloneDatabase(db, m_conexaoPropria);
            if (!db.open()) {
                m_erro = QStringLiteral("servidor: %1").arg(db.lastError().text());
                return nullptr;
            }
        }
        return std::make_unique<Lado>(db, servidor);
    };
    const auto abreLado = [&](const FonteDados& f, bool servidor) -> std::unique_ptr<Lado> {
        auto l = lado(f, servidor);
        if (!l)
            return nullptr;
        // The server makes its next batch while this one is written out: the connection is the
        // reader's own.
        if (servidor)
            l->q.buscaAdiante();
        if (!l->q.executar(m_consulta.sql, m_consulta.binds)) {
            // Copied out now because l, and the reader inside it, is destroyed on return.
            m_pedeQt = l->q.pedeQt();
            m_erro = QStringLiteral("%1: %2").arg(servidor ? QStringLiteral("servidor") : QStringLiteral("banco local"),
                                                  l->q.erro());
            return nullptr;
        }
        // The first row is read at opening, so proximo() can compare the keys of both sides at
        // once. An empty result is not a failure: the side simply opens with tem false.
        if (!avancar(*l))
            return nullptr;
        return l;
    };
    // The local side first: the copies commit on the server before they delete here, so a row
    // moving meanwhile is in the local state read (its statement keeps it) or already in the
    // server's, read after it; in both it is one group, taken once.
    m_local = abreLado(m_origem.local, false);
    if (!m_local)
        return false;
    if (m_origem.servidor) {
        if (ganchoAbertura())
            ganchoAbertura()(m_consulta.sql);
        m_servidor = abreLado(*m_origem.servidor, true);
        if (!m_servidor)
            return false;
    }
    return true;
}

void defineGanchoAbertura(std::function<void(const QString& sql)> gancho) { ganchoAbertura() = std::move(gancho); }

// Merges by always handing out the side with the lower key. With server keys 1, 3 and local keys
// 1, 2, it gives 1 from the server, drops the local 1, then gives 2 from the local file and 3 from
// the server. This holds only if the SQL order agrees with Chave's comparison.
bool LeitorPeriodo::proximo() {
    // An error is final: no more rows come until abrir() clears it.
    if (!m_erro.isEmpty())
        return false;
    // The row handed out last is read in place: its side moves on only now.
    if (m_pendente) {
        m_pendente = false;
        if (!avancar(*m_emitindo))
            return false;
    }
    for (;;) {
        // While the key is unchanged the same side goes on, so the rows of one group come out
        // together without comparing the sides again.
        if (m_emitindo && m_emitindo->tem && m_emitindo->chave == m_grupo) {
            m_pendente = true;
            return true;
        }
        m_emitindo = nullptr;
        Lado* s = m_servidor && m_servidor->tem ? m_servidor.get() : nullptr;
        Lado* l = m_local && m_local->tem ? m_local.get() : nullptr;
        if (!s && !l)
            return false;
        if (s && l && s->chave == l->chave) {
            // The server holds this group: the local copy, not yet removed, is skipped whole.
            m_grupo = s->chave;
            // Both sides stand on the group here; the local one is moved to its next key or its
            // end before the server's row is handed out.
            while (l->tem && l->chave == m_grupo)
                if (!avancar(*l))
                    return false;
            m_emitindo = s;
        } else if (s && (!l || s->chave < l->chave)) {
            m_emitindo = s;
        } else {
            m_emitindo = l;
        }
        // Only the group is set here; the top of the loop then matches it and marks the row as
        // pending.
        m_grupo = m_emitindo->chave;
    }
}

} // namespace lumivo::ArquivoFiscal
