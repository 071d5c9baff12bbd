/*
 * Adds up the month's model-2 invoice items per day and rate, merges those rows with the
 * hand-typed ones into record 61 lines, then sums the same items per month, product and rate for
 * 61R. The day rows pass through a staging table: Monta_Tb_61 fills it and Registro_61 reads it
 * back, so the first has to commit before the second starts. 61R skips the staging and goes from
 * its query through a sorted map straight to the writer. Steps report failure by returning false
 * with a message, after giving up the writer they share. Money, quantities and rates are handled
 * as scaled integers or decimals, not floating point.
 */
#include "sintegra/Registro61.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "fiscalmenu/LeituraPeriodo.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <optional>
#include <vector>

namespace lumivo::Sintegra {

namespace {

using ArquivoFiscal::Campo;
using ArquivoFiscal::EscritorArquivoFiscal;
using ArquivoFiscal::LayoutRegistro;
using ArquivoFiscal::Valor;
using T = ArquivoFiscal::TipoCampo;
constexpr auto X61 = ArquivoFiscal::Preenchimento::BrancosDireita;
constexpr auto N61 = ArquivoFiscal::Preenchimento::ZerosEsquerda;

// Each field gives its name, start, width, type and fill. A start plus its width is the next start
// (31 + 8 = 39), and the last field ends at 126, so widening one field means moving those after
// it. valoresLinha supplies its values in this same order.
const LayoutRegistro kR61{"61",
                          126,
                          {{"tipo", 1, 2, T::Texto, X61},
                           {"brancos", 3, 28, T::Texto, X61},
                           {"data de emissão", 31, 8, T::Data, N61},
                           {"modelo", 39, 2, T::Texto, X61},
                           {"série e subsérie", 41, 5, T::Texto, X61},
                           {"número inicial", 46, 6, T::Contador, N61},
                           {"número final", 52, 6, T::Contador, N61},
                           {"valor total", 58, 13, T::Dinheiro, N61},
                           {"base de cálculo do ICMS", 71, 13, T::Dinheiro, N61},
                           {"valor do ICMS", 84, 12, T::Dinheiro, N61},
                           {"isenta ou não tributada", 96, 13, T::Dinheiro, N61},
                           {"outras", 109, 13, T::Dinheiro, N61},
                           {"alíquota", 122, 4, T::Contador, N61},
                           {"branco", 126, 1, T::Texto, X61}}};

// Record 61R in the public layout: the product code is a text field.
const LayoutRegistro kR61R{"61R",
                           126,
                           {{"tipo", 1, 3, T::Texto, X61},
                            {"mês e ano", 4, 6, T::Contador, N61},
                            {"código do produto", 10, 14, T::Texto, X61},
                            {"quantidade", 24, 13, T::Quantidade, N61},
                            {"valor bruto", 37, 16, T::Dinheiro, N61},
                            {"base de cálculo do ICMS", 53, 16, T::Dinheiro, N61},
                            {"alíquota", 69, 4, T::Contador, N61},
                            {"brancos", 73, 54, T::Texto, X61}}};

// The rates the system knows, in the order their rows are written; other rates follow, lowest first.
const int kTaxasConhecidas[] = {3, 7, 12, 17, 25, 19};

// The INSERT in Monta_Tb_61 spells this table name out instead of using the constant, so a rename
// has to touch both.
const QString kStaging = QStringLiteral("Tb_61_Sintegra");

QString textoBanco(const QSqlError& e) { return e.text(); }

// One row of either day table, computed or typed, since both are read with the same columns.
struct LinhaDia {
    QDate dia;
    qint64 nfIni = 0;
    qint64 nfFim = 0;
    QString cf;
    Dinheiro total, bc, icms, iff, outras;
    // The rate in percent, written to the file in hundredths.
    Decimal st;
};

// Reads by position, so the indexes 0 to 9 are tied to the column order of the SELECT in
// LeitorDia::abrir. Changing one without the other would put amounts in the wrong fields.
std::optional<LinhaDia> lerLinha(const QSqlQuery& q) {
    LinhaDia l;
    l.dia = q.value(0).toDate();
    l.nfIni = q.value(1).toLongLong();
    l.nfFim = q.value(2).toLongLong();
    l.cf = q.value(3).toString();
    l.total = Dinheiro::centavos(Exato::doBanco(q.value(4), 2));
    l.bc = Dinheiro::centavos(Exato::doBanco(q.value(5), 2));
    // A rate that cannot be converted counts as 0 and does not stop the run.
    l.st = Decimal::deVariant(q.value(6)).value_or(Decimal());
    l.icms = Dinheiro::centavos(Exato::doBanco(q.value(7), 2));
    l.iff = Dinheiro::centavos(Exato::doBanco(q.value(8), 2));
    l.outras = Dinheiro::centavos(Exato::doBanco(q.value(9), 2));
    // The date is the one value a row cannot do without: the merge in Registro_61 compares days to
    // choose the next line.
    if (!l.dia.isValid())
        return std::nullopt;
    return l;
}

// Returns 14 values, one for each field of kR61 and in its order. A rate of 18 goes out as 1800,
// because arredondado(2) gives hundredths.
std::vector<Valor> valoresLinha(const LinhaDia& l) {
    // A day covered by fiscal receipts is reported with zero amounts and rate.
    const bool coberto = l.cf.trimmed() == QLatin1String("SIM");
    // This can only concern typed rows, as Monta_Tb_61 stores 'NÃO' in all of its own. The date
    // and the number range are still written for such a day.
    const Dinheiro zero;
    return {QStringLiteral("61"),
            std::monostate{},
            l.dia,
            QStringLiteral("02"),
            std::monostate{},
            l.nfIni,
            l.nfFim,
            coberto ? zero : l.total,
            coberto ? zero : l.bc,
            coberto ? zero : l.icms,
            coberto ? zero : l.iff,
            coberto ? zero : l.outras,
            coberto ? qint64{0} : l.st.arredondado(2),
            std::monostate{}};
}

// The rows of one table of the period, in day order, read as they are asked for.
class LeitorDia {
public:
    // Runs the query and already loads the first row, so atual() can be asked right after a
    // successful call. An empty table is a success with no current row.
    bool abrir(const QSqlDatabase& db, const QString& tabela, const QDate& inicio, const QDate& fim, QString& erro) {
        m_q = QSqlQuery(db);
        m_q.setForwardOnly(true);
        // A table name cannot be a bound value, so it is placed in the text; the callers pass one
        // of two fixed names. The order by Data_Mov is what the merge in Registro_61 relies on.
        const QString sql = QStringLiteral("SELECT Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, Valor_ICMS, IFF, Outras "
                                           "FROM %1 WHERE Data_Mov BETWEEN :i AND :f ORDER BY Data_Mov, Cod_61")
                                .arg(tabela);
        if (!m_q.prepare(sql)) {
            erro = textoBanco(m_q.lastError());
            return false;
        }
        m_q.bindValue(QStringLiteral(":i"), inicio);
        m_q.bindValue(QStringLiteral(":f"), fim);
        if (!m_q.exec()) {
            erro = textoBanco(m_q.lastError());
            return false;
        }
        return avancar(erro);
    }
    // Has three outcomes: true with a row in atual(), true with atual() empty at the end of the
    // data, and false with `erro` filled.
    bool avancar(QString& erro) {
        m_atual.reset();
        if (!m_q.next()) {
            // next() returns false both at the end and on a read error. Without this test a broken
            // read would pass for a short table and lines would be missing from the file.
            if (m_q.lastError().isValid()) {
                erro = textoBanco(m_q.lastError());
                return false;
            }
            return true;
        }
        m_atual = lerLinha(m_q);
        if (!m_atual) {
            erro = QStringLiteral("linha sem data em Tb_61");
            return false;
        }
        return true;
    }
    const std::optional<LinhaDia>& atual() const { return m_atual; }

private:
    QSqlQuery m_q;
    // Empty before abrir, after the last row and after a failure.
    std::optional<LinhaDia> m_atual;
};

QString falhaBanco(const QString& detalhe) {
    return QStringLiteral("Registro 61: erro no banco de dados.\r\n") + detalhe;
}

} // namespace

const ArquivoFiscal::LayoutRegistro& LayoutRegistro61() { return kR61; }

// Deletes all rows, not just those of the period, which is right for a table that holds one run at
// a time.
bool Limpa_Tb_61(Contexto& ctx) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx), &e);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("DELETE FROM ") + kStaging);
}

// Works in two stages: the items are first summed in memory per day, then written to the local
// staging table, one row per day and positive rate.
bool Monta_Tb_61(Contexto& ctx, EscritorArquivoFiscal& arq, const ArquivoFiscal::OrigemPeriodo& origem,
                 const QDate& inicio, const QDate& fim, qint64& totalRegistros61, QString& mensagem) {
    totalRegistros61 = 0;
    // Returns false so that a failing step can leave with `return falhar(...)`, having set the
    // message, emptied the staging and given up the writer in one go.
    auto falhar = [&](const QString& m) {
        mensagem = m;
        (void)Limpa_Tb_61(ctx);
        arq.descartar();
        return false;
    };
    // Must come first: Registro_61 picks staging rows by date alone, so leftovers of an earlier
    // run over the same month would be written again beside the new ones.
    if (!Limpa_Tb_61(ctx))
        return falhar(falhaBanco(QStringLiteral("Tb_61_Sintegra não pôde ser esvaziada")));

    ErroBanco e;
    QSqlDatabase notas = Banco::conexao(FonteNotasModelo2(origem), &e);
    if (!notas.isOpen())
        return falhar(falhaBanco(e.descricao));

    // Day by day: its first and last number and the sums of its valid items per rate.
    struct Dia {
        // The lowest and highest invoice numbers over all rates of the day.
        qint64 nfIni = 0, nfFim = 0;
        // `total` takes in all rates, while `isento` takes the items whose rate is 0.
        Dinheiro total, isento;
        std::map<Decimal, Dinheiro> bases; // rate -> base, rate 0 excluded
    };
    std::map<QDate, Dia> dias;
    {
        QSqlQuery q(notas);
        q.setForwardOnly(true);
        // The grouping is by day and rate, so a day can come back as several rows, each with its
        // own number range. The loop below joins them into one Dia.
        if (!q.prepare(QStringLiteral("SELECT Data, ST, MIN(NF), MAX(NF), SUM(Valor_Total) FROM Tb_NF2XItem "
                                      "WHERE Data BETWEEN :i AND :f AND Status = 0 GROUP BY Data, ST")))
            return falhar(falhaBanco(textoBanco(q.lastError())));
        q.bindValue(QStringLiteral(":i"), inicio);
        q.bindValue(QStringLiteral(":f"), fim);
        if (!q.exec())
            return falhar(falhaBanco(textoBanco(q.lastError())));
        while (q.next()) {
            const QDate data = q.value(0).toDate();
            const Decimal st = Decimal::deVariant(q.value(1)).value_or(Decimal());
            const qint64 ini = q.value(2).toLongLong();
            const qint64 fimNF = q.value(3).toLongLong();
            const Dinheiro soma = Dinheiro::centavos(Exato::doBanco(q.value(4), 2));
            // try_emplace leaves a day already present untouched. `novo` is needed because nfIni
            // starts at 0, and no positive number would ever be lower. Groups of 10 to 40 and 5 to
            // 30 end as 5 to 40.
            auto [it, novo] = dias.try_emplace(data);
            Dia& d = it->second;
            if (novo || ini < d.nfIni)
                d.nfIni = ini;
            if (novo || fimNF > d.nfFim)
                d.nfFim = fimNF;
            d.total += soma;
            // Rate 0 stays out of `bases`, so a day with nothing but exempt items has no rate to
            // list and needs the extra row written further down.
            if (st.zero())
                d.isento += soma;
            else
                d.bases[st] += soma;
        }
        if (q.lastError().isValid())
            return falhar(falhaBanco(textoBanco(q.lastError())));
    }

    QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx), &e);
    if (!local.isOpen())
        return falhar(falhaBanco(e.descricao));
    // The rows of all days go in under one transaction, committed once after the last day.
    Transacao t(local);
    QSqlQuery ins(local);
    if (!ins.prepare(QStringLiteral("INSERT INTO Tb_61_Sintegra (Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, "
                                    "Valor_ICMS, IFF, Outras) VALUES (:d, :ini, :fim, 'NÃO', :total, :bc, :st, "
                                    ":icms, :iff, 0)")))
        return falhar(falhaBanco(textoBanco(ins.lastError())));
    // Base, rate and ICMS belong to the row, total and exempt value to the day. ICMS is worked out
    // from the summed base and not item by item: a base of 100.00 at 18 stores 18.00.
    auto grava = [&](const QDate& data, const Dia& d, const Decimal& st, Dinheiro base) {
        ins.bindValue(QStringLiteral(":d"), data);
        ins.bindValue(QStringLiteral(":ini"), d.nfIni);
        ins.bindValue(QStringLiteral(":fim"), d.nfFim);
        ins.bindValue(QStringLiteral(":total"), Exato::banco(d.total.emCentavos(), 2));
        ins.bindValue(QStringLiteral(":bc"), Exato::banco(base.emCentavos(), 2));
        ins.bindValue(QStringLiteral(":st"), st.texto(2));
        ins.bindValue(QStringLiteral(":icms"), Exato::banco(base.percentual(st).emCentavos(), 2));
        ins.bindValue(QStringLiteral(":iff"), Exato::banco(d.isento.emCentavos(), 2));
        return ins.exec();
    };
    for (const auto& [data, d] : dias) {
        std::vector<Decimal> taxas;
        // Known rates come first in their fixed order, then the rest in the ascending order of the
        // map. A day with 7, 18 and 25 gives 7, 25, 18.
        for (const int r : kTaxasConhecidas)
            if (d.bases.count(Decimal::inteiro(r)))
                taxas.push_back(Decimal::inteiro(r));
        for (const auto& [st, base] : d.bases)
            if (std::find(taxas.begin(), taxas.end(), st) == taxas.end())
                taxas.push_back(st);
        bool algumaLinha = false;
        for (const Decimal& st : taxas) {
            // A rate whose items do not add up to a positive base gets no row. If that holds for
            // all rates of the day, the row with zero base and rate stands in for them.
            const Dinheiro base = d.bases.at(st);
            if (base <= Dinheiro())
                continue;
            if (!grava(data, d, st, base))
                return falhar(falhaBanco(textoBanco(ins.lastError())));
            algumaLinha = true;
        }
        // A day of exempt items only still reports its total and exempt value.
        if (!algumaLinha && !grava(data, d, Decimal(), Dinheiro()))
            return falhar(falhaBanco(textoBanco(ins.lastError())));
    }
    if (!t.commit())
        return falhar(falhaBanco(textoBanco(local.lastError())));
    return true;
}

// Merges two readers that are both in day order, holding one row of each in memory at a time.
bool Registro_61(Contexto& ctx, EscritorArquivoFiscal& arq, const QDate& inicio, const QDate& fim,
                 qint64& totalRegistros61, QString& mensagem) {
    totalRegistros61 = 0;
    auto falhar = [&](const QString& m) {
        mensagem = m;
        arq.descartar();
        (void)Limpa_Tb_61(ctx);
        return false;
    };
    ErroBanco e;
    QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx), &e);
    if (!local.isOpen())
        return falhar(falhaBanco(e.descricao));
    QSqlDatabase manual = Banco::conexao(FonteTb61Manual(ctx), &e);
    if (!manual.isOpen())
        return falhar(falhaBanco(e.descricao));
    QString erro;
    LeitorDia calculadas, digitadas;
    if (!calculadas.abrir(local, kStaging, inicio, fim, erro) ||
        !digitadas.abrir(manual, QStringLiteral("Tb_61"), inicio, fim, erro))
        return falhar(falhaBanco(erro));
    while (calculadas.atual() || digitadas.atual()) {
        // The `<=` puts the computed row first when both have the same day. Computed days 1 and 3
        // with typed days 1 and 2 come out as computed 1, typed 1, typed 2, computed 3.
        const bool daCalculada =
            calculadas.atual() && (!digitadas.atual() || calculadas.atual()->dia <= digitadas.atual()->dia);
        LeitorDia& fonte = daCalculada ? calculadas : digitadas;
        // Taken as a copy, because avancar empties the reader's current row.
        const LinhaDia linha = *fonte.atual();
        if (!arq.escrever(kR61, valoresLinha(linha))) {
            // Does not go through falhar(falhaBanco(...)), as this is no database error. The
            // writer's own error text is taken before the writer is given up.
            mensagem = QStringLiteral("Registro 61 do dia %1: %2").arg(linha.dia.toString(QStringLiteral("dd/MM/yyyy")),
                                                                     arq.erro());
            arq.descartar();
            (void)Limpa_Tb_61(ctx);
            return false;
        }
        // Counted after the write has succeeded, so the total matches the lines handed to the
        // writer.
        ++totalRegistros61;
        if (!fonte.avancar(erro))
            return falhar(falhaBanco(erro));
    }
    return true;
}

bool GeraRegistro61(Contexto& ctx, EscritorArquivoFiscal& arq, const ArquivoFiscal::OrigemPeriodo& origem,
                    const QDate& inicio, const QDate& fim, qint64& totalRegistros61, QString& mensagem) {
    // The `&&` keeps Registro_61 from running over a staging table that was not completely built.
    const bool ok = Monta_Tb_61(ctx, arq, origem, inicio, fim, totalRegistros61, mensagem) &&
                    Registro_61(ctx, arq, inicio, fim, totalRegistros61, mensagem);
    // Rows a failed clean-up leaves behind are emptied at the next run's start.
    (void)Limpa_Tb_61(ctx);
    return ok;
}

bool GeraRegistro61(Contexto& ctx, EscritorArquivoFiscal& arq, const QDate& inicio, const QDate& fim,
                    qint64& totalRegistros61, QString& mensagem) {
    // Set before the source is decided, so that the caller sees 0 on this early way out too.
    totalRegistros61 = 0;
    const ArquivoFiscal::ResultadoOrigem o = ArquivoFiscal::origemPeriodo(ctx);
    if (!o.origem) {
        mensagem = o.erro;
        arq.descartar();
        return false;
    }
    return GeraRegistro61(ctx, arq, *o.origem, inicio, fim, totalRegistros61, mensagem);
}

// Adds to `linhas` without resetting it, so the caller has to pass it in as 0.
bool Registro_61R(EscritorArquivoFiscal& arq, const ArquivoFiscal::OrigemPeriodo& origem, const QDate& inicio,
                  const QDate& fim, qint64& linhas, QString& mensagem) {
    const auto falhar = [&](const QString& m) {
        mensagem = m;
        arq.descartar();
        return false;
    };
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(FonteNotasModelo2(origem), &e);
    if (!db.isOpen() && !db.open())
        return falhar(e.ok() ? db.lastError().text() : e.descricao);
    // Summed by the database per day, product and rate: a stream of a few rows per product.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Data, CODIGO, ST, SUM(QD), SUM(Valor_Total) FROM Tb_NF2XItem "
                             "WHERE Data BETWEEN :ini AND :fim AND Status = 0 GROUP BY Data, CODIGO, ST"));
    q.bindValue(QStringLiteral(":ini"), inicio);
    q.bindValue(QStringLiteral(":fim"), fim);
    if (!q.exec())
        return falhar(q.lastError().text());
    // Quantities in thousandths and values in cents, summed as integers so that nothing is rounded
    // between days.
    struct Soma {
        qint64 milesimos = 0;
        qint64 centavos = 0;
    };
    // (month yyyymm, code as a number when it is one, code, rate in hundredths): one line each.
    std::map<std::tuple<qint64, qint64, QString, qint64>, Soma> somas;
    while (q.next()) {
        // When the driver's value does not convert to a date, the first ten characters are read as
        // yyyy-MM-dd, which also copes with a time following the date.
        QDate dia = q.value(0).toDate();
        if (!dia.isValid())
            dia = QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
        bool numero = false;
        // A code that reads as an integer is reduced to its plain digits, so different spellings
        // of one number share a line. Other codes are kept as trimmed text.
        const qint64 n = ArquivoFiscal::inteiroDe(q.value(1), &numero);
        const QString codigo = numero ? QString::number(n) : q.value(1).toString().trimmed();
        // Year before month makes the map sort by time; month 5 of 2000 is 200005. Text codes take
        // the largest integer as their number, which places them after the numeric ones of the
        // month, sorted among themselves by text. A rate of 18 is 1800 in the key.
        Soma& s = somas[{dia.year() * 100 + dia.month(), numero ? n : std::numeric_limits<qint64>::max(), codigo,
                         Exato::doBanco(q.value(2), 2)}];
        s.milesimos += Exato::doBanco(q.value(3), 3);
        s.centavos += Exato::doBanco(q.value(4), 2);
    }
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
        return falhar(q.lastError().text());
    for (const auto& [chave, s] : somas) {
        const auto& [mes, numero, codigo, taxa] = chave;
        // Turns the key round to month and year: 200005 becomes 5 x 10000 + 2000 = 52000, which
        // the zero fill of the six-digit field writes as 052000.
        if (!arq.escrever(kR61R, {QStringLiteral("61R"), (mes % 100) * 10000 + mes / 100, codigo,
                                  Decimal::escalado(s.milesimos, 3), Dinheiro::centavos(s.centavos),
                                  Dinheiro::centavos(s.centavos), taxa, QString()}))
            return falhar(arq.erro());
        ++linhas;
    }
    return true;
}

ResultadoRegistros Registro61::escrever(ExecucaoSintegra& e) {
    qint64 linhas = 0;
    QString mensagem;
    if (!GeraRegistro61(e.ctx, e.arquivo, e.origem, e.periodo.DataInicial, e.periodo.DataFinal, linhas, mensagem))
        return ResultadoRegistros::falha(mensagem);
    e.contadores.mais(61, linhas);
    // The month's 61R after its 61 lines, as the layout orders them.
    qint64 resumo = 0;
    if (!Registro_61R(e.arquivo, e.origem, e.periodo.DataInicial, e.periodo.DataFinal, resumo, mensagem))
        return ResultadoRegistros::falha(mensagem);
    // 61R lines are counted under type 61 as well: 20 day lines and 35 product lines make 55.
    e.contadores.mais(61, resumo);
    return ResultadoRegistros::sucesso();
}

} // namespace lumivo::Sintegra
