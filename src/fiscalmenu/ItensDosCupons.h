#pragma once
// One database's item rows of a run of receipts, read beside the receipts themselves.
//
// A fiscal file reads a day's receipts through the period reader (the server's merged with the
// local ones) and each database's items from a query of their own in the same receipt order:
// the server then only orders receipts, not a day's ten thousand items. Column 0 of the items'
// query is the receipt's Cod_Cupom, and every receipt the reader can give from that database has
// at least one row, so the rows of a receipt the reader skipped (the local copy of one the server
// holds) are passed over on the way to the next. On the server the rows stream on a connection of
// their own, kept for the run, the next batch asked for while the client writes; a receipt's few
// items then come in no order (ordenar()), which the caller puts right.
#include "base/BancoLeitura.h"
#include "fiscalmenu/LeituraPeriodo.h"

#include <memory>

namespace lumivo::ArquivoFiscal {

class ItensDosCupons {
public:
    ItensDosCupons(const OrigemPeriodo& origem, bool servidor) : m_origem(origem), m_servidor(servidor) {}
    ~ItensDosCupons();
    ItensDosCupons(const ItensDosCupons&) = delete;
    ItensDosCupons& operator=(const ItensDosCupons&) = delete;

    // Runs the query, `ordemItens` (", i.Id_Item") ending its ORDER BY on SQLite alone, which reads a
    // receipt's items in that order from its index anyway; reads the first row. False with erro()
    // on a failure.
    [[nodiscard]] bool abrir(const QString& sql, const QString& ordemItens, const Parametros& binds);
    // Moves to the first row of receipt `cupom`, passing over the rows before it. False when its
    // rows are not there (erro() empty: the movement changed during the reading) or on a failure.
    [[nodiscard]] bool ate(qint64 cupom);
    // The next row. False at the end, or on a failure (erro() then set).
    [[nodiscard]] bool avancar();
    // True while the current row is one of receipt `cupom`.
    bool doCupom(qint64 cupom) const { return m_tem && m_cupom == cupom; }
    const LeitorLinhas& linha() const { return *m_q; }
    bool servidor() const { return m_servidor; }
    // PostgreSQL: a receipt's items come in no order.
    bool ordenar() const { return m_ordenar; }
    QString lado() const { return m_servidor ? QStringLiteral("servidor") : QStringLiteral("banco local"); }
    const QString& erro() const { return m_erro; }

private:
    const OrigemPeriodo& m_origem;
    bool m_servidor;
    bool m_ordenar = false;
    bool m_tem = false;
    qint64 m_cupom = 0; // the current row's Cod_Cupom
    std::unique_ptr<LeitorLinhas> m_q;
    QString m_conexao; // the server's clone, kept for the run
    QString m_erro;
};

// exatoDe of an item row's column: a number read in place, else Exato::doBanco of its value.
qint64 exatoDe(const LeitorLinhas& x, int coluna, int casas);

} // namespace lumivo::ArquivoFiscal
