#pragma once
// Upload of the closed fiscal days (printer reductions or NFC-e turns) to the shop's server.
//
// One run takes every local row of Tb_Finalizadoras, Tb_FinalizadoraXCupom, Tb_NFiscal,
// Tb_Totalizadores, Tb_60A and Tb_60D, and the Tb_Z rows whose Data_Mov is set (the open day
// stays), inserts them into the server's tables of the same names in ONE server transaction, and
// only after that commit removes those rows here, by their keys, in one local transaction. The
// rows of a run are listed locally under a batch name before the server transaction, and the
// server records the batch in it: a run stopped between the two commits is finished by the next
// one, which removes the rows the server took instead of sending them again. A row the server
// already holds (a local file put back after its upload) goes once, each table matched by its
// natural key: a Tb_Z day by Serie_IF and Z; a Tb_60A row by device, reduction and slot (Tp_ST,
// or ST_IF without it); a reduction's payment-means sum or totalizer by device, reduction and
// name; sums without a reduction number (Tb_60D, an NFC-e turn's) by their key within a closed
// day of the run the server holds; payments and non-fiscal documents by their content, counted.
// The server is the configured one whatever the network mode.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

namespace PAF {

// Shows "Atualizando Servidor.... Redução Z", uploads, then shows "Caixa Fechado" and closes the
// turn (EstadoTurno 0). A failure rolls the server back, keeps every local row (the day stays
// pending), is logged and shown on the status line, and answers false.
bool Atualiza_Servidor_Reducao_Z(Contexto& ctx);

// Uploads the closed days not yet sent (local Tb_Z with COO_Fin set and Movimento 0): one run
// takes them all, and a run is made again only for days still here after it. Each day that left
// the file gets its Movimento por ECF file right after its run, DataMovimentoECF left at the last
// one's Data_Mov. Answers false while a closed day is still pending after a failed run.
bool Atualiza_Servidor_Pendentes(Contexto& ctx);

// Test hook: called by name between the steps of a run ("lote-local", "tabela:<name>" before
// each table's inserts, "confirma-servidor", "servidor-confirmado", "local-confirmado"), so a
// test can stop the server or the program there.
using GanchoEnvioDia = std::function<void(const QString& etapa)>;
void defineGanchoEnvioDia(GanchoEnvioDia gancho);

} // namespace PAF

} // namespace lumivo
