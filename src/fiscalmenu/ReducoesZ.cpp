/*
 * Loads one serial's Z reductions for a period into memory and lets the user step through them.
 * Selecting fills the list once; each step only moves the position and then rebuilds the whole
 * screen, reading the two totalizer grids afresh for the current reduction. The data source
 * obtained by the selection is kept for those later reads, so the selection has to succeed before
 * a reduction can be shown. Errors are left as text for the window to fetch.
 */
#include "fiscalmenu/ReducoesZ.h"

#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/NumeroBrasil.h"
#include "base/Relogio.h"

namespace lumivo {

using ArquivoFiscal::Chave;
using ArquivoFiscal::LeitorPeriodo;
using ArquivoFiscal::Linha;
using ArquivoFiscal::numeroDe;

// The default source captures this, so a copied object would still call back into the one it was
// copied from. Replace origem before selecting to read from elsewhere.
Frm_RZLogica::Frm_RZLogica(Contexto& ctx) : m_ctx(ctx) {
    origem = [this] { return ArquivoFiscal::origemPeriodo(m_ctx); };
}

QString Frm_RZLogica::serieInicial() const { return m_ctx.g->NumeroSerieECF.trimmed(); }

QDate Frm_RZLogica::inicioInicial() const {
    const QDate hoje = m_ctx.relogio ? m_ctx.relogio->hoje() : QDate::currentDate();
    return QDate(hoje.year(), hoje.month(), 1);
}

// Going one month on and one day back finds the month's length without a table: 1 February leads
// to 1 March, then to 28 or 29 February.
QDate Frm_RZLogica::fimInicial() const { return inicioInicial().addMonths(1).addDays(-1); }

// The amount is handled as whole cents. 1234567.8 is 123456780, whose integer part 1234567 gets
// dots every three digits from the right, giving 1.234.567,80. Padding to four digits makes 5
// cents read 0.000,05. The sign is taken off first because -5 / 100 is 0 and would lose it.
QString Frm_RZLogica::formatoMoeda(const QVariant& valor) {
    if (valor.isNull() || valor.toString().trimmed().isEmpty())
        return {};
    const qint64 c = Exato::doBanco(valor, 2);
    const qint64 a = c < 0 ? -c : c;
    QString inteiro = QString::number(a / 100).rightJustified(4, u'0');
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    return (c < 0 ? QStringLiteral("-") : QString()) + inteiro + u',' + QString::number(a % 100).rightJustified(2, u'0');
}

// "12" at width 4 becomes "0012". Longer numbers are not cut, and text that is not a plain number
// is shown as it stands.
QString Frm_RZLogica::formatoZeros(const QVariant& valor, int largura) {
    const QString t = valor.toString().trimmed();
    const auto n = digitosInteiro(QStringView(t));
    return n ? QString::number(*n).rightJustified(largura, u'0') : valor.toString();
}

QString Frm_RZLogica::formatoData(const QVariant& valor) {
    if (valor.isNull())
        return {};
    QDate d = valor.toDate();
    // Values that QVariant cannot convert are tried as ISO text; the first ten characters drop any
    // time part. What still is no date is shown unchanged.
    if (!d.isValid())
        d = QDate::fromString(valor.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : valor.toString();
}

bool Frm_RZLogica::selecionar(const QString& serie, const QDate& inicio, const QDate& fim) {
    m_reducoes.clear();
    m_posicao = -1;
    m_tela = {};
    m_erro.clear();
    const auto o = origem();
    if (!o.origem) {
        m_erro = o.erro;
        return false;
    }
    m_origem = o.origem;
    // The ORDER BY and the key both treat Z as a number, so 9 comes before 10 even though the
    // column may hold text.
    LeitorPeriodo r(*m_origem,
                    {QStringLiteral("SELECT Serie_IF, Data_Z, Data_Mov, Z, CX, COO_Fin, GT_Inicial, GT, VB, CRO FROM Tb_Z "
                                    "WHERE Serie_IF = :serie AND Data_Mov BETWEEN :ini AND :fim ORDER BY CAST(Z AS INTEGER)"),
                     {{QStringLiteral(":serie"), serie.trimmed()}, {QStringLiteral(":ini"), inicio}, {QStringLiteral(":fim"), fim}},
                     [](const Linha& x) { return Chave{numeroDe(x, "Z")}; }});
    if (!r.abrir()) {
        m_erro = r.erro();
        return false;
    }
    while (r.proximo())
        m_reducoes.push_back(r.registro().copia());
    // The loop ends the same way on the last row and on a failure, so the error is checked
    // afterwards and a partial list is discarded.
    if (!r.erro().isEmpty()) {
        m_erro = r.erro();
        m_reducoes.clear();
        return false;
    }
    // With no rows, position 0 equals quantidade(), which mostrar treats as past the end: an empty
    // screen and success.
    m_posicao = 0;
    return mostrar();
}

bool Frm_RZLogica::Command1_Click() {
    if (m_posicao >= 0)
        --m_posicao;
    return mostrar();
}

// With three reductions the positions 0 to 2 show data and 3 is the empty end; further presses
// stay at 3.
bool Frm_RZLogica::Command2_Click() {
    if (m_posicao < quantidade())
        ++m_posicao;
    return mostrar();
}

// Needs a position inside the list and a stored source, which mostrar and selecionar ensure. Rows
// read before a failure stay in linhas, so the caller has to discard them.
bool Frm_RZLogica::lerGrade(const QString& sql, const char* colunaData, const char* colunaTexto, const char* colunaValor,
                            QList<std::array<QString, 3>>& linhas) {
    const Linha& z = m_reducoes[static_cast<size_t>(m_posicao)];
    LeitorPeriodo r(*m_origem, {sql,
                                {{QStringLiteral(":serie"), z.valor("Serie_IF")}, {QStringLiteral(":z"), numeroDe(z, "Z")}},
                                [](const Linha& x) { return Chave{numeroDe(x, "Z")}; }});
    if (!r.abrir()) {
        m_erro = r.erro();
        return false;
    }
    while (r.proximo()) {
        const Linha& x = r.registro();
        linhas.append({formatoData(x.valor(colunaData)), x.valor(colunaTexto).toString(), formatoMoeda(x.valor(colunaValor))});
    }
    if (!r.erro().isEmpty()) {
        m_erro = r.erro();
        return false;
    }
    return true;
}

bool Frm_RZLogica::mostrar() {
    m_tela = {};
    m_erro.clear();
    if (m_posicao < 0 || m_posicao >= quantidade())
        return true;
    const Linha& z = m_reducoes[static_cast<size_t>(m_posicao)];
    auto& c = m_tela.caixas;
    // Index n feeds box Text(n+1), so the order follows the boxes and not the SELECT.
    c[0] = formatoZeros(z.valor("Serie_IF"), 20);
    c[1] = formatoData(z.valor("Data_Z"));
    c[2] = formatoData(z.valor("Data_Mov"));
    c[3] = formatoZeros(z.valor("Z"), 4);
    c[4] = formatoZeros(z.valor("CX"), 3);
    c[5] = formatoZeros(z.valor("COO_Fin"), 6);
    c[6] = formatoMoeda(z.valor("GT"));
    c[7] = formatoMoeda(z.valor("VB"));
    c[8] = formatoMoeda(z.valor("GT_Inicial"));
    c[9] = formatoZeros(z.valor("CRO"), 3);
    // The second grid is not read when the first fails.
    const bool ok = lerGrade(QStringLiteral("SELECT ID, Z, Data_Z, ST_IF, VT_A FROM Tb_60A WHERE Serie_IF = :serie AND "
                                            "CAST(Z AS INTEGER) = :z ORDER BY CAST(Z AS INTEGER), ID"),
                             "Data_Z", "ST_IF", "VT_A", m_tela.totalizadoresFiscais) &&
                    lerGrade(QStringLiteral("SELECT ID_Totalizador, Z, Data_Z, Totalizador, Valor FROM Tb_Totalizadores "
                                            "WHERE NFiscal = :serie AND CAST(Z AS INTEGER) = :z ORDER BY CAST(Z AS INTEGER), "
                                            "ID_Totalizador"),
                             "Data_Z", "Totalizador", "Valor", m_tela.totalizadoresNaoFiscais);
    // The boxes are already filled at this point; clearing everything avoids showing a reduction
    // without its totalizers.
    if (!ok) {
        const QString erro = m_erro;
        m_tela = {};
        m_erro = erro;
    }
    return ok;
}

} // namespace lumivo
