#include "device/ContadorCCF.h"

#include "base/Contexto.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace lumivo::Sintegra {

namespace {

// The counted receipt's COO when the printer opened it but its COO could not be read. No COO
// is negative, so the next receipt's COO always differs from it.
constexpr qint64 COODesconhecido = -1;

std::optional<qint64> cooDoTexto(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit())
            return std::nullopt;
    return t.toLongLong();
}

// One statement with positional binds; on failure its error, with the statement, into `erro`.
bool rodar(QSqlQuery& q, const QString& sql, const QVariantList& binds, ErroBanco& erro) {
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (q.exec())
            return true;
    }
    erro = Banco::erroDe(q.lastError());
    if (erro.ok())
        erro = {-1, QStringLiteral("falha sem descrição"), {}};
    erro.fonte = sql;
    return false;
}

std::optional<qint64> ccfNoBanco(QSqlDatabase db, const QString& serie, std::optional<qint64> coo,
                                 CupomSerial qual, ErroBanco& erro) {
    Transacao t(db);
    QSqlQuery q(db);
    if (!rodar(q, QStringLiteral("SELECT CCF, COO FROM Tb_ContadorCCF WHERE S_Fiscal = ?"), {serie}, erro))
        return std::nullopt;
    QList<QSqlRecord> linhas;
    while (q.next())
        linhas << q.record();
    if (linhas.isEmpty() && !coo) {
        erro = {-1, QStringLiteral("COO da impressora não lido: contador de CCF não iniciado"), {}};
        return std::nullopt;
    }
    bool grava = false;
    qint64 ccf = 0;
    if (linhas.isEmpty()) {
        // The counter starts from the only counter the printer gives, assuming every document
        // it issued up to this COO was a fiscal receipt: the CCF of this COO is the COO. On a
        // new printer, whose open routine starts the counter before its first document (COO
        // 0), that is exact. On a printer already in use it is what every receipt recorded
        // before took as its CCF, so the count goes on above each CCF those rows hold and no
        // lookup by series and CCF reaches an older receipt; the printed CCF then stays below
        // the stored one by the documents without a CCF issued before the start.
        ccf = *coo;
        grava = true;
    } else {
        ccf = linhas.first().value(0).toLongLong();
        const qint64 contado = linhas.first().value(1).toLongLong();
        if (!coo) {
            // Only an opening comes here (see CCFCupomYanco).
            ++ccf;
            grava = true;
        } else if (qual != CupomSerial::Ultimo && contado != *coo) {
            // Equality, not order: the four-digit COO starts again from 0000 after 9999. A
            // receipt in progress while the counted one's COO is unknown is that receipt: an
            // opening since would have put its own COO there.
            if (!(qual == CupomSerial::Aberto && contado == COODesconhecido))
                ++ccf;
            grava = true;
        }
    }
    if (grava) {
        const qint64 cooContado = coo.value_or(COODesconhecido);
        const bool ok =
            linhas.isEmpty()
                ? rodar(q, QStringLiteral("INSERT INTO Tb_ContadorCCF (S_Fiscal, CCF, COO) VALUES (?, ?, ?)"),
                        {serie, ccf, cooContado}, erro)
                : rodar(q, QStringLiteral("UPDATE Tb_ContadorCCF SET CCF = ?, COO = ? WHERE S_Fiscal = ?"),
                        {ccf, cooContado, serie}, erro);
        if (!ok)
            return std::nullopt;
    }
    if (!t.commit()) {
        erro = Banco::erroDe(db.lastError());
        return std::nullopt;
    }
    return ccf;
}

} // namespace

std::optional<qint64> CCFCupomYanco(Contexto& ctx, const QString& coo, CupomSerial qual, ErroBanco* erro) {
    ErroBanco e;
    std::optional<qint64> ccf;
    const auto n = cooDoTexto(coo);
    if (!n && qual != CupomSerial::Novo) {
        e = {-1, QStringLiteral("COO da impressora inválido: \"%1\"").arg(coo), {}};
    } else if (!ctx.vendaItem) {
        e = {-1, QStringLiteral("Banco local não disponível"), {}};
    } else {
        // The sale's own connection to the local file, as the sale writers use it.
        QSqlDatabase db = ctx.vendaItem->Ado_Item.banco(&e);
        if (db.isOpen())
            ccf = ccfNoBanco(db, ctx.g->NumeroSerieECF.trimmed(), n, qual, e);
    }
    if (!ccf && erro)
        *erro = e.ok() ? ErroBanco{-1, QStringLiteral("Banco local não disponível"), {}} : e;
    return ccf;
}

void IniciaContadorCCF(Contexto& ctx, const QString& coo) {
    // A counter that cannot start now starts at the first receipt the printer opens.
    (void)CCFCupomYanco(ctx, coo, CupomSerial::Ultimo);
}

} // namespace lumivo::Sintegra
