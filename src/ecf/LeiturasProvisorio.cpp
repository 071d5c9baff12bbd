// Placeholder bodies, replaced by the readers as they are built.
#include "ecf/Comandos_Impressora.h"
#include "base/Contexto.h"
namespace lumivo {
// Answers printer operations with fixed results, without touching the port, the libraries or the
// Contexto, whose parameter is left unnamed. Numeric states take the code for no answer, texts
// come back null and flags false. Callers that read the shared state after a call therefore find
// whatever it held before.
QVariant Comandos_Impressora::StatusCupom(Contexto&) { return 5; }
// A null text differs from "OK", so a caller comparing for success sees none;
// StatusVerificaImpressora is not written.
QString Comandos_Impressora::VerificaImpressora(Contexto&) { return {}; }
qint16 Comandos_Impressora::VerificaEstadoGaveta(Contexto&) { return 3; }
// The optional holds 3, so has_value() is true; an empty one is kept for a failed Daruma call.
std::optional<int> Comandos_Impressora::VerificaEstadoPapel(Contexto&) { return 3; }
QString Comandos_Impressora::LeStatus(Contexto&) { return {}; }
QString Comandos_Impressora::NumeroLoja(Contexto&) { return {}; }
QString Comandos_Impressora::NumeroCaixa(Contexto&) { return {}; }
QString Comandos_Impressora::SimboloMoeda(Contexto&) { return {}; }
QString Comandos_Impressora::NumeroSerie(Contexto&) { return {}; }
QString Comandos_Impressora::ClicheProprietario(Contexto&) { return {}; }
QString Comandos_Impressora::DataHoraImpressora(Contexto&) { return {}; }
void Comandos_Impressora::NumeroCupom(Contexto&) {  }
void Comandos_Impressora::ContadorCupomFiscal(Contexto&) {  }
// NumeroReducao and ContadorReducoes keep their values, so the null return need not match
// ContadorReducoes.
QString Comandos_Impressora::NumeroReducoes(Contexto&) { return {}; }
void Comandos_Impressora::GrandeTotal(Contexto&) {  }
void Comandos_Impressora::VendaBruta(Contexto&) {  }
void Comandos_Impressora::RetornaCRO(Contexto&) {  }
void Comandos_Impressora::ContadorComprovantesCredito(Contexto&) {  }
void Comandos_Impressora::ContadorRelatoriosGerenciais(Contexto&) {  }
void Comandos_Impressora::NumeroOperacoesNaoFiscais(Contexto&) {  }
void Comandos_Impressora::DataHoraReducao(Contexto&) {  }
void Comandos_Impressora::DataMovimentoUltimaReducao(Contexto&) {  }
void Comandos_Impressora::DataHoraUltimoDocumento(Contexto&) {  }
void Comandos_Impressora::DataHoraGravacaoSWBasico(Contexto&) {  }
void Comandos_Impressora::NumeroSubstituicoesProprietario(Contexto&) {  }
void Comandos_Impressora::DataMovimento(Contexto&) {  }
void Comandos_Impressora::MarcaModeloTipo(Contexto&) {  }
void Comandos_Impressora::ModeloImpressora(Contexto&) {  }
void Comandos_Impressora::VersaoFirmware(Contexto&) {  }
void Comandos_Impressora::NumeroSerieMemoriaFiscal(Contexto&) {  }
void Comandos_Impressora::VerificaFormasPagamento(Contexto&) {  }
bool Comandos_Impressora::ProgramaFormaPagamento(Contexto&) { return false; }
void Comandos_Impressora::ConfiguraMensagensPAF(Contexto&) {  }
QString Comandos_Impressora::LeParametrosECF(Contexto&) { return {}; }
// False tells the caller the device did not answer; the printer-status texts stay as they were and
// no message is shown.
bool Funcoes_Genericas::LeStatusYanco(Contexto&) { return false; }
bool Funcoes_Genericas::LeStatusNCR(Contexto&) { return false; }
bool Funcoes_Genericas::LeStatusBematech(Contexto&) { return false; }
bool Funcoes_Genericas::LeStatusDaruma(Contexto&) { return false; }
bool Funcoes_Genericas::LeStatusNFCe(Contexto&) { return false; }
bool Funcoes_Genericas::LeParametrosBematech(Contexto&) { return false; }
bool Funcoes_Genericas::LeParametrosDaruma(Contexto&) { return false; }
bool Funcoes_Genericas::LeParametrosNCR(Contexto&) { return false; }
bool Funcoes_Genericas::LeParametrosYanco(Contexto&) { return false; }
// False means no reduction is due, whatever the movement date and gross sales are.
bool Funcoes_Genericas::ReducaoZPendente(Contexto&) { return false; }
// RetornoDLL still holds the caller's input afterwards, and CodigoRetornoECF its earlier result.
void Funcoes_Genericas::RetornaInformacaoDaruma(Contexto&) {  }
// Even a status with bits set, such as "064-000", yields no text.
QString Funcoes_Genericas::StatusBematechTexto(const QString&) { return {}; }
void Arq_INI::ConfiguraBemaFI(Contexto&) {  }
}
