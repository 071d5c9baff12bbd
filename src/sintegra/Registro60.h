#pragma once
// Record 60 of the Sintegra file: for every closed fiscal day of a fiscal printer in the month,
// its 60M line (the day's Z reduction), its 60A lines (tax totalizers), its 60D lines (sales per
// product and tax situation, when the run asks for them) and its 60I lines (every receipt item,
// when asked), days by date, then serial, then M, A, D, I; after every day, when asked, the 60R
// lines: per month, product and situation, the sums of the same 60D rows (so 60R covers exactly
// the closed printer days 60D does: no NFC-e turn, no day without its Z), by month, then code.
//
// Rows come from the period's databases (LeituraPeriodo.h): a day uploaded to the server is read
// there, a day still on the terminal from the local file. The closed days are the Tb_Z rows with
// COO_Fin of a printer; NFC-e turn rows (Serie_NFCe set) are no reductions and are left out.
//
// Values, all exact:
//   60A  "ISS " for a service totalizer (Tp_ST S..), no line for FS, IS, NS; a rate in four
//        digits; CANC adds the day's 'Can-S' and DESC the day's 'DS' (0 unless exactly one row)
//   60D  the server may hold several rows of one day, product, code and serial (one per upload):
//        they are summed; Val_Liq (six decimals) is rounded to cents once; Tb_60D.ST is the
//        printer slot ("01".."16", its rate from the rate settings) or F, I, N; ICMS = base x rate
//        rounded once; a product with nothing left sold that day (all cancelled) gives no line
//   60I  value = Valor_Liquido - Desconto_Item + Acres_Item, rounded to cents, and its ICMS base
//        the same; an item cancelled, or of a cancelled receipt, gives one line with "CANC" and
//        zero ICMS
// A tax code that maps to no rate stops the file with a message naming the row.

#include "sintegra/RegistrosSintegra.h"

namespace lumivo::Sintegra {

class Registro60 : public RegistrosSintegra {
public:
    int tipo() const override { return 60; }
    bool pedido(const OpcoesSintegra&) const override { return true; }
    ResultadoRegistros escrever(ExecucaoSintegra& e) override;
};

} // namespace lumivo::Sintegra
