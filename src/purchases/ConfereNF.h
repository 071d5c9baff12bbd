#pragma once
// The purchase invoice check query (Frm_Conf_NF) without its widgets: a supplier's invoices with
// their declared amounts, the items of the one chosen, and the sums of the items' value, ICMS base
// and ICMS, to be compared by eye with the header beside them. Nothing is written: the items are
// shown as the item window stored them. The invoices are read a page at a time by day and row key;
// one invoice's items are read whole.

#include "base/ListaPaginada.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumivo {

struct Contexto;

class ConfereNF {
public:
    explicit ConfereNF(Contexto& ctx, int porPagina = 50);

    QString legenda() const { return QStringLiteral(" Confere NF"); }

    QString cnpj; // MaskEdBox1: the digits typed
    static QStringList colunasNotas();
    static QStringList colunasItens();
    // The supplier's invoices read so far (a page after "Consulta", one more at each maisNotas())
    // and the chosen invoice's items, as the grids show them.
    QList<QStringList> notas;
    QList<QStringList> itens;
    bool haMaisNotas() const { return m_lista.canFetchMore({}); }
    // The invoice grid reached its last row: the next page, when there is one.
    void maisNotas();
    // The item grid's caption: the item count and "  Cadastrados na NF".
    QString legendaItens;

    // "Consulta": the supplier's invoices, oldest first, whatever their type or status.
    void Command1_Click();
    // A click on the invoice in row `linha`: its items, read and shown.
    void DataGrid1_Click(int linha);
    // "Calcula ICMS": the item listing read again.
    void Command2_Click();
    // "&Calcular": the three sums of the chosen invoice in one box.
    void Command3_Click();

private:
    struct Nota {
        qint64 nf = 0;
        QString cnpj;
    };
    bool leItens();

    Contexto& m_ctx;
    ListaPaginada m_lista;
    std::optional<Nota> m_escolhida;
};

} // namespace lumivo
