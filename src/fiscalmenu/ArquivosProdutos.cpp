#include "fiscalmenu/ArquivosProdutos.h"

#include "base/AbreArquivo.h"
#include "base/Contexto.h"
#include "base/Emitente.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <charconv>
#include <memory>
#include <span>
#include <string_view>

#include <dlfcn.h>

namespace lumivo::PAF {

using namespace ArquivoFiscal;

namespace LayoutProdutos {

namespace {
constexpr auto T = TipoCampo::Texto;
constexpr auto C = TipoCampo::Contador;
constexpr auto D = TipoCampo::Dinheiro; // x100: money and the stock's hundredths alike
constexpr auto Dt = TipoCampo::Data;
constexpr auto B = Preenchimento::BrancosDireita;
constexpr auto Z = Preenchimento::ZerosEsquerda;
} // namespace

const LayoutRegistro E1{"E1", 94,
                        {{"tipo", 1, 2, T, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"IE", 17, 14, T, B},
                         {"brancos", 31, 14, T, B},
                         {"razao social", 45, 50, T, B}}};
const LayoutRegistro E2{"E2", 103,
                        {{"tipo", 1, 2, T, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"codigo", 17, 14, C, Z},
                         {"descricao", 31, 50, T, B},
                         {"unidade", 81, 6, T, B},
                         {"quantidade", 87, 9, D, Z},
                         {"data", 96, 8, Dt, Z}}};
const LayoutRegistro E9{"E9", 36,
                        {{"tipo", 1, 2, T, B}, {"CNPJ", 3, 14, C, Z}, {"IE", 17, 14, T, B}, {"total", 31, 6, C, Z}}};
const LayoutRegistro P1{"P1", 94,
                        {{"tipo", 1, 2, T, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"IE", 17, 14, T, B},
                         {"brancos", 31, 14, T, B},
                         {"razao social", 45, 50, T, B}}};
const LayoutRegistro P2{"P2", 105,
                        {{"tipo", 1, 2, T, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"codigo", 17, 14, C, Z},
                         {"descricao", 31, 50, T, B},
                         {"unidade", 81, 6, T, B},
                         {"IAT", 87, 1, T, B},
                         {"IPPT", 88, 1, T, B},
                         {"situacao tributaria", 89, 1, T, B},
                         {"aliquota", 90, 4, C, Z},
                         {"valor unitario", 94, 12, D, Z}}};
const LayoutRegistro P9{"P9", 36,
                        {{"tipo", 1, 2, T, B}, {"CNPJ", 3, 14, C, Z}, {"IE", 17, 14, T, B}, {"total", 31, 6, C, Z}}};

} // namespace LayoutProdutos

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kErroExecucao = QStringLiteral("Erro de execução!");
const QString kSemProdutos = QStringLiteral("Tabela Cadastro de Produtos sem Registro!");
const QString kSemServidor = QStringLiteral("PDV Sem Comunicação com Servidor Banco de Dados!");

QString digitos(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// The company as the header and trailer carry it: CNPJ and IE as digits (a CNPJ of no digits
// is written as zeros), the name as it is.
struct Empresa {
    Valor cnpj;
    QString ie;
    QString razao;
};

Empresa empresa(const EstadoGlobal& g) {
    const QString cnpj = digitos(g.EmitenteCNPJ);
    // Read once as a number (every line carries it); more digits than a number holds go as text,
    // for the writer to refuse with its message.
    bool ok = false;
    const qint64 n = cnpj.size() <= 18 ? cnpj.toLongLong(&ok) : 0;
    return {cnpj.isEmpty() ? Valor{} : (ok ? Valor{n} : Valor{cnpj}), digitos(g.EmitenteIE), g.EmitenteRazaoSocial};
}

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The query of a file's rows; its last column is a decimal read as a whole number of its
// smallest unit (the stock in thousandths, the price in hundredths), halves away from zero.
struct ConsultaProdutos {
    QString sql;        // %1 stands for that column
    const char* coluna; // the decimal column
    int casas;

    // Rounded by the database (both engines round halves away from zero), so no decimal text is
    // parsed per row; Null stays Null.
    QString arredondadaNoBanco() const {
        return sql.arg(
            QStringLiteral("CAST(ROUND(%1 * %2) AS BIGINT)").arg(QLatin1String(coluna)).arg(potencia()));
    }
    // The column as it is stored, for a reader that scales it itself.
    QString comoGuardada() const { return sql.arg(QLatin1String(coluna)); }
    qint64 potencia() const {
        qint64 p = 1;
        for (int i = 0; i < casas; ++i)
            p *= 10;
        return p;
    }
};

// A decimal text as the server writes a numeric ("-12.345", "7") in units of 10^-casas, halves
// away from zero; nothing for any other text or a value past 15 digits before the point.
std::optional<qint64> decimalEscalado(std::string_view t, int casas) {
    const bool negativo = !t.empty() && t.front() == '-';
    if (negativo)
        t.remove_prefix(1);
    const size_t ponto = t.find('.');
    const std::string_view inteira = t.substr(0, ponto);
    const std::string_view fracao =
        ponto == std::string_view::npos ? std::string_view() : t.substr(ponto + 1);
    const auto digitos = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (inteira.empty() || inteira.size() > 15 || !digitos(inteira) || !digitos(fracao) ||
        (ponto != std::string_view::npos && fracao.empty()))
        return std::nullopt;
    qint64 n = 0;
    for (char c : inteira)
        n = n * 10 + (c - '0');
    for (int i = 0; i < casas; ++i)
        n = n * 10 + (size_t(i) < fracao.size() ? fracao[size_t(i)] - '0' : 0);
    if (fracao.size() > size_t(casas) && fracao[size_t(casas)] >= '5')
        ++n;
    return negativo ? -n : n;
}

// A cell of the current row as the database holds it; a text's UTF-8 bytes last until the next
// row.
struct Celula {
    enum class Tipo { Nulo, Inteiro, Real, Texto };
    Tipo tipo = Tipo::Nulo;
    qint64 inteiro = 0;
    double real = 0;
    const char* texto = nullptr;
    qsizetype tamanho = 0;

    // The value as Qt's driver gives it, for a row that takes the general road.
    QVariant variant() const {
        switch (tipo) {
        case Tipo::Nulo:
            return {};
        case Tipo::Inteiro:
            return QVariant(inteiro);
        case Tipo::Real:
            return QVariant(real);
        case Tipo::Texto:
            return QString::fromUtf8(texto, tamanho);
        }
        return {};
    }
};

// The product rows, forward-only in the query's order.
class LeitorProdutos {
public:
    virtual ~LeitorProdutos() = default;
    // False at the end, and on a failure (erro() then says why).
    virtual bool proximo() = 0;
    // The row's cells; none when the rows come through Qt's driver, where valor() alone reads.
    virtual std::span<const Celula> celulas() const { return {}; }
    // A column as Qt's driver gives it.
    virtual QVariant valor(int i) const = 0;
    const QString& erro() const { return m_erro; }

protected:
    QString m_erro;
};

// Through Qt's driver: a QVariant per value. The road of a driver without direct access.
class LeitorQt final : public LeitorProdutos {
public:
    explicit LeitorQt(const QSqlDatabase& db) : m_q(std::make_unique<QSqlQuery>(db)) {}
    bool abrir(const QString& sql) {
        m_q->setForwardOnly(true);
        if (m_q->exec(sql))
            return true;
        m_erro = m_q->lastError().text();
        return false;
    }
    bool proximo() override {
        if (m_q->next())
            return true;
        if (m_q->lastError().type() != QSqlError::NoError)
            m_erro = m_q->lastError().text();
        return false;
    }
    QVariant valor(int i) const override { return m_q->value(i); }

private:
    std::unique_ptr<QSqlQuery> m_q;
};

class LeitorDireto : public LeitorProdutos {
public:
    std::span<const Celula> celulas() const override { return m_celulas; }
    QVariant valor(int i) const override { return m_celulas[size_t(i)].variant(); }

protected:
    std::vector<Celula> m_celulas;
};

// The few calls of the SQLite and libpq C interfaces the direct readers make, taken from the
// library Qt's driver has already loaded (RTLD_NOLOAD), so a connection's handle only ever meets
// the library that opened it. Asked only once a connection of that driver is open, so the
// library is loaded if the driver uses it; not loaded (a driver with a library of its own): no
// direct road.
template <typename F> bool resolve(void* biblioteca, const char* nome, F& funcao) {
    funcao = reinterpret_cast<F>(dlsym(biblioteca, nome));
    return funcao != nullptr;
}

struct ApiSqlite {
    static constexpr int kOk = 0, kLinha = 100, kFim = 101, kInteiro = 1, kReal = 2, kNulo = 5;
    int (*prepare)(void*, const char*, int, void**, const char**);
    int (*step)(void*);
    int (*colunas)(void*);
    int (*tipo)(void*, int);
    long long (*inteiro)(void*, int);
    double (*real)(void*, int);
    const unsigned char* (*texto)(void*, int);
    int (*bytes)(void*, int);
    int (*finalize)(void*);
    const char* (*mensagem)(void*);

    static const ApiSqlite* carregada() {
        static const std::optional<ApiSqlite> api = []() -> std::optional<ApiSqlite> {
            void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
            ApiSqlite a{};
            if (!lib || !resolve(lib, "sqlite3_prepare_v2", a.prepare) ||
                !resolve(lib, "sqlite3_step", a.step) || !resolve(lib, "sqlite3_column_count", a.colunas) ||
                !resolve(lib, "sqlite3_column_type", a.tipo) ||
                !resolve(lib, "sqlite3_column_int64", a.inteiro) ||
                !resolve(lib, "sqlite3_column_double", a.real) ||
                !resolve(lib, "sqlite3_column_text", a.texto) ||
                !resolve(lib, "sqlite3_column_bytes", a.bytes) ||
                !resolve(lib, "sqlite3_finalize", a.finalize) || !resolve(lib, "sqlite3_errmsg", a.mensagem))
                return std::nullopt;
            return a;
        }();
        return api ? &*api : nullptr;
    }
};

struct ApiPq {
    static constexpr int kComandoOk = 1, kLinhasOk = 2;
    void* (*exec)(void*, const char*);
    int (*estado)(const void*);
    int (*linhas)(const void*);
    int (*colunas)(const void*);
    const char* (*valor)(const void*, int, int);
    int (*tamanho)(const void*, int, int);
    int (*nulo)(const void*, int, int);
    unsigned (*tipo)(const void*, int);
    void (*limpa)(void*);
    const char* (*mensagem)(const void*);
    int (*enviar)(void*, const char*);
    void* (*resultado)(void*);
    int (*consumir)(void*);
    const char* (*erroConexao)(const void*);

    static const ApiPq* carregada() {
        static const std::optional<ApiPq> api = []() -> std::optional<ApiPq> {
            void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
            ApiPq a{};
            if (!lib || !resolve(lib, "PQexec", a.exec) || !resolve(lib, "PQresultStatus", a.estado) ||
                !resolve(lib, "PQntuples", a.linhas) || !resolve(lib, "PQnfields", a.colunas) ||
                !resolve(lib, "PQgetvalue", a.valor) || !resolve(lib, "PQgetlength", a.tamanho) ||
                !resolve(lib, "PQgetisnull", a.nulo) || !resolve(lib, "PQftype", a.tipo) ||
                !resolve(lib, "PQclear", a.limpa) || !resolve(lib, "PQresultErrorMessage", a.mensagem) ||
                !resolve(lib, "PQsendQuery", a.enviar) || !resolve(lib, "PQgetResult", a.resultado) ||
                !resolve(lib, "PQconsumeInput", a.consumir) || !resolve(lib, "PQerrorMessage", a.erroConexao))
                return std::nullopt;
            return a;
        }();
        return api ? &*api : nullptr;
    }
};

// The driver's own connection handle ("sqlite3*", "pg_conn*" = PGconn*); null for another driver.
void* handleDoDriver(const QSqlDatabase& db, const char* tipo) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), tipo) != 0)
        return nullptr;
    return *static_cast<void* const*>(h.constData());
}

// SQLite's own statement on the connection: integers and the texts' bytes as SQLite holds them.
class LeitorSqlite final : public LeitorDireto {
public:
    LeitorSqlite(const ApiSqlite& api, void* conexao) : m_api(api), m_conexao(conexao) {}
    ~LeitorSqlite() override {
        if (m_stmt)
            m_api.finalize(m_stmt);
    }
    LeitorSqlite(const LeitorSqlite&) = delete;
    LeitorSqlite& operator=(const LeitorSqlite&) = delete;

    bool abrir(const QString& sql) {
        const QByteArray texto = sql.toUtf8();
        if (m_api.prepare(m_conexao, texto.constData(), int(texto.size()), &m_stmt, nullptr) !=
                ApiSqlite::kOk ||
            !m_stmt) {
            m_erro = QString::fromUtf8(m_api.mensagem(m_conexao));
            return false;
        }
        m_celulas.resize(size_t(m_api.colunas(m_stmt)));
        return true;
    }
    bool proximo() override {
        const int r = m_api.step(m_stmt);
        if (r != ApiSqlite::kLinha) {
            if (r != ApiSqlite::kFim)
                m_erro = QString::fromUtf8(m_api.mensagem(m_conexao));
            return false;
        }
        for (int i = 0; i < int(m_celulas.size()); ++i) {
            Celula& c = m_celulas[size_t(i)];
            switch (m_api.tipo(m_stmt, i)) {
            case ApiSqlite::kNulo:
                c.tipo = Celula::Tipo::Nulo;
                break;
            case ApiSqlite::kInteiro:
                c.tipo = Celula::Tipo::Inteiro;
                c.inteiro = m_api.inteiro(m_stmt, i);
                break;
            case ApiSqlite::kReal:
                c.tipo = Celula::Tipo::Real;
                c.real = m_api.real(m_stmt, i);
                break;
            default: // a text (or a blob, read as its bytes)
                c.tipo = Celula::Tipo::Texto;
                c.texto = reinterpret_cast<const char*>(m_api.texto(m_stmt, i));
                c.tamanho = m_api.bytes(m_stmt, i);
                break;
            }
        }
        return true;
    }

private:
    const ApiSqlite& m_api;
    void* m_conexao;
    void* m_stmt = nullptr;
};

// A server cursor read in large batches: one round trip brings thousands of rows, and each value
// is read as the server's text straight from the batch. The next batch is asked for as soon as
// one arrives, so the server makes it while this one is written. Integer columns (int2, int4,
// int8) come as integers, as Qt's driver gives them; the query's decimal column comes as it is
// stored and is scaled here (the server's numeric arithmetic costs more than the whole reading).
class LeitorPostgres final : public LeitorDireto {
public:
    static constexpr int kLote = 20'000;
    static constexpr const char* kBusca = "FETCH FORWARD 20000 FROM arquivo_produtos";

    LeitorPostgres(const ApiPq& api, void* conexao, int casasDecimal)
        : m_api(api), m_conexao(conexao), m_casas(casasDecimal) {}
    ~LeitorPostgres() override {
        if (m_lote)
            m_api.limpa(m_lote);
        if (m_pedido)
            m_api.limpa(receber());
        // Read only: leaving the transaction closes the cursor.
        if (m_transacao)
            (void)comando("ROLLBACK");
    }
    LeitorPostgres(const LeitorPostgres&) = delete;
    LeitorPostgres& operator=(const LeitorPostgres&) = delete;

    bool abrir(const QString& sql) {
        if (!comando("BEGIN READ ONLY"))
            return false;
        m_transacao = true;
        return comando(QByteArray("DECLARE arquivo_produtos NO SCROLL CURSOR FOR ") + sql.toUtf8());
    }
    bool proximo() override {
        if (++m_linha >= m_linhas) {
            if (m_fim || !buscarLote() || m_linhas == 0)
                return false;
            m_linha = 0;
        }
        // The next batch arriving meanwhile is taken off the socket, so the server never waits.
        if (m_pedido && m_linha % 2048 == 0)
            (void)m_api.consumir(m_conexao);
        for (int i = 0; i < int(m_celulas.size()); ++i) {
            Celula& c = m_celulas[size_t(i)];
            if (m_api.nulo(m_lote, m_linha, i)) {
                c.tipo = Celula::Tipo::Nulo;
                continue;
            }
            c.texto = m_api.valor(m_lote, m_linha, i);
            c.tamanho = m_api.tamanho(m_lote, m_linha, i);
            c.tipo = Celula::Tipo::Texto;
            const std::string_view t(c.texto, size_t(c.tamanho));
            if (i + 1 == int(m_celulas.size())) {
                const auto n = decimalEscalado(t, m_casas);
                if (!n) {
                    m_erro = QStringLiteral("valor \"%1\" não é um número").arg(QString::fromUtf8(t));
                    return false;
                }
                c.tipo = Celula::Tipo::Inteiro;
                c.inteiro = *n;
            } else if (m_inteira[size_t(i)]) {
                long long n = 0;
                const auto [fim, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
                if (ec == std::errc() && fim == t.data() + t.size()) {
                    c.tipo = Celula::Tipo::Inteiro;
                    c.inteiro = n;
                }
            }
        }
        return true;
    }

private:
    bool comando(const QByteArray& sql) {
        void* r = m_api.exec(m_conexao, sql.constData());
        const bool ok = r && m_api.estado(r) == ApiPq::kComandoOk;
        if (!ok)
            m_erro = r ? QString::fromUtf8(m_api.mensagem(r)).trimmed()
                       : QStringLiteral("sem resposta do servidor");
        if (r)
            m_api.limpa(r);
        return ok;
    }
    bool pedir() {
        m_pedido = m_api.enviar(m_conexao, kBusca) == 1;
        if (!m_pedido)
            m_erro = QString::fromUtf8(m_api.erroConexao(m_conexao)).trimmed();
        return m_pedido;
    }
    // The asked batch, the connection then free for the next command.
    void* receber() {
        void* r = m_api.resultado(m_conexao);
        while (void* resto = m_api.resultado(m_conexao))
            m_api.limpa(resto);
        m_pedido = false;
        return r;
    }
    bool buscarLote() {
        if (m_lote)
            m_api.limpa(m_lote);
        m_lote = nullptr;
        m_linhas = 0;
        if (!m_pedido && !pedir())
            return false;
        m_lote = receber();
        if (!m_lote || m_api.estado(m_lote) != ApiPq::kLinhasOk) {
            m_erro = m_lote ? QString::fromUtf8(m_api.mensagem(m_lote)).trimmed()
                            : QString::fromUtf8(m_api.erroConexao(m_conexao)).trimmed();
            return false;
        }
        m_linhas = m_api.linhas(m_lote);
        m_fim = m_linhas < kLote;
        if (!m_fim && !pedir())
            return false;
        if (m_celulas.empty()) {
            const int n = m_api.colunas(m_lote);
            m_celulas.resize(size_t(n));
            m_inteira.resize(size_t(n));
            for (int i = 0; i < n; ++i) {
                const unsigned oid = m_api.tipo(m_lote, i);
                m_inteira[size_t(i)] = oid == 20 || oid == 21 || oid == 23; // int8, int2, int4
            }
        }
        return true;
    }

    const ApiPq& m_api;
    void* m_conexao;
    void* m_lote = nullptr;
    int m_linhas = 0;
    int m_linha = -1;
    bool m_fim = false;
    bool m_pedido = false; // a FETCH sent and not yet received
    bool m_transacao = false;
    int m_casas;
    std::vector<bool> m_inteira;
};

// The connection the rows are read on; on the server one of its own, so the stream does not
// share its connection with the cursors.
class ConexaoProdutos {
public:
    ConexaoProdutos() = default;
    ~ConexaoProdutos() {
        m_leitor.reset();
        m_db = QSqlDatabase();
        if (!m_clone.isEmpty())
            QSqlDatabase::removeDatabase(m_clone);
    }
    ConexaoProdutos(const ConexaoProdutos&) = delete;
    ConexaoProdutos& operator=(const ConexaoProdutos&) = delete;

    // The reader of `sql`'s rows; null with erro() saying why.
    LeitorProdutos* abrir(const FonteProdutos& f, const ConsultaProdutos& consulta) {
        ErroBanco e;
        m_db = Banco::conexao(f.fonte, &e);
        if (!m_db.isOpen()) {
            m_erro = e.descricao.isEmpty() ? m_db.lastError().text() : e.descricao;
            return nullptr;
        }
        if (f.servidor) {
            static int numero = 0;
            m_clone = QStringLiteral("arquivo-produtos-%1").arg(++numero);
            m_db = QSqlDatabase::cloneDatabase(m_db, m_clone);
            if (!m_db.open()) {
                m_erro = m_db.lastError().text();
                return nullptr;
            }
        }
        const auto pronto = [this](auto leitor, const QString& sql) -> LeitorProdutos* {
            const bool ok = leitor->abrir(sql);
            m_erro = leitor->erro();
            m_leitor = std::move(leitor);
            return ok ? m_leitor.get() : nullptr;
        };
        if (f.leituraDireta) {
            if (void* h = handleDoDriver(m_db, "sqlite3*"); h && ApiSqlite::carregada())
                return pronto(std::make_unique<LeitorSqlite>(*ApiSqlite::carregada(), h),
                              consulta.arredondadaNoBanco());
            if (void* h = handleDoDriver(m_db, "pg_conn*"); h && ApiPq::carregada())
                return pronto(std::make_unique<LeitorPostgres>(*ApiPq::carregada(), h, consulta.casas),
                              consulta.comoGuardada());
        }
        return pronto(std::make_unique<LeitorQt>(m_db), consulta.arredondadaNoBanco());
    }
    const QString& erro() const { return m_erro; }

private:
    QSqlDatabase m_db;
    QString m_clone;
    std::unique_ptr<LeitorProdutos> m_leitor;
    QString m_erro;
};

ResultadoArquivoProdutos falhou(const QString& erro) {
    ResultadoArquivoProdutos r;
    r.erro = erro;
    return r;
}

QString erroLeitura(const QString& detalhe) { return QStringLiteral("Erro ao ler os produtos!\r\n") + detalhe; }

// The rows of either file, between its header and trailer. `linha` builds and writes one row's
// record and answers false (with `erro`) to stop.
template <typename FnLinha>
ResultadoArquivoProdutos gravar(Contexto& ctx, const FonteProdutos& fonte, const QString& caminho,
                                const ConsultaProdutos& sql, const LayoutRegistro& cabecalho,
                                const LayoutRegistro& rodape, FnLinha linha) {
    const Empresa e = empresa(*ctx.g);
    EscritorArquivoFiscal arq(caminho, Codificacao::Ascii);
    if (!arq.abrir())
        return falhou(arq.erro());
    ConexaoProdutos conexao;
    LeitorProdutos* const aberto = conexao.abrir(fonte, sql);
    if (!aberto)
        return falhou(erroLeitura(conexao.erro()));
    LeitorProdutos& leitor = *aberto;
    if (!arq.escrever(cabecalho, {QString::fromLatin1(cabecalho.registro), e.cnpj, e.ie, QString(), e.razao}))
        return falhou(arq.erro());
    qint64 n = 0;
    QString erro;
    while (leitor.proximo()) {
        if (!linha(leitor, arq, e, erro))
            return falhou(erro.isEmpty() ? arq.erro() : erro);
        ++n;
    }
    if (!leitor.erro().isEmpty())
        return falhou(erroLeitura(leitor.erro()));
    ResultadoArquivoProdutos r;
    r.caminho = caminho;
    if (n == 0) {
        r.fim = FimArquivoProdutos::SemProdutos;
        r.erro = kSemProdutos;
        return r;
    }
    if (!arq.escrever(rodape, {QString::fromLatin1(rodape.registro), e.cnpj, e.ie, n}) ||
        !arq.concluir(&ctx, Assinatura::QualquerNaoZero))
        return falhou(arq.erro());
    r.fim = FimArquivoProdutos::Gerado;
    r.registros = n;
    return r;
}

Valor codigoDe(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? Valor{n} : Valor{texto(v)};
}

QString nomeProduto(const QVariant& codigo, const QVariant& descricao) {
    return texto(codigo) + QStringLiteral(" - ") + texto(descricao).trimmed();
}

// A detail line built in place over a model line that holds what every row shares (record type,
// CNPJ, date), field by field, and written whole: no value list, no text per field. A value the
// writer would not copy as it stands (a text to fold or cut at a control character, a number
// with a sign or too wide for its field) answers false, and the row then takes the general road,
// which writes the same bytes or stops with the writer's message. Texts are padded with blanks
// on the right and numbers with zeros on the left, as every field of E2 and P2 is.
class LinhaDireta {
public:
    // Nothing when the shared values do not fit the layout: every row then takes the general road.
    static std::optional<LinhaDireta> de(const LayoutRegistro& layout, const std::vector<Valor>& comuns) {
        const auto modelo = montarLinha(layout, comuns, Codificacao::Ascii, nullptr);
        if (!modelo)
            return std::nullopt;
        return LinhaDireta(layout, QString::fromLatin1(*modelo));
    }

    bool texto(size_t campo, const Celula& c) {
        char16_t* p = posicao(campo);
        const qsizetype largura = m_layout->campos[campo].largura;
        if (c.tipo == Celula::Tipo::Nulo) {
            std::fill_n(p, largura, u' ');
            return true;
        }
        if (c.tipo != Celula::Tipo::Texto)
            return false;
        for (qsizetype i = 0; i < c.tamanho; ++i) {
            const auto b = static_cast<unsigned char>(c.texto[i]);
            if (b < 0x20 || b > 0x7E)
                return false;
        }
        const qsizetype n = std::min(c.tamanho, largura);
        std::copy_n(c.texto, n, p);
        std::fill_n(p + n, largura - n, u' ');
        return true;
    }
    // An ASCII text of the program's own (a tax letter).
    void letra(size_t campo, char16_t c) {
        char16_t* p = posicao(campo);
        p[0] = c;
        std::fill_n(p + 1, m_layout->campos[campo].largura - 1, u' ');
    }
    bool numero(size_t campo, qint64 n) {
        if (n < 0)
            return false;
        char16_t* p = posicao(campo);
        for (int i = m_layout->campos[campo].largura - 1; i >= 0; --i) {
            p[i] = char16_t(u'0' + n % 10);
            n /= 10;
        }
        return n == 0;
    }
    bool escrever(EscritorArquivoFiscal& arq) const { return arq.escreverTexto(m_linha); }

private:
    LinhaDireta(const LayoutRegistro& layout, QString modelo)
        : m_layout(&layout), m_linha(std::move(modelo)) {}
    // The line's own buffer, never shared: written in place.
    char16_t* posicao(size_t campo) {
        return reinterpret_cast<char16_t*>(m_linha.data()) + (m_layout->campos[campo].inicio - 1);
    }

    const LayoutRegistro* m_layout;
    QString m_linha;
};

// A whole number read straight from an integer cell; a Null reads as `nulo`. Nothing for any
// other cell (the general road reads it).
std::optional<qint64> inteiroDireto(const Celula& c, std::optional<qint64> nulo) {
    if (c.tipo == Celula::Tipo::Inteiro)
        return c.inteiro;
    if (c.tipo == Celula::Tipo::Nulo)
        return nulo;
    return std::nullopt;
}

// What a product's ST and Tp_ST (both trimmed) give its P2 line: the letter and the rate's four
// digits, or why the ST names no programmed slot.
struct Tributacao {
    enum class Recusa { Nenhuma, ForaDaFaixa, NaoProgramada };
    char16_t letra = u' ';
    qint64 taxa = 0; // the four digits as a number
    int slot = 0;
    Recusa recusa = Recusa::Nenhuma;
};

Tributacao tributacao(const QString& st, const QString& tpSt, const EstadoGlobal& g) {
    Tributacao t;
    if (st == QLatin1String("14"))
        t.letra = u'F';
    else if (st == QLatin1String("15"))
        t.letra = u'I';
    else if (st == QLatin1String("16"))
        t.letra = u'N';
    else {
        bool ok = false;
        t.slot = st.toInt(&ok);
        if (!ok || t.slot < 1 || t.slot > 16) {
            t.recusa = Tributacao::Recusa::ForaDaFaixa;
            return t;
        }
        const auto quatro = taxaQuatroDigitos(g.ValoresAliquotasECF[static_cast<size_t>(t.slot)]);
        if (!quatro) {
            t.recusa = Tributacao::Recusa::NaoProgramada;
            return t;
        }
        t.letra = tpSt == QLatin1String("ICMS") ? u'T' : u'S';
        t.taxa = quatro->toLongLong();
    }
    return t;
}

// The tax pairs (ST, Tp_ST) met so far in a file, each worked out once: a table holds a few.
class TributacoesVistas {
public:
    TributacoesVistas() { m_vistas.reserve(kMaximo); }
    // The pair's taxes; null when a cell is no text or the pairs are too many (the row then takes
    // the general road).
    const Tributacao* de(const Celula& st, const Celula& tpSt, const EstadoGlobal& g) {
        for (const Vista& v : m_vistas)
            if (v.st.igual(st) && v.tpSt.igual(tpSt))
                return &v.tributacao;
        const auto textual = [](const Celula& c) {
            return c.tipo == Celula::Tipo::Texto || c.tipo == Celula::Tipo::Nulo;
        };
        if (!textual(st) || !textual(tpSt) || m_vistas.size() == kMaximo)
            return nullptr;
        m_vistas.push_back({Guardada(st), Guardada(tpSt),
                            tributacao(texto(st.variant()).trimmed(), texto(tpSt.variant()).trimmed(), g)});
        return &m_vistas.back().tributacao;
    }

private:
    static constexpr size_t kMaximo = 64;
    // A text cell kept past its row.
    struct Guardada {
        explicit Guardada(const Celula& c)
            : nulo(c.tipo == Celula::Tipo::Nulo),
              bytes(nulo ? QByteArray() : QByteArray(c.texto, c.tamanho)) {}
        bool igual(const Celula& c) const {
            return nulo ? c.tipo == Celula::Tipo::Nulo
                        : c.tipo == Celula::Tipo::Texto &&
                              std::string_view(c.texto, size_t(c.tamanho)) ==
                                  std::string_view(bytes.constData(), size_t(bytes.size()));
        }
        bool nulo;
        QByteArray bytes;
    };
    struct Vista {
        Guardada st, tpSt;
        Tributacao tributacao;
    };
    std::vector<Vista> m_vistas;
};

// Where the products come from; nothing (after the box) when the server does not answer. In
// network mode the company record is loaded when its name is blank; still blank: a silent stop.
std::optional<FonteProdutos> origem(Contexto& ctx, Mod_ICMP::Sonda& sonda) {
    EstadoGlobal& g = *ctx.g;
    if (!g.ModoRede)
        return FonteProdutos{FonteDados::local(ctx.amb->pastaPrograma), false};
    Mod_ICMP::VerificaServidor(ctx, sonda);
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS) {
        ctx.msg->erro(kSemServidor, g.TituloSistema);
        return std::nullopt;
    }
    if (g.EmitenteRazaoSocial.trimmed().isEmpty()) {
        (void)Funcoes_Genericas::LeEmitente(ctx, sonda);
        if (g.EmitenteRazaoSocial.trimmed().isEmpty())
            return std::nullopt;
    }
    return FonteProdutos{FonteDados::doServidor(g.ServidorBD), true};
}

void anuncia(Contexto& ctx, const ResultadoArquivoProdutos& r, const char* arquivo) {
    const EstadoGlobal& g = *ctx.g;
    switch (r.fim) {
    case FimArquivoProdutos::Gerado:
        ctx.msg->aviso(QStringLiteral("Arquivo Gerado com Sucesso!\r\n") + QDir::toNativeSeparators(r.caminho), kAtencao,
                       Icone::Informacao);
        if (ctx.abreArquivo)
            ctx.abreArquivo->abrir(r.caminho);
        return;
    case FimArquivoProdutos::SemProdutos:
        ctx.msg->erro(kSemProdutos, g.TituloSistema);
        return;
    case FimArquivoProdutos::Falhou:
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("%1 não gerado: %2").arg(QLatin1String(arquivo), r.erro));
        if (r.erro == kErroExecucao)
            ctx.msg->aviso(kErroExecucao, kAtencao, Icone::Informacao);
        else
            ctx.msg->erro(r.erro, g.TituloSistema);
        return;
    }
}

} // namespace

std::optional<QString> taxaQuatroDigitos(const QString& valorAliquota) {
    const QString s = FormaFiscal::situacao(valorAliquota);
    if (s.size() != 4 || s == QLatin1String("0000"))
        return std::nullopt;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return s;
}

QString ArquivoEstoque(const Contexto& ctx) { return ctx.amb->caminhoWindows(QStringLiteral("Estoque.TXT")); }
QString ArquivoTabelaProdutos(const Contexto& ctx) { return ctx.amb->caminhoWindows(QStringLiteral("Produtos.TXT")); }

ResultadoArquivoProdutos gravaArquivoEstoque(Contexto& ctx, const FonteProdutos& fonte) {
    const ConsultaProdutos sql =
        fonte.servidor
            ? ConsultaProdutos{QStringLiteral("SELECT P.CODIGO, P.DESCRICAO, P.UN, %1 FROM PRODUTOS P JOIN "
                                              "Tb_Estoque E ON P.CODIGO = E.Codigo ORDER BY P.CODIGO"),
                               "E.QD", 3}
            : ConsultaProdutos{
                  QStringLiteral("SELECT CODIGO, DESCRICAO, UN, %1 FROM PRODUTOS ORDER BY CODIGO"), "QD", 3};
    const QDate hoje = ctx.relogio->hoje();
    const Empresa e = empresa(*ctx.g);
    auto direta = LinhaDireta::de(LayoutProdutos::E2,
                                  {QStringLiteral("E2"), e.cnpj, Valor{}, Valor{}, Valor{}, Valor{}, hoje});
    // The general road's values: one list for every row.
    std::vector<Valor> v{QStringLiteral("E2"), Valor{}, Valor{}, Valor{}, Valor{}, Valor{}, hoje};
    return gravar(ctx, fonte, ArquivoEstoque(ctx), sql, LayoutProdutos::E1, LayoutProdutos::E9,
                  [&](const LeitorProdutos& r, EscritorArquivoFiscal& arq, const Empresa& emp, QString&) {
                      if (const auto c = r.celulas(); direta && !c.empty()) {
                          const auto codigo = inteiroDireto(c[0], std::nullopt);
                          const auto milesimos = inteiroDireto(c[3], 0);
                          // The field has no sign: a stock below zero is written as none. Thousandths
                          // to hundredths, halves up, as the writer rounds them.
                          if (codigo && milesimos && *milesimos < 1'000'000'000'000'000'000LL &&
                              direta->numero(2, *codigo) && direta->texto(3, c[1]) &&
                              direta->texto(4, c[2]) &&
                              direta->numero(5, (std::max<qint64>(0, *milesimos) + 5) / 10))
                              return direta->escrever(arq);
                      }
                      v[1] = emp.cnpj;
                      v[2] = codigoDe(r.valor(0));
                      v[3] = texto(r.valor(1));
                      v[4] = texto(r.valor(2));
                      v[5] = Decimal::escalado(std::max<qint64>(0, Exato::doBanco(r.valor(3), 0)), 3);
                      return arq.escrever(LayoutProdutos::E2, v);
                  });
}

ResultadoArquivoProdutos gravaTabelaProdutos(Contexto& ctx, const FonteProdutos& fonte) {
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::RetornoAliquotas(ctx);
    const ConsultaProdutos sql{
        QStringLiteral(
            "SELECT CODIGO, DESCRICAO, UN, IAT, IPPT, ST, Tp_ST, %1 FROM PRODUTOS ORDER BY CODIGO"),
        "PRECO", 2};
    const Empresa e = empresa(g);
    auto direta = LinhaDireta::de(LayoutProdutos::P2, {QStringLiteral("P2"), e.cnpj, Valor{}, Valor{},
                                                       Valor{}, Valor{}, Valor{}, Valor{}, Valor{}, Valor{}});
    TributacoesVistas tributacoes;
    std::vector<Valor> v(10);
    v[0] = QStringLiteral("P2");
    return gravar(
        ctx, fonte, ArquivoTabelaProdutos(ctx), sql, LayoutProdutos::P1, LayoutProdutos::P9,
        [&](const LeitorProdutos& r, EscritorArquivoFiscal& arq, const Empresa& emp, QString& erro) {
            if (const auto c = r.celulas(); direta && !c.empty()) {
                const Tributacao* t = tributacoes.de(c[5], c[6], g);
                const auto codigo = inteiroDireto(c[0], std::nullopt);
                const auto centavos = inteiroDireto(c[7], 0);
                if (t && t->recusa == Tributacao::Recusa::Nenhuma && codigo && centavos &&
                    direta->numero(2, *codigo) && direta->texto(3, c[1]) && direta->texto(4, c[2]) &&
                    direta->texto(5, c[3]) && direta->texto(6, c[4])) {
                    direta->letra(7, t->letra);
                    if (direta->numero(8, t->taxa) && direta->numero(9, *centavos))
                        return direta->escrever(arq);
                }
            }
            const QString st = texto(r.valor(5)).trimmed();
            const Tributacao t = tributacao(st, texto(r.valor(6)).trimmed(), g);
            switch (t.recusa) {
            case Tributacao::Recusa::ForaDaFaixa:
                erro = QStringLiteral(
                           "Produto %1: a situação tributária \"%2\" não indica uma alíquota de 1 a 16 "
                           "da impressora fiscal!")
                           .arg(nomeProduto(r.valor(0), r.valor(1)), st);
                return false;
            case Tributacao::Recusa::NaoProgramada:
                erro =
                    QStringLiteral("Produto %1: Alíquota Não Cadastrada na Impressora Fiscal! (alíquota %2)")
                        .arg(nomeProduto(r.valor(0), r.valor(1)))
                        .arg(t.slot, 2, 10, QLatin1Char('0'));
                return false;
            case Tributacao::Recusa::Nenhuma:
                break;
            }
            v[1] = emp.cnpj;
            v[2] = codigoDe(r.valor(0));
            v[3] = texto(r.valor(1));
            v[4] = texto(r.valor(2));
            v[5] = texto(r.valor(3));
            v[6] = texto(r.valor(4));
            v[7] = QString(QChar(t.letra));
            v[8] = QStringLiteral("%1").arg(t.taxa, 4, 10, QLatin1Char('0'));
            v[9] = Dinheiro::centavos(Exato::doBanco(r.valor(7), 0));
            return arq.escrever(LayoutProdutos::P2, v);
        });
}

void Gera_Arquivo_Estoque(Contexto& ctx) {
    Mod_ICMP::Sonda sonda;
    Gera_Arquivo_Estoque(ctx, sonda);
}

void Gera_Arquivo_Estoque(Contexto& ctx, Mod_ICMP::Sonda& sonda) {
    const auto fonte = origem(ctx, sonda);
    if (!fonte)
        return;
    anuncia(ctx, gravaArquivoEstoque(ctx, *fonte), "Estoque.TXT");
}

void Gera_Tabela_Produtos(Contexto& ctx) {
    Mod_ICMP::Sonda sonda;
    Gera_Tabela_Produtos(ctx, sonda);
}

void Gera_Tabela_Produtos(Contexto& ctx, Mod_ICMP::Sonda& sonda) {
    const auto fonte = origem(ctx, sonda);
    if (!fonte)
        return;
    anuncia(ctx, gravaTabelaProdutos(ctx, *fonte), "Produtos.TXT");
}

} // namespace lumivo::PAF
