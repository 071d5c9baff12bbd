/*
 * Runs the invoice summary search and keeps what its window shows. A search resets the totals,
 * checks the type and then the period, loads the first page of invoices, sums the NORMAL ones and,
 * for the incoming type, subtracts the exits to get a balance. A failure at one of these steps
 * returns early and leaves what was already set. Amounts are held as whole cents and become text
 * only for display. maisNotas() continues the query that the last search defined in m_notas.
 */
#include "purchases/ResumoNotas.h"

#include "base/BancoDatas.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "purchases/NotaEntrada.h"
#include "purchases/NotasPaginadas.h"
#include "purchases/PeriodoEntrada.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

const QString ZeroResumo = QStringLiteral("0,00");

QString valorResumo(qint64 centavos) { return textoDecimalBrasil(centavos, 2, true); }

// A connection that did not open reports its own error in place of running the statement, so
// callers handle both failures through `erro`.
bool rodarResumo(QSqlQuery& q, const QSqlDatabase& db, const QString& sql, const QVariantMap& binds, ErroBanco& erro) {
    if (!db.isOpen()) {
        erro = Banco::erroDe(db.lastError());
        return false;
    }
    return Banco::executar(q, sql, binds, erro);
}

QString numeroResumo(const QVariant& v) { return textoDecimalBrasil(Exato::doBanco(v, 2), 2, false); }

// The order of these values must match colunas(), and the window right-aligns columns 3 to 5 by
// position.
QStringList linhaResumo(const ListaPaginada& l, int i) {
    const auto v = [&](const char* campo) { return l.valor(i, QLatin1String(campo)); };
    return {v("NF").toString(),        v("CNPJ").toString(),   Banco::dataExibida(v("Data")),
            numeroResumo(v("V_ICMS")), numeroResumo(v("IPI")), numeroResumo(v("Valor_NF")),
            v("Status").toString()};
}

} // namespace

ResumoNotas::ResumoNotas(Contexto& ctx, int porPagina) : m_ctx(ctx), m_notas(porPagina) {
    totalEntrada = totalSaidas = saldo = ZeroResumo;
}

QStringList ResumoNotas::tipos() { return NotaEntrada::tipos(); }

QStringList ResumoNotas::colunas() {
    return {QStringLiteral("NF"),  QStringLiteral("CNPJ"),     QStringLiteral("DATA"),  QStringLiteral("ICMS"),
            QStringLiteral("IPI"), QStringLiteral("VALOR NF"), QStringLiteral("STATUS")};
}

void ResumoNotas::Cmd_Ok_Click() {
    EstadoGlobal& g = *m_ctx.g;
    // Cleared before the checks, so a refused search does not leave the previous totals on
    // display.
    totalEntrada = totalSaidas = saldo = ZeroResumo;
    if (tipo.trimmed().isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Favor Selecionar tipo de entrada !"), g.TituloSistema);
        foco = Controle::Tipo;
        return;
    }
    QDate de, ate;
    if (PeriodoEntrada::verifica(m_ctx, dataInicial, dataFinal, de, ate) != PeriodoEntrada::Resultado::Valido) {
        // Both boxes are emptied even when only one date was wrong, and the focus returns to the
        // first.
        dataInicial.clear();
        dataFinal.clear();
        foco = Controle::DataInicial;
        return;
    }
    g.RotinaAtual = QStringLiteral("Frm_NF.Cmd_Ok_Click");
    const QString t = tipo.trimmed();
    // Serves the list and the NORMAL total. The exit queries bind their own pair of dates, as
    // their SQL has no :t.
    const QVariantMap periodo{{QStringLiteral(":de"), de}, {QStringLiteral(":ate"), ate}, {QStringLiteral(":t"), t}};
    const QSqlDatabase compras = Banco::conexao(PeriodoEntrada::fonteCompras(m_ctx));
    const QString dataNota = Banco::comoData(compras, QStringLiteral("Data"));
    ErroBanco erro;

    // Every invoice of the type in the period, whatever its status, by day and row key: a page now,
    // the next ones as the grid scrolls (the type's index by day serves it).
    ConsultaLista c;
    c.fonte = PeriodoEntrada::fonteCompras(m_ctx);
    c.colunas = QStringLiteral("NF, CNPJ, Data, V_ICMS, IPI, Valor_NF, Status");
    c.origem = QStringLiteral("Tb_Entrada");
    c.filtro = dataNota + QStringLiteral(" BETWEEN :de AND :ate AND Tipo = :t");
    c.binds = periodo;
    c.ordem = QStringLiteral("Data");
    c.chave = QStringLiteral("ID_Entrada");
    m_notas.definirConsulta(c);
    // Must be emptied before copiaNotas(), which starts at the number of rows already held: with
    // 50 old rows left here, a new page of 50 would add nothing.
    notas.clear();
    if (!m_notas.primeira()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, m_notas.erro());
        return;
    }
    copiaNotas(m_notas, notas, linhaResumo);

    // The NORMAL invoices' total.
    QSqlQuery s(compras);
    // Same period and type as the list, but NORMAL invoices only, so the total can be lower than
    // the sum of the rows shown.
    if (!rodarResumo(s, compras,
                     QStringLiteral("SELECT SUM(Valor_NF) FROM Tb_Entrada WHERE %1 BETWEEN :de AND :ate AND "
                                    "TRIM(Status) = 'NORMAL' AND Tipo = :t")
                         .arg(dataNota),
                     periodo, erro) ||
        !s.next()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return;
    }
    qint64 entrada = 0;
    // SUM over no rows still returns one row, holding NULL, so an empty period arrives here and
    // not as an error. The same notice appears when invoices are listed but none is NORMAL; the
    // entry total is then zero and the search goes on.
    if (s.value(0).isNull())
        m_ctx.msg->aviso(QStringLiteral("Não existe NF Cadastrada no Período!"), g.TituloSistema, Icone::Informacao);
    else
        entrada = Exato::doBanco(s.value(0), 2);
    totalEntrada = valorResumo(entrada);

    if (t == TipoNotaEntrada::Entrada) {
        // What went out: the sales' net day sums and the NORMAL outgoing invoices' items.
        const QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx));
        QSqlQuery v(local);
        if (!rodarResumo(v, local,
                         QStringLiteral("SELECT SUM(Val_Liq) FROM Tb_60D WHERE %1 BETWEEN :de AND :ate")
                             .arg(Banco::comoData(local, QStringLiteral("Data_Mov"))),
                         {{QStringLiteral(":de"), de}, {QStringLiteral(":ate"), ate}}, erro) ||
            !v.next()) {
            Funcoes_Genericas::MostraErroBD(m_ctx, erro);
            return;
        }
        QSqlQuery i(compras);
        // Number and CNPJ are both needed in the join, since two suppliers may use the same
        // invoice number. The period is tested on the item's date, not on the header's.
        if (!rodarResumo(i, compras,
                         QStringLiteral("SELECT SUM(i.Valor_Total) FROM Tb_EntradaXItem i JOIN Tb_Entrada h ON h.NF = i.NF "
                                        "AND h.CNPJ = i.CNPJ WHERE %1 BETWEEN :de AND :ate AND TRIM(h.Tipo) = 'SAÍDA' AND "
                                        "TRIM(h.Status) = 'NORMAL'")
                             .arg(Banco::comoData(compras, QStringLiteral("i.Data"))),
                         {{QStringLiteral(":de"), de}, {QStringLiteral(":ate"), ate}}, erro) ||
            !i.next()) {
            Funcoes_Genericas::MostraErroBD(m_ctx, erro);
            return;
        }
        // The day sums keep six decimals; the exits are shown and balanced in cents.
        const qint64 saidas = Exato::doBanco(v.value(0), 2) + Exato::doBanco(i.value(0), 2);
        totalSaidas = valorResumo(saidas);
        // In cents: entries of 150000 and exits of 180000 give -30000, shown in dark red.
        m_saldo = entrada - saidas;
    } else {
        totalSaidas = ZeroResumo;
        saldo = ZeroResumo;
    }
    // For the other types m_saldo was not recalculated, so the colour still follows the last
    // balance computed; zero counts as blue.
    corSaldo = m_saldo >= 0 ? AzulEscuro : VermelhoEscuro;
    // With no invoice listed, the balance text stays at the zero set at the start.
    if (t == TipoNotaEntrada::Entrada && !notas.isEmpty())
        saldo = valorResumo(m_saldo);
    foco = Controle::DataInicial;
}

void ResumoNotas::maisNotas() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_NF.DataGrid1_Scroll");
    // After a failed read the rows already held remain in place.
    if (!paginaSeguinte(m_notas, notas, linhaResumo))
        Funcoes_Genericas::MostraErroBD(m_ctx, m_notas.erro());
}

} // namespace lumivo
