#pragma once
// The receipt row of the sale in progress (Tb_Cupom), kept in step with the fiscal device: added
// when the receipt begins, given its discount or surcharge on the subtotal, its subtotal and
// customer once, and its net total at the close. Each writer runs right after the device (or,
// in NFC-e mode, the sale state) accepted the step; a database failure is rolled back, shown
// and logged, and the writer answers false.

namespace lumivo {

struct Contexto;

namespace Sintegra {

// Reads the COO and the CCF (in NFC-e mode that uses up the number, in the same transaction)
// and adds the row on the sale screen's receipt cursor; its key goes to CodigoCupom. On Yanco
// and NCR, which have no CCF, the receipt's COO stands for it (Yanco: the parameter block's
// operation counter; NCR: the counter of "30"), and the date and time come from the printer's
// clock reading.
[[nodiscard]] bool Grava_Cupom(Contexto& ctx);

// Yanco and NCR: the COO of the receipt on the printer (standing for its CCF in NumeroCOO and
// ContadorCCF), with the printer's date and time.
void IdentificaCupomSerial(Contexto& ctx);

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

// At the close: the item discounts into Desconto_ST, the items' net values into Valor_Liquido,
// SubTotal back to 0. A missing or ambiguous row: "Erro ao Gravar Total Liquido do Cupom
// Fiscal!", after freeing the input the close may have blocked.
[[nodiscard]] bool Grava_Total_Liquido_Cupom(Contexto& ctx);

} // namespace PAF
} // namespace lumivo
