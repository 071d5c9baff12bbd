/*
 * Keeps the Tb_61 day rows equal to the sum of what the invoices have counted. Each public method
 * runs its steps through operacao, which opens the transaction, passes a Passos to the steps and
 * turns their outcome into a commit or a rollback with a message. The steps first read the header
 * under the day's lock, then move amounts with somaTotal and somaItem. Total_61 on the invoice and
 * Contado_61 on the item are updated in the same transaction as the day rows, so the marks and the
 * sums change together.
 */
#include "nfmodel2/ManutencaoTb61.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Dinheiro.h"
#include "base/Exato.h"
#include "base/Mensagens.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <vector>

namespace lumivo {

namespace {

// An item as the day rows need it: its id for marking, its amount and its ICMS rate.
struct ItemNF2 {
    qint64 id = 0;
    Dinheiro valor;
    Decimal st;
};

struct CabecalhoNF2 {
    QDate data;
    int status = 0;
    Dinheiro totalNF;
    Dinheiro total61; // the products total the day rows hold for this invoice
};

// Amounts and rates are bound as exact text and cast to NUMERIC in the SQL, so no floating point
// enters the sums.
QString valorBanco(Dinheiro d) { return Exato::banco(d.emCentavos(), 2); }
QString taxaBanco(const Decimal& st) { return st.texto(2); }

// One operation on the day rows: every statement bound, the first failure kept.
class Passos {
public:
    explicit Passos(QSqlDatabase db) : m_db(std::move(db)) {}

    // Replaces q with a fresh query on this connection and leaves it positioned before the first
    // row. A failure at prepare or execution is stored by falha and gives false.
    bool exec(QSqlQuery& q, const QString& sql, const Parametros& binds = {}) {
        q = QSqlQuery(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return falha(q.lastError());
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
        if (!q.exec())
            return falha(q.lastError());
        return true;
    }
    bool exec(const QString& sql, const Parametros& binds = {}, int* afetadas = nullptr) {
        QSqlQuery q;
        if (!exec(q, sql, binds))
            return false;
        if (afetadas)
            *afetadas = q.numRowsAffected();
        return true;
    }
    // For data that does not add up where the database itself reported no error. It returns false
    // so a step can end with "return fatal()", and it does not overwrite an earlier error.
    bool fatal() {
        if (m_erro.isEmpty())
            m_erro = ManutencaoTb61::TextoErroFatal();
        return false;
    }
    const QString& erro() const { return m_erro; }

    // Terminals recording on one day take their turns: the lock holds until the transaction ends.
    bool travaDia(const QDate& dia) {
        if (!Banco::ehPostgres(m_db))
            return true; // SQLite writes one transaction at a time anyway
        // One key per day: 15/03/2024 gives 20240315 on top of the base, that is 6100020240315.
        // Every operation that changes a day must use this same formula, or the terminals stop
        // waiting for each other.
        const qint64 chave = Q_INT64_C(6100000000000) + dia.year() * 10000 + dia.month() * 100 + dia.day();
        return exec(QStringLiteral("SELECT pg_advisory_xact_lock(:chave)"), {{QStringLiteral(":chave"), chave}});
    }

    std::optional<CabecalhoNF2> cabecalho(qint64 nf) {
        QSqlQuery q;
        if (!exec(q, QStringLiteral("SELECT DATA, STATUS, TOTAL_NF, Total_61 FROM Tb_NF2 WHERE NF = :nf"),
                  {{QStringLiteral(":nf"), nf}}))
            return std::nullopt;
        if (!q.next()) {
            fatal();
            return std::nullopt;
        }
        CabecalhoNF2 c;
        c.data = q.value(0).toDate();
        c.status = q.value(1).toInt();
        c.totalNF = Dinheiro::centavos(Exato::doBanco(q.value(2), 2));
        c.total61 = Dinheiro::centavos(Exato::doBanco(q.value(3), 2));
        // Every update of the day rows finds them by date, so a header without a valid one cannot
        // be worked on.
        if (!c.data.isValid()) {
            fatal();
            return std::nullopt;
        }
        return c;
    }

    // The header read again under the day's lock: what another terminal did before is seen.
    std::optional<CabecalhoNF2> cabecalhoTravado(qint64 nf) {
        // The first read only tells which day to lock; its amounts are thrown away, since another
        // terminal may change them while this one waits.
        const auto antes = cabecalho(nf);
        if (!antes || !travaDia(antes->data))
            return std::nullopt;
        return cabecalho(nf);
    }

    // The filter is SQL text from this file, its values come as binds. All rows are read into
    // memory before returning, so the caller can update the same tables while looping. A missing
    // or unreadable rate becomes 0 and the item then counts in IFF.
    std::optional<std::vector<ItemNF2>> itens(const QString& filtro, const Parametros& binds) {
        QSqlQuery q;
        if (!exec(q, QStringLiteral("SELECT ID, Valor_Total, ST FROM Tb_NF2XItem WHERE ") + filtro +
                         QStringLiteral(" ORDER BY ID"),
                  binds))
            return std::nullopt;
        std::vector<ItemNF2> r;
        while (q.next()) {
            const auto st = Decimal::deVariant(q.value(2));
            r.push_back({q.value(0).toLongLong(), Dinheiro::centavos(Exato::doBanco(q.value(1), 2)),
                         st.value_or(Decimal())});
        }
        return r;
    }

    // The number of rows of the day, or -1 when the count failed; callers must test for a negative
    // value before comparing with 0 or 1.
    int linhasDia(const QDate& dia) {
        QSqlQuery q;
        if (!exec(q, QStringLiteral("SELECT COUNT(*) FROM Tb_61 WHERE Data_Mov = :d"), {{QStringLiteral(":d"), dia}}) ||
            !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // The day columns Total on every row of the day; no row to take from is a broken day.
    bool somaTotal(const QDate& dia, Dinheiro valor) {
        // Nothing to add, so the day is not required to have rows.
        if (valor.zero())
            return true;
        int n = 0;
        if (!exec(QStringLiteral("UPDATE Tb_61 SET Total = Total + CAST(:v AS NUMERIC(15,2)) WHERE Data_Mov = :d"),
                  {{QStringLiteral(":v"), valorBanco(valor)}, {QStringLiteral(":d"), dia}}, &n))
            return false;
        return n > 0 || fatal();
    }

    // One item added (sinal 1) to or taken out (-1) of the row of its rate, or of IFF at rate 0.
    bool somaItem(const QDate& dia, const ItemNF2& item, int sinal) {
        const Dinheiro v = sinal > 0 ? item.valor : -item.valor;
        // IFF is a day column like Total: it is changed on every row of the day, not on one rate's
        // row.
        if (item.st.zero()) {
            int n = 0;
            if (!exec(QStringLiteral("UPDATE Tb_61 SET IFF = IFF + CAST(:v AS NUMERIC(15,2)) WHERE Data_Mov = :d"),
                      {{QStringLiteral(":v"), valorBanco(v)}, {QStringLiteral(":d"), dia}}, &n))
                return false;
            return n > 0 || fatal();
        }
        // The ICMS is worked out on the positive amount and negated afterwards, so taking out
        // gives exactly what adding gave. An item of 10.05 at 18% gives 1.809, so 1.81 goes in and
        // 1.81 comes out.
        const Dinheiro icms = sinal > 0 ? item.valor.percentual(item.st) : -item.valor.percentual(item.st);
        const Parametros dst{{QStringLiteral(":d"), dia}, {QStringLiteral(":st"), taxaBanco(item.st)}};
        QSqlQuery q;
        if (!exec(q, Banco::limitar(QStringLiteral("SELECT Cod_61, BC FROM Tb_61 WHERE Data_Mov = :d AND ST = "
                                                   "CAST(:st AS NUMERIC(5,2)) ORDER BY Cod_61"),
                                    1),
                  dst))
            return false;
        if (q.next()) {
            const qint64 cod = q.value(0).toLongLong();
            // The base as it will be after this change, used only to decide whether the row stays;
            // the update below does its own sum in the database.
            const Dinheiro bc = Dinheiro::centavos(Exato::doBanco(q.value(1), 2)) + v;
            q.finish();
            // With a base of 30.00, taking out 30.00 reaches zero and the row is dropped or reset;
            // taking out 10.00 leaves 20.00 and falls through to the plain update. Dropping loses
            // no day column, because the day's other rows carry the same Total and IFF.
            if (sinal < 0 && bc.zero()) {
                // The rate's last item: its row goes, unless it is the day's only row, which then
                // keeps the day columns and goes back to no rate.
                const int n = linhasDia(dia);
                if (n < 0)
                    return false;
                if (n > 1)
                    return exec(QStringLiteral("DELETE FROM Tb_61 WHERE Cod_61 = :c"), {{QStringLiteral(":c"), cod}});
                return exec(QStringLiteral("UPDATE Tb_61 SET BC = 0, ST = 0, Valor_ICMS = 0 WHERE Cod_61 = :c"),
                            {{QStringLiteral(":c"), cod}});
            }
            return exec(QStringLiteral("UPDATE Tb_61 SET BC = BC + CAST(:v AS NUMERIC(15,2)), "
                                       "Valor_ICMS = Valor_ICMS + CAST(:i AS NUMERIC(15,2)) WHERE Cod_61 = :c"),
                        {{QStringLiteral(":v"), valorBanco(v)},
                         {QStringLiteral(":i"), valorBanco(icms)},
                         {QStringLiteral(":c"), cod}});
        }
        q.finish();
        if (sinal < 0)
            return fatal(); // a counted item whose rate row is gone: the day does not add up
        // No row of this rate yet: the day's row without a rate takes it over, or a new row
        // copies the day columns.
        if (!exec(q, Banco::limitar(QStringLiteral("SELECT Cod_61 FROM Tb_61 WHERE Data_Mov = :d AND ST = 0 "
                                                   "ORDER BY Cod_61"),
                                    1),
                  {{QStringLiteral(":d"), dia}}))
            return false;
        // Its BC and Valor_ICMS are set, not added to: a row without a rate holds no base of its
        // own.
        if (q.next()) {
            const qint64 cod = q.value(0).toLongLong();
            q.finish();
            return exec(QStringLiteral("UPDATE Tb_61 SET BC = CAST(:v AS NUMERIC(15,2)), ST = CAST(:st AS NUMERIC(5,2)), "
                                       "Valor_ICMS = CAST(:i AS NUMERIC(15,2)) WHERE Cod_61 = :c"),
                        {{QStringLiteral(":v"), valorBanco(v)},
                         {QStringLiteral(":st"), taxaBanco(item.st)},
                         {QStringLiteral(":i"), valorBanco(icms)},
                         {QStringLiteral(":c"), cod}});
        }
        q.finish();
        if (!exec(q, Banco::limitar(QStringLiteral("SELECT Cod_61 FROM Tb_61 WHERE Data_Mov = :d ORDER BY Cod_61"), 1),
                  {{QStringLiteral(":d"), dia}}))
            return false;
        if (!q.next())
            return fatal();
        // Any row of the day would do as the model, since they share the day columns; the lowest
        // Cod_61 makes the choice fixed. Total and IFF are copied as they stand now, so an amount
        // already added to the day is in the new row too.
        const qint64 primeira = q.value(0).toLongLong();
        q.finish();
        return exec(QStringLiteral("INSERT INTO Tb_61 (Data_Mov, NF_Ini, NF_Fim, CF, Total, IFF, BC, ST, Valor_ICMS, Outras) "
                                   "SELECT Data_Mov, NF_Ini, NF_Fim, CF, Total, IFF, CAST(:v AS NUMERIC(15,2)), "
                                   "CAST(:st AS NUMERIC(5,2)), CAST(:i AS NUMERIC(15,2)), 0 FROM Tb_61 WHERE Cod_61 = :c"),
                    {{QStringLiteral(":v"), valorBanco(v)},
                     {QStringLiteral(":st"), taxaBanco(item.st)},
                     {QStringLiteral(":i"), valorBanco(icms)},
                     {QStringLiteral(":c"), primeira}});
    }

    // Takes out everything the invoice has counted: its products total and its counted items.
    bool retira(qint64 nf, const CabecalhoNF2& c) {
        // The amount taken out is the one counted, not the invoice's present TOTAL_NF, which may
        // have changed since. Total_61 then goes to zero, so a second call has nothing to take
        // out.
        if (!c.total61.zero()) {
            if (!somaTotal(c.data, -c.total61) ||
                !exec(QStringLiteral("UPDATE Tb_NF2 SET Total_61 = 0 WHERE NF = :nf"), {{QStringLiteral(":nf"), nf}}))
                return false;
        }
        // Chosen by the counted mark alone, whatever the item's Status, because Cancela_Tb61 sets
        // Status to 1 before it calls this.
        const auto contados = itens(QStringLiteral("NF = :nf AND Contado_61 = 1"), {{QStringLiteral(":nf"), nf}});
        if (!contados)
            return false;
        for (const ItemNF2& i : *contados)
            if (!somaItem(c.data, i, -1) || !marca(i.id, 0))
                return false;
        return true;
    }

    // Must go with each somaItem: 1 after adding, 0 after taking out. If the two part, the item is
    // counted twice or left in the day.
    bool marca(qint64 id, int contado) {
        return exec(QStringLiteral("UPDATE Tb_NF2XItem SET Contado_61 = :c WHERE ID = :id"),
                    {{QStringLiteral(":c"), contado}, {QStringLiteral(":id"), id}});
    }

private:
    // Keeps the first error, because what fails after it is usually a consequence of it.
    bool falha(const QSqlError& e) {
        if (m_erro.isEmpty())
            m_erro = ManutencaoTb61::TextoErroFatal() + QStringLiteral("\r\n") + e.text();
        return false;
    }

    QSqlDatabase m_db;
    QString m_erro;
};

// Runs one operation in its transaction: committed when it went through, rolled back otherwise.
template <typename F>
ResultadoOperacao operacao(const QSqlDatabase& db, F&& passos) {
    // The steps end in one of three ways: false rolls back with the error kept in Passos, true
    // with recusa filled rolls back with that text, and true alone commits. A refusal is thus not
    // a database failure, but it leaves no change either.
    Transacao t(db);
    Passos p(db);
    if (!t.iniciada())
        return ResultadoOperacao::recusa(ManutencaoTb61::TextoErroFatal() + QStringLiteral("\r\n") + db.lastError().text());
    std::optional<QString> recusa;
    if (!passos(p, recusa)) {
        t.rollback();
        return ResultadoOperacao::recusa(p.erro().isEmpty() ? ManutencaoTb61::TextoErroFatal() : p.erro());
    }
    if (recusa) {
        t.rollback();
        return ResultadoOperacao::recusa(*recusa);
    }
    if (!t.commit())
        return ResultadoOperacao::recusa(ManutencaoTb61::TextoErroFatal() + QStringLiteral("\r\n") + db.lastError().text());
    return ResultadoOperacao::feito();
}

} // namespace

QString ManutencaoTb61::TextoErroFatal() {
    return QStringLiteral("ERRO FATAL\r\nCadastro de NF modelo 2 'Tb_61'");
}

void ManutencaoTb61::MostraFalha(Contexto& ctx, const ResultadoOperacao& r) {
    // Does nothing on success or without a message service, so callers need no test of their own.
    if (r.ok() || !ctx.msg)
        return;
    ctx.msg->erro(r.mensagem, ctx.g ? ctx.g->TituloSistema : QString());
}

ResultadoOperacao ManutencaoTb61::Grava_61(qint64 nf) {
    return operacao(m_db, [nf](Passos& p, std::optional<QString>&) {
        // This and the other three operations start here: the amounts they use are those read
        // after the lock was obtained.
        const auto c = p.cabecalhoTravado(nf);
        if (!c)
            return false;
        if (c->status == 1)
            return true; // a cancelled invoice counts nowhere
        const int n = p.linhasDia(c->data);
        if (n < 0)
            return false;
        const Parametros dnf{{QStringLiteral(":d"), c->data}, {QStringLiteral(":nf"), nf}};
        // The row has to exist before any amount is added, since somaTotal and somaItem treat a
        // day without rows as an error. A new day starts with this invoice as both ends of the
        // range and all amounts at zero; otherwise NF_Fim is only raised, so recording 103 after
        // 105 leaves 105.
        if (n == 0) {
            if (!p.exec(QStringLiteral("INSERT INTO Tb_61 (Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, Valor_ICMS, IFF, "
                                       "Outras) VALUES (:d, :nf, :nf, 'NAO', 0, 0, 0, 0, 0, 0)"),
                        dnf))
                return false;
        } else if (!p.exec(QStringLiteral("UPDATE Tb_61 SET NF_Fim = :nf WHERE Data_Mov = :d AND "
                                          "(NF_Fim IS NULL OR NF_Fim < :nf)"),
                           dnf)) {
            return false;
        }
        // Recorded again: only the change of the products total since it was counted.
        const Dinheiro diferenca = c->totalNF - c->total61;
        if (!diferenca.zero()) {
            if (!p.somaTotal(c->data, diferenca) ||
                !p.exec(QStringLiteral("UPDATE Tb_NF2 SET Total_61 = TOTAL_NF WHERE NF = :nf"), {{QStringLiteral(":nf"), nf}}))
                return false;
        }
        // Valid items without the mark. Those counted by an earlier recording are left out, so
        // recording twice changes nothing the second time.
        const auto novos = p.itens(QStringLiteral("NF = :nf AND Status = 0 AND Contado_61 = 0"), {{QStringLiteral(":nf"), nf}});
        if (!novos)
            return false;
        for (const ItemNF2& i : *novos)
            if (!p.somaItem(c->data, i, 1) || !p.marca(i.id, 1))
                return false;
        return true;
    });
}

ResultadoOperacao ManutencaoTb61::Cancela_Tb61(qint64 nf) {
    return operacao(m_db, [nf](Passos& p, std::optional<QString>& recusa) {
        const auto c = p.cabecalhoTravado(nf);
        if (!c)
            return false;
        if (c->status == 1) {
            // Returns true with the reason set, so operacao shows this text and not the fatal
            // error.
            recusa = QStringLiteral("NF já está CANCELADA!");
            return true;
        }
        const Parametros pnf{{QStringLiteral(":nf"), nf}};
        // Marking first does not disturb retira: it works from the Total_61 already read into c
        // and from Contado_61, and neither update touches them.
        return p.exec(QStringLiteral("UPDATE Tb_NF2 SET STATUS = 1 WHERE NF = :nf"), pnf) &&
               p.exec(QStringLiteral("UPDATE Tb_NF2XItem SET Status = 1 WHERE NF = :nf"), pnf) && p.retira(nf, *c);
    });
}

ResultadoOperacao ManutencaoTb61::ExcluirTb_61(qint64 nf) {
    return operacao(m_db, [nf](Passos& p, std::optional<QString>&) {
        const auto c = p.cabecalhoTravado(nf);
        if (!c || !p.retira(nf, *c))
            return false;
        const Parametros dnf{{QStringLiteral(":d"), c->data}, {QStringLiteral(":nf"), nf}};
        // The day's next lower number, cancelled invoices included: they stay in the day's range.
        QSqlQuery q;
        // MAX gives one row even when no other invoice exists, and its value is then null. That
        // null decides between dropping the day and shortening its range.
        if (!p.exec(q, QStringLiteral("SELECT MAX(NF) FROM Tb_NF2 WHERE DATA = :d AND NF <> :nf"), dnf))
            return false;
        const QVariant outra = q.next() ? q.value(0) : QVariant();
        q.finish();
        if (outra.isNull())
            return p.exec(QStringLiteral("DELETE FROM Tb_61 WHERE Data_Mov = :d"), {{QStringLiteral(":d"), c->data}});
        // Only rows that end at this number change. With 101 to 105 recorded, deleting 105 brings
        // NF_Fim to 104, while deleting 102 matches no row and leaves 105. Matching none is not an
        // error.
        return p.exec(QStringLiteral("UPDATE Tb_61 SET NF_Fim = :novo WHERE Data_Mov = :d AND NF_Fim = :nf"),
                      {{QStringLiteral(":novo"), outra.toLongLong()}, {QStringLiteral(":d"), c->data},
                       {QStringLiteral(":nf"), nf}});
    });
}

ResultadoOperacao ManutencaoTb61::DeletaItem_Tb61(qint64 nf, qint64 idItem) {
    return operacao(m_db, [nf, idItem](Passos& p, std::optional<QString>&) {
        const auto c = p.cabecalhoTravado(nf);
        if (!c)
            return false;
        QSqlQuery q;
        // The invoice number is part of the search, so an item id of another invoice is refused as
        // a fatal error and does not change this day.
        if (!p.exec(q, QStringLiteral("SELECT Contado_61 FROM Tb_NF2XItem WHERE ID = :id AND NF = :nf"),
                    {{QStringLiteral(":id"), idItem}, {QStringLiteral(":nf"), nf}}))
            return false;
        if (!q.next())
            return p.fatal();
        const bool contado = q.value(0).toInt() == 1;
        q.finish();
        if (!contado)
            return true; // never counted: the day rows do not hold it
        const auto item = p.itens(QStringLiteral("ID = :id"), {{QStringLiteral(":id"), idItem}});
        if (!item || item->empty())
            return false;
        const ItemNF2& i = item->front();
        // Total_61 falls by the same amount as the day's Total, so the next Grava_61 sees no false
        // difference: 100.00 counted less an item of 30.00 leaves 70.00, and recording again at
        // 70.00 adds nothing. The first failing step stops the rest and rolls all back.
        return p.somaTotal(c->data, -i.valor) &&
               p.exec(QStringLiteral("UPDATE Tb_NF2 SET Total_61 = Total_61 - CAST(:v AS NUMERIC(15,2)) WHERE NF = :nf"),
                      {{QStringLiteral(":v"), valorBanco(i.valor)}, {QStringLiteral(":nf"), nf}}) &&
               p.somaItem(c->data, i, -1) && p.marca(i.id, 0);
    });
}

} // namespace lumivo
