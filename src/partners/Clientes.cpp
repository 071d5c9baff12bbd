/*
 * Reads and writes customer rows of CLIENTES through one borrowed cursor, and answers state and
 * city lookups through two more. The customer cursor stays open between calls, so order matters:
 * buscaPorDocumento decides which row campo, codigoAtual and atualiza work on, while insere can
 * start without a lookup. m_aberto tells whether that cursor holds a usable read. Methods that
 * query answer false on failure and keep the error for erro(); a lookup that matches nothing still
 * succeeds, and shows it through encontrou() or an empty result.
 */
#include "partners/Clientes.h"

#include "base/Cursor.h"

namespace lumivo {

namespace {

const QString TabelaClientes = QStringLiteral("CLIENTES");
const QString Chave = QStringLiteral("ID_CODIGO");

// A state code as the table keeps it: a whole number, or none for any other text.
std::optional<int> numeroUF(const QString& codigo) {
    bool ok = false;
    // Outer blanks do not count: " 35 " gives 35, while "SP", an empty text or a number too large
    // for int leaves ok false.
    const int n = codigo.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

RepositorioClientes::RepositorioClientes(Cursor& cursor, FonteDados fonte) : m_cursor(cursor), m_fonte(std::move(fonte)) {}

bool RepositorioClientes::falha(const ErroBanco& e, bool conexao) {
    m_erro = e;
    m_falhouConexao = conexao;
    return false;
}

bool RepositorioClientes::conecta() {
    m_erro = {};
    m_falhouConexao = false;
    // The cursor is borrowed and may have been pointed elsewhere, so its source is compared at
    // each connection.
    if (m_cursor.fonte() != m_fonte)
        m_cursor.apontar(m_fonte);
    ErroBanco e;
    if (!m_cursor.banco(&e).isOpen())
        return falha(e, true);
    return true;
}

bool RepositorioClientes::buscaPorDocumento(const QString& documento) {
    // Lowered first, so that a failed connection or query leaves no earlier customer's row to be
    // read or updated as this one.
    m_aberto = false;
    if (!conecta())
        return false;
    if (!m_cursor.abrirTabela(TabelaClientes, QStringLiteral("CPF = :cpf"),
                              {{QStringLiteral(":cpf"), documento}}, Chave))
        return falha(m_cursor.erro(), false);
    // A result without rows counts as open too, which lets insere reuse this read for its columns.
    m_aberto = true;
    m_cursor.primeiro();
    return true;
}

bool RepositorioClientes::encontrou() const { return m_aberto && !m_cursor.vazio(); }

QVariant RepositorioClientes::campo(const QString& coluna) const {
    if (!m_aberto || m_cursor.eof())
        return {};
    return m_cursor.campo(coluna);
}

qint64 RepositorioClientes::codigoAtual() const { return campo(Chave).toLongLong(); }

// An insert needs the table's columns: a lookup gives them, else an empty read of the table.
bool RepositorioClientes::abreVazio() {
    if (m_aberto)
        return true;
    if (!conecta())
        return false;
    // The condition 1 = 0 holds for no row, so the read brings the columns and no data.
    if (!m_cursor.abrirTabela(TabelaClientes, QStringLiteral("1 = 0")))
        return falha(m_cursor.erro(), false);
    m_aberto = true;
    return true;
}

bool RepositorioClientes::insere(const QVariantMap& colunas, qint64& codigo) {
    // Zero until the database gives a key, so a failed insert does not leave the caller's old
    // value in place.
    codigo = 0;
    if (!abreVazio())
        return false;
    // abreVazio skips conecta when a read is already open, so the last failure has to be cleared
    // here as well.
    m_erro = {};
    m_falhouConexao = false;
    m_cursor.novo();
    for (auto it = colunas.cbegin(); it != colunas.cend(); ++it)
        m_cursor.definir(it.key(), it.value());
    if (!m_cursor.gravar()) {
        const ErroBanco e = m_cursor.erro();
        // The row never reached the table: a later lookup starts afresh.
        m_aberto = false;
        return falha(e, false);
    }
    codigo = m_cursor.novaChave().toLongLong();
    return true;
}

bool RepositorioClientes::atualiza(const QVariantMap& colunas) {
    m_erro = {};
    m_falhouConexao = false;
    // Without a current row there is nothing to write into: the call fails with an error made
    // here, not reported as a connection failure.
    if (!encontrou() || m_cursor.eof())
        return falha({-1, QStringLiteral("Nenhum cliente encontrado para atualizar"), m_cursor.nome()}, false);
    for (auto it = colunas.cbegin(); it != colunas.cend(); ++it)
        m_cursor.definir(it.key(), it.value());
    if (!m_cursor.gravar())
        return falha(m_cursor.erro(), false);
    return true;
}

// ---- states and cities ----

ListasEndereco::ListasEndereco(Cursor& estados, Cursor& cidades, FonteDados local) : m_estados(estados), m_cidades(cidades) {
    // The source is set once, here. Unlike RepositorioClientes, the methods below do not check it
    // again, so both cursors must stay on it while this object is in use.
    m_estados.apontar(local);
    m_cidades.apontar(local);
}

bool ListasEndereco::estados(QStringList& nomes) {
    nomes.clear();
    m_erro = {};
    if (!m_estados.abrir(QStringLiteral("SELECT Nome_UF FROM Tb_UF ORDER BY Nome_UF"))) {
        m_erro = m_estados.erro();
        return false;
    }
    for (m_estados.primeiro(); !m_estados.eof(); m_estados.proximo())
        nomes << m_estados.texto(QStringLiteral("Nome_UF"));
    return true;
}

bool ListasEndereco::codigoUF(const QString& nome, std::optional<QString>& codigo) {
    codigo.reset();
    m_erro = {};
    if (!m_estados.abrir(QStringLiteral("SELECT Cod_UF FROM Tb_UF WHERE Nome_UF = :nome"), {{QStringLiteral(":nome"), nome}})) {
        m_erro = m_estados.erro();
        return false;
    }
    if (!m_estados.vazio()) {
        // The query sets no order, so if two rows shared the name, whichever comes first would be
        // taken.
        m_estados.primeiro();
        codigo = m_estados.texto(QStringLiteral("Cod_UF"));
    }
    return true;
}

bool ListasEndereco::cidades(const QString& codigoUF, QStringList& nomes) {
    nomes.clear();
    m_erro = {};
    const std::optional<int> uf = numeroUF(codigoUF);
    // A code that is no number is not an error: no query runs, the list stays empty and the answer
    // is true.
    if (!uf)
        return true;
    if (!m_cidades.abrir(QStringLiteral("SELECT Nome_Cidade FROM Tb_Cidade WHERE Cod_UF = :uf ORDER BY Nome_Cidade"),
                         {{QStringLiteral(":uf"), *uf}})) {
        m_erro = m_cidades.erro();
        return false;
    }
    for (m_cidades.primeiro(); !m_cidades.eof(); m_cidades.proximo())
        nomes << m_cidades.texto(QStringLiteral("Nome_Cidade"));
    return true;
}

bool ListasEndereco::codigoCidade(const QString& codigoUF, const QString& nome, std::optional<QString>& codigo) {
    codigo.reset();
    m_erro = {};
    const std::optional<int> uf = numeroUF(codigoUF);
    if (!uf)
        return true;
    // The state is part of the condition because cities of different states can share a name.
    if (!m_cidades.abrir(QStringLiteral("SELECT Cod_Cidade FROM Tb_Cidade WHERE Cod_UF = :uf AND Nome_Cidade = :nome"),
                         {{QStringLiteral(":uf"), *uf}, {QStringLiteral(":nome"), nome}})) {
        m_erro = m_cidades.erro();
        return false;
    }
    if (!m_cidades.vazio()) {
        m_cidades.primeiro();
        codigo = m_cidades.texto(QStringLiteral("Cod_Cidade"));
    }
    return true;
}

} // namespace lumivo
