#pragma once
// The receipt row of the sale in progress (Tb_Cupom), kept in step with the fiscal device: added
// when the receipt begins, given its discount or surcharge on the subtotal, its subtotal and
// customer once, and its net total at the close. Each writer runs right after the device (or,
// in NFC-e mode, the sale state) accepted the step; a database failure is rolled back, shown
// and logged, and the writer answers false.

#include "device/ContadorCCF.h"

#include <QString>

#include <optional>

namespace lumivo {

struct Contexto;

namespace Sintegra {

// Reads the COO and the CCF (in NFC-e mode that uses up the number, in the same transaction)
// and adds the row on the sale screen's receipt cursor; its key goes to CodigoCupom. On Yanco
// and NCR the COO is the parameter block's operation counter (Yanco) or the counter of "30"
// (NCR), and the date and time come from the printer's clock reading; the Yanco CCF is the
// local count of the printer's receipts (ContadorCCF.h), the NCR one the printer's own counter.
[[nodiscard]] bool Grava_Cupom(Contexto& ctx);

// Yanco and NCR: the COO and CCF of a receipt on the printer (NumeroCOO, ContadorCCF), with the
// printer's date and time. `qual` tells the Yanco count what the receipt is (ContadorCCF.h):
// one the printer holds open is counted when the count has not seen it, the last document is
// looked up only. A counter reading that failed gives its reason, and the counters are then not
// the receipt's.
[[nodiscard]] std::optional<QString> IdentificaCupomSerial(Contexto& ctx, CupomSerial qual);

// The discount or surcharge on the subtotal just accepted (DescontoSubTotalTexto, of the kind
// TipoDescontoSubTotal), each with its own money value: a value is its own amount; a
// percentage discount takes DescontoSubTotalValor when the caller gave it, else the percentage
// of the recorded subtotal; a percentage surcharge the percentage of the recorded subtotal less
// the recorded discount.
[[nodiscard]] bool Grava_Desconto_SubTotal(Contexto& ctx);
[[nodiscard]] bool Grava_Acrescimo_SubTotal(Contexto& ctx);

} // namespace Sintegra

namespace PAF {

// Once per receipt (CupomTotalizado): the subtotal SubTotalECF, the discount in money and the
// customer. A missing or ambiguous row: "Erro ao Gravar Total do Cupom Fiscal!".
[[nodiscard]] bool Grava_Total_Cupom(Contexto& ctx);

// At the close, from the live items: NFC-e takes their discounts into Desconto_ST and their net
// values into Valor_Liquido, and sets SubTotal back to 0 for the note's builder; the printers
// keep the recorded subtotal, discount and increase, and their net total is the items' value less
// the discount plus the increase. A missing or ambiguous row: "Erro ao Gravar Total Liquido do
// Cupom Fiscal!", after freeing the input the close may have blocked.
[[nodiscard]] bool Grava_Total_Liquido_Cupom(Contexto& ctx);

// After an NFC-e was issued: SubTotal := the products total the note carried (the net total to
// the cent plus the discount in money).
[[nodiscard]] bool Grava_SubTotal_NFCe(Contexto& ctx);

} // namespace PAF
} // namespace lumivo
