#pragma once
// The issued-receipts query (Frm_VendasECF) without its widgets: the server's receipts
// (Tb_Cupom) of a typed period, cancelled ones included, read a page at a time by day and key;
// the gross and net totals of the valid receipts (Status 0); the items of a chosen receipt. It reads
// the server whatever the network mode, through connections of its own. Nothing is written.

#include "base/ListaPaginada.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace lumivo {

struct Contexto;

class ConsultaVendasECF {
public:
    explicit ConsultaVendasECF(Contexto& ctx, int porPagina = 50);

    QString legenda() const { return QStringLiteral(" Vendas ECF"); }
    enum class Controle { Nenhum, DataInicial };

    QString dataInicial, dataFinal; // typed digits, ddmmyyyy
    // The period of the last accepted search, as typed (dd/mm/yyyy).
    QString sData_Ini, sData_Fim;
    // "Total Cupom:", "Total Venda.:" and the hidden "Desc.:".
    QString Lbl_VB, Lbl_VL, Lbl_Desc;
    Controle foco = Controle::Nenhum;

    // The receipts: DATA, CX, COO, Total Cupom, Total Venda, Cancelado.
    ListaPaginada& cupons() { return m_cupons; }
    // The items of the receipt chosen last: CODIGO, DESCRIÇÃO, QD, Valor Venda.
    static QStringList colunasItens();
    QList<QStringList> itens;

    // "&Pesquisar".
    void Cmd_Ok_Click();
    // The two totals of the period in sData_Ini and sData_Fim, read in one pass.
    [[nodiscard]] bool Valor_Liquido_Bruto();
    // A double-click on the listing's row `linha`: its items. Nothing without a row there.
    void DataGrid1_DblClick(int linha);

private:
    Contexto& m_ctx;
    ListaPaginada m_cupons;
    QDate m_de, m_ate;
};

} // namespace lumivo
