#include "base/ProdutosVenda.h"

namespace lumivo {

namespace {
const QString Codigo = QStringLiteral(":codigo");
// No product has a negative code: the check of a reload reads no row.
constexpr qint64 CodigoNenhum = -1;
} // namespace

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
    const QString colunas = QStringLiteral(
        "SELECT CODIGO, ABREVIACAO, DEP, PRECO, Preco_Atacado, ST, UN, Tipo, PDV_Atacado, QD_Atacado ");
    return colunas +
           (fonte.ehServidor()
                ? QStringLiteral(
                      "FROM PRODUTOS, TB_DEPARTAMENTO WHERE DEP = ID_DEPARTAMENTO AND CODIGO = :codigo")
                : QStringLiteral("FROM PRODUTOS WHERE CODIGO = :codigo"));
}

bool ProdutosVenda::recarregar(Cursor& bd) {
    m_erro = {};
    m_lidos.clear();
    m_fonteLidos = bd.fonte();
    const bool ok = bd.abrir(consultaDe(bd.fonte()), {{Codigo, CodigoNenhum}});
    m_geracaoLidos = bd.geracao();
    if (!ok)
        m_erro = bd.erro();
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
    bool achou = false;
    if (!lerDoBanco(bd.fonte(), consultaVendaDe(bd.fonte()), codigo, linha, achou))
        return Resultado::Falhou;
    if (!achou)
        return Resultado::NaoAchou;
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
