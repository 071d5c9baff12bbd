#include "salerecord/Cancela_Cupom.h"

#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "salerecord/Estoque_Servidor.h"
#include "salerecord/GravacaoVenda.h"
#include "salerecord/Sincroniza_Rede.h"
#include "salerecord/PedidosCupom.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <optional>
#include <type_traits>

namespace lumivo {

using GravacaoVenda::bancoLocal;
using GravacaoVenda::falha;

namespace {

const QString ErroItem = QStringLiteral("Erro ao Gravar Cancelamento do Item do Cupom Fiscal!");
const QString ErroCupom = QStringLiteral("Erro ao Gravar Cancelamento do Cupom Fiscal!");

using Binds = std::initializer_list<std::pair<const char*, QVariant>>;

// Statements on one connection; the first failure is kept for the message.
class Comandos {
public:
    explicit Comandos(QSqlDatabase db) : m_db(db), m_q(db) {}
    bool rodar(const QString& sql, Binds binds) {
        m_q.prepare(sql);
        for (const auto& [nome, valor] : binds)
            m_q.bindValue(QString::fromLatin1(nome), valor);
        if (m_q.exec())
            return true;
        if (m_erro.ok())
            m_erro = Banco::erroDe(m_q.lastError());
        return false;
    }
    QSqlQuery& q() { return m_q; }
    const QSqlDatabase& banco() const { return m_db; }
    const ErroBanco& erro() const { return m_erro; }
    void falhou(const ErroBanco& e) {
        if (m_erro.ok())
            m_erro = e;
    }

private:
    QSqlDatabase m_db;
    QSqlQuery m_q;
    ErroBanco m_erro;
};

// An item as its sale recorded it: quantity and price in thousandths, net value in millionths.
struct Item {
    int id = 0;
    qint64 produto = 0, qd = 0, preco = 0, liquido = 0;
    QDate data;
    QString tpST, serie;
    int bMov = 0;
    int status = 0;
    std::optional<qint64> baixado; // Estoque_Baixado: what a billed order wrote off, thousandths
};

const QString ColunasItem = QStringLiteral(
    "Id_Item, Cod_Produto, QD, Valor_Venda, Valor_Liquido, Data, Tp_ST, S_Fiscal, bMov, Status, Estoque_Baixado");

QList<Item> lerItens(QSqlQuery& q) {
    QList<Item> r;
    while (q.next()) {
        Item i;
        i.id = q.value(0).toInt();
        i.produto = q.value(1).toLongLong();
        i.qd = Exato::doBanco(q.value(2), 3);
        i.preco = Exato::doBanco(q.value(3), 3);
        i.liquido = Exato::doBanco(q.value(4), 6);
        i.data = q.value(5).toDate();
        i.tpST = q.value(6).toString().trimmed();
        i.serie = q.value(7).toString();
        i.bMov = q.value(8).toInt();
        i.status = q.value(9).toInt();
        if (!q.value(10).isNull())
            i.baixado = Exato::doBanco(q.value(10), 3);
        r << i;
    }
    return r;
}


// Takes back what the item sale added: its day's sum by the whole key, and, when the stock was
// not moved at the sale, the quantity waiting in Movimento. With `apagaZerados` a row left at
// nothing goes: a sale that never happened leaves no line in the day's files.
bool desfazItem(Comandos& c, const Item& i, bool apagaZerados = false) {
    if (!c.rodar(QStringLiteral("SELECT ID, QD, Val_Liq FROM Tb_60D "
                                "WHERE Data_Mov = :d AND Cod_Prod = :k AND ST = :t AND Serie_IF = :s"),
                 {{":d", i.data}, {":k", i.produto}, {":t", Sintegra::SituacaoDoDia(i.tpST)}, {":s", i.serie}}))
        return false;
    if (c.q().next()) {
        const QVariant id = c.q().value(0);
        const qint64 qd = Exato::doBanco(c.q().value(1), 3) - i.qd;
        const qint64 val = Exato::doBanco(c.q().value(2), 6) - i.preco * i.qd;
        const bool ok = apagaZerados && qd == 0 && val == 0
                            ? c.rodar(QStringLiteral("DELETE FROM Tb_60D WHERE ID = :id"), {{":id", id}})
                            : c.rodar(QStringLiteral("UPDATE Tb_60D SET QD = :q, Val_Liq = :v WHERE ID = :id"),
                                      {{":q", Exato::banco(qd, 3)}, {":v", Exato::banco(val, 6)}, {":id", id}});
        if (!ok)
            return false;
    }
    if (i.bMov != 0)
        return true;
    // The product's own stock the sale took out of this file (stand-alone) comes back.
    if (ErroBanco e; !Sintegra::MoveEstoqueProduto(c.banco(), i.produto, i.qd, &e)) {
        c.falhou(e);
        return false;
    }
    if (!c.rodar(QStringLiteral("SELECT QD FROM Movimento WHERE CODIGO = :k"), {{":k", i.produto}}))
        return false;
    if (!c.q().next())
        return true;
    const qint64 qd = Exato::doBanco(c.q().value(0), 3) - i.qd;
    if (apagaZerados && qd == 0)
        return c.rodar(QStringLiteral("DELETE FROM Movimento WHERE CODIGO = :k"), {{":k", i.produto}});
    return c.rodar(QStringLiteral("UPDATE Movimento SET QD = :q WHERE CODIGO = :k"),
                   {{":q", Exato::banco(qd, 3)}, {":k", i.produto}});
}

// Whether the day's sum an item added has left the local file for the server: no local row of
// its key (a day upload took it), or one listed in a day upload the server already committed
// (the next upload only removes it here).
bool somaDoDiaEnviada(Comandos& c, Comandos& cs, const Item& i, bool& enviada) {
    enviada = false;
    if (!c.rodar(QStringLiteral("SELECT ID FROM Tb_60D WHERE Data_Mov = :d AND Cod_Prod = :k AND ST = :t AND Serie_IF = :s"),
                 {{":d", i.data}, {":k", i.produto}, {":t", Sintegra::SituacaoDoDia(i.tpST)}, {":s", i.serie}}))
        return false;
    if (!c.q().next()) {
        enviada = true;
        return true;
    }
    const QVariant id = c.q().value(0);
    if (!c.rodar(QStringLiteral("SELECT DISTINCT Lote FROM Tb_Envio_Dia WHERE Tabela = 'Tb_60D' AND Chave = :id"),
                 {{":id", id}}))
        return false;
    QStringList lotes;
    while (c.q().next())
        lotes << c.q().value(0).toString();
    for (const QString& lote : lotes) {
        if (!cs.rodar(QStringLiteral("SELECT 1 FROM Tb_Envio_Dia WHERE Lote = :l"), {{":l", lote}}))
            return false;
        if (cs.q().next()) {
            enviada = true;
            return true;
        }
    }
    return true;
}

// Gives quantities (thousandths) back to the server stock in one statement on the row the
// server locks, so a copy from another terminal in between is never overwritten.
bool devolveEstoque(Comandos& c, qint64 produto, qint64 qd) {
    ErroBanco e;
    if (Sintegra::MoveEstoque(c.banco(), produto, qd * 1000, std::nullopt, &e))
        return true;
    c.falhou(e);
    return false;
}

// The quantity given back for a cancelled item leaves the written-off count of the first item of
// the receipt's orders that holds it for that product.
bool baixaDoPedido(Comandos& c, const QList<qint64>& pedidos, qint64 produto, qint64 qd) {
    const QString baixado = Exato::banco(qd, 3);
    for (qint64 pedido : pedidos) {
        if (!c.rodar(QStringLiteral("UPDATE Tb_PrevendaXItem SET Estoque_Baixado = Estoque_Baixado - :q1, "
                                    "bEstoque = CASE WHEN Estoque_Baixado - :q2 > 0 THEN 1 ELSE 0 END "
                                    "WHERE ID = (SELECT MIN(ID) FROM Tb_PrevendaXItem WHERE ID_Prevenda = :pedido "
                                    "AND Codigo = :p AND Estoque_Baixado >= :q3)"),
                     {{":q1", baixado}, {":q2", baixado}, {":pedido", pedido}, {":p", produto}, {":q3", baixado}}))
            return false;
        if (c.q().numRowsAffected() > 0)
            return true;
    }
    return true;
}

// A local receipt's live items taken back and cancelled with the receipt, and its payments
// marked reversed, each with its own amount.
bool estornaCupomLocal(Comandos& c, const QVariant& codCupom, const QString& serie, qint64 ccf) {
    if (!c.rodar(QStringLiteral("SELECT ") + ColunasItem + QStringLiteral(" FROM Tb_ItemXCupom WHERE Cod_Cupom = :c"),
                 {{":c", codCupom}}))
        return false;
    for (const Item& i : lerItens(c.q()))
        if (i.status == 0 && !desfazItem(c, i))
            return false;
    return c.rodar(QStringLiteral("UPDATE Tb_ItemXCupom SET Status = 1 WHERE Cod_Cupom = :c"), {{":c", codCupom}}) &&
           c.rodar(QStringLiteral("UPDATE Tb_Cupom SET Status = 1 WHERE Cod_Cupom = :c"), {{":c", codCupom}}) &&
           c.rodar(QStringLiteral("UPDATE Tb_FinalizadoraXCupom SET ID_Estorno = 1, Valor_Estorno = Valor "
                                  "WHERE S_Fiscal = :s AND CCF = :c AND COALESCE(ID_Estorno, 0) = 0"),
                   {{":s", serie.trimmed()}, {":c", ccf}});
}

// The receipts (key, status) of a device, CCF and COO, on either database: by the whole key, as
// a four-digit COO comes round again (Yanco) and its CCF does not.
QList<std::pair<QVariant, int>> cuponsDaChave(Comandos& c, const QString& serie, qint64 ccf, const QString& coo,
                                              bool& ok) {
    QList<std::pair<QVariant, int>> r;
    ok = c.rodar(QStringLiteral("SELECT Cod_Cupom, Status FROM Tb_Cupom WHERE S_Fiscal = :s AND CCF = :c AND TRIM(COO) = :o"),
                 {{":s", serie}, {":c", ccf}, {":o", coo}});
    while (ok && c.q().next())
        r.append({c.q().value(0), c.q().value(1).toInt()});
    return r;
}

template <class T>
void defineCentavos(T& destino, qint64 centavos) {
    if constexpr (std::is_arithmetic_v<T>)
        destino = double(centavos) / 100.0;
    else if constexpr (requires { T::centavos(centavos); })
        destino = T::centavos(centavos);
    else
        destino = T::deUnidades(centavos);
}

// The local file, or (after the box and the log) a closed handle.
QSqlDatabase abreLocal(Contexto& ctx, const QString& mensagem) {
    ErroBanco e;
    QSqlDatabase db = bancoLocal(ctx, &e);
    if (!db.isOpen())
        falha(ctx, mensagem, e);
    return db;
}

// Commits, or rolls back and reports.
bool conclui(Contexto& ctx, Transacao& t, Comandos& c, const QSqlDatabase& db, const QString& mensagem, bool ok) {
    if (ok && t.commit())
        return true;
    const ErroBanco erro = c.erro().ok() ? Banco::erroDe(db.lastError()) : c.erro();
    t.rollback();
    falha(ctx, mensagem, erro);
    return false;
}

} // namespace

namespace Sintegra {

QString SituacaoDoDia(const QString& tpST) {
    if (tpST.size() > 1 && tpST.front().isLetter())
        return tpST.mid(1);
    return tpST;
}

bool Cancela_Item(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.ItemCancelado = false;
    QSqlDatabase db = abreLocal(ctx, ErroItem);
    if (!db.isOpen())
        return false;
    Transacao t(db);
    Comandos c(db);
    const Binds chave{{":s", g.NumeroSerieECF}, {":c", g.CodigoCupom}, {":i", int(g.ItemCancelamento)}};
    if (!c.rodar(QStringLiteral("SELECT ") + ColunasItem +
                     QStringLiteral(" FROM Tb_ItemXCupom WHERE S_Fiscal = :s AND Cod_Cupom = :c AND Id_Item = :i"),
                 chave))
        return conclui(ctx, t, c, db, ErroItem, false);
    const QList<Item> achados = lerItens(c.q());
    // Not on the receipt, or already cancelled: nothing to take off.
    if (achados.isEmpty() || achados.first().status == 1)
        return conclui(ctx, t, c, db, ErroItem, true);
    const Item& item = achados.first();
    // A billed pre-sale item had its stock taken out of the server when its order was recorded:
    // what the order wrote off waits with the receipt, in the transaction that takes the item off,
    // for the receipt's copy to give it back, unless the server takes it back at once.
    const qint64 devolver = item.bMov == 1 ? item.baixado.value_or(item.qd) : 0;
    // The row stays, marked cancelled, for the fiscal files; what a billed order wrote off goes
    // back below or with the receipt's copy, so the copy gives back nothing more for the row.
    bool ok = c.rodar(QStringLiteral("UPDATE Tb_ItemXCupom SET Status = 1, Estoque_Baixado = 0 "
                                     "WHERE S_Fiscal = :s AND Cod_Cupom = :c AND Id_Item = :i"),
                      chave) &&
              desfazItem(c, item);
    QVariant espera;
    // The server keeps this key with the give-back it takes below: a row that cannot leave the
    // file afterwards (a stop right then) is known there, and its receipt's copy skips it.
    const QString chaveDevolucao = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (ok && devolver > 0) {
        ok = c.rodar(QStringLiteral("INSERT INTO Tb_EstoqueDevolver (Cod_Cupom, Cod_Produto, QD, Chave) "
                                    "VALUES (:c, :p, :q, :k)"),
                     {{":c", g.CodigoCupom}, {":p", item.produto}, {":q", Exato::banco(devolver, 3)}, {":k", chaveDevolucao}});
        espera = ok ? c.q().lastInsertId() : QVariant();
    }
    if (!conclui(ctx, t, c, db, ErroItem, ok))
        return false;
    g.ItemCancelado = true;
    defineCentavos(g.BaseDescontoSubTotal, Exato::arredonda(item.liquido, 6, 2));

    // Given back now, the order's item no longer counts it either, so recording the order again
    // does not give it back a second time.
    if (devolver > 0) {
        ErroBanco es;
        const QList<qint64> pedidos = PedidosCupom::Lista(db, g.CodigoCupom, &es);
        QSqlDatabase servidor = ctx.form2->Ado_Atualiza.banco(&es);
        bool devolvido = false;
        if (servidor.isOpen() && es.ok()) {
            Transacao ts(servidor);
            Comandos cs(servidor);
            devolvido = devolveEstoque(cs, item.produto, devolver) && baixaDoPedido(cs, pedidos, item.produto, devolver) &&
                        cs.rodar(QStringLiteral("INSERT INTO Tb_EstoqueDevolvido (Chave, Data) VALUES (:k, :d)"),
                                 {{":k", chaveDevolucao}, {":d", ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate()}}) &&
                        ts.commit();
            if (!devolvido) {
                es = cs.erro().ok() ? Banco::erroDe(servidor.lastError()) : cs.erro();
                ts.rollback();
            }
        }
        Comandos l(db);
        if (devolvido && !l.rodar(QStringLiteral("DELETE FROM Tb_EstoqueDevolver WHERE ID = :id"), {{":id", espera}})) {
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Devolução de estoque do item cancelado não retirada da fila "
                                                            "(produto %1): %2")
                                                 .arg(item.produto)
                                                 .arg(l.erro().descricao));
        } else if (devolvido) {
            // No row refers to the key any more: the server's goes too (one left behind by a
            // failure here only takes room).
            Comandos cs(servidor);
            (void)cs.rodar(QStringLiteral("DELETE FROM Tb_EstoqueDevolvido WHERE Chave = :k"), {{":k", chaveDevolucao}});
        }
        if (!devolvido) {
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Estoque do item cancelado não devolvido ao servidor "
                                                            "(produto %1, quantidade %2): %3")
                                                 .arg(item.produto)
                                                 .arg(Exato::texto(devolver, 3), es.descricao));
            ctx.msg->aviso(QStringLiteral("Estoque do item cancelado não devolvido ao servidor (produto %1, quantidade %2)."
                                          "\r\nSerá devolvido na cópia das vendas para o servidor.")
                               .arg(item.produto)
                               .arg(Exato::texto(devolver, 3)),
                           g.TituloSistema, Icone::Exclamacao);
        }
    }
    g.EstoqueJaMovimentado = 0;
    return true;
}

bool Cancela_Item_Anterior(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.ItemCancelado = false;
    QSqlDatabase db = abreLocal(ctx, ErroItem);
    if (!db.isOpen())
        return false;
    Comandos c(db);
    if (!c.rodar(QStringLiteral("SELECT MAX(Id_Item) FROM Tb_ItemXCupom WHERE S_Fiscal = :s AND Cod_Cupom = :c AND Status = 0"),
                 {{":s", g.NumeroSerieECF}, {":c", g.CodigoCupom}})) {
        falha(ctx, ErroItem, c.erro());
        return false;
    }
    if (!c.q().next() || c.q().value(0).isNull())
        return true;
    g.ItemCancelamento = static_cast<qint16>(c.q().value(0).toInt());
    return Cancela_Item(ctx);
}

bool Cancela_Cupom_Atual(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    QSqlDatabase db = abreLocal(ctx, ErroCupom);
    if (!db.isOpen())
        return false;
    Transacao t(db);
    Comandos c(db);
    const qint64 ccf = static_cast<qint64>(g.ContadorCCF);
    if (!c.rodar(QStringLiteral("SELECT Cod_Cupom, Status FROM Tb_Cupom WHERE S_Fiscal = :s AND CCF = :c"),
                 {{":s", g.NumeroSerieECF}, {":c", ccf}}))
        return conclui(ctx, t, c, db, ErroCupom, false);
    QList<std::pair<QVariant, int>> cupons;
    while (c.q().next())
        cupons.append({c.q().value(0), c.q().value(1).toInt()});
    // Only a receipt the file holds once, and still valid, is the one in progress.
    if (cupons.size() != 1 || cupons.first().second != 0)
        return conclui(ctx, t, c, db, ErroCupom, true);
    bool ok = estornaCupomLocal(c, cupons.first().first, g.NumeroSerieECF, ccf);
    // The orders billed into it are not sold: they go back to be billed again.
    if (ok) {
        const ErroBanco ep =
            PedidosCupom::Devolve(db, cupons.first().first, ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate());
        if (!ep.ok()) {
            c.falhou(ep);
            ok = false;
        }
    }
    return conclui(ctx, t, c, db, ErroCupom, ok);
}

ErroBanco Cancela_Copia_Servidor(QSqlDatabase servidor, const QVariant& codCupom, QSqlDatabase local,
                                  const CancelamentoFila& fila) {
    Comandos cs(servidor);
    if (!cs.rodar(QStringLiteral("SELECT ") + ColunasItem +
                      QStringLiteral(" FROM Tb_ItemXCupom WHERE Cod_Cupom = :c AND Status = 0"),
                  {{":c", codCupom}}))
        return cs.erro();
    const QList<Item> itens = lerItens(cs.q());
    // Locked in product order, as the copy does: two terminals never wait on each other.
    QMap<qint64, qint64> devolvido;
    for (const Item& i : itens)
        devolvido[i.produto] += i.qd * 1000;
    ErroBanco e;
    if (!Sintegra::MoveEstoques(servidor, devolvido, std::nullopt, &e))
        return e;
    if (!fila.diaDesfeito && !itens.isEmpty()) {
        // The copy removed the local stock movement: only the day's sums are left. Those still
        // here go, with the queue row marked, before the server commits: a stop after this commit
        // leaves the row to the next replay, which then only cancels on the server. Those a day
        // upload already took go on the server, in the caller's transaction with the receipt's
        // cancellation, which is what tells the next replay they went.
        QList<Item> noServidor;
        Transacao t(local);
        Comandos c(local);
        bool algumLocal = false;
        for (Item i : itens) {
            // What the sale took out of this file's product stock comes back; the quantity
            // waiting in Movimento went with the copy.
            if (ErroBanco ep; i.bMov == 0 && !Sintegra::MoveEstoqueProduto(local, i.produto, i.qd, &ep))
                return ep;
            i.bMov = 1;
            bool enviado = false;
            if (!somaDoDiaEnviada(c, cs, i, enviado))
                return c.erro().ok() ? cs.erro() : c.erro();
            if (enviado) {
                noServidor << i;
                continue;
            }
            if (!desfazItem(c, i))
                return c.erro();
            algumLocal = true;
        }
        if (algumLocal) {
            if (!c.rodar(QStringLiteral("UPDATE Tb_Cancela_CF SET Dia_Desfeito = 1 "
                                        "WHERE S_Fiscal IS :s AND COO IS :o AND CCF IS :c"),
                         {{":s", fila.serie}, {":o", fila.coo}, {":c", fila.ccf}}))
                return c.erro();
            if (c.q().numRowsAffected() < 1)
                return {-1, QStringLiteral("cancelamento fora da fila local"), QStringLiteral("Tb_Cancela_CF")};
            if (!t.commit())
                return Banco::erroDe(local.lastError());
            etapaReplicacao("cancelamento-dia-desfeito");
        }
        for (const Item& i : noServidor)
            if (!desfazItem(cs, i))
                return cs.erro();
    }
    if (!cs.rodar(QStringLiteral("UPDATE Tb_ItemXCupom SET Status = 1 WHERE Cod_Cupom = :c"), {{":c", codCupom}}) ||
        !cs.rodar(QStringLiteral("UPDATE Tb_Cupom SET Status = 1 WHERE Cod_Cupom = :c"), {{":c", codCupom}}))
        return cs.erro();
    return {};
}

ErroBanco Sai_Da_Fila(QSqlDatabase local, const CancelamentoFila& fila) {
    Comandos c(local);
    if (!c.rodar(QStringLiteral("DELETE FROM Tb_Cancela_CF WHERE S_Fiscal IS :s AND COO IS :o AND CCF IS :c"),
                 {{":s", fila.serie}, {":o", fila.coo}, {":c", fila.ccf}}))
        return c.erro();
    return {};
}

ErroBanco Remove_Venda_Em_Andamento(QSqlDatabase db, const QVariant& codCupom) {
    Transacao t(db);
    Comandos c(db);
    bool ok = c.rodar(QStringLiteral("SELECT S_Fiscal, CCF, Data FROM Tb_Cupom WHERE Cod_Cupom = :c"), {{":c", codCupom}});
    QString serie;
    QVariant ccf;
    QDate data = QDate::currentDate();
    if (ok && c.q().next()) {
        serie = c.q().value(0).toString().trimmed();
        ccf = c.q().value(1);
        if (c.q().value(2).toDate().isValid())
            data = c.q().value(2).toDate();
    }
    // The orders billed into it are not sold: they go back to be billed again.
    if (ok) {
        const ErroBanco ep = PedidosCupom::Devolve(db, codCupom, data);
        if (!ep.ok()) {
            c.falhou(ep);
            ok = false;
        }
    }
    ok = ok && c.rodar(QStringLiteral("SELECT ") + ColunasItem + QStringLiteral(" FROM Tb_ItemXCupom WHERE Cod_Cupom = :c"),
                       {{":c", codCupom}});
    if (ok) {
        // Cancelled items took their sums back when they were cancelled.
        for (const Item& i : lerItens(c.q()))
            if (ok && i.status == 0)
                ok = desfazItem(c, i, true);
    }
    // What its cancelled billed items left to give back stays written off: its orders, given
    // back, hold it.
    ok = ok && c.rodar(QStringLiteral("DELETE FROM Tb_ItemXCupom WHERE Cod_Cupom = :c"), {{":c", codCupom}}) &&
         c.rodar(QStringLiteral("DELETE FROM Tb_EstoqueDevolver WHERE Cod_Cupom = :c"), {{":c", codCupom}}) &&
         (ccf.isNull() || c.rodar(QStringLiteral("DELETE FROM Tb_FinalizadoraXCupom WHERE TRIM(S_Fiscal) = :s AND CCF = :f"),
                                  {{":s", serie}, {":f", ccf}})) &&
         c.rodar(QStringLiteral("DELETE FROM Tb_Cupom WHERE Cod_Cupom = :c"), {{":c", codCupom}});
    if (ok && t.commit())
        return {};
    const ErroBanco erro = c.erro().ok() ? Banco::erroDe(db.lastError()) : c.erro();
    t.rollback();
    return erro.ok() ? ErroBanco{-1, QStringLiteral("transação não concluída"), {}} : erro;
}

bool Cancela_Ultimo_Cupom(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.CancelamentoEmFila = 1;
    const QString serie = g.NumeroSerieECF;
    const QString coo = g.NumeroCOO.toString().trimmed();
    const qint64 ccf = static_cast<qint64>(g.ContadorCCF);

    QSqlDatabase db = abreLocal(ctx, ErroCupom);
    if (!db.isOpen())
        return false;
    // The local rows, while the file still holds the receipt (not yet copied), and the
    // cancellation queued in the same transaction: whatever stops the program after it, the
    // copy finds it there and applies it once. A receipt cancelled here already had its day's
    // sums taken back, so its queue row says so.
    CancelamentoFila fila{serie.trimmed(), coo, ccf, false};
    {
        Transacao t(db);
        Comandos c(db);
        bool ok = false;
        const QList<std::pair<QVariant, int>> cupons = cuponsDaChave(c, serie, ccf, coo, ok);
        if (ok && cupons.size() == 1) {
            fila.diaDesfeito = true;
            if (cupons.first().second == 0)
                ok = estornaCupomLocal(c, cupons.first().first, serie, ccf);
        } else if (ok) {
            ok = c.rodar(QStringLiteral("UPDATE Tb_FinalizadoraXCupom SET ID_Estorno = 1, Valor_Estorno = Valor "
                                        "WHERE S_Fiscal = :s AND COO = :o AND CCF = :c AND COALESCE(ID_Estorno, 0) = 0"),
                         {{":s", serie.trimmed()}, {":o", coo.toLongLong()}, {":c", ccf}});
        }
        const Binds chave{{":s", fila.serie}, {":o", fila.coo}, {":c", fila.ccf}};
        ok = ok && c.rodar(QStringLiteral("SELECT Dia_Desfeito FROM Tb_Cancela_CF WHERE S_Fiscal = :s AND COO = :o AND CCF = :c"),
                           chave);
        if (ok && c.q().next()) {
            fila.diaDesfeito = fila.diaDesfeito || c.q().value(0).toInt() == 1;
            ok = c.rodar(QStringLiteral("UPDATE Tb_Cancela_CF SET Dia_Desfeito = :d "
                                        "WHERE S_Fiscal = :s AND COO = :o AND CCF = :c"),
                         {{":d", fila.diaDesfeito ? 1 : 0}, {":s", fila.serie}, {":o", fila.coo}, {":c", fila.ccf}});
        } else if (ok) {
            ok = c.rodar(QStringLiteral("INSERT INTO Tb_Cancela_CF (S_Fiscal, COO, CCF, Dia_Desfeito) VALUES (:s, :o, :c, :d)"),
                         {{":s", fila.serie}, {":o", fila.coo}, {":c", fila.ccf}, {":d", fila.diaDesfeito ? 1 : 0}});
        }
        if (!conclui(ctx, t, c, db, ErroCupom, ok))
            return false;
    }
    etapaReplicacao("cancelamento-na-fila");

    // The server's copy, on the connection the ping points. Away, or its copy not there yet:
    // the queue row waits for the copy to replay it.
    Mod_ICMP::VerificaServidor(ctx);
    if (g.StatusServidor != 0)
        return true;
    ErroBanco es;
    QSqlDatabase servidor = ctx.form2->Ado_Atualiza.banco(&es);
    if (!servidor.isOpen())
        return true;
    {
        Transacao ts(servidor);
        Comandos cs(servidor);
        bool ok = false;
        const QList<std::pair<QVariant, int>> cupons = cuponsDaChave(cs, serie, ccf, coo, ok);
        if (ok && cupons.size() != 1)
            return true;
        if (ok) {
            g.CodigoCupom = cupons.first().first;
            if (cupons.first().second == 0) {
                const ErroBanco e = Cancela_Copia_Servidor(servidor, g.CodigoCupom, db, fila);
                if (!e.ok()) {
                    cs.falhou(e);
                    ok = false;
                }
            }
        }
        if (!conclui(ctx, ts, cs, servidor, ErroCupom, ok))
            return false;
    }
    etapaReplicacao("cancelamento-servidor-confirmado");
    const ErroBanco e = Sai_Da_Fila(db, fila);
    if (!e.ok()) {
        falha(ctx, ErroCupom, e);
        return false;
    }
    return true;
}

} // namespace Sintegra
} // namespace lumivo
