#include "nfce/CancelaVendaNFCe.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "nfce/CupomLocal.h"
#include "salerecord/Cancela_Cupom.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QSqlQuery>

namespace lumivo::Funcoes_NFCe {

namespace {

ResultadoOperacao erro(const ErroBanco& e) {
    return ResultadoOperacao::recusa(QStringLiteral("Erro ao Cancelar Venda NFC-e: ") + e.descricao);
}

} // namespace

ResultadoOperacao Cancela_Venda_NFCe(Contexto& ctx) {
    return Cancela_Venda_NFCe(ctx, [](Contexto& c) { Sintegra::Sincroniza_Rede(c); });
}

ResultadoOperacao Cancela_Venda_NFCe(Contexto& ctx, const std::function<void(Contexto&)>& copia) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(cupom_local::arquivoLocal(ctx), &e);
    if (!db.isOpen())
        return erro(e);
    QSqlQuery q(db);
    // Highest CCF first: the sale in progress is the newest, and its quantities leave Movimento
    // before the copy writes the stock off from that table.
    if (!q.exec(QStringLiteral("SELECT Cod_Cupom, CCF, CASE WHEN ") + cupom_local::condicaoEmAndamento(true) +
                QStringLiteral(" THEN 1 ELSE 0 END FROM Tb_Cupom ORDER BY CCF DESC, Cod_Cupom DESC")))
        return erro(Banco::erroDe(q.lastError()));
    QList<std::pair<QVariant, qint64>> emAndamento;
    bool emitidas = false;
    while (q.next()) {
        ctx.g->ContadorCCF = static_cast<double>(q.value(1).toLongLong());
        if (q.value(2).toInt() == 1)
            emAndamento.append({q.value(0), q.value(1).toLongLong()});
        else
            emitidas = true;
    }
    q.finish();
    for (const auto& [codigo, ccf] : emAndamento) {
        const ErroBanco r = Sintegra::Remove_Venda_Em_Andamento(db, codigo);
        if (!r.ok())
            return erro(r);
    }
    // Issued notes keep their rows (and Movimento its quantities) until a copy takes them.
    if (emitidas && copia)
        copia(ctx);
    return ResultadoOperacao::feito();
}

} // namespace lumivo::Funcoes_NFCe
