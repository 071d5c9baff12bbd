/*
 * Lists the fiscal receipts of a period, totals the valid ones and shows the items of a receipt on
 * request. Cmd_Ok_Click checks the dates, stores them in m_de and m_ate and loads the list. Only
 * when receipts were found does it call Valor_Liquido_Bruto, which sums the same days in a
 * separate query. DataGrid1_DblClick takes the key of a listed receipt and fills `itens`. The list
 * counts cancelled receipts, the totals do not, so adding up the grid can give more than the
 * labels.
 */
#include "purchases/ConsultaVendasECF.h"

#include "base/BancoDatas.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "purchases/NotaEntrada.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

const QString ZeroVendas = QStringLiteral("0,00");

// Money in the grids has two decimals and no grouping: 1234.5 is shown as "1234,50".
QString dinheiroVendas(const QVariant& v) { return textoDecimalBrasil(Exato::doBanco(v, 2), 2, false); }

} // namespace

ConsultaVendasECF::ConsultaVendasECF(Contexto& ctx, int porPagina) : m_ctx(ctx), m_cupons(porPagina) {
    Lbl_VB = Lbl_VL = Lbl_Desc = ZeroVendas;
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    // Each entry pairs a heading with a field of the query, so the fields named here must stay in
    // the column list set by Cmd_Ok_Click.
    m_cupons.definirColunas({{QStringLiteral("DATA"), QStringLiteral("Data"), Banco::dataExibida},
                             {QStringLiteral("CX"), QStringLiteral("CX"), {}},
                             {QStringLiteral("COO"), QStringLiteral("COO"), {}},
                             {QStringLiteral("Total Cupom"), QStringLiteral("SubTotal"), dinheiroVendas, direita},
                             {QStringLiteral("Total Venda"), QStringLiteral("Valor_Liquido"), dinheiroVendas, direita},
                             {QStringLiteral("Cancelado"), QStringLiteral("Status"), {}}});
}

QStringList ConsultaVendasECF::colunasItens() {
    return {QStringLiteral("CODIGO"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("QD"), QStringLiteral("Valor Venda")};
}

// Zeroes the totals first, so refused dates, a failed read or an empty period leave 0,00 and not
// the sums of an earlier period.
void ConsultaVendasECF::Cmd_Ok_Click() {
    EstadoGlobal& g = *m_ctx.g;
    Lbl_VB = Lbl_VL = Lbl_Desc = ZeroVendas;
    const auto de = NotaEntrada::dataDigitada(dataInicial);
    const auto ate = NotaEntrada::dataDigitada(dataFinal);
    // A refusal empties both dates, even if only one was wrong, and asks for the focus on the
    // first.
    const auto recusa = [&] {
        dataInicial.clear();
        dataFinal.clear();
        foco = Controle::DataInicial;
    };
    if (!de || !ate) {
        m_ctx.msg->erro(QStringLiteral("Favor Informar Datas Validas!"), g.TituloSistema);
        return recusa();
    }
    // Equal dates pass and give a period of one day.
    if (*de > *ate) {
        m_ctx.msg->erro(QStringLiteral("Data Inicial maior que Data Final"), QString());
        return recusa();
    }
    g.RotinaAtual = QStringLiteral("Frm_VendasECF.Cmd_Ok_Click");
    sData_Ini = de->toString(QStringLiteral("dd/MM/yyyy"));
    sData_Fim = ate->toString(QStringLiteral("dd/MM/yyyy"));
    // Kept as dates so that the list and the totals are bound to the same period.
    m_de = *de;
    m_ate = *ate;

    const FonteDados servidor = Funcoes_Genericas::FonteServidor(m_ctx);
    ErroBanco erro;
    const QSqlDatabase db = Banco::conexao(servidor, &erro);
    // Tested before the filter is built, because comoData is given this connection. The empty
    // query replaces the one of the previous period.
    if (!db.isOpen()) {
        m_cupons.definirConsulta({});
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return;
    }
    // Every receipt of the period, cancelled ones too, by day and key: the day's index serves it.
    ConsultaLista c;
    c.fonte = servidor;
    c.colunas = QStringLiteral("Cod_Cupom, Data, CX, COO, SubTotal, Valor_Liquido, Status");
    c.origem = QStringLiteral("Tb_Cupom");
    // BETWEEN includes both ends, so receipts of the first and the last day are listed.
    c.filtro = Banco::comoData(db, QStringLiteral("Data")) + QStringLiteral(" BETWEEN :de AND :ate");
    c.binds = {{QStringLiteral(":de"), m_de}, {QStringLiteral(":ate"), m_ate}};
    c.ordem = QStringLiteral("Data");
    c.chave = QStringLiteral("Cod_Cupom");
    m_cupons.definirConsulta(c);
    // A failed read and an empty period are different outcomes: the first shows the database
    // error, the second a plain notice, and neither goes on to the totals.
    if (!m_cupons.primeira()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, m_cupons.erro());
        return;
    }
    if (m_cupons.linhas() == 0) {
        m_ctx.msg->aviso(QStringLiteral("Não existem cupons fiscais emitidos no período !"), g.TituloSistema,
                         Icone::Informacao);
        return;
    }
    (void)Valor_Liquido_Bruto();
}

// Relies on m_de and m_ate set by Cmd_Ok_Click. On failure it shows the error, returns false and
// leaves the labels alone.
bool ConsultaVendasECF::Valor_Liquido_Bruto() {
    const QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteServidor(m_ctx));
    QSqlQuery q(db);
    // The valid receipts only: neither the cancelled ones nor a row whose Status is empty.
    const bool ok = q.prepare(QStringLiteral("SELECT SUM(SubTotal), SUM(Valor_Liquido) FROM Tb_Cupom WHERE %1 BETWEEN :de AND "
                                             ":ate AND Status = 0")
                                  .arg(Banco::comoData(db, QStringLiteral("Data"))));
    if (ok) {
        q.bindValue(QStringLiteral(":de"), m_de);
        q.bindValue(QStringLiteral(":ate"), m_ate);
    }
    if (!ok || !q.exec() || !q.next()) {
        // With the connection closed, the useful error is the connection's, not the query's.
        Funcoes_Genericas::MostraErroBD(m_ctx, Banco::erroDe(db.isOpen() ? q.lastError() : db.lastError()));
        return false;
    }
    // The net keeps the items' six decimals; shown, like the gross, to the cent.
    const qint64 bruto = Exato::doBanco(q.value(0), 2);
    // Read with six decimals and then rounded to cents: 99.987654 becomes 99987654 and then 9999,
    // shown as "99,99".
    const qint64 liquido = Exato::arredonda(Exato::doBanco(q.value(1), 6), 6, 2);
    Lbl_VB = textoDecimalBrasil(bruto, 2, true);
    Lbl_VL = textoDecimalBrasil(liquido, 2, true);
    // Taken from the two rounded values, so the three labels agree to the cent: a gross of 10000
    // and a net of 9999 leave 1, shown as "0,01".
    Lbl_Desc = textoDecimalBrasil(bruto - liquido, 2, true);
    return true;
}

// Rows outside those loaded are ignored. The receipt is found by Cod_Cupom, which the query reads
// although the grid has no column for it.
void ConsultaVendasECF::DataGrid1_DblClick(int linha) {
    if (linha < 0 || linha >= m_cupons.linhas())
        return;
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_VendasECF.DataGrid1_DblClick");
    const QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteServidor(m_ctx));
    QSqlQuery q(db);
    // Every item of the receipt, cancelled ones included.
    const bool ok = q.prepare(QStringLiteral("SELECT Cod_Produto, Descricao, QD, Valor_Venda FROM Tb_ItemXCupom WHERE "
                                             "Cod_Cupom = :c ORDER BY Id_Item"));
    if (ok)
        q.bindValue(QStringLiteral(":c"), m_cupons.valor(linha, QStringLiteral("Cod_Cupom")).toLongLong());
    if (!ok || !q.exec()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, Banco::erroDe(db.isOpen() ? q.lastError() : db.lastError()));
        return;
    }
    // Emptied only once the query has run, so after an error the items shown before remain.
    itens.clear();
    // The four cells follow colunasItens; the quantity has three decimals, so 1.5 is shown as
    // "1,500".
    while (q.next())
        itens.append({q.value(0).toString(), q.value(1).toString(),
                      textoDecimalBrasil(Exato::doBanco(q.value(2), 3), 3, false), dinheiroVendas(q.value(3))});
}

} // namespace lumivo
