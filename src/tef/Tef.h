#pragma once
// The card-payment client (module Tef): it reaches the TEF managers only through request and
// response files in their folders. Every routine works on the shared TEF state of EstadoGlobal;
// PastaReqTef and PastaRespTef name the manager being addressed. Requests are written whole
// under a temporary name in the request folder and renamed over intpos.001, so a manager never
// reads half a request.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace lumivo {

struct Contexto;

// The sale screen's TEF timers (frmVendaItem.Tmp_Tef, Tmp_Checa_Retorno and Tmp_Gerenciador): the
// screen gives its switches through Contexto::temporizadoresTef; unset switches are skipped.
struct TemporizadoresTef {
    std::function<void(bool)> Tmp_Tef;
    std::function<void(bool)> Tmp_Checa_Retorno;
    std::function<void(bool)> Tmp_Gerenciador;
    // TEF routines running now. A tick that comes while one runs (its box or banner let events
    // run) returns at once; the next tick tries again.
    int rotinasEmCurso = 0;
    // The answers whose exchange the confirmation check may clear: by response folder (local
    // path), the identifications lying there when the check was started. Forgotten when it stops.
    QHash<QString, QSet<QString>> respostasTratadas;
};

// The rest of the sale screen (frmVendaItem) that the card-receipt printing touches: the wait
// banner txtAguarde (its text; shown and repainted, or hidden), the buttons Command1, Command2
// and btAtualiza, the on-screen receipt reset IniciaCupomTela and the customer lines MostraCli.
// The screen gives it through Contexto::telaVendaTef; unset members are skipped.
struct TelaVendaTef {
    std::function<void(const QString&)> textoAguarde;
    std::function<void(bool)> mostraAguarde;
    std::function<void(bool)> habilitaBotoes;
    std::function<void()> IniciaCupomTela;
    std::function<void(int)> MostraCli;
};

namespace Tef {

// PARAMETROS rows of the exchange. The time limit is in milliseconds; the programs are command
// lines whose first word is the program (a Windows path maps under the configured root).
inline const QString ParametroLimiteAtivacao = QStringLiteral("TefLimiteAtivacao");
inline const QString ParametroProgramaPadrao = QStringLiteral("TefProgramaPadrao");
inline const QString ParametroProgramaHiper = QStringLiteral("TefProgramaHiper");
inline constexpr std::chrono::milliseconds LimiteAtivacaoPadrao{5000};
// How long the activation waits for a manager program it started (milliseconds); the activation
// limit when unset.
inline const QString ParametroLimiteInicioGerenciador = QStringLiteral("TefLimiteInicioGerenciador");
inline const QString ProgramaPadrao = QStringLiteral("C:\\tef_dial\\tef_dial.exe");
inline const QString ProgramaHiper = QStringLiteral("C:\\HiperTEF\\HiperTEF.exe");
// How long the printing waits for the manager's answer to be there (milliseconds).
inline const QString ParametroLimiteResposta = QStringLiteral("TefLimiteResposta");
inline constexpr std::chrono::milliseconds LimiteRespostaPadrao{10000};

// A manager's program as its setting gives it: the configured text, the program mapped to a
// local path, and its arguments. The activation starts it detached; the TEF repair too.
struct ProgramaGerenciador {
    QString configurado;
    QString programa;
    QStringList argumentos;
};
ProgramaGerenciador Programa_Gerenciador(Contexto& ctx, bool hipercard);

// The identification counter, PARAMETROS row ID_TEF through Form2.BD_Geral. Le_ID_TEF creates a
// missing row with "1"; both answer false (after a message) when the row cannot be used.
bool Le_ID_TEF(Contexto& ctx);
bool Grava_ID_TEF(Contexto& ctx);

// Requests. Each writes nothing, after a message, when the request folder in use or (CNF, NCN)
// the response is missing.
void Solicita_ADM(Contexto& ctx);
// Activates by ModoTEF ("PADRAO" dial-up, "TECBAN" TecBan, else none) and writes the card sale;
// true when the request went out.
bool Solicita_CRT(Contexto& ctx);
// Activates the manager in use with the TecBan routine and writes the cheque consultation; the
// payment routine starts Tmp_Tef itself.
void Solicita_CHQ(Contexto& ctx);
void Confirma_Transacao(Contexto& ctx);
// The card-sale cancellation request (CNC) to the folders in use, the texts as the window took
// them, without a wait; false (after a message) when it was not written.
struct DadosCNC {
    QString valor, rede, documento, data, hora;
};
bool Solicita_CNC(Contexto& ctx, const DadosCNC& dados);
// The undo request; not written while GerenciadorTEFAtivo is "0" (the cancellation notice was
// left for later, or the manager is not running): the transaction then stays pending.
void Nao_Confirma_Transacao(Contexto& ctx);

// Activation of the manager in use: GerenciadorTEFAtivo "1" only on ATIVO.001 or an
// acknowledgement newer than the activation request just sent, within the time limit.
// The dial-up and Hipercard routine starts the manager's program when it is silent.
void Ativa_Gerenciador(Contexto& ctx);
void Ativa_Gerenciador_TecBan(Contexto& ctx);

// The answer of the manager in use (PastaRespTef): read once complete (its "999-999" line is
// there), copied to TEF_Log, and decided on: another request's answer is dropped; a refusal
// shows the manager's message; an approval registers the payment, closes the receipt and prints
// (or the TEF report), then the confirmation is written. Run by the sale screen's TEF timer.
void Le_Resposta(Contexto& ctx);
// The approved card or cheque: registration, close, the receipt twice in a linked receipt, its
// row and the confirmation; a printer that stops lets the operator retry or give up (undo).
void Imprime_Comprovante(Contexto& ctx);
// IMPRIME.TXT twice in a management report: the fallback once the printer answers again.
void Imprime_Gerencial(Contexto& ctx);
// The administrative or cancellation receipt twice in a management report, then confirmed.
void Imprime_Comprovante_ADM(Contexto& ctx);

// The sale screen's timer ticks. Tmp_Tef polls each enabled manager's answer (dial-up, TecBan,
// Hipercard) and leaves the folders in use on the last; Tmp_Checa_Retorno clears the exchange of
// a handled answer once its manager acknowledged it; Tmp_Gerenciador activates every enabled
// manager once. Each returns at once while another TEF routine runs.
void Tmp_Tef_Timer(Contexto& ctx);
void Tmp_Checa_Retorno_Timer(Contexto& ctx);
void Tmp_Gerenciador_Timer(Contexto& ctx);

// Start-up recovery of a card transaction a stop left unconfirmed (dial-up or Hipercard answer
// lying in its response folder), run first by every printer initialisation.
void Verifica_Pendente(Contexto& ctx);
// Activates the manager whose answer is undone (asking whether to try again while it does not
// answer) and shows what is cancelled; leaves the folders in use on that manager.
void Mostra_Cancelamento(Contexto& ctx);
// The answer left in the folders in use belongs to a transaction already confirmed (the
// program's copy of its last request is that transaction's CNF: a stop came before the manager's
// acknowledgement): sends the confirmation again, starts the check that clears the answer and
// answers true. False, doing nothing, for an answer never confirmed, which the caller undoes.
bool Reconfirma_Pendente(Contexto& ctx);

} // namespace Tef

} // namespace lumivo
