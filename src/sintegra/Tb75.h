#pragma once
// The staging of a period's product codes, Tb_75 (CODIGO, ST), in the program folder's if.db.
// The period-sales files (Convênio 57/95 and Ato COTEP/ICMS 09/08) read their product records
// from it; the Sintegra record 75 stages its own codes there too.
//
// One row per code, its ST the rate text the files print: a rate in four digits with two implied
// decimals ("1700" for 17 %, "0000" for a model-2 item at 0 %), or "F", "I", "N". Every rate
// comes through the one slot-to-rate mapping of the rate settings (LeiauteSintegra.h); a code
// whose tax index maps to none stops the preparation with a message naming it.
//
// Use, in the period-sales dialog:
//     if (!PAF::Prepara_Tb_75(ctx, inicio, fim)) return;   // the message was shown
//     ... the writer reads Tb_75 ...
//     PAF::Limpa_Tb_75(ctx);                               // on every way out of the writer

#include "base/Banco.h"
#include "fiscalmenu/LeituraPeriodo.h"

#include <QDate>
#include <QString>

#include <optional>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;

namespace Mod_ICMP {
class Sonda;
}

namespace PAF {

// Empties Tb_75, then stages the codes of the period (both days included), first source first;
// a code already staged keeps its row. The sales and the model-2 invoices are read where the
// period's files read them (ArquivoFiscal::origemPeriodo, chosen here once for the run): the
// server whenever it answers, stand-alone too (a stand-alone terminal's Z moves its day there).
//   1. sales: the Tb_60D rows with QD above 0 of the days with a closed Z, on the server and in
//      the local file; ST the row's slot or F, I, N through the rate settings;
//   2. purchases: the Tb_EntradaXItem codes of the invoices booked in the period (an entry on its
//      receipt date; data folder's if.db in network mode, program
//      folder's stand-alone); ST the rate of the product's tax index. A code missing from
//      PRODUTOS is announced ("Item não cadastrado: " code CR LF "O Sistema ira cadastra-lo
//      automaticamente", title DesenvolvedorResponsavel) and registered where the product master
//      is (server in network mode, local file stand-alone) in one transaction with its Tb_75
//      row; its tax index is the slot whose rate equals the purchase's ST_Compra, or 14 for 0
//      (no such slot: "Favor Cadastrar Aliquotas" and nothing registered);
//   3. model-2 items (Sintegra::FonteNotasModelo2 of the run's sources): ST the item's rate × 100.
// In network mode the server is pinged first; a silent server shows "Sem Comunicação com o
// Servidor !" and changes nothing. Any failure shows its message (critical, TituloSistema),
// leaves Tb_75 empty and answers false; true when the staging is complete.
[[nodiscard]] bool Prepara_Tb_75(Contexto& ctx, const QDate& inicio, const QDate& fim);
// The same with the ping's steps given (tests).
[[nodiscard]] bool Prepara_Tb_75(Contexto& ctx, const QDate& inicio, const QDate& fim, Mod_ICMP::Sonda& sonda);
// The same, handing back the sources it read: the file of the run reads them too.
[[nodiscard]] bool Prepara_Tb_75(Contexto& ctx, const QDate& inicio, const QDate& fim, Mod_ICMP::Sonda& sonda,
                                 std::optional<ArquivoFiscal::ResultadoOrigem>& origem);

// Deletes every row of Tb_75. False when the database refused.
bool Limpa_Tb_75(Contexto& ctx);

// Where Tb_75 lives: the program folder's if.db, in every mode.
FonteDados FonteTb75(const Contexto& ctx);

// The rate text of a product's tax index PRODUTOS.ST: slots 1..16 through the rate settings
// ("1700"), and the codes 14 "F", 15 "I", 16 "N" unless a slot of those numbers holds a rate.
// Nothing when the index maps to no rate.
std::optional<QString> textoAliquotaProduto(const EstadoGlobal& g, const QString& st);

// The tax index a product registered from a purchase gets: the slot whose rate equals ST_Compra
// (whole percent, "17" or "17,00"), 14 for 0. Nothing when no slot holds that rate.
std::optional<int> indiceDaCompra(const EstadoGlobal& g, const QString& stCompra);

} // namespace PAF
} // namespace lumivo
