#pragma once
// The fiscal stock extract of one product over a period (Frm_Extrato_Prod) without its widgets:
// the stock at the start, what came in and went out in the period and the fiscal stock, rebuilt
// from the purchase and outgoing invoices (NORMAL ones, their items matched to their own header
// by number and supplier) and from the day sums of the sales (Tb_60D), which are already net of
// cancelled receipt items. Nothing is written.

#include <QString>

namespace lumivo {

struct Contexto;

class ExtratoProduto {
public:
    explicit ExtratoProduto(Contexto& ctx);

    QString legenda() const { return QStringLiteral("  Extrato Produto - Movimentação Fiscal"); }
    enum class Controle { Nenhum, DataInicial, Codigo };

    // The boxes: dates as typed digits (ddmmyyyy), the code as digits.
    QString dataInicial, dataFinal, codigo;
    // What the window shows.
    QString descricao;
    QString qdInicial, qdCompra, qdSaida, qdAtual, valUltimaCompra, precoVenda;
    Controle foco = Controle::Nenhum;

    // "&Pesquisar".
    void Cmd_Ok_Click();
    // Enter in the code box: the search, or "Código Invalido!" on a blank box.
    void Txt_Cod_Prod_Enter();
    void Limpa_Dados();

private:
    bool pesquisa(qint64 codigo, const QDate& de, const QDate& ate);

    Contexto& m_ctx;
};

} // namespace lumivo
