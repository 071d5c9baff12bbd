#pragma once
// Sintegra records 50 (invoice totals per rate) and 54 (invoice items) of the invoices typed in
// the purchase-entry screens (Tb_Entrada, Tb_EntradaXItem) dated in the month, read from the
// data folder's if.db in network mode and the program folder's stand-alone.
//
// An invoice is its number and its supplier's CNPJ: its items are those of the same NF and CNPJ.
// Record 50 (always written): one line per invoice and rate (ST_Compra, "1700" for 17 %) and
// CFOP, the total, base and ICMS of that rate's items; the invoice's exempt amount on its first
// line only. A cancelled invoice gives one line, amounts zero and situation "S"; an invoice also
// covered by receipts ("SAÍDA COM CUPOM FISCAL") one line with every amount zero and no 54.
// Record 54 (asked by "Tipo 54 (Item) Se Notificado"): one line per item, numbered 001, 002 ...
// through the invoice, the code as text, the invoice's CNPJ; then, when the invoice has freight,
// the line 991 with a blank code and the freight in the expense field.
// CNPJ 14 digits zero-filled; the issuer "P" for PROPRIO, else "T".
//
// An invoice without items stops the file with "Erro! Não existe Produtos Cadastrados para a NF: "
// and its number; a rate that is no rate stops it naming the invoice. No file is left then.

#include "sintegra/RegistrosSintegra.h"

namespace lumivo::Sintegra {

extern const ArquivoFiscal::LayoutRegistro kRegistro50;
extern const ArquivoFiscal::LayoutRegistro kRegistro54;

// Where the purchase invoices are read.
FonteDados FonteCompras(const Contexto& ctx);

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
