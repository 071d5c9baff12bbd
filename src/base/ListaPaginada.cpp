/*
 * A table model that shows a query one page at a time, finding each page by the ordering value and
 * key of a row instead of by a row offset. The movement methods all read through ler(), which
 * returns rows in list order whichever way it searched, and then replace the loaded rows with
 * trocar(); fetchMore() appends instead. A failed read leaves the loaded rows as they were and the
 * reason in m_erro. The query is set first; nothing is read until a movement, a count or a search
 * asks for it.
 */
#include "base/ListaPaginada.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace lumivo {

namespace {
// Names of the two columns added after the list's own in each page's select; ler() takes them by
// position.
const QString Ordem = QStringLiteral("lista_ordem");
const QString Chave = QStringLiteral("lista_chave");
} // namespace

ListaPaginada::ListaPaginada(int porPagina, QObject* pai)
    : QAbstractTableModel(pai), m_porPagina(qMax(1, porPagina)) {}

void ListaPaginada::definirConsulta(const ConsultaLista& consulta) {
    m_consulta = consulta;
    // -1 stands for not counted; the old total belongs to the old query. The rows are emptied as
    // well, and primeira() loads the new ones.
    m_total = -1;
    trocar({});
}

void ListaPaginada::definirColunas(const QList<ColunaLista>& colunas) {
    beginResetModel();
    m_colunas = colunas;
    endResetModel();
}

void ListaPaginada::definirColuna(int indice, const ColunaLista& coluna) {
    if (indice < 0 || indice >= m_colunas.size())
        return;
    m_colunas[indice] = coluna;
    Q_EMIT headerDataChanged(Qt::Horizontal, indice, indice);
    // Only the one column is announced, so the rows and the current line stay as they are.
    if (!m_linhas.isEmpty())
        Q_EMIT dataChanged(index(0, indice), index(linhas() - 1, indice));
}

QString ListaPaginada::onde(const QStringList& condicoes) const {
    QStringList todas;
    // The parentheses keep an OR inside the filter from escaping the conditions joined to it with
    // AND.
    if (!m_consulta.filtro.isEmpty())
        todas << QLatin1Char('(') + m_consulta.filtro + QLatin1Char(')');
    for (const QString& c : condicoes)
        if (!c.isEmpty())
            todas << c;
    return todas.isEmpty() ? QString() : QStringLiteral(" WHERE ") + todas.join(QStringLiteral(" AND "));
}

// The rows after (or before) a row in the list's order. Written as a range on the ordering
// expression and a filter for the rows that share its value: both engines answer the range from
// the index, where SQLite would scan it from the start for a row-value comparison.
QString ListaPaginada::apos(bool paraTras, bool incluindo, const QString& nome) const {
    // Going forward by `nome` and `id` from ("Ana", 7): nome >= 'Ana' AND (nome > 'Ana' OR id >
    // 7). ("Ana", 8) and ("Bia", 1) pass, while ("Ana", 7) passes only with `incluindo`, which
    // turns the last test into >=. The key must tell apart rows with equal ordering values, or a
    // page break between them would skip some.
    const QString estrito = paraTras ? QStringLiteral("<") : QStringLiteral(">");
    return QStringLiteral("%1 %3= %5_o1 AND (%1 %3 %5_o2 OR %2 %4 %5_k)")
        .arg(m_consulta.ordem, m_consulta.chave, estrito, incluindo ? estrito + u'=' : estrito, nome);
}

void ListaPaginada::ligaApos(QSqlQuery& q, const ChaveLista& chave, const QString& nome) const {
    // The ordering value appears twice in the condition of apos(), under a name for each place.
    q.bindValue(nome + QStringLiteral("_o1"), chave.ordem);
    q.bindValue(nome + QStringLiteral("_o2"), chave.ordem);
    q.bindValue(nome + QStringLiteral("_k"), chave.chave);
}

bool ListaPaginada::contar() {
    m_erro = {};
    // Cleared first, so a count that fails leaves "not counted" and not an old number.
    m_total = -1;
    QSqlDatabase db = Banco::conexao(m_consulta.fonte, &m_erro);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + m_consulta.origem + onde({}))) {
        m_erro = Banco::erroDe(q.lastError());
        return false;
    }
    for (auto it = m_consulta.binds.cbegin(); it != m_consulta.binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec() || !q.next()) {
        m_erro = Banco::erroDe(q.lastError());
        return false;
    }
    m_total = q.value(0).toInt();
    return true;
}

// Reads up to `limite` rows from one end of the list, or from `desde` onwards in the chosen
// direction. It changes only the error and the field names of the model; the rows go to `saida`,
// and the caller decides whether to show them.
bool ListaPaginada::ler(const std::optional<ChaveLista>& desde, bool incluindo, bool paraTras, int limite,
                        QVector<Linha>& saida) {
    m_erro = {};
    saida.clear();
    QSqlDatabase db = Banco::conexao(m_consulta.fonte, &m_erro);
    if (!db.isOpen())
        return false;
    QString depois;
    if (desde)
        depois = apos(paraTras, incluindo, QStringLiteral(":lista_desde"));
    // Applied to both the ordering value and the key, to match the comparisons of apos();
    // backwards, the limit then keeps the rows nearest to the start point.
    const QString sentido = paraTras ? QStringLiteral(" DESC") : QString();
    const QString sql =
        Banco::limitar(QStringLiteral("SELECT %1, %2 AS %3, %4 AS %5 FROM %6%7 ORDER BY %2%8, %4%8")
                           .arg(m_consulta.colunas, m_consulta.ordem, Ordem, m_consulta.chave, Chave,
                                m_consulta.origem, onde({depois}), sentido),
                       limite);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_erro = Banco::erroDe(q.lastError());
        return false;
    }
    for (auto it = m_consulta.binds.cbegin(); it != m_consulta.binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (desde)
        ligaApos(q, *desde, QStringLiteral(":lista_desde"));
    if (!q.exec()) {
        m_erro = Banco::erroDe(q.lastError());
        return false;
    }
    const QSqlRecord r = q.record();
    // The last two columns are the row's position in the order, not fields of the list.
    const int n = r.count() - 2;
    QStringList nomes;
    for (int i = 0; i < n; ++i)
        nomes << r.fieldName(i);
    m_nomes = nomes;
    while (q.next()) {
        Linha l;
        l.valores.resize(n);
        for (int i = 0; i < n; ++i)
            l.valores[i] = q.value(i);
        l.chave = {q.value(n), q.value(n + 1).toLongLong()};
        saida.push_back(std::move(l));
    }
    // Read backwards as 9, 8, 7, handed over as 7, 8, 9.
    if (paraTras)
        std::reverse(saida.begin(), saida.end());
    return true;
}

void ListaPaginada::trocar(QVector<Linha> linhas) {
    beginResetModel();
    m_linhas = std::move(linhas);
    // Each replacement puts the current line on the first row; reler() restores it afterwards.
    m_atual = m_linhas.isEmpty() ? -1 : 0;
    endResetModel();
}

bool ListaPaginada::primeira() {
    QVector<Linha> l;
    // One row more than the page shows whether anything follows: with pages of 20, a 21st row
    // means yes, and it is dropped before display.
    if (!ler(std::nullopt, false, false, m_porPagina + 1, l))
        return false;
    m_fimAlcancado = l.size() <= m_porPagina;
    l.resize(qMin<qsizetype>(l.size(), m_porPagina));
    trocar(std::move(l));
    return true;
}

bool ListaPaginada::ultima() {
    QVector<Linha> l;
    // Reads backwards from the end, so the last page is a full one when the list has enough rows.
    if (!ler(std::nullopt, false, true, m_porPagina, l))
        return false;
    m_fimAlcancado = true;
    trocar(std::move(l));
    return true;
}

bool ListaPaginada::seguinte() {
    if (m_linhas.isEmpty())
        return primeira();
    // The page after the one in view (a grid may hold more pages below it: the view moves on
    // from its own first row).
    const qsizetype ultimaVista = qMin<qsizetype>(m_linhas.size(), m_porPagina) - 1;
    QVector<Linha> l;
    if (!ler(m_linhas[ultimaVista].chave, false, false, m_porPagina + 1, l))
        return false;
    // Nothing follows: the page in view stays, and this is not an error.
    if (l.isEmpty())
        return true;
    m_fimAlcancado = l.size() <= m_porPagina;
    l.resize(qMin<qsizetype>(l.size(), m_porPagina));
    trocar(std::move(l));
    return true;
}

bool ListaPaginada::anterior() {
    if (m_linhas.isEmpty())
        return primeira();
    QVector<Linha> l;
    if (!ler(m_linhas.first().chave, false, true, m_porPagina, l))
        return false;
    // Already at the top of the list, so the page stays.
    if (l.isEmpty())
        return true;
    QVector<Linha> resto;
    // The page above ends where the one in view began.
    if (!ler(l.last().chave, false, false, m_porPagina + 1 - static_cast<int>(l.size()), resto))
        return false;
    // The rows that were in view may still follow. If none do, the next fetchMore() finds that out
    // and sets the flag.
    m_fimAlcancado = false;
    // Fills a short page from below: with pages of 20 and only 5 rows above, the second read asks
    // for 16 and 15 are used. When the page above is full, nothing is added.
    l += resto.mid(0, qMax<qsizetype>(0, m_porPagina - l.size()));
    trocar(std::move(l));
    return true;
}

bool ListaPaginada::aPartirDe(const ChaveLista& chave) {
    QVector<Linha> l;
    // The row itself is included; if it has since been deleted, the page starts at the next one in
    // the order.
    if (!ler(chave, true, false, m_porPagina + 1, l))
        return false;
    m_fimAlcancado = l.size() <= m_porPagina;
    l.resize(qMin<qsizetype>(l.size(), m_porPagina));
    trocar(std::move(l));
    return true;
}

// Reads again from the first loaded row and keeps the current line by its number, not by its key.
// Rows that fetchMore() had added past one page are dropped.
bool ListaPaginada::reler() {
    if (m_linhas.isEmpty())
        return primeira();
    const ChaveLista primeiraLinha = m_linhas.first().chave;
    const int atual = m_atual;
    if (!aPartirDe(primeiraLinha))
        return false;
    // aPartirDe() has put the current line on 0, hence the number saved above; it is bounded
    // because fewer rows may have come back.
    definirAtual(qMin(atual, linhas() - 1));
    return true;
}

// Finds the first match in list order, or the first after `depois`, without moving the list; the
// key found can be given to aPartirDe(). Nothing comes back both for no match and for a failure:
// m_erro tells them apart.
std::optional<ChaveLista> ListaPaginada::procurar(const QString& condicao, const QVariantMap& binds,
                                                  const std::optional<ChaveLista>& depois) {
    m_erro = {};
    QSqlDatabase db = Banco::conexao(m_consulta.fonte, &m_erro);
    if (!db.isOpen())
        return std::nullopt;
    const QString seguinte = depois ? apos(false, false, QStringLiteral(":lista_apos")) : QString();
    const QString sql =
        Banco::limitar(QStringLiteral("SELECT %1, %2 FROM %3%4 ORDER BY %1, %2")
                           .arg(m_consulta.ordem, m_consulta.chave, m_consulta.origem,
                                onde({QLatin1Char('(') + condicao + QLatin1Char(')'), seguinte})),
                       1);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_erro = Banco::erroDe(q.lastError());
        return std::nullopt;
    }
    for (auto it = m_consulta.binds.cbegin(); it != m_consulta.binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (depois)
        ligaApos(q, *depois, QStringLiteral(":lista_apos"));
    if (!q.exec()) {
        m_erro = Banco::erroDe(q.lastError());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return ChaveLista{q.value(0), q.value(1).toLongLong()};
}

void ListaPaginada::definirAtual(int linha) {
    if (m_linhas.isEmpty()) {
        m_atual = -1;
        return;
    }
    // Out-of-range lines go to the nearest end: with 20 rows, 25 becomes 19 and -3 becomes 0.
    m_atual = qBound(0, linha, linhas() - 1);
}

QVariant ListaPaginada::valor(int linha, const QString& campo) const {
    if (linha < 0 || linha >= linhas())
        return {};
    // Letter case is ignored because engines may return column names in another case than the
    // query wrote; PostgreSQL lowers unquoted ones.
    for (qsizetype i = 0; i < m_nomes.size(); ++i)
        if (m_nomes[i].compare(campo, Qt::CaseInsensitive) == 0)
            return m_linhas[linha].valores.value(i);
    return {};
}

std::optional<ChaveLista> ListaPaginada::chaveAtual() const {
    if (m_atual < 0 || m_atual >= linhas())
        return std::nullopt;
    return m_linhas[m_atual].chave;
}

int ListaPaginada::rowCount(const QModelIndex& pai) const {
    // A table has no rows below a cell, so a valid parent has none.
    return pai.isValid() ? 0 : linhas();
}

int ListaPaginada::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(m_colunas.size());
}

QVariant ListaPaginada::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.column() >= m_colunas.size())
        return {};
    const ColunaLista& c = m_colunas[indice.column()];
    if (papel == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.alinhamento);
    if (papel != Qt::DisplayRole)
        return {};
    const QVariant v = valor(indice.row(), c.campo);
    // A column's own format receives the value even when it is null; without one, null shows as
    // empty text.
    return c.formato ? c.formato(v) : (v.isNull() ? QString() : v.toString());
}

QVariant ListaPaginada::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 || secao >= m_colunas.size())
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    return m_colunas[secao].titulo;
}

bool ListaPaginada::canFetchMore(const QModelIndex& pai) const {
    // False for an empty list: the first page comes from primeira(), not from the view's
    // scrolling.
    return !pai.isValid() && !m_linhas.isEmpty() && !m_fimAlcancado;
}

void ListaPaginada::fetchMore(const QModelIndex& pai) {
    if (!canFetchMore(pai))
        return;
    QVector<Linha> l;
    // Continues from the last loaded row, where seguinte() goes by the first page of them. A
    // failed read leaves the flag alone, so the view may ask again.
    if (!ler(m_linhas.last().chave, false, false, m_porPagina + 1, l))
        return;
    // Set before the return for an empty read, so that the view stops asking.
    m_fimAlcancado = l.size() <= m_porPagina;
    l.resize(qMin<qsizetype>(l.size(), m_porPagina));
    if (l.isEmpty())
        return;
    // The last row number is inclusive: 20 rows added to 20 are announced as 20 to 39. The rows
    // must change only between this call and endInsertRows().
    beginInsertRows({}, linhas(), linhas() + static_cast<int>(l.size()) - 1);
    m_linhas += l;
    endInsertRows();
}

} // namespace lumivo
