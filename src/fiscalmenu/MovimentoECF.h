#pragma once
// The Movimento por ECF file: records R01 to R07 of one device and one period, signed (EAD).
//
// Rows come from the period reader (LeituraPeriodo.h): the server's copy merged with the local
// rows not yet uploaded. The run keeps its own values (period, serial, national code, name) in
// ExecucaoMovimento and never writes the shared state: the company's CNPJ and IE, the printer's
// identity texts and the serial the printer answered stay as they were.
//
// Layout: the public R-file layout (ASCII, CR LF, N right-aligned zero-filled, X left-aligned
// blank-filled, dates yyyymmdd, times hhmmss). Header of R02 to R07: serial X20 (4-23), MF X1
// (24), model X20 (25-44), user number N2 (45-46). R01 puts the developer's IE at 141-154 and IM
// at 155-168; the user's CNPJ and the receipt document are digits, zero-filled.
//
// The file is written under a temporary name and renamed once signed; a run that fails at any
// point (server silent in network mode, a value the layout refuses, a rate no slot holds, the
// signature refused) leaves no file and an earlier file of the same name as it was, and says so
// on the status line and in the log.

#include "fiscalmenu/LeituraPeriodo.h"

#include <QDate>
#include <QString>
#include <optional>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;

namespace PAF {

// One run's values.
struct ExecucaoMovimento {
    QDate DataInicialMovimento;
    QDate DataFinalMovimento;
    QString NumeroSerieECF;    // the device's serial (as Tb_ECF.Serie_IF holds it)
    QString CodigoNacionalECF; // 6 characters in the name
    QDate dataNome;            // the date in the name: the movement date after the Z, today in the dialog
    QString NomeArquivoMovimento; // set by the run: the name, then the full path
    // R04 to R07 (a month's receipts, items and payments) are read in ranges of receipts, side by
    // side on `leitores` threads (0: up to four, one core left over); one thread reads the period
    // as one range, and so does a period of few receipts. The same bytes either way.
    int leitores = 0;
    int cuponsPorFaixa = 500;
};

enum class FimMovimento {
    Gerado,       // signed and in place
    Interrompido, // R01's or R02's own message was shown: company data missing, empty period
    Falhou        // any other failure: no file, told on the status line and in the log
};

struct ResultadoMovimento {
    FimMovimento fim = FimMovimento::Falhou;
    QString caminho; // the final path
    QString erro;    // for Falhou
    int partesLadoALado = 0; // parts from R04 on built side by side (0: read as one range)
};

// "<code 6><last 14 characters of the serial, zero-filled on the left when shorter><ddmmyyyy>.TXT";
// nothing (and the reason) when the code or serial cannot be part of a name.
std::optional<QString> nomeArquivoMovimento(const QString& codigoNacional, const QString& serie, const QDate& dia,
                                            QString* erro);

// The R03 totalizer code of a Tb_60A row. Tp_ST "T01"/"S02" give slot, letter and the rate in four
// digits; "FT" F1, "IT" I1, "NT" N1, "FS" FS1, "IS" IS1, "NS" NS1, "CT" Can-T, "DT" DT. A row
// without Tp_ST (a return-file capture whose rate matched no slot of the printer's table) takes
// its code from ST_IF: F, I, N, CANC, DESC directly, a rate through the rate settings
// (TipoAliquota, ValorAliquota). Nothing for a code that maps to none.
std::optional<QString> codigoTotalizadorR03(const QString& tpSt, const QString& stIf, const EstadoGlobal& g);

// The R05 totalizer code of an item: "F", "I", "N" give F1, I1, N1; "T01" with ST 1700 gives
// 01T1700 (the rate zero-filled on the left: 700 gives 01T0700). Nothing when unknown.
std::optional<QString> codigoTotalizadorR05(const QString& tpSt, const QString& st);

// Writes and signs the file of `exec` from `origem` in the program folder. Shows only R01's and
// R02's own boxes and the signing box; the caller shows the success text.
ResultadoMovimento gravaMovimentoECF(Contexto& ctx, ExecucaoMovimento& exec,
                                     const ArquivoFiscal::OrigemPeriodo& origem);

// The run after each Z (registered with definirGeradorMovimentoECF in main): the terminal's
// printer, the movement date of the last reduction, the server merged with the local rows.
void GeraMovimentoECFDiario(Contexto& ctx);

} // namespace PAF
} // namespace lumivo
