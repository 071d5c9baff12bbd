#pragma once
// The purchase invoice check query (Frm_Conf_NF) without its widgets: a supplier's invoices with
// their declared amounts, the items of the one chosen, and the sums of the items' value, ICMS base
// and ICMS, to be compared by eye with the header beside them. Nothing is written: the items are
// shown as the item window stored them.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumivo {

struct Contexto;

class ConfereNF {
public:
    explicit ConfereNF(Contexto& ctx);

    QString legenda() const { return QStringLiteral(" Confere NF"); }

    QString cnpj; // MaskEdBox1: the digits typed
    static QStringList colunasNotas();
    static QStringList colunasItens();
    // The supplier's invoices and the chosen invoice's items, as the grids show them.
    QList<QStringList> notas;
    QList<QStringList> itens;
    // The item grid's caption: the item count and "  Cadastrados na NF".
    QString legendaItens;

    // "Consulta": every invoice of the supplier, oldest first, whatever its type or status.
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
    QList<Nota> m_notas;
    std::optional<Nota> m_escolhida;
};

} // namespace lumivo
