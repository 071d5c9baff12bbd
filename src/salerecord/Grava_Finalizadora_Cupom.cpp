/*
 * Records one accepted payment: checks the payment code, turns it into the form's name, and hands
 * the columns to acrescentaLinha, which owns the transaction and reports its own failures. Only a
 * bad code is therefore reported here, before the database is touched.
 */
#include "salerecord/Grava_Finalizadora_Cupom.h"

#include "base/Exato.h"
#include "salerecord/GravacaoVenda.h"

namespace lumivo::PAF {

using GravacaoVenda::acrescentaLinha;
using GravacaoVenda::dataECF;
using GravacaoVenda::falha;
using GravacaoVenda::usuarioECF;

bool Grava_Finalizadora_Cupom(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString mensagem = QStringLiteral("Erro ao Gravar Forma de Pagamento do Cupom Fiscal!");
    bool numero = false;
    const int codigo = g.CodigoFinalizadora.trimmed().toInt(&numero);
    if (!numero || codigo < 1 || codigo > int(g.FormasPagamento.size())) {
        falha(ctx, mensagem, {-1, QStringLiteral("Forma de pagamento inválida: ") + g.CodigoFinalizadora, {}});
        return false;
    }
    // Codes count from 1 and the list from 0, so code 3 reads FormasPagamento[2]. Code 1 ignores
    // the name in the settings, yet the list must still hold one entry to pass the check above.
    const QString nome = codigo == 1 ? QStringLiteral("Dinheiro")
                                     : g.FormasPagamento[static_cast<size_t>(codigo - 1)].trimmed();
    // Rounded, not cut: 19.99 * 100 comes out just below 1999 as a double, and a plain cast would
    // store 19.98.
    const qint64 centavos = qRound64(g.ValorAuxiliar * 100.0);
    const bool ok = acrescentaLinha(ctx, ctx.form2->BD_Geral, QStringLiteral("Tb_FinalizadoraXCupom"), QStringLiteral("ID"),
                                    mensagem, [&](Cursor& c) {
        c.definir(QStringLiteral("S_Fiscal"), g.NumeroSerieECF.trimmed());
        c.definir(QStringLiteral("COO"), g.NumeroCOO.toString().trimmed().toLongLong());
        c.definir(QStringLiteral("CCF"), static_cast<qint64>(g.ContadorCCF));
        c.definir(QStringLiteral("Finalizadora"), nome);
        c.definir(QStringLiteral("Valor"), Exato::banco(centavos, 2));
        c.definir(QStringLiteral("Data"), dataECF(g));
        c.definir(QStringLiteral("Modelo"), g.ModeloECF.trimmed());
        c.definir(QStringLiteral("MF"), g.MFAdicional.trimmed());
        c.definir(QStringLiteral("Usuario"), usuarioECF(g));
    });
    if (!ok)
        return false;
    g.ValorAuxiliar = 0;
    return true;
}

} // namespace lumivo::PAF
