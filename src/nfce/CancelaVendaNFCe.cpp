#include "nfce/CancelaVendaNFCe.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "nfce/ChaveAcessoNFCe.h"
#include "nfce/CupomLocal.h"
#include "nfce/EnvioNFCe.h"
#include "salerecord/Cancela_Cupom.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QSqlQuery>

namespace lumivo::Funcoes_NFCe {

namespace {

ResultadoOperacao erroCancelamento(const ErroBanco& e) {
    return ResultadoOperacao::recusa(QStringLiteral("Erro ao Cancelar Venda NFC-e: ") + e.descricao);
}

// Still a sale in progress (no issued note on its row) after its key was consulted.
bool emAndamentoAinda(QSqlDatabase db, const QVariant& codigo) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Tb_Cupom WHERE Cod_Cupom = :c AND ") +
              cupom_local::condicaoEmAndamento(true));
    q.bindValue(QStringLiteral(":c"), codigo);
    return q.exec() && q.next() && q.value(0).toInt() == 1;
}

} // namespace

ResultadoOperacao Cancela_Venda_NFCe(Contexto& ctx) {
    return Cancela_Venda_NFCe(ctx, [](Contexto& c) { Sintegra::Sincroniza_Rede(c); });
}

ResultadoOperacao Cancela_Venda_NFCe(Contexto& ctx, const std::function<void(Contexto&)>& copia) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(cupom_local::arquivoLocal(ctx), &e);
    if (!db.isOpen())
        return erroCancelamento(e);
    QSqlQuery q(db);
    // Highest CCF first: the sale in progress is the newest, and its quantities leave Movimento
    // before the copy writes the stock off from that table.
    if (!q.exec(QStringLiteral("SELECT Cod_Cupom, CCF, CASE WHEN ") + cupom_local::condicaoEmAndamento(true) +
                QStringLiteral(" THEN 1 ELSE 0 END, Chave_NFCe FROM Tb_Cupom ORDER BY CCF DESC, Cod_Cupom DESC")))
        return erroCancelamento(Banco::erroDe(q.lastError()));
    struct EmAndamento {
        QVariant codigo;
        qint64 ccf;
        QString chave;
    };
    QList<EmAndamento> emAndamento;
    bool emitidas = false;
    double menorCcf = ctx.g->ContadorCCF;
    while (q.next()) {
        menorCcf = static_cast<double>(q.value(1).toLongLong());
        if (q.value(2).toInt() == 1)
            emAndamento.append({q.value(0), q.value(1).toLongLong(), q.value(3).toString().trimmed()});
        else
            emitidas = true;
    }
    q.finish();
    // A receipt whose note was sent without a final answer may be issued at the authority: its
    // key is consulted, and kept aside while still unknown, before any of its rows goes.
    for (const EmAndamento& cupom : std::as_const(emAndamento)) {
        if (!nfce::FormatoChave(cupom.chave))
            continue;
        EmissaoNFCe desfecho = EmissaoNFCe::Indefinida;
        const ResultadoOperacao r = Consulta_Antes_Do_Cancelamento(ctx, cupom.ccf, cupom.chave, &desfecho);
        if (!r.ok()) {
            ctx.g->ContadorCCF = menorCcf;
            return ResultadoOperacao::recusa(QStringLiteral("Erro ao Cancelar Venda NFC-e: ") + r.mensagem);
        }
        if (desfecho == EmissaoNFCe::Autorizada) {
            emitidas = true;
            ctx.msg->aviso(QStringLiteral("NFC-e %1 autorizada pela Sefaz: a venda foi emitida e não foi cancelada.\n"
                                          "Para cancelá-la, use o cancelamento da NFC-e na Consulta NFC-e.")
                               .arg(cupom.chave.mid(25, 9).toLongLong()),
                           ctx.g->TituloSistema);
        }
    }
    ctx.g->ContadorCCF = menorCcf;
    for (const EmAndamento& cupom : std::as_const(emAndamento)) {
        if (nfce::FormatoChave(cupom.chave) && !emAndamentoAinda(db, cupom.codigo))
            continue; // found issued above
        const ErroBanco r = Sintegra::Remove_Venda_Em_Andamento(db, cupom.codigo);
        if (!r.ok())
            return erroCancelamento(r);
    }
    // Issued notes keep their rows (and Movimento its quantities) until a copy takes them.
    if (emitidas && copia)
        copia(ctx);
    return ResultadoOperacao::feito();
}

} // namespace lumivo::Funcoes_NFCe
