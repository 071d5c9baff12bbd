#pragma once
// The fiscal printer driver: one operation per fiscal command, each serving the five
// technologies of TecnologiaECF ("BEMATECH", "DARUMA", "YANCO", "NCR", "NFC-e", compared
// exactly). Results keep each operation's own texts, since callers compare them: "OK" on
// success, the operation's failure text ("ERRO", "Erro", ...) otherwise, or the value read.
// Readings are also left in the shared state (EstadoGlobal), which is what most callers read.
//
// The device objects (loaded printer libraries, the sale screen's view) come from
// ctx.driverECF (ecf/DriverECF.h); the serial port from ctx.MSComm1.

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
bool NumeroCupom(Contexto& ctx);
bool ContadorCupomFiscal(Contexto& ctx);
// Leaves the counter in NumeroReducao and ContadorReducoes and returns ContadorReducoes.
QString NumeroReducoes(Contexto& ctx);
bool GrandeTotal(Contexto& ctx);
bool VendaBruta(Contexto& ctx);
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

// ---- operations of the receipt and the day (see Comandos_Impressora.cpp: not built yet,
//      they answer the technology's failure text) ----
QString AbreGaveta(Contexto& ctx);
QString AvancaPapel(Contexto& ctx, int linhas);
QString CancelaCupomAtual(Contexto& ctx);
QString CancelaUltimoCupom(Contexto& ctx);
QString FechaComprovanteNaoFiscalVinculado(Contexto& ctx);
QString IdentificaOperador(Contexto& ctx, const QString& nomeOperador);
QString InicioDia(Contexto& ctx, const QString& nomeSupervisor);
QString ProgramaHorarioVerao(Contexto& ctx);
QString ReducaoZ(Contexto& ctx, const QString& texto = {});
QString RetornoAliquotas(Contexto& ctx);
QString SubTotal(Contexto& ctx);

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
