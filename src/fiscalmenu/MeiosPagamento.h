#pragma once
// The PAF-ECF payment-means report: the totals per payment form of Tb_Finalizadoras for a
// period, per date and form, then each form's total over the period; composed as the work text
// MeiosDePagamento.txt in the program folder, printed in a management report, recorded as a
// non-fiscal document "RG" and deleted.
//
// The rows are this device's (its serial in NFiscal), where the day upload left them: the
// server's table holds every device's closed reductions and turns, the local file the set not
// yet uploaded. Both are read, in date order, a row of one serial, reduction and form counting
// once; a server that does not answer leaves the local rows, and the status line says the report
// may lack the uploaded ones.

#include <QDate>
#include <QList>
#include <QString>

namespace lumivo {

struct Contexto;

namespace PAF {

// One Tb_Finalizadoras row as the report reads it.
struct LinhaMeioPagamento {
    QString finalizadora;
    qint64 centavos = 0;
    QDate data;
};

// The report's lines, without line ends, for rows already in order.
QStringList LinhasMeiosPagamento(const QList<LinhaMeioPagamento>& linhas);

// The work file's name in the program folder.
QString ArquivoMeiosPagamento(const Contexto& ctx);

// The whole report for the period `inicio` to `fim` (both included).
void Imprime_Meios_Pagamento(Contexto& ctx, const QDate& inicio, const QDate& fim);

} // namespace PAF
} // namespace lumivo
