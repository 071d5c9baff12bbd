/*
 * Rebuilds a product's stock for a period from its movements instead of reading a stored balance.
 * Cmd_Ok_Click checks the dates and the code, then pesquisa makes its reads in a fixed order: the
 * product, the sales day sums, the invoice items and the last purchase value. Product and sales
 * come from the local source, the invoices from the one PeriodoEntrada names, so each group has
 * its own connection and date expression. Totals stay in whole thousandths until they become text
 * in the public fields.
 */
#include "purchases/ExtratoProduto.h"

#include "base/BancoDatas.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "purchases/NotaEntrada.h"
#include "purchases/PeriodoEntrada.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

const QString ZeroExtrato = QStringLiteral("0,00");

// Quantities are summed exactly at three decimals (the stock's own) and shown with two.
QString mostra(qint64 milesimos) { return textoDecimalBrasil(Exato::arredonda(milesimos, 3, 2), 2, true); }

// Runs one statement entirely in its constructor. ok turns true only when exec succeeds; otherwise
// erro holds the connection's error if the database is closed, or the query's own if prepare or
// exec failed. Callers must test ok before they step through q.
struct Consulta {
    QSqlQuery q;
    ErroBanco erro;
    bool ok = false;
    Consulta(const QSqlDatabase& db, const QString& sql, const QVariantMap& binds) : q(db) {
        if (!db.isOpen() || !q.prepare(sql)) {
            erro = Banco::erroDe(db.isOpen() ? q.lastError() : db.lastError());
            return;
        }
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
        ok = q.exec();
        if (!ok)
            erro = Banco::erroDe(q.lastError());
    }
};

} // namespace

ExtratoProduto::ExtratoProduto(Contexto& ctx) : m_ctx(ctx) {
    qdInicial = qdCompra = qdAtual = QStringLiteral("0,000");
    qdSaida = valUltimaCompra = precoVenda = ZeroExtrato;
}

void ExtratoProduto::Limpa_Dados() {
    descricao.clear();
    qdInicial = qdCompra = qdSaida = qdAtual = valUltimaCompra = precoVenda = ZeroExtrato;
}

void ExtratoProduto::Txt_Cod_Prod_Enter() {
    if (codigo.trimmed().isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Código Invalido!"), m_ctx.g->TituloSistema);
        return;
    }
    Cmd_Ok_Click();
}

void ExtratoProduto::Cmd_Ok_Click() {
    QDate de, ate;
    const auto r = PeriodoEntrada::verifica(m_ctx, dataInicial, dataFinal, de, ate);
    // Both refusals clear the dates and read nothing, but an incorrect date returns at once with
    // the focus on the first date, while an inverted period goes on to the code formatting below
    // and ends with the focus on the code.
    if (r == PeriodoEntrada::Resultado::Incorreto) {
        dataInicial.clear();
        dataFinal.clear();
        foco = Controle::DataInicial;
        return;
    }
    if (r == PeriodoEntrada::Resultado::Invertido) {
        dataInicial.clear();
        dataFinal.clear();
    } else {
        // A blank or non-numeric code is no product: nothing is read.
        const auto n = digitosInteiro(codigo.trimmed());
        if (!n) {
            m_ctx.msg->erro(QStringLiteral("Código Invalido!"), m_ctx.g->TituloSistema);
            foco = Controle::Codigo;
            return;
        }
        (void)pesquisa(*n, de, ate);
    }
    // A numeric code is shown with fourteen digits, so 123 becomes 00000000000123; a text that
    // does not convert stays as typed.
    if (const auto n = digitosInteiro(codigo.trimmed()))
        codigo = QString::number(*n).rightJustified(14, u'0');
    foco = Controle::Codigo;
}

bool ExtratoProduto::pesquisa(qint64 cod, const QDate& de, const QDate& ate) {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Extrato_Prod.Cmd_Ok_Click");
    const auto falha = [this](const ErroBanco& e) {
        Funcoes_Genericas::MostraErroBD(m_ctx, e);
        return false;
    };
    const QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx));
    Consulta p(local, QStringLiteral("SELECT DESCRICAO, PRECO FROM PRODUTOS WHERE CODIGO = :c"), {{QStringLiteral(":c"), cod}});
    if (!p.ok)
        return falha(p.erro);
    if (!p.q.next()) {
        m_ctx.msg->erro(QStringLiteral("Produto não Cadastrado"), g.TituloSistema);
        Limpa_Dados();
        return false;
    }
    descricao = p.q.value(0).toString();
    precoVenda = textoDecimalBrasil(Exato::doBanco(p.q.value(1), 2), 2, true);

    // The day sums of the sales, before and within the period.
    const QString data60 = Banco::comoData(local, QStringLiteral("Data_Mov"));
    // The WHERE clause stops at the end date and the two CASE sums divide what is left: a sale on
    // the first day belongs to the period, one on the day before to the opening stock.
    Consulta v(local,
               QStringLiteral("SELECT SUM(CASE WHEN %1 < :de THEN QD ELSE 0 END), "
                              "SUM(CASE WHEN %1 BETWEEN :de AND :ate THEN QD ELSE 0 END) FROM Tb_60D "
                              "WHERE Cod_Prod = :c AND %1 <= :ate")
                   .arg(data60),
               {{QStringLiteral(":c"), cod}, {QStringLiteral(":de"), de}, {QStringLiteral(":ate"), ate}});
    if (!v.ok || !v.q.next())
        return falha(v.erro);
    const qint64 vendasAntes = Exato::doBanco(v.q.value(0), 3);
    const qint64 vendasPeriodo = Exato::doBanco(v.q.value(1), 3);

    // The invoice items, each with its own header (number and supplier): NORMAL entries and
    // exits count; "SAÍDA COM CUPOM FISCAL" and cancelled invoices count nowhere.
    const QSqlDatabase compras = Banco::conexao(PeriodoEntrada::fonteCompras(m_ctx));
    const QString dataItem = Banco::comoData(compras, QStringLiteral("i.Data"));
    Consulta e(compras,
               QStringLiteral("SELECT TRIM(h.Tipo), SUM(CASE WHEN %1 < :de THEN i.QD ELSE 0 END), "
                              "SUM(CASE WHEN %1 >= :de THEN i.QD ELSE 0 END) FROM Tb_EntradaXItem i "
                              "JOIN Tb_Entrada h ON h.NF = i.NF AND h.CNPJ = i.CNPJ WHERE i.Codigo = :c AND %1 <= :ate "
                              "AND TRIM(h.Status) = 'NORMAL' AND TRIM(h.Tipo) IN ('ENTRADA', 'SAÍDA') GROUP BY TRIM(h.Tipo)")
                   .arg(dataItem),
               {{QStringLiteral(":c"), cod}, {QStringLiteral(":de"), de}, {QStringLiteral(":ate"), ate}});
    if (!e.ok)
        return falha(e.erro);
    // The query returns one row per invoice type, so a type without items has no row and its
    // totals keep these zeros.
    qint64 entradasAntes = 0, entradasPeriodo = 0, saidasAntes = 0, saidasPeriodo = 0;
    while (e.q.next()) {
        const bool entrada = e.q.value(0).toString() == TipoNotaEntrada::Entrada;
        (entrada ? entradasAntes : saidasAntes) += Exato::doBanco(e.q.value(1), 3);
        (entrada ? entradasPeriodo : saidasPeriodo) += Exato::doBanco(e.q.value(2), 3);
    }
    // The last item of the period, whatever its invoice, gives the last purchase value.
    Consulta u(compras,
               Banco::limitar(QStringLiteral("SELECT i.Valor_Unit FROM Tb_EntradaXItem i WHERE i.Codigo = :c AND %1 BETWEEN "
                                             ":de AND :ate ORDER BY %1 DESC, i.ID_Item DESC")
                                  .arg(dataItem),
                              1),
               {{QStringLiteral(":c"), cod}, {QStringLiteral(":de"), de}, {QStringLiteral(":ate"), ate}});
    if (!u.ok)
        return falha(u.erro);
    // The value is the item's cost per stock unit, as the item entry saves it in Valor_Unit; a
    // period without items shows 0,00.
    valUltimaCompra = u.q.next() ? textoDecimalBrasil(Exato::doBanco(u.q.value(0), 2), 2, true) : ZeroExtrato;

    // With 100 bought, 30 sold and 10 sent out before the period, the opening stock is 60. Then 20
    // bought, 5 sold and 3 sent out give exits of 8 and a final stock of 72.
    const qint64 inicial = entradasAntes - (vendasAntes + saidasAntes);
    const qint64 saidas = vendasPeriodo + saidasPeriodo;
    qdInicial = mostra(inicial);
    qdCompra = mostra(entradasPeriodo);
    qdSaida = mostra(saidas);
    // Computed from the unrounded thousandths, not from the texts above: 0.004 at the start plus
    // 0.004 bought shows 0,00 twice but 0,01 here.
    qdAtual = mostra(inicial + entradasPeriodo - saidas);
    return true;
}

} // namespace lumivo
