#pragma once
// The day's totals a Yanco or NCR printer keeps until its Z reduction, read just before it: these
// printers give no data of a reduction once made, so the day's rows take their figures from this
// reading. Yanco answers one register at a time ("34"), NCR the whole table ("45").

#include <QList>
#include <QString>

#include <optional>

namespace lumivo {

struct Contexto;

namespace Comandos_Impressora {

// Amounts in hundredths. A kind the printer does not keep apart is left out (nothing), never 0.
struct TotaisDiaSerial {
    qint64 gtInicial = 0;  // grand total at the start of the day
    qint64 grandeTotal = 0;
    qint64 vendaBruta = 0;
    qint64 cancelamentos = 0; // ICMS and ISS
    qint64 liquida = 0;       // gross (surcharges included) less cancellations and discounts
    qint64 descontosIcms = 0, acrescimosIcms = 0;
    qint64 descontosIss = 0, acrescimosIss = 0;
    std::optional<qint64> cancelamentosIss; // NCR only: Yanco counts both in one register
    // The printer's rate slots in use, in its order: slot number (1..), its rate as the printer
    // states it (AliquotasECF) and what it sold.
    struct Aliquota {
        int slot = 0;
        QString taxa;
        qint64 valor = 0;
    };
    QList<Aliquota> aliquotas;
    // Substitution, exempt and not taxed, of ICMS and of ISS (NCR only).
    struct Especiais {
        qint64 substituicao = 0, isencao = 0, naoIncidencia = 0;
    };
    std::optional<Especiais> icms, iss;
    // The payment forms programmed, in the printer's order, named as the start-up parameter
    // reading gave them (FormasPagamento), with what each took over the day.
    struct Forma {
        QString nome;
        qint64 valor = 0;
    };
    QList<Forma> formas;
};

// Reads the day's totals; nothing, with the reason in `erro`, when a reading failed. The rate
// slots in use are those of AliquotasECF (read at the printer's start-up).
std::optional<TotaisDiaSerial> LeTotaisDiaSerial(Contexto& ctx, QString* erro);

} // namespace Comandos_Impressora
} // namespace lumivo
