#pragma once
// The period-sales file ("Vendas do Período") of the PAF-ECF fiscal menu in the Convênio ICMS
// 57/95 layout, and the seams the period-sales dialog runs it through.
//
// The file is `<NumeroLaudo>ddmmyyyyhhmmss.TXT` in the program folder (the stamp from the
// injected clock), ASCII, 126 characters and CR LF a line, then the EAD line of the signature:
//   10, 11                 the company (a padded copy: the shared company record, DataECF and
//                          HoraECF stay as they are) and the typed period
//   60M, 60A, 60D, 60I     every closed fiscal day of the period, through the Sintegra record-60
//                          writer (60D and 60I always; items by their receipt's key, one line
//                          each, "CANC" for a cancelled one; 60D rates from the rate settings)
//   60R                    per month of the period, product and tax situation: the sums of the
//                          60D rows of the same closed printer days (Registro60.h)
//   61                     the model-2 day totals (computed and hand-typed, "SIM" days as zeros)
//   61R                    per month, product and rate: the sums of the valid model-2 items
//                          (Registro61.h)
//   74                     the stock of every staged product (Tb_75), dated on the run day
//   75                     every staged product, NCM blank
//   90                     packed (type, count) pairs, "99" with every line
// Tables are read where the fiscal files read them (LeituraPeriodo.h: the server merged with the
// local rows; the model-2 rule of Registro61.h), the staging's choice when the dialog hands it
// over; rows are streamed. Made from the local rows while a server is set, the file says so on
// the status line, in the log and under its success (kServidorNaoLidoPeriodo).
//
// The file is written under a temporary name, signed there and renamed only when signed (result
// 1). Every early end (server silent in network mode, no closed day, empty Tb_75, a staged code
// missing from PRODUTOS, a refused signature, a database or file error) shows its message,
// leaves no new file and an earlier one as it was; every way out empties Tb_75 and runs the
// connect step.

#include "base/Banco.h"
#include "fiscalmenu/LeituraPeriodo.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;

namespace PAF {

// Steps of other subsystems the run goes through; tests put their own in. Empty members run the
// real ones.
struct EtapasVendasPeriodo {
    std::function<void(Contexto&)> VerificaServidor; // the ping, leaving StatusServidor
    std::function<void(Contexto&)> ConectaBancos;    // every shared cursor back where it belongs
    std::function<void(Contexto&)> Limpa_Tb_75;      // empties the staging table
    // The sources the run's staging read (Prepara_Tb_75): the file reads the same. None: the
    // writer chooses them itself.
    std::optional<ArquivoFiscal::ResultadoOrigem> origem;
};

// Said on the status line and in the log, and under the success box, when the file was made
// from the local rows alone while a server is set.
extern const QString kServidorNaoLidoPeriodo;
// Whether a run from these sources must say so: the server set and not read.
bool servidorNaoLido(const Contexto& ctx, const ArquivoFiscal::ResultadoOrigem& origem);

// Where PRODUTOS is read for records 74 and 75: the product master, the server in network mode
// (the run has had its answer), the program folder's if.db stand-alone.
FonteDados FonteProdutosPeriodo(const Contexto& ctx);

// "<NumeroLaudo>ddmmyyyyhhmmss.TXT" for the run's moment.
QString nomeArquivoVendasPeriodo(const QString& numeroLaudo, const QDateTime& momento);

struct ResultadoVendasPeriodo {
    bool gerado = false;
    QString caminho; // the file's path (final name), also when nothing was written
};

// Writes, signs and announces the file of the checked period [inicio, fim]. Shows its own
// messages; the caller only hides its wait box.
ResultadoVendasPeriodo Vendas_Periodo_Convenio_57_95(Contexto& ctx, const QDate& inicio, const QDate& fim,
                                                     const EtapasVendasPeriodo& etapas = {});

// The COTEP/ICMS 09/08 writer, filled by the folder that holds it, given the sources the staging
// read (none: it chooses its own). Unset: the dialog's option says the layout is not available
// and writes nothing.
using EscritorCotep = std::function<void(Contexto&, const QDate& inicio, const QDate& fim,
                                         const std::optional<ArquivoFiscal::ResultadoOrigem>& origem)>;
void definirVendasPeriodoAtoCotepe(EscritorCotep escritor);
const EscritorCotep& vendasPeriodoAtoCotepe();

} // namespace PAF
} // namespace lumivo
