/*
 * Lists a supplier's invoices page by page, then reads or sums the items of the one chosen.
 * Command1_Click defines the query and loads the first page, and maisNotas appends further ones to
 * the same texts. DataGrid1_Click stores the invoice in m_escolhida, on which leItens and
 * Command3_Click depend; until then "Calcula ICMS" and "&Calcular" do nothing. Rows leave the
 * class as ready-made texts, so the order of cells must follow the headings given by colunasNotas
 * and colunasItens. Database errors are shown where they occur.
 */
#include "purchases/ConfereNF.h"

#include "base/BancoDatas.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "purchases/NotasPaginadas.h"
#include "purchases/PeriodoEntrada.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

// "#0.00" and its kin: a decimal comma, no grouping; Null as an empty cell.
QString numeroConfere(const QVariant& v, int casas) {
    // The value is held as an integer scaled by `casas`: 1234.5 with two places becomes 123450 and
    // is shown as "1234,50".
    return v.isNull() ? QString() : textoDecimalBrasil(Exato::doBanco(v, casas), casas, false);
}

// A closed connection is reported with its own error, which tells more than the failure of a query
// run on it. On false, `erro` holds what to show.
bool rodarConfere(QSqlQuery& q, const QSqlDatabase& db, const QString& sql, const QVariantMap& binds, ErroBanco& erro) {
    if (!db.isOpen()) {
        erro = Banco::erroDe(db.lastError());
        return false;
    }
    return Banco::executar(q, sql, binds, erro);
}

// Builds the ten cells of an invoice row in the order of colunasNotas. The field names must be
// among the columns Command1_Click selects.
QStringList linhaConfere(const ListaPaginada& l, int i) {
    QStringList linha{l.valor(i, QStringLiteral("NF")).toString(),
                      l.valor(i, QStringLiteral("CNPJ")).toString(),
                      Banco::dataExibida(l.valor(i, QStringLiteral("Data")))};
    for (const char* campo : {"Valor_NF", "b_Calculo", "V_ICMS", "b_CalculoIF", "IF", "IPI", "Frete"})
        linha << numeroConfere(l.valor(i, QLatin1String(campo)), 2);
    return linha;
}

} // namespace

ConfereNF::ConfereNF(Contexto& ctx, int porPagina) : m_ctx(ctx), m_lista(porPagina) {}

QStringList ConfereNF::colunasNotas() {
    return {QStringLiteral("NF"),        QStringLiteral("CNPJ Fornecedor"), QStringLiteral("Data NF"),
            QStringLiteral("Valor Doc"), QStringLiteral("Base Cal ICMS"),   QStringLiteral("Valor ICMS"),
            QStringLiteral("Base Cal ICMS Sub"), QStringLiteral("Valor ICMS Sub"), QStringLiteral("Valor IPI"),
            QStringLiteral("Frete")};
}

// Seventeen headings, in the order of the columns leItens selects; a change in one needs the same
// change in the other.
QStringList ConfereNF::colunasItens() {
    return {QStringLiteral("NF"),          QStringLiteral("ID"),           QStringLiteral("Código"),
            QStringLiteral("Descrição"),   QStringLiteral("CST"),          QStringLiteral("CFOP"),
            QStringLiteral("QD"),          QStringLiteral("Vlr Item NF"),  QStringLiteral("Valor Total"),
            QStringLiteral("Base Calc. ICMS"), QStringLiteral("Valor ICMS"), QStringLiteral("Valor IPI"),
            QStringLiteral("ICMS Compra"), QStringLiteral("BC ICMS ST"),   QStringLiteral("Aliquota ICMS ST"),
            QStringLiteral("Valor ICMS ST"), QStringLiteral("IPI Compra")};
}

void ConfereNF::Command1_Click() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Conf_NF.Command1_Click");
    // By day and row key, a page at a time: the supplier's index by day serves it.
    ConsultaLista c;
    c.fonte = PeriodoEntrada::fonteCompras(m_ctx);
    c.colunas = QStringLiteral("NF, CNPJ, Data, Valor_NF, b_Calculo, V_ICMS, b_CalculoIF, IF, IPI, Frete");
    c.origem = QStringLiteral("Tb_Entrada");
    c.filtro = QStringLiteral("CNPJ = :cnpj");
    c.binds = {{QStringLiteral(":cnpj"), cnpj.trimmed()}};
    // Several invoices can share a day, so the row key settles their order and pages follow each
    // other without a tie.
    c.ordem = QStringLiteral("Data");
    c.chave = QStringLiteral("ID_Entrada");
    m_lista.definirConsulta(c);
    notas.clear();
    // The row chosen belonged to the previous listing; forgetting it keeps the item commands idle
    // until a row of the new one is clicked.
    m_escolhida.reset();
    // False means the read failed. A supplier with no invoices is no error: the listing just stays
    // empty.
    if (!m_lista.primeira()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, m_lista.erro());
        return;
    }
    copiaNotas(m_lista, notas, linhaConfere);
}

// Adds to `notas` without touching the rows already there, so grid row numbers keep matching those
// of m_lista.
void ConfereNF::maisNotas() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Conf_NF.DataGrid1_Scroll");
    if (!paginaSeguinte(m_lista, notas, linhaConfere))
        Funcoes_Genericas::MostraErroBD(m_ctx, m_lista.erro());
}

void ConfereNF::DataGrid1_Click(int linha) {
    // A click outside the rows read so far is ignored and the earlier choice stays.
    if (linha < 0 || linha >= m_lista.linhas())
        return;
    // Number and supplier are kept together, since two suppliers can use the same invoice number.
    // The CNPJ comes from the row, not the box, so typing another one later does not change the
    // chosen invoice.
    m_escolhida = Nota{m_lista.valor(linha, QStringLiteral("NF")).toLongLong(),
                       m_lista.valor(linha, QStringLiteral("CNPJ")).toString()};
    (void)leItens();
}

void ConfereNF::Command2_Click() {
    if (m_escolhida)
        (void)leItens();
}

// Needs m_escolhida to be set, as it is read without a test; both callers see to that. Returns
// false once the error has been shown.
bool ConfereNF::leItens() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Conf_NF.DataGrid1_Click");
    const QSqlDatabase db = Banco::conexao(PeriodoEntrada::fonteCompras(m_ctx));
    QSqlQuery q(db);
    ErroBanco erro;
    if (!rodarConfere(q, db,
                      QStringLiteral("SELECT NF, N_Item, Codigo, Descricao, CST, CFOP, QD_Item_NF, Vlr_Item_NF, "
                                     "Valor_Total, B_Calc_ICMS, Valor_ICMS, Valor_IPI, ST_Compra, B_Calc_ICMS_ST, "
                                     "ST_ICMS_ST, Valor_ICMS_ST, ST_IPI FROM Tb_EntradaXItem WHERE CNPJ = :cnpj AND "
                                     "NF = :nf ORDER BY N_Item, ID_Item"),
                      {{QStringLiteral(":cnpj"), m_escolhida->cnpj}, {QStringLiteral(":nf"), m_escolhida->nf}}, erro)) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return false;
    }
    // Cleared only after the query has succeeded, so a failed read leaves the previous items and
    // caption in place.
    itens.clear();
    while (q.next()) {
        const QString cst = q.value(4).toString().trimmed();
        // A CST that reads as a number is padded to three digits, so "10" becomes "010"; other
        // text is shown trimmed, as stored.
        const auto n = digitosInteiro(cst);
        QStringList linha{q.value(0).toString(),
                          q.value(1).isNull() ? QString() : QString::number(q.value(1).toInt()).rightJustified(3, u'0'),
                          q.value(2).toString(),
                          q.value(3).toString(),
                          n ? QString::number(*n).rightJustified(3, u'0') : cst,
                          q.value(5).toString(),
                          numeroConfere(q.value(6), 3),
                          numeroConfere(q.value(7), 6)};
        // Columns 8 to 16 of the SELECT are the nine amounts from Valor_Total to ST_IPI.
        for (int i = 8; i <= 16; ++i)
            linha << numeroConfere(q.value(i), 2);
        itens.append(linha);
    }
    legendaItens = QString::number(itens.size()) + QStringLiteral("  Cadastrados na NF");
    return true;
}

// The sums are made by the database over the stored items, not from the texts in the grid, so they
// do not depend on what was last listed.
void ConfereNF::Command3_Click() {
    if (!m_escolhida)
        return;
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Conf_NF.Command3_Click");
    const QSqlDatabase db = Banco::conexao(PeriodoEntrada::fonteCompras(m_ctx));
    QSqlQuery q(db);
    ErroBanco erro;
    if (!rodarConfere(q, db,
                      QStringLiteral("SELECT SUM(Valor_Total), SUM(B_Calc_ICMS), SUM(Valor_ICMS) FROM Tb_EntradaXItem "
                                     "WHERE CNPJ = :cnpj AND NF = :nf"),
                      {{QStringLiteral(":cnpj"), m_escolhida->cnpj}, {QStringLiteral(":nf"), m_escolhida->nf}}, erro) ||
        !q.next()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return;
    }
    // Reads from the query's current row, so `q` must stay on the single row the SUM returns until
    // the box text is built.
    const auto soma = [&q](int i) { return textoDecimalBrasil(Exato::doBanco(q.value(i), 2), 2, false); };
    m_ctx.msg->mostrar({QString(),
                        QStringLiteral("Valor Total dos Produtos = ") + soma(0) +
                            QStringLiteral("\r\nValor Total da Base de Calculo = ") + soma(1) +
                            QStringLiteral("\r\nValor Total do ICMS = ") + soma(2),
                        Icone::Nenhum, Botoes::Ok, 1});
}

} // namespace lumivo
