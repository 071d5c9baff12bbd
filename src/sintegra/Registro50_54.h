#pragma once
// Sintegra records 50 (invoice totals per rate) and 54 (invoice items) of the invoices typed in
// the purchase-entry screens (Tb_Entrada, Tb_EntradaXItem) booked in the month (an entry on its
// receipt date, any other on its issue date, which field 4 carries), read from the data folder's
// if.db in network mode and the program folder's stand-alone.
//
// An invoice is its number and its supplier's CNPJ: its items are those of the same NF and CNPJ.
// Record 50 (always written): one line per invoice, CFOP and rate (ST_Compra, "1700" for 17 %),
// the sums of that line's items (linhasRegistro50), the lines adding up to the invoice total of
// the purchase window. A cancelled invoice gives one line, amounts zero and situation "S"; an invoice also
// covered by receipts ("SAÍDA COM CUPOM FISCAL") one line with every amount zero and no 54.
// Record 54 (asked by "Tipo 54 (Item) Se Notificado"): one line per item, numbered 001, 002 ...
// through the invoice, the code as text, the invoice's CNPJ; then, when the invoice has freight,
// the line 991 with a blank code and the freight in the expense field.
// CNPJ 14 digits zero-filled; the issuer "P" for PROPRIO, else "T".
//
// An invoice without items stops the file with "Erro! Não existe Produtos Cadastrados para a NF: "
// and its number; a rate that is no rate stops it naming the invoice. No file is left then.

#include "base/Dinheiro.h"
#include "sintegra/RegistrosSintegra.h"

#include <map>
#include <utility>
#include <vector>

namespace lumivo::Sintegra {

extern const ArquivoFiscal::LayoutRegistro kRegistro50;
extern const ArquivoFiscal::LayoutRegistro kRegistro54;

// Where the purchase invoices are read.
FonteDados FonteCompras(const Contexto& ctx);

// The date an invoice of Tb_Entrada (alias `tabela`) is booked on, as SQL: its receipt for an
// entry, its issue otherwise. Records 50/54, the codes they use in
// 75 and the EFD's C100 take a month's invoices by it.
QString SqlDataLivroCompra(const QString& tabela);

// One item as a record-50 line sums it.
struct ItemRegistro50 {
    QString cfop, aliquota, cst;
    Dinheiro total, desconto, base, icms, icmsSt, ipi;
};
struct ValoresRegistro50 {
    Dinheiro total, base, icms, isenta, outras;
};
// The record-50 lines of an invoice's items, by (CFOP, rate): each total = base + isenta +
// outras; exempt and untaxed goods net of their discount (CST x30, x40, x41, and the reduced part
// of x20, x70) in "isenta", other goods outside the base and the item's ICMS-ST and IPI in
// "outras". The invoice's charges beyond its items are spread over the lines by their goods, so
// the lines add up to `totalNota`; a total below the items' is taken from the lines' amounts
// outside their bases, never below zero: the lines fall short of a total below their bases.
std::map<std::pair<QString, QString>, ValoresRegistro50> linhasRegistro50(const std::vector<ItemRegistro50>& itens,
                                                                          Dinheiro totalNota);

class Registro50 : public RegistrosSintegra {
public:
    int tipo() const override { return 50; }
    bool pedido(const OpcoesSintegra&) const override { return true; }
    ResultadoRegistros escrever(ExecucaoSintegra& e) override;
};

class Registro54 : public RegistrosSintegra {
public:
    int tipo() const override { return 54; }
    bool pedido(const OpcoesSintegra& o) const override { return o.registro54; }
    ResultadoRegistros escrever(ExecucaoSintegra& e) override;
};

} // namespace lumivo::Sintegra
