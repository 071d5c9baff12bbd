#include "salerecord/PedidosCupom.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "salerecord/CopiaServidor.h"

#include <QSqlError>

namespace lumivo::PedidosCupom {

namespace {

ErroBanco erroDe(CopiaServidor::Sql& s) { return s.erro(); }

} // namespace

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
    if (!s.rodar(QStringLiteral("INSERT OR IGNORE INTO Tb_CupomXPedido (Cod_Cupom, ID_Prevenda, Ordem) "
                                "SELECT ?, ?, COALESCE(MAX(Ordem), 0) + 1 FROM Tb_CupomXPedido WHERE Cod_Cupom = ?"),
                 {codCupom, pedido, codCupom}))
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
    if (!s.rodar(QStringLiteral("INSERT OR REPLACE INTO Tb_Prevenda_Baixa (ID_Prevenda, Numero, Data) VALUES (?, ?, ?)"),
                 {pedido, numero, data}))
        return erroDe(s);
    return {};
}

ErroBanco Devolve(QSqlDatabase local, const QVariant& codCupom, const QDate& data) {
    ErroBanco e;
    const QList<qint64> pedidos = Lista(local, codCupom, &e);
    if (!e.ok())
        return e;
    for (qint64 p : pedidos) {
        e = Enfileira(local, p, NumeroDevolucao, data);
        if (!e.ok())
            return e;
    }
    return pedidos.isEmpty() ? ErroBanco{} : Esquece(local, codCupom);
}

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
        CopiaServidor::Sql s(servidor);
        for (qint64 p : pedidos)
            if (!s.rodar(QStringLiteral("UPDATE Tb_Prevenda SET Status = ? WHERE ID_Prevenda = ? AND Status = ?"),
                         {Aberto, p, EmFaturamento}))
                return false;
        if (!t.commit())
            return false;
    }
    CopiaServidor::Sql l(local);
    bool ok = true;
    for (qint64 p : pedidos)
        ok = l.rodar(QStringLiteral("DELETE FROM Tb_Prevenda_Baixa WHERE ID_Prevenda = ? AND Numero = ?"),
                     {p, NumeroDevolucao}) &&
             ok;
    return ok;
}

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

QString Texto(const QList<qint64>& pedidos) {
    QStringList t;
    for (qint64 p : pedidos)
        t << QString::number(p);
    return t.join(QStringLiteral(", "));
}

} // namespace lumivo::PedidosCupom
