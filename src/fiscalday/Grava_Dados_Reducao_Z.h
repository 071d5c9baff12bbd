#pragma once
// Capture of the last Z reduction from the printer's own reduction data (Bematech and Daruma):
// the day's Tb_Z row closed, one Tb_60A row per tax totalizer and one Tb_Totalizadores row per
// other totalizer, then the day upload and the Movimento por ECF file.

#include <QList>
#include <QString>
#include <optional>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;

namespace Sintegra {

// What one reduction answer gives the fiscal tables; amounts in cents.
struct DadosReducao {
    struct Linha60A {
        QString stIf, tpSt;
        qint64 valor = 0;
    };
    struct Totalizador {
        QString codigo;
        qint64 valor = 0;
    };
    QString coo;   // the reduction's COO, as read
    QString cro;   // restart counter, "000"
    qint64 gt = 0; // grand total at the reduction
    QList<Linha60A> linhas60A;
    QList<Totalizador> totalizadores;
};

// The Bematech answer (Bematech_FI_DadosUltimaReducaoMFD): a row for every programmed rate slot
// (ValoresAliquotasECF, TipoAliquota), the eight kind rows and the five totalizers; no rows when
// the reduction number is 0. Nothing, with the reason, when a field read is not digits.
std::optional<DadosReducao> LeReducaoBematech(const QString& resposta, const EstadoGlobal& g, qint64 reducao,
                                              QString* erro);
// The Daruma answers (Daruma_FI_DadosUltimaReducao, and information index 140).
std::optional<DadosReducao> LeReducaoDaruma(const QString& resposta, const QString& informacao140,
                                            const EstadoGlobal& g, QString* erro);

// The capture. Empty when the reduction is recorded (now or before: a closed local row, or the
// server's uploaded day) and, with a server configured, uploaded; else what left it pending: a
// refused or unreadable answer writes nothing, a failed upload keeps the captured day here for
// the next start. The close and the rows are one local transaction.
QString Grava_Dados_Reducao_Z(Contexto& ctx);

} // namespace Sintegra

} // namespace lumivo
