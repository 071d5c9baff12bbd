/*
 * Keeps track of the orders a local receipt bills and carries their outcome to the server. Orders
 * are listed against the receipt while it is sold; when it closes or is cancelled, Fatura or
 * Devolve moves them from that list to the queue Tb_Prevenda_Baixa. AplicaFila later plays the
 * queue on the server, billing an order or opening it again, and drops each row only after the
 * server has committed. RetomaNaPartida does the same for what a stop left behind. The functions
 * that take only a local connection open no transaction, so a caller that needs their steps
 * together must hold one.
 */
#include "salerecord/PedidosCupom.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/CupomEmAndamento.h"
#include "base/Exato.h"
#include "base/ParametrosBD.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "salerecord/CopiaServidor.h"
#include "salerecord/Estoque_Servidor.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <cmath>

namespace lumivo::PedidosCupom {

namespace {

ErroBanco erroDe(CopiaServidor::Sql& s) { return s.erro(); }

} // namespace

// A failed read and a receipt without orders both give an empty list; only `erro` tells them
// apart, so a caller that acts on "no orders" must pass it.
QList<qint64> Lista(QSqlDatabase local, const QVariant& codCupom, ErroBanco* erro) {
    QList<qint64> r;
    CopiaServidor::Sql s(local);
    if (!s.rodar(QStringLiteral("SELECT ID_Prevenda FROM Tb_CupomXPedido WHERE Cod_Cupom = ? ORDER BY Ordem"), {codCupom})) {
        if (erro)
            *erro = erroDe(s);
        return r;
    }
    while (s.q().next())
        r << s.q().value(0).toLongLong();
    return r;
}

ErroBanco Acrescenta(QSqlDatabase local, const QVariant& codCupom, qint64 pedido) {
    CopiaServidor::Sql s(local);
    // MAX without GROUP BY gives one row even when the receipt has no orders yet, so the first
    // gets Ordem 1 and, after 1 and 2, the next gets 3. OR IGNORE turns a clash with a unique key
    // into no change instead of an error.
    if (!s.rodar(QStringLiteral("INSERT OR IGNORE INTO Tb_CupomXPedido (Cod_Cupom, ID_Prevenda, Ordem) "
                                "SELECT ?, ?, COALESCE(MAX(Ordem), 0) + 1 FROM Tb_CupomXPedido WHERE Cod_Cupom = ?"),
                 {codCupom, pedido, codCupom}))
        return erroDe(s);
    return {};
}

ErroBanco Retira(QSqlDatabase local, const QVariant& codCupom, qint64 pedido) {
    CopiaServidor::Sql s(local);
    if (!s.rodar(QStringLiteral("DELETE FROM Tb_CupomXPedido WHERE Cod_Cupom = ? AND ID_Prevenda = ?"), {codCupom, pedido}))
        return erroDe(s);
    return {};
}

ErroBanco Esquece(QSqlDatabase local, const QVariant& codCupom) {
    CopiaServidor::Sql s(local);
    if (!s.rodar(QStringLiteral("DELETE FROM Tb_CupomXPedido WHERE Cod_Cupom = ?"), {codCupom}))
        return erroDe(s);
    return {};
}

ErroBanco Enfileira(QSqlDatabase local, qint64 pedido, qint64 numero, const QDate& data) {
    CopiaServidor::Sql s(local);
    // `numero` is either the number of the billing document or NumeroDevolucao, which marks a
    // give-back; AplicaFila chooses its action by it. OR REPLACE lets a later decision take the
    // place of a row with the same key.
    if (!s.rodar(QStringLiteral("INSERT OR REPLACE INTO Tb_Prevenda_Baixa (ID_Prevenda, Numero, Data) VALUES (?, ?, ?)"),
                 {pedido, numero, data}))
        return erroDe(s);
    return {};
}

namespace {

// Each order of receipt `codCupom` queued with document `numero`; the orders, empty with `erro`
// set when the file refused.
QList<qint64> enfileiraDoCupom(QSqlDatabase local, const QVariant& codCupom, qint64 numero, const QDate& data,
                               ErroBanco* erro) {
    const QList<qint64> pedidos = Lista(local, codCupom, erro);
    // A failure midway leaves the earlier orders queued, which is why Devolve and Fatura need the
    // caller's transaction to undo them.
    for (qint64 p : pedidos)
        if (*erro = Enfileira(local, p, numero, data); !erro->ok())
            return {};
    return pedidos;
}

} // namespace

// Queues the receipt's orders to be opened again on the server and cuts their ties to the receipt.
// A receipt without orders returns before the stock columns are touched, so its own written-off
// stock stays as recorded.
ErroBanco Devolve(QSqlDatabase local, const QVariant& codCupom, const QDate& data) {
    ErroBanco e;
    const QList<qint64> pedidos = enfileiraDoCupom(local, codCupom, NumeroDevolucao, data, &e);
    if (!e.ok() || pedidos.isEmpty())
        return e;
    // An order open again still holds what its recording wrote off, and its next billing counts
    // it: the receipt's items leave it, and the receipt's copy gives none of it back.
    CopiaServidor::Sql s(local);
    if (!s.rodar(QStringLiteral("UPDATE Tb_ItemXCupom SET Estoque_Baixado = 0 WHERE Cod_Cupom = ?"), {codCupom}) ||
        !s.rodar(QStringLiteral("DELETE FROM Tb_EstoqueDevolver WHERE Cod_Cupom = ?"), {codCupom}))
        return erroDe(s);
    // The order goes back whole, so which of its items were left out no longer matters. The
    // receipt's list goes last: it is where the orders were read from, and while it stands
    // EnfileiraSoltos counts them as still being billed.
    e = EsqueceItensFora(local, pedidos);
    return e.ok() ? Esquece(local, codCupom) : e;
}

// Unlike Devolve, this keeps the rows of Tb_PedidoItemFora: MarcaFaturados still needs them to
// give back the stock of unsold items, and AplicaFila removes them after that.
ErroBanco Fatura(QSqlDatabase local, const QVariant& codCupom, qint64 numero, const QDate& data) {
    ErroBanco e;
    const QList<qint64> pedidos = enfileiraDoCupom(local, codCupom, numero, data, &e);
    if (!e.ok() || pedidos.isEmpty())
        return e;
    return Esquece(local, codCupom);
}

QString Serie(const EstadoGlobal& g) {
    return g.NumeroSerieECF.trimmed();
}

ErroBanco AcrescentaItensFora(QSqlDatabase local, qint64 pedido, const QList<qint64>& itens) {
    CopiaServidor::Sql s(local);
    for (qint64 item : itens)
        if (!s.rodar(QStringLiteral(
                         "INSERT OR IGNORE INTO Tb_PedidoItemFora (ID_Prevenda, ID_Item) VALUES (?, ?)"),
                     {pedido, item}))
            return erroDe(s);
    return {};
}

// Grava_Item calls this in the transaction of the item row, so what remains in the table when the
// order is billed is the part that was not sold.
ErroBanco ItemVendido(QSqlDatabase local, qint64 pedido, qint64 item) {
    CopiaServidor::Sql s(local);
    if (!s.rodar(QStringLiteral("DELETE FROM Tb_PedidoItemFora WHERE ID_Prevenda = ? AND ID_Item = ?"), {pedido, item}))
        return erroDe(s);
    return {};
}

ErroBanco EsqueceItensFora(QSqlDatabase local, const QList<qint64>& pedidos) {
    CopiaServidor::Sql s(local);
    for (qint64 p : pedidos)
        if (!s.rodar(QStringLiteral("DELETE FROM Tb_PedidoItemFora WHERE ID_Prevenda = ?"), {p}))
            return erroDe(s);
    return {};
}

// Marks the orders billed on the server and returns the stock of their unsold items. It commits
// nothing itself: the caller's transaction must cover the status and the stock together, since the
// status is what keeps the stock from being returned again.
ErroBanco MarcaFaturados(QSqlDatabase servidor, QSqlDatabase local, const QList<qint64>& pedidos,
                         qint64 numero, const QDate& data) {
    CopiaServidor::Sql s(servidor);
    CopiaServidor::Sql l(local);
    for (qint64 pedido : pedidos) {
        if (!s.rodar(QStringLiteral("UPDATE Tb_Prevenda SET Status = ?, Emissao = 0, Data_Emissao = ? "
                                    "WHERE ID_Prevenda = ? AND Status <> ?"),
                     {Faturado, data, pedido, Faturado}))
            return erroDe(s);
        // The status test in the UPDATE makes a replay harmless: an order already billed changes
        // no row, so the stock part below is skipped the second time.
        const bool agora = s.q().numRowsAffected() > 0;
        // This runs on a replay too, but rows already turned to Tipo 1 no longer match, so they
        // keep the number they got first.
        if (!s.rodar(QStringLiteral("UPDATE Tb_Duplicatas_NFe SET NFe = ?, Tipo = 1 "
                                    "WHERE ID_Prevenda = ? AND COALESCE(Tipo, 0) = 0"),
                     {numero, pedido}))
            return erroDe(s);
        // Billed just now: its items that were not sold give back what their recording wrote off.
        if (!agora)
            continue;
        if (!l.rodar(QStringLiteral(
                         "SELECT ID_Item FROM Tb_PedidoItemFora WHERE ID_Prevenda = ? ORDER BY ID_Item"),
                     {pedido}))
            return erroDe(l);
        QList<qint64> fora;
        while (l.q().next())
            fora << l.q().value(0).toLongLong();
        QMap<qint64, qint64> devolver; // product -> millionths
        for (qint64 item : fora) {
            // FOR UPDATE holds the item row until the transaction ends, so no other session can
            // change the written-off quantity between this read and the update that sets it to
            // zero.
            if (!s.rodar(QStringLiteral("SELECT Codigo, Estoque_Baixado FROM Tb_PrevendaXItem "
                                        "WHERE ID = ? AND ID_Prevenda = ? FOR UPDATE"),
                         {item, pedido}))
                return erroDe(s);
            if (!s.q().next())
                continue;
            const qint64 produto = s.q().value(0).toLongLong();
            const qint64 baixado = Exato::doBanco(s.q().value(1), 3);
            if (baixado <= 0)
                continue;
            // From thousandths to millionths: 2.5 units are read as 2500 and added as 2500000. Two
            // unsold items of the same product add up to one movement.
            devolver[produto] += baixado * 1000;
            if (!s.rodar(QStringLiteral(
                             "UPDATE Tb_PrevendaXItem SET Estoque_Baixado = 0, bEstoque = 0 WHERE ID = ?"),
                         {item}))
                return erroDe(s);
        }
        ErroBanco e;
        if (!devolver.isEmpty() && !Sintegra::MoveEstoques(servidor, devolver, std::nullopt, &e))
            return e;
    }
    return {};
}

ErroBanco DevolveNoServidor(QSqlDatabase servidor, qint64 pedido, const QString& serie) {
    // An order taken before the till was kept on it has none: its give-back stands as before.
    CopiaServidor::Sql s(servidor);
    // Only an order still being billed by this till is opened. One billed meanwhile, or taken by
    // another till, matches no row, and that is no error: the caller drops the queue row and the
    // order stays as it is.
    if (!s.rodar(QStringLiteral(
                     "UPDATE Tb_Prevenda SET Status = ?, Serie_Faturamento = NULL WHERE ID_Prevenda = ? "
                     "AND Status = ? AND COALESCE(Serie_Faturamento, ?) = ?"),
                 {Aberto, pedido, EmFaturamento, serie, serie}))
        return erroDe(s);
    return {};
}

// Plays the queue in order of the order id, each order in a server transaction followed by a local
// one. The first failure is logged and ends the run with false; that order and those after it stay
// queued for the next call.
bool AplicaFila(QSqlDatabase servidor, QSqlDatabase local, const QString& serie,
                const std::function<void(const QString&)>& registra) {
    CopiaServidor::Sql l(local);
    if (!l.rodar(
            QStringLiteral("SELECT ID_Prevenda, Numero, Data FROM Tb_Prevenda_Baixa ORDER BY ID_Prevenda"))) {
        registra(QStringLiteral("Cópia das vendas para o servidor: fila de pedidos a baixar não lida: ") +
                 l.erro().descricao);
        return false;
    }
    // `l` runs the DELETE inside this loop, so the loop takes the rows through linhas() instead of
    // stepping through the live result with next().
    for (const QSqlRecord& fila : l.linhas()) {
        const qint64 pedido = fila.value(QStringLiteral("ID_Prevenda")).toLongLong();
        const qint64 numero = fila.value(QStringLiteral("Numero")).toLongLong();
        const auto erro = [&](const ErroBanco& e) {
            registra(QStringLiteral("Pedido %1 não baixado no servidor: %2 [%3]; mantido na fila.")
                         .arg(pedido)
                         .arg(e.descricao, e.fonte));
            return false;
        };
        {
            Sintegra::etapaReplicacao("baixa-pedido");
            // The block ends the server transaction before the local one starts. A stop between
            // the two leaves the queue row, and playing it again changes nothing further on the
            // server.
            Transacao ts(servidor);
            const ErroBanco e = numero == NumeroDevolucao
                                    ? DevolveNoServidor(servidor, pedido, serie)
                                    : MarcaFaturados(servidor, local, {pedido}, numero,
                                                     fila.value(QStringLiteral("Data")).toDate());
            if (!e.ok())
                return erro(e);
            if (!ts.commit())
                return erro(Banco::erroDe(servidor.lastError()));
        }
        Transacao tl(local);
        // The left-out items may go only now that the server has committed, because a retry of
        // MarcaFaturados would read them again. They leave together with the queue row, so neither
        // remains without the other.
        ErroBanco e = EsqueceItensFora(local, {pedido});
        if (e.ok() &&
            !l.rodar(QStringLiteral("DELETE FROM Tb_Prevenda_Baixa WHERE ID_Prevenda = ?"), {pedido}))
            e = l.erro();
        if (e.ok() && !tl.commit())
            e = Banco::erroDe(local.lastError());
        if (!e.ok())
            return erro(e);
    }
    return true;
}

// Opens the given orders on the server at once, all in one transaction: if one fails, none is
// committed and the queue rows stay for a later run. Failures are not logged here, only returned
// as false.
bool AplicaDevolucoes(Contexto& ctx, const QList<qint64>& pedidos) {
    if (pedidos.isEmpty())
        return true;
    ErroBanco e;
    QSqlDatabase servidor = CopiaServidor::conexaoServidor(ctx, &e);
    QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx), &e);
    if (!servidor.isOpen() || !local.isOpen())
        return false;
    {
        Transacao t(servidor);
        for (qint64 p : pedidos)
            if (!DevolveNoServidor(servidor, p, Serie(*ctx.g)).ok())
                return false;
        if (!t.commit())
            return false;
    }
    CopiaServidor::Sql l(local);
    bool ok = true;
    // The DELETE stands before `&& ok` so that it runs for every order even after one has failed.
    // The test on Numero spares an order that is queued for billing.
    for (qint64 p : pedidos)
        ok = l.rodar(QStringLiteral("DELETE FROM Tb_Prevenda_Baixa WHERE ID_Prevenda = ? AND Numero = ?"),
                     {p, NumeroDevolucao}) &&
             ok;
    return ok;
}

// Sends only the queued give-backs; queued billings wait for AplicaFila. With nothing pending the
// list is empty and the result is true.
bool AplicaDevolucoesPendentes(Contexto& ctx) {
    QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx));
    if (!local.isOpen())
        return false;
    CopiaServidor::Sql s(local);
    if (!s.rodar(QStringLiteral("SELECT ID_Prevenda FROM Tb_Prevenda_Baixa WHERE Numero = ? ORDER BY ID_Prevenda"),
                 {NumeroDevolucao}))
        return false;
    QList<qint64> pedidos;
    while (s.q().next())
        pedidos << s.q().value(0).toLongLong();
    return AplicaDevolucoes(ctx, pedidos);
}

// Finds orders the server holds as being billed by this till that nothing local accounts for, and
// queues their give-back. With 5, 8 and 9 taken on the server, 8 in a receipt's list and 9 on the
// screen, only 5 is queued.
void EnfileiraSoltos(QSqlDatabase servidor, QSqlDatabase local, const QString& serie, qint64 naTela,
                     const QDate& hoje, const std::function<void(const QString&)>& registra) {
    // The server first: an order taken after this reading is not given back, and one listed or
    // marked between the two readings is found in the local file.
    CopiaServidor::Sql s(servidor);
    if (!s.rodar(
            QStringLiteral("SELECT ID_Prevenda FROM Tb_Prevenda WHERE Status = ? AND Serie_Faturamento = ? "
                           "ORDER BY ID_Prevenda"),
            {EmFaturamento, serie}))
        return registra(QStringLiteral("Pedidos em faturamento não lidos no servidor: ") + s.erro().descricao);
    QList<qint64> tomados;
    while (s.q().next())
        tomados << s.q().value(0).toLongLong();
    if (tomados.isEmpty())
        return;
    // Orders this till still bills: in a receipt's list, on the screen, or queued to be marked
    // billed.
    CopiaServidor::Sql l(local);
    // Give-backs already queued are kept out of the orders in use; such an order is simply queued
    // again as a give-back.
    if (!l.rodar(QStringLiteral("SELECT ID_Prevenda FROM Tb_CupomXPedido UNION "
                                "SELECT ID_Prevenda FROM Tb_Prevenda_Baixa WHERE Numero <> ?"),
                 {NumeroDevolucao}))
        return registra(QStringLiteral("Pedidos dos cupons não lidos: ") + l.erro().descricao);
    QSet<qint64> emUso;
    while (l.q().next())
        emUso.insert(l.q().value(0).toLongLong());
    if (naTela > 0)
        emUso.insert(naTela);
    // A stop before its receipt listed it: no receipt of this till bills it.
    for (qint64 pedido : tomados) {
        if (emUso.contains(pedido))
            continue;
        // One transaction for each order, so one that cannot be queued is logged and the others
        // still go.
        Transacao t(local);
        const ErroBanco e = Enfileira(local, pedido, NumeroDevolucao, hoje);
        if (!e.ok() || !t.commit())
            registra(QStringLiteral("Pedido %1 não devolvido: %2").arg(pedido).arg(e.descricao));
    }
}

namespace {

// What becomes of a receipt's orders at the start.
enum class Destino { Fica, Fatura, Devolve };

// The local receipt `codCupom` as the start leaves it: closed, its orders are billed by its
// number; cancelled, they go back. On screen, gone (nothing tells whether it closed) or still in
// progress off the screen (a note whose outcome is unknown, a printer that may have closed it
// before its row said so) its orders stay being billed: giving them back could sell them twice.
Destino destinoDoCupom(const EstadoGlobal& g, CopiaServidor::Sql& l, const QVariant& codCupom, qint64& numero,
                       QDate& data) {
    if (g.CupomAberto && g.CodigoCupom.toLongLong() == codCupom.toLongLong())
        return Destino::Fica;
    const bool nfceTerminal = g.TecnologiaECF.compare(QLatin1String("NFC-e"), Qt::CaseInsensitive) == 0;
    // The in-progress test is read as a column of the same row, so status and progress come from
    // one reading. A failed query or a missing receipt leaves the orders alone.
    if (!l.rodar(QStringLiteral("SELECT Status, CCF, Chave_NFCe, Data, CASE WHEN ") +
                     CupomEmAndamento::condicao(nfceTerminal) +
                     QStringLiteral(" THEN 1 ELSE 0 END FROM Tb_Cupom WHERE Cod_Cupom = ?"),
                 {codCupom}) ||
        !l.q().next())
        return Destino::Fica;
    const QSqlRecord r = l.q().record();
    // Cancelled is tested before in progress, so a cancelled receipt gives its orders back even if
    // the condition would still match it.
    if (r.value(0).toInt() == 1)
        return Destino::Devolve;
    if (r.value(4).toInt() == 1)
        return Destino::Fica;
    const QString chave = r.value(2).toString().trimmed();
    // A receipt with an NFC-e key takes its number from the key even when the till now runs
    // another technology; the others use their CCF. Without a positive number nothing is billed,
    // and the orders stay where they are.
    numero = nfceTerminal || !chave.isEmpty() ? Sintegra::CCFServidor(chave) : r.value(1).toLongLong();
    data = r.value(3).toDate();
    return numero > 0 ? Destino::Fatura : Destino::Fica;
}

} // namespace

// Settles at the start what a stop left open, in three steps: each listed receipt is billed or
// given back in the local file, orders without a receipt are queued, and the queue is sent to the
// server. The first step needs no server, so its decisions are kept even when the connection is
// down.
void RetomaNaPartida(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx));
    if (!local.isOpen())
        return;
    const QDate hoje = ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate();
    const auto registra = [&ctx](const QString& texto) { (void)Funcoes_Genericas::GravaLog(ctx, texto); };
    CopiaServidor::Sql l(local);
    if (!l.rodar(QStringLiteral("SELECT DISTINCT Cod_Cupom FROM Tb_CupomXPedido ORDER BY Cod_Cupom")))
        return registra(QStringLiteral("Pedidos dos cupons não lidos: ") + l.erro().descricao);
    QVariantList cupons;
    // Read to the end first, because destinoDoCupom runs its own query on the same `l`.
    while (l.q().next())
        cupons << l.q().value(0);
    for (const QVariant& codCupom : cupons) {
        qint64 numero = 0;
        QDate data;
        const Destino destino = destinoDoCupom(g, l, codCupom, numero, data);
        if (destino == Destino::Fica)
            continue;
        Transacao t(local);
        ErroBanco e;
        if (destino == Destino::Devolve) {
            e = Devolve(local, codCupom, hoje);
        } else {
            // A receipt row without a valid date bills its orders with today's.
            e = Fatura(local, codCupom, numero, data.isValid() ? data : hoje);
        }
        if (!e.ok() || !t.commit())
            registra(QStringLiteral("Pedidos do cupom local %1 não acertados: %2")
                         .arg(codCupom.toString(), e.descricao));
    }

    const QString serie = Serie(g);
    // Without a device series the till's own orders cannot be told from the others', and without a
    // server there is nothing to update; what was queued above waits in the local file.
    if (serie.isEmpty() || !Funcoes_Genericas::ServidorConfigurado(g.ServidorBD))
        return;
    ErroBanco es;
    QSqlDatabase servidor = CopiaServidor::conexaoServidor(ctx, &es);
    if (!servidor.isOpen())
        return;
    const qint64 naTela = g.FaturandoPrevenda == 1 ? std::llround(g.CodigoPrevenda) : 0;
    // This comes before AplicaFila so that the orders it queues go back in the same run, and after
    // the receipts are settled so that their lists and queue rows are up to date when it looks.
    EnfileiraSoltos(servidor, local, serie, naTela, hoje, registra);
    (void)AplicaFila(servidor, local, serie, registra);
}

// Orders 12 and 15 give "12, 15"; an empty list gives an empty text.
QString Texto(const QList<qint64>& pedidos) {
    QStringList t;
    for (qint64 p : pedidos)
        t << QString::number(p);
    return t.join(QStringLiteral(", "));
}

} // namespace lumivo::PedidosCupom
