#pragma once
// A named data cursor: the database it points at, an SQL text with bound values, and the rows
// of its last refresh held in memory with a current position. Rows opened from one table
// (abrirTabela) can be added, updated and deleted; the change is written at once.

#include "base/Banco.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QHash>
#include <QVector>
#include <memory>
#include <vector>

class QSqlQuery;

namespace lumivo {

class Cursor {
public:
    explicit Cursor(QString nome = {});
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const QString& nome() const { return m_nome; }

    // Gives the cursor its database; it connects only when refreshed. Rows are dropped.
    void apontar(const FonteDados& fonte);
    const FonteDados& fonte() const { return m_fonte; }
    QSqlDatabase banco(ErroBanco* erro = nullptr) const;

    // Runs a query and keeps its rows (read-only). False on failure, with erro() set.
    [[nodiscard]] bool abrir(const QString& sql, const Parametros& binds = {});
    // Opens the rows of one table for editing: SELECT * FROM tabela [WHERE filtro] [ORDER BY ordem].
    [[nodiscard]] bool abrirTabela(const QString& tabela, const QString& filtro = {},
                                   const Parametros& binds = {}, const QString& ordem = {});
    // Opens `tabela` with no rows, to add some (novo): as abrirTabela with `chaveVazia` = 0, a
    // key never given to a row. On the local file the columns come from the table's layout, read
    // once per schema version, and no query runs: a wide row costs the driver more to describe
    // than the row write itself.
    [[nodiscard]] bool abrirParaIncluir(const QString& tabela, const QString& chaveVazia);
    // Runs a statement without rows; the count of rows it touched, or -1 on failure.
    int executar(const QString& sql, const Parametros& binds = {});
    const QString& sql() const { return m_sql; }
    // Counts the times the rows were replaced (pointed, opened, given a row): whoever keeps what
    // it read through the cursor knows when someone else read it again.
    quint64 geracao() const { return m_geracao; }

    // Rows and position
    int contagem() const { return static_cast<int>(m_linhas.size()); }
    bool vazio() const { return m_linhas.isEmpty(); }
    bool eof() const { return m_pos >= contagem() || m_pos < 0; }
    int posicao() const { return m_pos; }
    void primeiro() { m_pos = 0; }
    void proximo() { ++m_pos; }
    void ultimo() { m_pos = contagem() - 1; }
    void irPara(int linha) { m_pos = linha; }

    // Field of the current row, by name in any case; invalid QVariant when absent or at eof.
    QVariant campo(const QString& nome) const;
    // The same as text, a null value giving the empty text.
    QString texto(const QString& nome) const;
    bool temCampo(const QString& nome) const;
    QStringList campos() const;
    // The columns and the values of the current row (empty at eof), to hold the row elsewhere.
    const QSqlRecord& registro() const { return m_registro; }
    QVector<QVariant> valoresLinha() const;
    // Holds this one row, read-only, as if `sql` had just read it: a row looked up elsewhere
    // (the sale's product list keeps the rows it read) becomes the cursor's current row.
    void definirLinha(const QString& sql, const QSqlRecord& registro, const QVector<QVariant>& valores);

    // Editing (rows from abrirTabela only)
    void novo();
    void definir(const QString& campo, const QVariant& valor);
    [[nodiscard]] bool gravar();
    [[nodiscard]] bool excluir();
    // Key of the last row added, read back from the database.
    QVariant novaChave() const { return m_novaChave; }

    const ErroBanco& erro() const { return m_erro; }

private:
    struct Linha {
        QVector<QVariant> valores;
        QVector<QVariant> originais;
        QVector<bool> alterado;
        bool nova = false;
    };
    int indice(const QString& nome) const;
    void defineRegistro(QSqlRecord registro);
    bool prepararEExecutar(QSqlQuery& q, const QString& sql, const Parametros& binds);
    // The kept statement for `sql` while its connection is open; null when there is none.
    QSqlQuery* guardada(const QString& sql);
    // The kept statement for `sql` on `db`, prepared at the first use; null with erro() set.
    QSqlQuery* preparada(const QSqlDatabase& db, const QString& sql);
    // Binds and runs a kept statement; false with erro() set, the statement then dropped.
    bool executarGuardada(QSqlQuery& q, const Parametros& binds);
    // Runs `sql` through a kept statement (on `db`, or the cursor's own database when null).
    QSqlQuery* executarSql(const QSqlDatabase* db, const QString& sql, const Parametros& binds);
    // The SQLite file's schema version; -1 when it cannot be read.
    qint64 versaoEsquema(const QSqlDatabase* db);
    QStringList chavePrimaria(const QSqlDatabase& db, const QString& tabela);
    void carregar(QSqlQuery& q);
    void limpar();

    QString m_nome;
    FonteDados m_fonte;
    QString m_sql;
    QString m_tabela; // set by abrirTabela
    QStringList m_chave; // primary key columns of m_tabela
    QSqlRecord m_registro; // set through defineRegistro only
    QStringList m_nomes; // m_registro's field names
    QVector<Linha> m_linhas;
    int m_pos = 0;
    quint64 m_geracao = 0;
    QVariant m_novaChave;
    ErroBanco m_erro;
    ErroBanco m_erroDefinir; // a value set on a missing field: the next save refuses
    // Statements kept prepared, most recently used first: a sale step cycles through a few
    // texts on one cursor, and preparing them again on every item costs more than running them.
    struct Preparada {
        QString sql;
        QString conexao;
        std::unique_ptr<QSqlQuery> q;
        bool verificaEsquema = false; // its columns come from the layout of a table
        qint64 versaoEsquema = -1;
        // Its columns, read at its first rows: a statement run again keeps them.
        QSqlRecord registro{};
        QStringList nomes{};
    };
    std::vector<Preparada> m_preparadas;
    std::unique_ptr<QSqlQuery> m_versao; // PRAGMA schema_version, kept like the others
    QString m_versaoConexao;
    qint64 m_versaoDoAbrir = -1; // the version the running abrir read, -1 when none
    // Primary key columns by table, for the SQLite schema version they were read under.
    struct ChaveLida {
        QString conexao;
        qint64 versao = -1;
        QStringList colunas;
    };
    QHash<QString, ChaveLida> m_chaves;
    // Columns of a table (abrirParaIncluir), for the schema version they were read under.
    struct LayoutLido {
        QString conexao;
        qint64 versao = -1;
        QSqlRecord registro;
        QStringList nomes;
    };
    QHash<QString, LayoutLido> m_layouts;
    // The statement texts of the last writes, by table, kind and columns written: a sale step
    // writes rows of the same columns over and over.
    struct TextoGravar {
        QString tabela;
        bool nova = false;
        QVector<bool> colunas;
        QStringList nomes; // of the columns written
        QStringList chave;
        QString sql;
    };
    std::vector<TextoGravar> m_textosGravar;
};

} // namespace lumivo
