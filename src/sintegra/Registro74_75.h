#pragma once
// Sintegra records 74 (inventory) and 75 (product code), their line builders shared with the
// period-sales file in the Convênio 57/95 layout, and their writers of the monthly file.
//
// Public layout where the system's own tables depart from it: product codes are text,
// left-aligned and blank-filled (the same text as in 54, 60D and 60I); rates carry hundredths
// ("1700" for 17 %), the F, I and N codes "0000"; a 74 of goods the shop holds (possession "1")
// has zeros for the holder's CNPJ and a blank IE, and the shop's UF.
//
// Writers of the monthly file (RegistrosSintegra.h):
//   Registro74  asked by "Tipo 74 (Inventário)": a 74 line for every product of PRODUTOS (stock
//               at the month's last day; negative stock as zero) and a 75 line for each, in code
//               order.
//   Registro75  asked when 74 is not: the codes of the closed-Z days' sales (60D, 60I, 60R), of
//               the purchases booked in the month when 54 is asked, and of the valid model-2
//               items when 61 (and 61R) is, staged in Tb_75 (Tb75.h), one 75 line each in code
//               order; Tb_75 is emptied on every way out. A code missing from PRODUTOS stops the
//               file with "Produto Código: " code "  Não Encontrado".
// Products are read where the product master is: the server in network mode, the local file
// stand-alone. A tax index that maps to no rate stops the file with a message naming the product.

#include "sintegra/RegistrosSintegra.h"

#include "base/Dinheiro.h"

#include <QDate>
#include <QString>

namespace lumivo::Sintegra {

extern const ArquivoFiscal::LayoutRegistro kRegistro74;
extern const ArquivoFiscal::LayoutRegistro kRegistro75;

// One product as records 74 and 75 read it.
struct ProdutoSintegra {
    QString codigo;      // the code's text, as in 54, 60D and 60I ("123")
    Decimal quantidade;  // stock (PRODUTOS.QD); may be negative
    Decimal preco;       // PRODUTOS.PRECO
    QString descricao;
    QString unidade;
    QString ncm;         // may be empty
};

// The 74 line of a product at `dataInventario`: quantity = stock (zero when negative), value =
// price × quantity rounded to cents once; possession "1", holder's CNPJ zeros, IE blank, the
// shop's UF. False with arq.erro() when the file refused it.
[[nodiscard]] bool escreveRegistro74(ArquivoFiscal::EscritorArquivoFiscal& arq, const QDate& dataInventario,
                                     const ProdutoSintegra& p, const QString& ufEmpresa);
// The 75 line of a product for the period: `aliquota` a four-digit rate ("1700") or F, I, N
// (written "0000"); IPI, base reduction and ICMS-ST base zeros.
[[nodiscard]] bool escreveRegistro75(ArquivoFiscal::EscritorArquivoFiscal& arq, const QDate& inicio, const QDate& fim,
                                     const ProdutoSintegra& p, const QString& aliquota);

class Registro74 : public RegistrosSintegra {
public:
    int tipo() const override { return 74; }
    bool pedido(const OpcoesSintegra& o) const override { return o.registro74; }
    ResultadoRegistros escrever(ExecucaoSintegra& e) override;
};

class Registro75 : public RegistrosSintegra {
public:
    int tipo() const override { return 75; }
    bool pedido(const OpcoesSintegra& o) const override { return o.registro75(); }
    ResultadoRegistros escrever(ExecucaoSintegra& e) override;
};

} // namespace lumivo::Sintegra
