#pragma once
// A list over a table that grows (products, customers, invoices), read a page at a time from one
// indexed query in a stable order (keyset: an ordering expression and a unique whole-number key
// after it), never whole. The model holds the page in view and the pages a grid fetched below
// it; a search puts the page at the row found. Logic only: list windows bind a grid to it.

#include "base/Banco.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QSqlQuery;

namespace lumivo {

// What the list reads: SELECT `colunas` FROM `origem` WHERE `filtro` ORDER BY `ordem`, `chave`.
struct ConsultaLista {
    FonteDados fonte;
    QString colunas; // each column as the model names it ("PRODUTOS.CODIGO AS Codigo, DESCRICAO")
    QString origem;  // table or join
    QString filtro;  // condition over every row of the list, or empty
    QVariantMap binds;
    QString ordem; // the index's ordering expression
    QString chave; // unique whole number, second in the index
};

// Where a row stands in the list's order.
struct ChaveLista {
    QVariant ordem;
    qint64 chave = 0;
};

// A grid column: caption, the model's column name, and how its value shows.
struct ColunaLista {
    QString titulo;
    QString campo;
    std::function<QString(const QVariant&)> formato; // empty: the value as text
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
};

class ListaPaginada : public QAbstractTableModel {
public:
    explicit ListaPaginada(int porPagina = 20, QObject* pai = nullptr);

    void definirConsulta(const ConsultaLista& consulta);
    const ConsultaLista& consulta() const { return m_consulta; }
    void definirColunas(const QList<ColunaLista>& colunas);
    void definirColuna(int indice, const ColunaLista& coluna);
    const QList<ColunaLista>& colunas() const { return m_colunas; }
    int porPagina() const { return m_porPagina; }

    // Counts the list's rows (the caption's figure); -1 when the count failed.
    [[nodiscard]] bool contar();
    int total() const { return m_total; }

    // The page in view: the first, the last, the one after or before it, or the one starting at
    // a row. An empty neighbour leaves the page as it is. The current row is the page's first.
    [[nodiscard]] bool primeira();
    [[nodiscard]] bool ultima();
    [[nodiscard]] bool seguinte();
    [[nodiscard]] bool anterior();
    [[nodiscard]] bool aPartirDe(const ChaveLista& chave);
    // The page again from its first row (its rows read anew).
    [[nodiscard]] bool reler();

    // The first row, in the list's order, meeting `condicao` (over the list's columns, values in
    // `binds`), after `depois` when given. nullopt when none; erro() tells a failure.
    std::optional<ChaveLista> procurar(const QString& condicao, const QVariantMap& binds,
                                       const std::optional<ChaveLista>& depois = std::nullopt);

    // The rows held and the current one (-1 when the list is empty).
    int linhas() const { return static_cast<int>(m_linhas.size()); }
    int atual() const { return m_atual; }
    void definirAtual(int linha);
    QVariant valor(int linha, const QString& campo) const;
    QVariant valorAtual(const QString& campo) const { return valor(m_atual, campo); }
    std::optional<ChaveLista> chaveAtual() const;

    const ErroBanco& erro() const { return m_erro; }

    // QAbstractTableModel: the rows held; a grid reaching the bottom fetches the next page.
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

private:
    struct Linha {
        QVector<QVariant> valores;
        ChaveLista chave;
    };
    // Reads up to `limite` rows after (or before, `paraTras`) `desde`, in the list's order.
    bool ler(const std::optional<ChaveLista>& desde, bool incluindo, bool paraTras, int limite,
             QVector<Linha>& saida);
    void trocar(QVector<Linha> linhas);
    QString onde(const QStringList& condicoes) const;
    QString apos(bool paraTras, bool incluindo, const QString& nome) const;
    void ligaApos(QSqlQuery& q, const ChaveLista& chave, const QString& nome) const;

    ConsultaLista m_consulta;
    QList<ColunaLista> m_colunas;
    int m_porPagina;
    int m_total = -1;
    QStringList m_nomes;
    QVector<Linha> m_linhas;
    int m_atual = -1;
    bool m_fimAlcancado = true;
    ErroBanco m_erro;
};

} // namespace lumivo
