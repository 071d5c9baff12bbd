#pragma once
// The sale's product list (Form2.BD): the server's products joined with their departments, or the
// local file's products, read one product at a time by its indexed code, never whole. A shop
// holds up to millions of products; a sale touches a few dozen.
//
// A scan has the columns the item boxes and the wholesale step show and the note's fiscal
// columns an NFC-e till checks, whether it is served by the table read whole at the load (below)
// or read from the database by its code; its row is completed with every column, which the item
// writer reads from Form2.BD, before the item is sold.
//
// The list is as the last load (the screen's load, Ctrl+P) left it: a product keeps the row its
// first lookup since then read, so a price changed on the server reaches the sale at the next
// reload, as with a list read whole. A code not found is asked again at its next lookup. Whoever
// else reads Form2.BD again (a registration window) reloads the list as well.
//
// Each load also starts a worker that reads the list once, forward only, on a connection of its
// own, into a compact read-only table (TabelaProdutos). Until it is ready a scan reads the
// indexed code as above, so nothing goes unfound while it loads; once ready a scan is a hash
// lookup and the list is the one read at the load until the next load: a product added to the
// server after it is found after Ctrl+P. A failed load leaves the indexed reads in use; a new
// load replaces one still running.

#include "base/Cursor.h"

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVector>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace lumivo {

// One product as the list gives it: the query's columns and their values.
struct LinhaProduto {
    QSqlRecord registro;
    QVector<QVariant> valores;
    bool completa = false; // every column, not only a scan's

    QVariant campo(const QString& nome) const;
};

class TabelaProdutos;
struct CargaProdutos;

class ProdutosVenda {
public:
    ProdutosVenda();
    ~ProdutosVenda(); // stops and joins the loads still running
    ProdutosVenda(const ProdutosVenda&) = delete;
    ProdutosVenda& operator=(const ProdutosVenda&) = delete;

    // The list's record sources, one code at a time (":codigo"): every column, and the columns
    // of a scan.
    static QString ConsultaServidor();
    static QString ConsultaLocal();
    static QString consultaDe(const FonteDados& fonte);
    static QString consultaVendaDe(const FonteDados& fonte);

    enum class Resultado { Achou, NaoAchou, Falhou };

    // Makes `bd` the sale's list on the database it points at: the rows read before are
    // forgotten, `bd` holds no row, and the list is checked to be readable (false with erro()).
    [[nodiscard]] bool recarregar(Cursor& bd);
    // The row of `codigo` in the list on `bd`'s database; `bd` is not moved.
    Resultado ler(const Cursor& bd, qint64 codigo, LinhaProduto& linha);
    // The same, leaving `bd` (and `espelho`, the server product cursor sharing the list) on the
    // product's row when found; untouched otherwise.
    Resultado localizar(Cursor& bd, qint64 codigo, Cursor* espelho = nullptr);
    // Gives `bd` (and `espelho`) every column of the product it stands on, when a scan left it
    // with the scan's columns only.
    Resultado completar(Cursor& bd, Cursor* espelho = nullptr);
    // Whether the list on `bd`'s database holds any product.
    Resultado temProdutos(const Cursor& bd);

    const ErroBanco& erro() const { return m_erro; }

    // Whether the lookups of the current list are served by its table read whole.
    bool tabelaPronta();
    // Waits up to `limite` for the current load's table; false if it failed, was replaced or is
    // still loading. For whoever must know (the benchmarks, the tests); the sale never waits.
    bool aguardarTabela(std::chrono::milliseconds limite);
    // Run by the worker before it reads the list (tests hold or break a load here).
    static inline std::function<void()> aoIniciarCarga;

    // Rows kept at most between two reloads; past it they are read again.
    static constexpr int MaximoLidos = 20000;

private:
    bool lerDoBanco(const FonteDados& fonte, const QString& sql, qint64 codigo, LinhaProduto& linha,
                    bool& achou);
    void esquecerSeOutraLista(const Cursor& bd);
    void guardar(qint64 codigo, const LinhaProduto& linha);
    void iniciarCarga(const FonteDados& fonte);
    void descartarTabela();
    const TabelaProdutos* tabela();

    Cursor m_leitor{QStringLiteral("BD")};
    FonteDados m_fonteLidos;
    quint64 m_geracaoLidos = 0; // Form2.BD's, when its rows were last set here
    QHash<qint64, LinhaProduto> m_lidos;
    ErroBanco m_erro;
    std::shared_ptr<CargaProdutos> m_carga;          // the current list's load
    std::shared_ptr<const TabelaProdutos> m_tabela; // its table, once taken from the load
    std::vector<std::pair<std::shared_ptr<CargaProdutos>, std::thread>> m_trabalhadores;
};

} // namespace lumivo
