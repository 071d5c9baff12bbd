#pragma once
// The fiscal printer as a device: its state, counters, readings and printing commands, one
// operation per command, each serving the five technologies of TecnologiaECF ("BEMATECH", "DARUMA", "YANCO", "NCR", "NFC-e", compared
// exactly). Results keep each operation's own texts, since callers compare them: "OK" on
// success, the operation's failure text ("ERRO", "Erro", ...) otherwise, or the value read.
// Readings are also left in the shared state (EstadoGlobal), which is what most callers read.
//
// The device objects (loaded printer libraries, the sale screen's view) come from
// ctx.driverECF (device/DriverECF.h); the serial port from ctx.MSComm1.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace lumivo {

struct Contexto;

namespace Comandos_Impressora {

// ---- status and receipt state ----

// Receipt state: 1 closed / 2 open (BEMATECH, NCR, NFC-e); DARUMA the text "0" or "1";
// 5 no answer, YANCO, or no branch. Sets EstadoCupom (not on the 5 paths), FechamentoIniciadoECF.
QVariant StatusCupom(Contexto& ctx);
// Leaves "OK" or the technology's failure text in StatusVerificaImpressora and returns it.
QString VerificaImpressora(Contexto& ctx);
// 0 open, 1 closed, 3 no answer.
qint16 VerificaEstadoGaveta(Contexto& ctx);
// 0 paper, 1 none, 2 little, 3 no answer or no branch; nothing after a failed Daruma call.
std::optional<int> VerificaEstadoPapel(Contexto& ctx);
// The Yanco status command "25": its data part, a failure text, or "OK" on other technologies.
QString LeStatus(Contexto& ctx);

// ---- counters and identification ----
// The getters that answer nothing in the system answer here whether they left a fresh reading in
// their globals: false when the technology has no branch, the device refused, or its reply
// could not be read (the globals then keep what they held, unless the operation says otherwise).
QString NumeroLoja(Contexto& ctx);
QString NumeroCaixa(Contexto& ctx);
QString SimboloMoeda(Contexto& ctx);
QString NumeroSerie(Contexto& ctx);
QString ClicheProprietario(Contexto& ctx);
QString DataHoraImpressora(Contexto& ctx);
// The last document's COO into NumeroCOO (Yanco: from the parameter block).
bool NumeroCupom(Contexto& ctx);
bool ContadorCupomFiscal(Contexto& ctx);
// Leaves the counter in NumeroReducao and ContadorReducoes and returns ContadorReducoes (Yanco:
// the parameter block; NCR: reading "39", a failed reading leaving NumeroReducao empty).
QString NumeroReducoes(Contexto& ctx);
bool GrandeTotal(Contexto& ctx);
bool VendaBruta(Contexto& ctx);
// The restart counter into ContadorReinicios (Yanco: the parameter block; NCR: reading "38").
bool RetornaCRO(Contexto& ctx);
bool ContadorComprovantesCredito(Contexto& ctx);
bool ContadorRelatoriosGerenciais(Contexto& ctx);
bool NumeroOperacoesNaoFiscais(Contexto& ctx);
bool DataHoraReducao(Contexto& ctx);
bool DataMovimentoUltimaReducao(Contexto& ctx);
bool DataHoraUltimoDocumento(Contexto& ctx);
bool DataHoraGravacaoSWBasico(Contexto& ctx);
bool NumeroSubstituicoesProprietario(Contexto& ctx);
// Movement date of the open day into DataMovimentoImpressora (and DataMovimentoECF).
bool DataMovimento(Contexto& ctx);

// ---- model, firmware, payment forms ----
bool MarcaModeloTipo(Contexto& ctx);
bool ModeloImpressora(Contexto& ctx);
bool VersaoFirmware(Contexto& ctx);
bool NumeroSerieMemoriaFiscal(Contexto& ctx);
bool VerificaFormasPagamento(Contexto& ctx);
bool ProgramaFormaPagamento(Contexto& ctx);
void ConfiguraMensagensPAF(Contexto& ctx);

// ---- start-up parameters ----
// The Yanco parameter block (command "2E") or the exchange's failure text.
QString LeParametrosECF(Contexto& ctx);

// ---- tax rates, subtotal ----

// Reads the printer's tax-rate slots into ValoresAliquotasECF, TiposAliquotasECF and (Bematech)
// QtdAliquotasECF. Bematech: "OK" when the ISS reading answered 1, else "Erro"; empty otherwise.
QString RetornoAliquotas(Contexto& ctx);
// The device's subtotal as it reports it ("0" when nothing could be read); leaves it in reais in
// SubTotalECF on every technology.
QString SubTotal(Contexto& ctx);
// Yanco register reading ("34" + number): the register's data or the exchange's failure text.
QString LeRegistrador(Contexto& ctx, int registro);
// NCR totalize ("14" + total in hundredths): the exchange's or status text; empty elsewhere.
QString TotalizaCupom(Contexto& ctx, qint64 totalCentesimos);

// ---- readings ----
// X reading: "OK", the exchange's answer, Daruma's result number, or Empty; kept in RetornoOperacao.
QString LeituraX(Contexto& ctx);
// Bematech grand totals at the start and end of the day into DiferencaGT; false when not read.
bool InicioFimGTs(Contexto& ctx);
// Bematech: has the library write the Sintegra records 60M and 60A of the last reduction into
// its return file (C:\Retorno.txt); the library's result (1 written), 0 on other technologies.
int RegistrosTipo60(Contexto& ctx);
// The last reduction's data at fixed positions: Bematech 1279 characters, Daruma 631; nothing
// when the library refused (its code in RetornoECF / CodigoRetornoECF) or on other technologies.
std::optional<QString> DadosUltimaReducao(Contexto& ctx);
// One block of the complete fiscal memory (its data from the 4th character), or the exchange's
// failure text.
QString LeituraMemoriaFiscalCompleta(Contexto& ctx, int bloco);
// Fiscal memory by dates (ddmmyy); "Não implementado" where the printer has no such reading.
QString LeituraMemoriaFiscalYanco(Contexto& ctx, const QString& dataInicial, const QString& dataFinal);
QString LeituraMemoriaFiscalNCR(Contexto& ctx, const QString& dataInicial, const QString& dataFinal);
// Enters or leaves daylight-saving time (Yanco by HorarioVeraoYanco); reports in its boxes and
// answers Empty.
QString ProgramaHorarioVerao(Contexto& ctx);

// ---- linked receipts, management reports, drawer and paper ----
// The caller puts each line in LinhaImpressao (and, on Yanco, the command letter in
// LetraComandoYanco) and judges the printer by VerificaImpressora around these.
void AbreComprovanteNaoFiscalVinculado(Contexto& ctx);
void UsaComprovanteNaoFiscalVinculado(Contexto& ctx);
// Answers Empty (null), as the other printing operations answer nothing.
QString FechaComprovanteNaoFiscalVinculado(Contexto& ctx);
void AbreRelatorioGerencial(Contexto& ctx);
// A named management report on the printers that name theirs (Bematech by its index "02",
// Daruma by its title); elsewhere the plain report above. True when the printer opened it.
bool AbreRelatorioGerencial(Contexto& ctx, const QString& indiceBematech, const QString& tituloDaruma);
// Whether the last FechaComprovanteNaoFiscalVinculado closed the document on the printer.
bool FechouNaoFiscal(const Contexto& ctx);
void ImprimeLinhaTEF(Contexto& ctx);
QString AbreGaveta(Contexto& ctx);
QString AvancaPapel(Contexto& ctx, int linhas);
QString IdentificaOperador(Contexto& ctx, const QString& nomeOperador, const QString& codigoOperador);
void AcionaGuilhotina(Contexto& ctx);

} // namespace Comandos_Impressora

namespace Funcoes_Genericas {

// Status readers: fill the printer-status texts; false when the device did not answer (after
// their own message).
bool LeStatusYanco(Contexto& ctx);
bool LeStatusNCR(Contexto& ctx);
bool LeStatusBematech(Contexto& ctx);
bool LeStatusDaruma(Contexto& ctx);
bool LeStatusNFCe(Contexto& ctx);

// The open routines of each technology (LeParametrosBematech also serves NFC-e).
bool LeParametrosBematech(Contexto& ctx);
bool LeParametrosDaruma(Contexto& ctx);
bool LeParametrosNCR(Contexto& ctx);
bool LeParametrosYanco(Contexto& ctx);

// True when a Z reduction is due: the movement date differs from DataECF and the day's gross
// sales are above 0.
bool ReducaoZPendente(Contexto& ctx);

// Gives the console back after non-fiscal printing (the card-payment client calls it when its
// printing ends): input accepted again, the window, menus and buttons as they were, the input
// block off.
void LiberaConsoleImpressao(Contexto& ctx);

// A daylight-saving switch moved the printer's clock when the two readings lie about an hour
// apart (within five minutes), forward or back.
bool HorarioVeraoExecutado(const QDateTime& antes, const QDateTime& depois);

// The Daruma information read by index: IndiceInformacaoDaruma and RetornoDLL in, the reply in
// RetornoDLL and the result in CodigoRetornoECF.
void RetornaInformacaoDaruma(Contexto& ctx);

// "064-000" (ST1-ST2) -> the texts of the set bits, each after a line feed.
QString StatusBematechTexto(const QString& status);

} // namespace Funcoes_Genericas

namespace Arq_INI {
// Writes the printer port into the Bematech library's settings file (BEMATECH only).
void ConfiguraBemaFI(Contexto& ctx);
} // namespace Arq_INI

} // namespace lumivo
