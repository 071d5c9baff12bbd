#include "base/ProdutosVenda.h"

#include <QDataStream>
#include <QSqlQuery>
#include <QtDebug>

#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

namespace lumivo {

namespace {
const QString Codigo = QStringLiteral(":codigo");
// No product has a negative code: the check of a reload reads no row.
constexpr qint64 CodigoNenhum = -1;

// What a scan shows and checks: the item boxes, the wholesale step and the note's fiscal columns
// an NFC-e till requires of the product.
const char* const ColunasVenda =
    "SELECT CODIGO, ABREVIACAO, DEP, PRECO, Preco_Atacado, ST, UN, Tipo, PDV_Atacado, QD_Atacado, "
    "Cod_NCM, CFOP_ECF, Origem, CST, CST_PIS, CST_Cofins ";
const char* const DeServidor = "FROM PRODUTOS, TB_DEPARTAMENTO WHERE DEP = ID_DEPARTAMENTO";
const char* const DeLocal = "FROM PRODUTOS";

// The code a list row answers to, as the indexed read matches it (`CODIGO = :codigo` and the
// same number back): a code stored in another form is no code of the list.
std::optional<qint64> codigoDaLinha(const QVariant& v) {
    bool numero = false;
    const QString texto = v.toString();
    const qint64 codigo = texto.toLongLong(&numero);
    if (!numero || QString::number(codigo) != texto)
        return std::nullopt;
    return codigo;
}
} // namespace

// The list read whole, packed: each row's values one after another in blocks of bytes (a tag,
// then the value: integers as varints, reals as their 8 bytes, texts as UTF-8), and an open
// addressing index from the code to the row. The values come back as the driver gave them, so
// the prices and texts are those an indexed read gives.
class TabelaProdutos {
public:
    explicit TabelaProdutos(const QSqlRecord& registro) : m_registro(registro) {}

    const QSqlRecord& registro() const { return m_registro; }
    quint32 quantidade() const { return m_quantidade; }
    // Rows of the list, those whose code is no number included (the list is not empty).
    quint64 linhas = 0;

    void adicionar(qint64 codigo, const QSqlQuery& q, int colunas) {
        if (m_blocos.empty() || m_usado + MaiorLinhaCurta > Bloco)
            novoBloco();
        m_linha.clear();
        for (int i = 0; i < colunas; ++i)
            escrever(q.value(i));
        if (m_usado + m_linha.size() > Bloco) {
            if (m_linha.size() > Bloco)
                return; // a row of megabytes is read by its code instead
            novoBloco();
        }
        const quint32 posicao = static_cast<quint32>((m_blocos.size() - 1) * Bloco + m_usado);
        std::memcpy(m_blocos.back().get() + m_usado, m_linha.data(), m_linha.size());
        m_usado += m_linha.size();
        m_codigos.push_back(codigo);
        m_posicoes.push_back(posicao);
    }

    // Builds the index; the first row of a code wins, as an indexed read gives one row. Each slot
    // holds the code with its row, so a lookup touches one slot and the row's bytes.
    void indexar() {
        const size_t n = m_codigos.size();
        size_t capacidade = 16;
        while (capacidade < n * 2)
            capacidade *= 2;
        m_bits = std::countr_zero(capacidade);
        m_indice.assign(capacidade, Entrada{});
        for (size_t i = 0; i < n; ++i) {
            size_t k = slot(m_codigos[i]);
            while (m_indice[k].posicao != Vazio && m_indice[k].codigo != m_codigos[i])
                k = (k + 1) & (capacidade - 1);
            if (m_indice[k].posicao == Vazio)
                m_indice[k] = {m_codigos[i], m_posicoes[i]};
        }
        m_quantidade = static_cast<quint32>(n);
        std::vector<qint64>().swap(m_codigos);
        std::vector<quint32>().swap(m_posicoes);
    }

    bool ler(qint64 codigo, QVector<QVariant>& valores) const {
        const size_t mascara = m_indice.size() - 1;
        for (size_t k = slot(codigo);; k = (k + 1) & mascara) {
            const Entrada& e = m_indice[k];
            if (e.posicao == Vazio)
                return false;
            if (e.codigo == codigo) {
                const char* c = m_blocos[e.posicao / Bloco].get() + e.posicao % Bloco;
                const int colunas = m_registro.count();
                valores.resize(colunas);
                for (int j = 0; j < colunas; ++j)
                    valores[j] = ler(c);
                return true;
            }
        }
    }

private:
    static constexpr size_t Bloco = 1 << 20;
    static constexpr size_t MaiorLinhaCurta = 4096;
    static constexpr quint32 Vazio = 0xFFFFFFFFu;
    enum Tag : char { Nulo, Inteiro, Inteiro32, Real, Texto, Outro };

    size_t slot(qint64 codigo) const {
        return static_cast<size_t>((static_cast<quint64>(codigo) * 0x9E3779B97F4A7C15ULL) >> (64 - m_bits));
    }

    void novoBloco() {
        m_blocos.push_back(std::make_unique<char[]>(Bloco));
        m_usado = 0;
    }

    void varint(quint64 v) {
        while (v >= 0x80) {
            m_linha.push_back(static_cast<char>(v | 0x80));
            v >>= 7;
        }
        m_linha.push_back(static_cast<char>(v));
    }
    static quint64 varint(const char*& c) {
        quint64 v = 0;
        for (int s = 0;; s += 7) {
            const auto b = static_cast<unsigned char>(*c++);
            v |= static_cast<quint64>(b & 0x7F) << s;
            if (b < 0x80)
                return v;
        }
    }
    static quint64 zigzag(qint64 v) { return (static_cast<quint64>(v) << 1) ^ static_cast<quint64>(v >> 63); }
    static qint64 dezigzag(quint64 v) { return static_cast<qint64>(v >> 1) ^ -static_cast<qint64>(v & 1); }

    void escrever(const QVariant& v) {
        const int tipo = v.metaType().id();
        if (v.isNull()) {
            m_linha.push_back(Nulo);
            varint(static_cast<quint64>(tipo));
        } else if (tipo == QMetaType::LongLong) {
            m_linha.push_back(Inteiro);
            varint(zigzag(v.toLongLong()));
        } else if (tipo == QMetaType::Int) {
            m_linha.push_back(Inteiro32);
            varint(zigzag(v.toInt()));
        } else if (tipo == QMetaType::Double) {
            m_linha.push_back(Real);
            const double d = v.toDouble();
            m_linha.append(reinterpret_cast<const char*>(&d), sizeof d);
        } else if (tipo == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            m_linha.push_back(Texto);
            varint(static_cast<quint64>(u.size()));
            m_linha.append(u.constData(), static_cast<size_t>(u.size()));
        } else {
            QByteArray b;
            QDataStream d(&b, QIODevice::WriteOnly);
            d << v;
            m_linha.push_back(Outro);
            varint(static_cast<quint64>(b.size()));
            m_linha.append(b.constData(), static_cast<size_t>(b.size()));
        }
    }
    static QVariant ler(const char*& c) {
        const char tag = *c++;
        switch (tag) {
        case Nulo:
            return QVariant(QMetaType(static_cast<int>(varint(c))));
        case Inteiro:
            return QVariant(dezigzag(varint(c)));
        case Inteiro32:
            return QVariant(static_cast<int>(dezigzag(varint(c))));
        case Real: {
            double d = 0;
            std::memcpy(&d, c, sizeof d);
            c += sizeof d;
            return QVariant(d);
        }
        case Texto: {
            const auto n = static_cast<qsizetype>(varint(c));
            const QString t = QString::fromUtf8(c, n);
            c += n;
            return QVariant(t);
        }
        default: {
            const auto n = static_cast<qsizetype>(varint(c));
            QVariant v;
            QDataStream d(QByteArray::fromRawData(c, n));
            d >> v;
            c += n;
            return v;
        }
        }
    }

    QSqlRecord m_registro;
    std::vector<std::unique_ptr<char[]>> m_blocos;
    size_t m_usado = 0;
    std::string m_linha;
    std::vector<qint64> m_codigos;
    std::vector<quint32> m_posicoes;
    struct Entrada {
        qint64 codigo = 0;
        quint32 posicao = Vazio;
    };
    std::vector<Entrada> m_indice;
    quint32 m_quantidade = 0;
    int m_bits = 4;
};

// One load of the list's table, shared by the sale and its worker.
struct CargaProdutos {
    std::atomic<bool> cancelada{false};
    std::mutex trava;
    std::condition_variable mudou;
    enum class Estado { Lendo, Pronta, Falhou } estado = Estado::Lendo;
    std::shared_ptr<const TabelaProdutos> tabela;
};

namespace {

std::atomic<quint64> numeroCarga{0};

void concluir(CargaProdutos& c, std::shared_ptr<const TabelaProdutos> tabela) {
    {
        std::lock_guard trava(c.trava);
        c.estado = tabela ? CargaProdutos::Estado::Pronta : CargaProdutos::Estado::Falhou;
        c.tabela = std::move(tabela);
    }
    c.mudou.notify_all();
}

// The worker: a connection of its own (a Qt connection belongs to the thread that opened it),
// cloned from the list's, and one forward-only read of the list.
void lerTabela(const std::shared_ptr<CargaProdutos>& carga, const QString& origem, const QString& sql) {
    if (ProdutosVenda::aoIniciarCarga)
        ProdutosVenda::aoIniciarCarga();
    const QString nome = QStringLiteral("produtosVenda-carga:%1").arg(++numeroCarga);
    std::shared_ptr<TabelaProdutos> tabela;
    QString falha;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(origem, nome);
        if (!db.isValid() || !db.open()) {
            falha = db.isValid() ? db.lastError().text() : QStringLiteral("conexão da lista fechada");
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(sql)) {
                falha = q.lastError().text();
            } else {
                const QSqlRecord registro = q.record();
                const int colunas = registro.count();
                tabela = std::make_shared<TabelaProdutos>(registro);
                while (!carga->cancelada.load(std::memory_order_relaxed) && q.next())
                    if (++tabela->linhas; const auto codigo = codigoDaLinha(q.value(0)))
                        tabela->adicionar(*codigo, q, colunas);
                if (q.lastError().isValid())
                    falha = q.lastError().text();
                else if (!carga->cancelada.load())
                    tabela->indexar();
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    if (carga->cancelada.load()) {
        concluir(*carga, nullptr);
        return;
    }
    if (!falha.isEmpty()) {
        // The sale goes on with the indexed reads.
        qWarning().noquote() << "Lista de produtos da venda não carregada na memória:" << falha.trimmed();
        concluir(*carga, nullptr);
        return;
    }
    concluir(*carga, std::move(tabela));
}

void carregarTabela(const std::shared_ptr<CargaProdutos>& carga, const QString& origem, const QString& sql) {
    try {
        lerTabela(carga, origem, sql);
    } catch (const std::exception& e) {
        // Out of memory for the table: the sale goes on with the indexed reads.
        qWarning().noquote() << "Lista de produtos da venda não carregada na memória:" << e.what();
        concluir(*carga, nullptr);
    }
}

} // namespace

ProdutosVenda::ProdutosVenda() = default;

ProdutosVenda::~ProdutosVenda() {
    for (auto& [carga, trabalhador] : m_trabalhadores)
        carga->cancelada = true;
    for (auto& [carga, trabalhador] : m_trabalhadores)
        if (trabalhador.joinable())
            trabalhador.join();
}

void ProdutosVenda::descartarTabela() {
    if (m_carga)
        m_carga->cancelada = true;
    m_carga.reset();
    m_tabela.reset();
}

void ProdutosVenda::iniciarCarga(const FonteDados& fonte) {
    descartarTabela();
    // Workers already done are joined now (at once); running ones stop at their next row.
    for (auto i = m_trabalhadores.begin(); i != m_trabalhadores.end();) {
        bool acabou = false;
        {
            std::lock_guard trava(i->first->trava);
            acabou = i->first->estado != CargaProdutos::Estado::Lendo;
        }
        if (acabou) {
            i->second.join();
            i = m_trabalhadores.erase(i);
        } else {
            ++i;
        }
    }
    auto carga = std::make_shared<CargaProdutos>();
    const QString sql = QString::fromLatin1(ColunasVenda) +
                        QString::fromLatin1(fonte.ehServidor() ? DeServidor : DeLocal);
    m_trabalhadores.emplace_back(carga, std::thread(carregarTabela, carga, fonte.nomeConexao(), sql));
    m_carga = std::move(carga);
}

const TabelaProdutos* ProdutosVenda::tabela() {
    if (m_tabela)
        return m_tabela.get();
    if (!m_carga)
        return nullptr;
    std::lock_guard trava(m_carga->trava);
    if (m_carga->estado == CargaProdutos::Estado::Pronta)
        m_tabela = m_carga->tabela;
    return m_tabela.get();
}

bool ProdutosVenda::tabelaPronta() {
    return tabela() != nullptr;
}

bool ProdutosVenda::aguardarTabela(std::chrono::milliseconds limite) {
    if (tabela())
        return true;
    if (!m_carga)
        return false;
    {
        std::unique_lock trava(m_carga->trava);
        m_carga->mudou.wait_for(trava, limite,
                                [this] { return m_carga->estado != CargaProdutos::Estado::Lendo; });
    }
    return tabela() != nullptr;
}

QVariant LinhaProduto::campo(const QString& nome) const {
    const int i = registro.indexOf(nome);
    return i < 0 || i >= valores.size() ? QVariant() : valores[i];
}

// Inner join, as the whole list was read: a product whose department is not registered is not
// sold from the server.
QString ProdutosVenda::ConsultaServidor() {
    return QStringLiteral(
        "SELECT * FROM PRODUTOS, TB_DEPARTAMENTO WHERE DEP = ID_DEPARTAMENTO AND CODIGO = :codigo");
}

QString ProdutosVenda::ConsultaLocal() {
    return QStringLiteral("SELECT * FROM PRODUTOS WHERE CODIGO = :codigo");
}

QString ProdutosVenda::consultaDe(const FonteDados& fonte) {
    return fonte.ehServidor() ? ConsultaServidor() : ConsultaLocal();
}

QString ProdutosVenda::consultaVendaDe(const FonteDados& fonte) {
    return QString::fromLatin1(ColunasVenda) +
           (fonte.ehServidor() ? QString::fromLatin1(DeServidor) + QStringLiteral(" AND CODIGO = :codigo")
                               : QString::fromLatin1(DeLocal) + QStringLiteral(" WHERE CODIGO = :codigo"));
}

bool ProdutosVenda::recarregar(Cursor& bd) {
    m_erro = {};
    m_lidos.clear();
    m_fonteLidos = bd.fonte();
    const bool ok = bd.abrir(consultaDe(bd.fonte()), {{Codigo, CodigoNenhum}});
    m_geracaoLidos = bd.geracao();
    if (!ok) {
        m_erro = bd.erro();
        descartarTabela();
        return ok;
    }
    iniciarCarga(bd.fonte());
    return ok;
}

bool ProdutosVenda::lerDoBanco(const FonteDados& fonte, const QString& sql, qint64 codigo,
                               LinhaProduto& linha, bool& achou) {
    achou = false;
    if (!(m_leitor.fonte() == fonte))
        m_leitor.apontar(fonte);
    if (!m_leitor.abrir(sql, {{Codigo, codigo}})) {
        m_erro = m_leitor.erro();
        return false;
    }
    if (m_leitor.vazio())
        return true;
    // A row whose code is no number, or another one, is no row of this product.
    bool numero = false;
    const qint64 lido = m_leitor.campo(QStringLiteral("CODIGO")).toString().trimmed().toLongLong(&numero);
    if (!numero || lido != codigo)
        return true;
    linha.registro = m_leitor.registro();
    linha.valores = m_leitor.valoresLinha();
    achou = true;
    return true;
}

void ProdutosVenda::esquecerSeOutraLista(const Cursor& bd) {
    if (m_fonteLidos == bd.fonte() && m_geracaoLidos == bd.geracao())
        return;
    // The list moved to another database (OFF-LINE, back ON-LINE) or was read again by someone
    // else: what was read before is not its.
    m_lidos.clear();
    descartarTabela();
    m_fonteLidos = bd.fonte();
    m_geracaoLidos = bd.geracao();
}

void ProdutosVenda::guardar(qint64 codigo, const LinhaProduto& linha) {
    if (m_lidos.size() >= MaximoLidos && !m_lidos.contains(codigo))
        m_lidos.clear();
    m_lidos.insert(codigo, linha);
}

ProdutosVenda::Resultado ProdutosVenda::ler(const Cursor& bd, qint64 codigo, LinhaProduto& linha) {
    m_erro = {};
    esquecerSeOutraLista(bd);
    const auto lido = m_lidos.constFind(codigo);
    if (lido != m_lidos.cend()) {
        linha = *lido;
        return Resultado::Achou;
    }
    if (const TabelaProdutos* t = tabela()) {
        if (!t->ler(codigo, linha.valores))
            return Resultado::NaoAchou;
        linha.registro = t->registro();
        linha.completa = false;
        return Resultado::Achou;
    }
    // Read from the database by its code, the scan's columns only, as the table gives them: a
    // whole row (some fifty columns) takes twice as long to read, and the scan is what the
    // cashier waits on. The item writer completes the row of the item it sells.
    bool achou = false;
    if (!lerDoBanco(bd.fonte(), consultaVendaDe(bd.fonte()), codigo, linha, achou))
        return Resultado::Falhou;
    if (!achou)
        return Resultado::NaoAchou;
    linha.completa = false;
    guardar(codigo, linha);
    return Resultado::Achou;
}

ProdutosVenda::Resultado ProdutosVenda::localizar(Cursor& bd, qint64 codigo, Cursor* espelho) {
    LinhaProduto linha;
    const Resultado r = ler(bd, codigo, linha);
    if (r != Resultado::Achou)
        return r;
    const QString sql = linha.completa ? consultaDe(bd.fonte()) : consultaVendaDe(bd.fonte());
    bd.definirLinha(sql, linha.registro, linha.valores);
    m_geracaoLidos = bd.geracao();
    if (espelho)
        espelho->definirLinha(sql, linha.registro, linha.valores);
    return r;
}

ProdutosVenda::Resultado ProdutosVenda::completar(Cursor& bd, Cursor* espelho) {
    m_erro = {};
    if (bd.eof() || bd.sql() != consultaVendaDe(bd.fonte()))
        return Resultado::Achou; // a whole row already, or no row of this list
    bool numero = false;
    const qint64 codigo = bd.campo(QStringLiteral("CODIGO")).toString().trimmed().toLongLong(&numero);
    if (!numero)
        return Resultado::NaoAchou;
    esquecerSeOutraLista(bd);
    LinhaProduto linha;
    bool achou = false;
    if (!lerDoBanco(bd.fonte(), consultaDe(bd.fonte()), codigo, linha, achou))
        return Resultado::Falhou;
    if (!achou)
        return Resultado::NaoAchou;
    linha.completa = true;
    guardar(codigo, linha);
    const QString sql = consultaDe(bd.fonte());
    bd.definirLinha(sql, linha.registro, linha.valores);
    m_geracaoLidos = bd.geracao();
    if (espelho)
        espelho->definirLinha(sql, linha.registro, linha.valores);
    return Resultado::Achou;
}

ProdutosVenda::Resultado ProdutosVenda::temProdutos(const Cursor& bd) {
    m_erro = {};
    esquecerSeOutraLista(bd);
    if (const TabelaProdutos* t = tabela())
        return t->linhas > 0 ? Resultado::Achou : Resultado::NaoAchou;
    const FonteDados& fonte = bd.fonte();
    if (!(m_leitor.fonte() == fonte))
        m_leitor.apontar(fonte);
    const QString sql =
        fonte.ehServidor()
            ? QStringLiteral("SELECT CODIGO FROM PRODUTOS, TB_DEPARTAMENTO WHERE DEP = ID_DEPARTAMENTO")
            : QStringLiteral("SELECT CODIGO FROM PRODUTOS");
    if (!m_leitor.abrir(Banco::limitar(sql, 1))) {
        m_erro = m_leitor.erro();
        return Resultado::Falhou;
    }
    return m_leitor.vazio() ? Resultado::NaoAchou : Resultado::Achou;
}

} // namespace lumivo
