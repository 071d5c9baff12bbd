#pragma once
// The day totals of the model-2 invoices per ICMS rate (Tb_61 on the server), kept in step with
// the invoices as they are recorded, cancelled and deleted. Each operation works from the stored
// header and items, runs in one transaction on its database (joining the caller's when one is
// open) and takes the day's lock first, so terminals recording on one day never lose a sum.
//
// What a row holds: NF_Ini and NF_Fim the day's first and last number, CF "NAO", Total the products
// totals (before discount) of the day's counted invoices, IFF the items at rate 0; per rate, BC the
// items at that rate and Valor_ICMS their ICMS, each item's ICMS rounded to the cent. The day's
// first row starts at rate 0 and is taken over by the first taxed item of the day.
//
// What is counted is marked on the invoice (Tb_NF2.Total_61, Tb_NF2XItem.Contado_61): recording
// again adds only what is not counted yet, and cancelling, deleting an invoice or an item takes out
// exactly what was counted, never twice.

#include "base/ResultadoOperacao.h"

#include <QSqlDatabase>
#include <QString>

namespace lumivo {

struct Contexto;

class ManutencaoTb61 {
public:
    explicit ManutencaoTb61(QSqlDatabase db) : m_db(std::move(db)) {}

    // A recorded invoice joins its day: the day's first row when there is none, NF_Fim raised,
    // its products total and each valid item not yet counted added.
    [[nodiscard]] ResultadoOperacao Grava_61(qint64 nf);
    // Marks the invoice and its items cancelled and takes out what it had counted.
    [[nodiscard]] ResultadoOperacao Cancela_Tb61(qint64 nf);
    // Before the invoice is deleted: takes out what it had counted and pulls NF_Fim back to the
    // day's next lower number; the day's rows go when no other invoice of the day is left.
    [[nodiscard]] ResultadoOperacao ExcluirTb_61(qint64 nf);
    // Before an item of the invoice is deleted: takes out its amount when it was counted.
    [[nodiscard]] ResultadoOperacao DeletaItem_Tb61(qint64 nf, qint64 idItem);

    // The box of a failed operation: critical icon, OK, the program's title.
    static void MostraFalha(Contexto& ctx, const ResultadoOperacao& r);
    static QString TextoErroFatal();

private:
    QSqlDatabase m_db;
};

} // namespace lumivo
