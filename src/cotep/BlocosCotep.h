#pragma once
// The stretches of the COTEP run (ArquivoCotep.cpp) that blocks 0 and H share: the product set
// and the writers of each stretch. Every writer answers false with `erro` set (or the sink's
// error) when the file must stop.

#include "base/Banco.h"
#include "base/Dinheiro.h"
#include "cotep/ArquivoCotep.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace lumivo::Cotep {

class EscritaEfd;

// One product of the set: a staged code found in PRODUTOS. A short walk fills the code, the unit
// and the staged rate only.
struct ProdutoCotep {
    qint64 codigo = 0;
    QString descricao, unidade, tipoProd, ncm, exIpi, genero, lst;
    qint64 quantidadeMilesimos = 0; // PRODUTOS.QD
    qint64 precoMilionesimos = 0;   // PRODUTOS.PRECO
    QString st;                     // TB_75.ST
};

// What the registers before 0200 need of the set, its size and its units in order (one per run
// of equal units), and what block H needs of it, the products with stock, gathered while 0200
// walks the set.
struct ItemInventario {
    qint64 codigo = 0;
    QString unidade;
    qint64 quantidadeMilesimos = 0;
    qint64 precoMilionesimos = 0;
};
struct ResumoProdutos {
    qint64 produtos = 0;
    std::optional<qint64> semCadastro; // the lowest staged code PRODUTOS lacks
    std::vector<QString> unidades;
    std::vector<ItemInventario> inventario;
};

// The staged codes of Tb_75 that PRODUTOS holds, ordered by unit as the product master's database
// sorts it (then by code). Stand-alone both are in the program folder's file, which joins them;
// in network mode PRODUTOS is on the server, so the staged codes are kept in memory and the
// product rows are streamed past them.
class ProdutosCotep {
public:
    enum class Colunas { Curtas, Todas };
    ProdutosCotep(const FonteDados& tb75, const FonteDados& produtos) : m_tb75(tb75), m_produtos(produtos) {}
    [[nodiscard]] bool carregar(QString& erro);
    // The size and the units of the set, and a staged code PRODUTOS lacks (`inventario` is left
    // empty).
    [[nodiscard]] bool resumir(ResumoProdutos& resumo, QString& erro) const;
    // Walks the set in order; stops when `visita` answers false (and so answers false itself).
    [[nodiscard]] bool percorrer(Colunas colunas, const std::function<bool(const ProdutoCotep&)>& visita,
                                 QString& erro) const;

private:
    FonteDados m_tb75, m_produtos;
    QHash<qint64, QString> m_estagiados; // code -> ST
};

// The item code of 0200 and H010: the product code zero-filled to 14 digits (a longer one keeps
// its digits).
QString codigoItem(qint64 codigo);

// The CFOP of a purchase item stored without one: 1102 from the shop's own state (EmitenteUF),
// else 2102.
QString cfopPadraoCompra(const QString& ufNota, const QString& ufEmpresa);

// The company values the file carries, trimmed copies of the shared record.
struct EmpresaCotep {
    QString razaoSocial, cnpj, uf, ie, im, codigoMunicipio, fantasia, cep, endereco, numero, complemento, bairro,
        fone, fax, email;
};

// 0000, 0001, 0005 and 0100.
[[nodiscard]] bool escreveAbertura(EscritaEfd& efd, const EmpresaCotep& emp, const Contador& contador,
                                   const QDate& inicio, const QDate& fim);
// The 0150 lines of the period's suppliers.
[[nodiscard]] bool escreve0150(Contexto& ctx, EscritaEfd& efd, const QDate& inicio, const QDate& fim, QString& erro);
// 0190 and 0200 of a set known to hold products; fills the resumo's inventory.
[[nodiscard]] bool escreve0190e0200(const EstadoGlobal& g, EscritaEfd& efd, const ProdutosCotep& produtos,
                                    ResumoProdutos& resumo, QString& erro);
// 0400 and 0990.
[[nodiscard]] bool escreve0400e0990(Contexto& ctx, EscritaEfd& efd, const QDate& inicio, const QDate& fim,
                                    QString& erro);

// The H010 value: PRECO x QD, rounded to cents.
Dinheiro valorInventario(const ItemInventario& item);
// H001 to H990; `fim` is the inventory date.
[[nodiscard]] bool escreveBlocoH(EscritaEfd& efd, const ResumoProdutos& resumo, const QDate& fim);

// D, E, G and 1 (empty blocks), then block 9 from the lines written.
[[nodiscard]] bool escreveBlocosVazios(EscritaEfd& efd, const char* const blocos);
[[nodiscard]] bool escreveBloco9(EscritaEfd& efd);

} // namespace lumivo::Cotep
