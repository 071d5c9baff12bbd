#pragma once
// Sintegra record 61: the day totals of the hand-written consumer invoices of model 2, one line per
// day and ICMS rate (126 characters and CR LF), model "02".
//
// The run's own day rows are computed from the valid items (Status 0) of the period's model-2
// invoices into the staging table Tb_61_Sintegra of the program folder's if.db; the day rows typed
// by hand (Tb_61, written by the day-summary window) are reported beside them and never deleted.
// Lines come in day order, the computed rows of a day before its hand-typed ones.
//
// The frame calls, with its open ASCII writer and the month's first and last day, when record 61
// is asked for (after records 50, 60 and 54, before 74, 75 and 90):
//     qint64 total61 = 0; QString msg;
//     if (!Sintegra::GeraRegistro61(ctx, arq, inicio, fim, total61, msg)) { show msg; stop }
// which is Monta_Tb_61, Registro_61 and Limpa_Tb_61 with the staging emptied on every way out.
// A failure leaves the writer given up (no file); total61 counts the lines for record 90.

#include "fiscalmenu/ArquivoFiscal.h"
#include "nfmodel2/FontesModelo2.h"
#include "sintegra/RegistrosSintegra.h"

#include "base/Banco.h"

#include <QDate>
#include <QString>

namespace lumivo {

struct Contexto;

namespace Sintegra {

const ArquivoFiscal::LayoutRegistro& LayoutRegistro61();

// Builds the run's day rows of the period into the staging table (emptied first), from the model-2
// invoices of the run's source (FonteNotasModelo2). Writes nothing to the file; on failure the
// writer is given up and `mensagem` says why.
[[nodiscard]] bool Monta_Tb_61(Contexto& ctx, ArquivoFiscal::EscritorArquivoFiscal& arq,
                               const ArquivoFiscal::OrigemPeriodo& origem, const QDate& inicio, const QDate& fim,
                               qint64& totalRegistros61, QString& mensagem);
// Writes one line for each computed and each hand-typed day row of the period; `totalRegistros61`
// ends with the number of lines. A value wider than its field stops the file with a message
// naming the day.
[[nodiscard]] bool Registro_61(Contexto& ctx, ArquivoFiscal::EscritorArquivoFiscal& arq, const QDate& inicio,
                               const QDate& fim, qint64& totalRegistros61, QString& mensagem);
// Empties the staging table; the hand-typed rows stay. False when the database refused.
bool Limpa_Tb_61(Contexto& ctx);

// The three steps in their order, the staging emptied whatever happens.
[[nodiscard]] bool GeraRegistro61(Contexto& ctx, ArquivoFiscal::EscritorArquivoFiscal& arq,
                                  const ArquivoFiscal::OrigemPeriodo& origem, const QDate& inicio, const QDate& fim,
                                  qint64& totalRegistros61, QString& mensagem);
// The same over the sources this terminal's own check decides (ArquivoFiscal::origemPeriodo).
[[nodiscard]] bool GeraRegistro61(Contexto& ctx, ArquivoFiscal::EscritorArquivoFiscal& arq, const QDate& inicio,
                                  const QDate& fim, qint64& totalRegistros61, QString& mensagem);

// Record 61R: per month of the period, product and rate, the quantity and value of the valid
// model-2 items (Status 0) of the run's source, by month, then code; `linhas` counts the lines
// written. A failure gives the writer up.
[[nodiscard]] bool Registro_61R(ArquivoFiscal::EscritorArquivoFiscal& arq, const ArquivoFiscal::OrigemPeriodo& origem,
                                const QDate& inicio, const QDate& fim, qint64& linhas, QString& mensagem);

// The frame's writer of record 61 and, after it, 61R, behind Check11.
class Registro61 final : public RegistrosSintegra {
public:
    int tipo() const override { return 61; }
    bool pedido(const OpcoesSintegra& opcoes) const override { return opcoes.registro61; }
    ResultadoRegistros escrever(ExecucaoSintegra& e) override;
};

} // namespace Sintegra
} // namespace lumivo
