#pragma once
// The PAF-ECF stock file (E1, E2, E9 in Estoque.TXT) and product-table file (P1, P2, P9 in
// Produtos.TXT), signed (EAD) in the program folder, as the fiscal menu's "Es&toque" and
// "Tab. &Prod." produce them.
//
// Where the products are read: in network mode the server after a ping that answered (the stock
// file lists the products with a Tb_Estoque row and takes Tb_Estoque.QD, the stock the sale
// moves); a silent server gives its message and no file. Stand-alone, the local PRODUTOS with
// its own QD, the only copy there. Rows are read forward-only in code order and streamed into
// the file, so memory does not grow with the table: on SQLite through its own statement, on the
// server through a cursor fetched in large batches, each value read as the database holds it
// and written straight into its line; another driver reads through Qt's rows.
//
// The file is ASCII (accents folded), CR LF; the company CNPJ and IE are written as their digits.
// A Null UN gives blanks, a Null QD or PRECO zero, a negative stock zero. A taxed product whose
// ST names no programmed slot 1 to 16 stops the file with a message naming the product. The
// count of E9 and P9 has six digits: a table of more than 999,999 rows stops with the writer's
// message rather than a cut count. Any failure (server silent, empty table, a value the layout
// refuses, the signature refused) leaves no new file and an earlier file of the same name as it
// was. Nothing of the shared state is written: not DataECF, not StatusST1, no cursor repointed.

#include "base/Banco.h"
#include "fiscalmenu/ArquivoFiscal.h"

#include <QString>
#include <optional>

namespace lumivo {

struct Contexto;

namespace Mod_ICMP {
class Sonda;
}

namespace PAF {

namespace LayoutProdutos {
extern const ArquivoFiscal::LayoutRegistro E1, E2, E9, P1, P2, P9;
}

// The database the products are read from.
struct FonteProdutos {
    FonteDados fonte;
    bool servidor = false; // the products the server stocks (a Tb_Estoque row) are listed
    // False reads through Qt's rows even where the database could be read directly (the same
    // file either way).
    bool leituraDireta = true;
};

enum class FimArquivoProdutos {
    Gerado,      // signed and in place
    SemProdutos, // "Tabela Cadastro de Produtos sem Registro!"
    Falhou       // erro says why (a signature refused gives "Erro de execução!")
};

struct ResultadoArquivoProdutos {
    FimArquivoProdutos fim = FimArquivoProdutos::Falhou;
    QString caminho;    // the final path
    QString erro;
    qint64 registros = 0; // E2 or P2 lines
};

// The final paths in the program folder (an existing file of the same name in another letter
// case is the one replaced).
QString ArquivoEstoque(const Contexto& ctx);
QString ArquivoTabelaProdutos(const Contexto& ctx);

// The file alone, from `fonte`: no box shown. The product table reads the printer's rates
// (Comandos_Impressora::RetornoAliquotas) before its first P2.
ResultadoArquivoProdutos gravaArquivoEstoque(Contexto& ctx, const FonteProdutos& fonte);
ResultadoArquivoProdutos gravaTabelaProdutos(Contexto& ctx, const FonteProdutos& fonte);

// The menu's routines: server check and company record in network mode, the file, its boxes
// ("Arquivo Gerado com Sucesso!" and the path, title "Atenção") and the file shown with its
// program (ctx.abreArquivo).
void Gera_Arquivo_Estoque(Contexto& ctx);
void Gera_Arquivo_Estoque(Contexto& ctx, Mod_ICMP::Sonda& sonda);
void Gera_Tabela_Produtos(Contexto& ctx);
void Gera_Tabela_Produtos(Contexto& ctx, Mod_ICMP::Sonda& sonda);

// The four digits of a slot's rate as the printer driver holds it ("18,00" from a Bematech
// printer, "1800" from a Daruma or in NFC-e mode); nothing for an empty or zero slot.
std::optional<QString> taxaQuatroDigitos(const QString& valorAliquota);

} // namespace PAF
} // namespace lumivo
