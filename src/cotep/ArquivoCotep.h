#pragma once
// The period-sales file in the Ato COTEP/ICMS 09/08 layout (EFD ICMS/IPI, layout "004"), run by
// the period-sales dialog after the staging of Tb_75.
//
// The file is `<NumeroLaudo>ddmmyyyyhhmmss.TXT` in the program folder (the stamp from the
// injected clock), ISO-8859-1 with CR LF, every line `|REG|...|`, then the EAD line:
//   0000 0001 0005   the company (trimmed copies: the shared record, DataECF and HoraECF stay as
//                    they are), the typed period, the municipality code in seven digits
//   0100             the accountant (server's row in network mode, else the local copy)
//   0150             the suppliers of the period's purchases, coded by their CNPJ in 14 digits
//   0190 0200        the units and items of the product set: the staged codes, each found in
//                    PRODUTOS, by unit; the 0200 rate is the staged rate in hundredths (1750 -> 17,50)
//   0400 0990        the purchase items' CFOPs; the block's count
//   C001 .. C990     block C (BlocoC.h)
//   D E G 1          empty blocks
//   H001 .. H990     the inventory: the products of the set with stock, their real quantity,
//                    H005 the sum of the H010 values; "|H001|1|" when none has stock
//   9001 .. 9999     one 9900 per register type present, counted from the lines written
// CNPJ, CPF, CEP, phone and fax go as digits; "|" and line ends inside texts become blanks.
//
// Refusals before any file, in this order, each a critical box titled TituloSistema: no
// accountant row "Favor Cadastrar Contador !"; no company CNPJ "Favor verificar Cadastro do
// estabelecimento !"; no municipality code "Contador não Cadastrado !"; the accountant's name,
// CPF, CRC, CEP, phone or fax missing "Erro no cadastro do Contador !".
//
// The period's sales and model-2 invoices are read where the staging read them (the dialog hands
// them over in EtapasVendasPeriodo::origem), else where this run's own origemPeriodo chooses;
// made from the local rows while a server is set, the file says so on the status line, in the log
// and under its success (kServidorNaoLidoPeriodo).
//
// The file is written under a temporary name, signed there and renamed only when signed (result
// 1). Every early end after the refusals (server silent after 0100, no product in the period, a
// staged code PRODUTOS lacks, a refused signature, a database or file error) shows its message,
// leaves no new file and an earlier one as it was, never shows "OK". Every way out, the refusals
// included, empties Tb_75 and runs the connect step: the staging belongs to this one run.

#include "base/Dinheiro.h"
#include "sintegra/VendasPeriodo.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;

namespace PAF {

struct EtapasCotep : EtapasVendasPeriodo {
    std::function<void(Contexto&)> LeEmitente; // refreshes the company record
};

ResultadoVendasPeriodo Vendas_Periodo_Ato_Cotepe_09_08(Contexto& ctx, const QDate& inicio, const QDate& fim,
                                                       const EtapasCotep& etapas = {});

} // namespace PAF

namespace Cotep {

// The accountant's row as the run writes it.
struct Contador {
    QString nome, cpf, crc, cnpj, cep, endereco, numero, complemento, bairro, fone, fax, email;
};

// Reference tables of block 0.
QString descricaoUnidade(const QString& unidade); // the unit itself when not in the table
QString tipoItem(const QString& tipoProd);        // "00" when not in the table
QString descricaoCfop(const QString& cfop);       // empty when not in the table

// The 0200 rate of a staged ST text: "F", "I", "N" 0; a rate in hundredths ("1750" 17,50); a
// slot number (one or two digits) through the rate settings. Nothing when it names no rate.
std::optional<Decimal> aliquotaIcms(const EstadoGlobal& g, const QString& st);

// A text field: surrounding blanks kept as given, "|", CR, LF and tabs as blanks.
QString textoEfd(const QString& texto);
// Only the digits of a text (CNPJ, CPF, CEP, phone, fax).
QString digitosEfd(const QString& texto);

} // namespace Cotep
} // namespace lumivo
