#include "nfce/AcumulaFinalizadoras.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "nfce/BancoCaixa.h"
#include "salerecord/CopiaServidor.h"

#include <QSqlError>

namespace lumivo::Funcoes_Genericas {

namespace {

const QString kErroTotal = QStringLiteral("Erro ao Gravar Total da NFC-e");

// The payment form a payment entry names ("05|50,00|30,00": code 05 names entry 4), trimmed;
// empty when the code names none.
QString formaDoPagamento(const EstadoGlobal& g, const QString& entrada) {
    bool ok = false;
    const int codigo = entrada.left(2).toInt(&ok);
    if (!ok || codigo < 1 || codigo > int(g.FormasPagamento.size()))
        return {};
    return g.FormasPagamento[size_t(codigo - 1)].trimmed();
}

} // namespace

void AcumulaFinalizadoras(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    const auto banco = AbreBancoCaixa(ctx, kErroTotal);
    if (!banco)
        return;
    QSqlDatabase db = *banco;
    // The receipt's payments go in together: a file that refuses one keeps none of them.
    Transacao t(db);
    CopiaServidor::Sql s(db);
    for (const QString& entrada : g.PagamentosCupom) {
        // What the payment registered, after the last "|": change given back is never counted.
        const auto valor = Exato::ler(entrada.mid(entrada.lastIndexOf(u'|') + 1), 2);
        const QString forma = formaDoPagamento(g, entrada);
        if (!s.rodar(QStringLiteral("SELECT ID_Finalizadora, Valor FROM Tb_Finalizadoras WHERE Finalizadora = ? "
                                    "ORDER BY ID_Finalizadora"),
                     {forma})) {
            FalhaGravacaoCaixa(ctx, kErroTotal, s.erro());
            return;
        }
        if (!valor || forma.isEmpty() || !s.q().next()) {
            ctx.msg->erro(kErroTotal, g.TituloSistema);
            continue;
        }
        const QVariant id = s.q().value(0);
        const qint64 total = Exato::doBanco(s.q().value(1), 2) + *valor;
        if (!s.rodar(QStringLiteral("UPDATE Tb_Finalizadoras SET Valor = ? WHERE ID_Finalizadora = ?"),
                     {Exato::banco(total, 2), id})) {
            FalhaGravacaoCaixa(ctx, kErroTotal, s.erro());
            return;
        }
    }
    if (!t.commit())
        FalhaGravacaoCaixa(ctx, kErroTotal, Banco::erroDe(db.lastError()));
}

} // namespace lumivo::Funcoes_Genericas
