/*
 * Takes the printer's payment totals into a local table for the reduction that is still to come.
 * The three printer readings fill the shared state in g, and they are judged one by one before the
 * database is opened. The delete and the inserts then share one transaction, so a refusal at any
 * slot leaves before the commit.
 */
#include "fiscalday/Grava_Finalizadoras.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Dinheiro.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "salerecord/CopiaServidor.h"

#include <QDate>
#include <QSqlError>

namespace lumivo::PAF {

namespace {

// An unprogrammed slot as the printer answers it: fifteen bytes 0xFF.
const QString kSlotVazio = QString(15, QChar(0xFF));

// Gives false back so that each refusal logs its reason and leaves in one return.
bool falhou(Contexto& ctx, const QString& motivo) {
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Totais por forma de pagamento não gravados: ") + motivo);
    return false;
}

} // namespace

bool Grava_Finalizadoras(Contexto& ctx) {
    namespace CI = Comandos_Impressora;
    EstadoGlobal& g = *ctx.g;
    const bool dataLida = CI::DataHoraUltimoDocumento(ctx);
    const bool formasLidas = CI::VerificaFormasPagamento(ctx);
    (void)CI::NumeroReducoes(ctx);
    // The counter is judged by RetornoECF, taken right after its own command because g is shared
    // state.
    const bool contadorLido = g.RetornoECF.toInt() == 1;

    if (!dataLida)
        return falhou(ctx, QStringLiteral("a data do último documento não foi lida"));
    // Only the first ten characters count: "31/12/2024 23:59:59" gives 31/12/2024.
    const QDate data = QDate::fromString(g.DataUltimoDocumento.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        return falhou(ctx, QStringLiteral("data do último documento ilegível (%1)").arg(g.DataUltimoDocumento));
    if (!formasLidas)
        return falhou(ctx, QStringLiteral("as formas de pagamento não foram lidas"));
    const auto contador = FormaFiscal::contador(g.NumeroReducao);
    if (!contadorLido || !contador)
        return falhou(ctx, QStringLiteral("o contador de reduções não foi lido (%1)").arg(g.NumeroReducao));
    // The printer counts reductions already made: after number 41 the open day belongs to 42.
    const QString z = FormaFiscal::contador(contador->toLongLong() + 1);
    const QString serie = g.NumeroSerieECF.trimmed();

    // The rows sit in the local file until the day upload takes them to the server.
    const FonteDados& f = ctx.form2->BD_Geral.fonte();
    ErroBanco e;
    // A source that is undefined or is the server gives way to the local file in the program
    // folder.
    QSqlDatabase db = Banco::conexao(f.definida() && !f.ehServidor() ? f : FonteDados::local(ctx.amb->pastaPrograma), &e);
    if (!db.isOpen())
        return falhou(ctx, e.descricao);
    Transacao t(db);
    CopiaServidor::Sql s(db);
    if (!s.rodar(QStringLiteral("DELETE FROM Tb_Finalizadoras WHERE NFiscal = ? AND Z = ?"), {serie, z}))
        return falhou(ctx, s.erro().descricao);
    // One index reads name, value and linked flag, so the three arrays must stay aligned by slot.
    for (size_t i = 0; i < g.FormasPagamentoECF.size(); ++i) {
        const QString nome = g.FormasPagamentoECF[i];
        if (nome.isEmpty() || nome == kSlotVazio)
            continue;
        const auto valor = Dinheiro::deReais(g.ValoresFormasPagamentoECF[i]);
        // One unreadable amount refuses the whole set, since a partial one would look complete.
        if (!valor)
            return falhou(ctx, QStringLiteral("valor ilegível da forma %1").arg(nome));
        const bool tef = nome == QLatin1String("CARTAO") || g.VinculadoFormasPagamentoECF[i] != 0;
        if (!s.rodar(QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {nome, tef ? QStringLiteral("TEF") : QStringLiteral("CUPOM FISCAL"),
                      Exato::banco(valor->emCentavos(), 2), data, serie, z}))
            return falhou(ctx, s.erro().descricao);
    }
    if (!t.commit())
        return falhou(ctx, Banco::erroDe(db.lastError()).descricao);
    // Reached only after the commit; z was already derived from the counter above.
    g.NumeroReducao = QStringLiteral("0");
    return true;
}

} // namespace lumivo::PAF
