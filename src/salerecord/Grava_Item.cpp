#include "salerecord/Grava_Item.h"

#include "base/Dinheiro.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "salerecord/Estoque_Servidor.h"
#include "salerecord/GravacaoVenda.h"
#include "salerecord/PedidosCupom.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace lumivo {

using GravacaoVenda::bancoLocal;
using GravacaoVenda::dataECF;
using GravacaoVenda::falha;
using GravacaoVenda::usuarioECF;

namespace {

// The product row: Form2.BD's current row when it is the product sold, else the local one.
// Columns are read in place, by name in any case: copying the whole row costs more than the
// few columns the item takes.
class Produto {
public:
    Produto(Contexto& ctx, qint64 codigo, const QSqlDatabase& db) {
        const Cursor& bd = ctx.form2->BD;
        if (!bd.eof() && bd.temCampo(QStringLiteral("CODIGO")) &&
            bd.campo(QStringLiteral("CODIGO")).toLongLong() == codigo) {
            m_bd = &bd;
            return;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT * FROM PRODUTOS WHERE CODIGO = ?"));
        q.addBindValue(codigo);
        if (q.exec() && q.next())
            m_local = q.record();
    }
    QVariant campo(const char* nome) const {
        const QString n = QString::fromLatin1(nome);
        return m_bd ? m_bd->campo(n) : m_local.value(n);
    }

private:
    const Cursor* m_bd = nullptr;
    QSqlRecord m_local;
};

// The rate of a printer slot in hundredths of a percent, four digits. The settings loader gives
// the percentage as the system writes a number, whole ones without decimals ("18", "4,5"), so
// 18 % is "1800". A Daruma row registered in hundredths ("T1800") loads as "1800": no rate is
// above 100 %, so there a whole number beyond it is taken as hundredths already.
QString aliquotaSlot(const EstadoGlobal& g, int slot) {
    if (slot < 1 || slot > 16)
        return QStringLiteral("0000");
    const QString taxa = g.ValorAliquota[static_cast<size_t>(slot - 1)].trimmed();
    qint64 centesimos = Exato::ler(taxa, 2).value_or(0);
    if (ehTecnologia(g, "DARUMA") && centesimos > 100 * 100 && centesimos % 100 == 0)
        centesimos /= 100;
    return QString::number(centesimos).rightJustified(4, u'0');
}

} // namespace

namespace Sintegra {

bool Grava_Item(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString mensagem = QStringLiteral("Erro ao Gravar Item do Cupom Fiscal!");

    // Tax codes: the day's sum and ST take F, I, N or the situation; the printer code the
    // slot's type letter before it.
    const QString c = g.CodigoSituacaoTributaria.trimmed();
    bool numerico = false;
    const int situacao = c.toInt(&numerico);
    QString t = c;
    if (c == QLatin1String("14"))
        t = QStringLiteral("F");
    else if (c == QLatin1String("15"))
        t = QStringLiteral("I");
    else if (c == QLatin1String("16"))
        t = QStringLiteral("N");
    const bool especial = numerico && situacao >= 14 && situacao <= 16;
    const QString slot = numerico ? QString::number(situacao).rightJustified(2, u'0') : c;
    // The day's sum of a rate slot is keyed by its two digits, however the situation was typed.
    if (especial)
        t = QStringLiteral("FIN").mid(situacao - 14, 1);
    else if (numerico)
        t = slot;
    QString tpST, st;
    if (especial) {
        tpST = st = QStringLiteral("FIN").mid(situacao - 14, 1);
    } else {
        const QString tipo = numerico && situacao >= 1 && situacao <= 16
                                 ? g.TipoAliquota[static_cast<size_t>(situacao - 1)].trimmed()
                                 : QString();
        tpST = tipo + slot;
        st = aliquotaSlot(g, situacao);
    }

    // Price and quantity in thousandths; the printers with fixed-width forms hand them over so.
    const bool milesimos = ehTecnologia(g, "BEMATECH") || ehTecnologia(g, "YANCO");
    const auto preco = Exato::ler(g.ItemPrecoUnitario, milesimos ? 0 : 3);
    const auto quantidade = Exato::ler(g.ItemQuantidade, milesimos ? 0 : 3);
    const auto codigo = Exato::ler(g.ItemCodigo, 0);
    if (!preco || !quantidade || !codigo || g.ItemCodigo.contains(u',') || g.ItemCodigo.contains(u'.')) {
        ErroBanco e{-1, QStringLiteral("Código, quantidade ou preço inválido: %1 / %2 / %3")
                            .arg(g.ItemCodigo, g.ItemQuantidade, g.ItemPrecoUnitario), {}};
        falha(ctx, mensagem, e);
        return false;
    }
    const qint64 k = *codigo;
    const qint64 bruto = *preco * *quantidade; // millionths: price times quantity, whole
    qint64 liquido = 0;                        // millionths too
    if (ehTecnologia(g, "DARUMA"))
        liquido = bruto;
    else if (ehTecnologia(g, "NFC-e"))
        liquido = Exato::arredonda(bruto, 6, 2) * 10000;
    else
        liquido = Exato::trunca(Exato::arredonda(bruto, 6, 3), 3, 2) * 10000;

    if (g.NumeroItem.trimmed().isEmpty() || g.NumeroItem.trimmed() == QLatin1String("0"))
        g.NumeroItem = QStringLiteral("1");
    const int numeroItem = g.NumeroItem.trimmed().toInt();
    const QDate data = dataECF(g);
    // An order's item carries the order's values from its first write: a stop after it leaves
    // nothing for the copy to write off again, and the order listed against the receipt.
    const EstadoGlobal::ItemPrevendaVenda doPedido =
        g.EstoqueJaMovimentado == 1 ? g.ItemPrevendaEmVenda : EstadoGlobal::ItemPrevendaVenda{};

    ErroBanco e;
    QSqlDatabase db = bancoLocal(ctx, &e);
    if (!db.isOpen()) {
        falha(ctx, mensagem, e);
        return false;
    }
    Cursor& cur = ctx.vendaItem->Ado_Item;
    auto desiste = [&](Transacao& tr) {
        const ErroBanco erro = cur.erro().ok() ? Banco::erroDe(db.lastError()) : cur.erro();
        tr.rollback();
        falha(ctx, mensagem, erro);
        return false;
    };
    // Its own part of a transaction the caller holds (the NFC-e receipt row of the first
    // item): rows that fail go alone, and the receipt row stays as when written on its own.
    Transacao tr(db, Transacao::Aninhada::Parte);
    const Produto p(ctx, k, db);
    auto campo = [&p](const char* nome) { return p.campo(nome); };

    g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_ItemXCupom WHERE Código = 0");
    if (!cur.abrirParaIncluir(QStringLiteral("Tb_ItemXCupom"), QStringLiteral("Código")))
        return desiste(tr);
    cur.novo();
    cur.definir(QStringLiteral("Cod_Cupom"), g.CodigoCupom);
    cur.definir(QStringLiteral("S_Fiscal"), g.NumeroSerieECF);
    cur.definir(QStringLiteral("Cod_Produto"), k);
    cur.definir(QStringLiteral("QD"), Exato::banco(*quantidade, 3));
    cur.definir(QStringLiteral("Valor_Venda"), Exato::banco(*preco, 3));
    cur.definir(QStringLiteral("Id_Item"), numeroItem);
    cur.definir(QStringLiteral("ST"), st);
    cur.definir(QStringLiteral("Tp_ST"), tpST);
    cur.definir(QStringLiteral("Descricao"), campo("DESCRICAO").toString().left(80).trimmed().toUpper());
    for (const char* n : {"UN", "DEP", "IAT", "IPPT", "Cod_NCM", "CFOP_ECF", "Origem", "CST", "BC_ICMS", "Aliquota_ICMS",
                          "BC_ICMS_ST", "Aliquota_ICMS_ST", "BC_IPI", "Aliquota_IPI", "BC_PIS", "Aliquota_PIS",
                          "BC_Cofins", "Aliquota_Cofins"})
        cur.definir(QString::fromLatin1(n), campo(n));
    for (const char* n : {"CST_IPI", "CST_PIS", "CST_Cofins", "cBenef"})
        if (!campo(n).isNull())
            cur.definir(QString::fromLatin1(n), campo(n));
    for (const char* n : {"Codigo_CEST", "Codigo_ANP"})
        if (!campo(n).isNull())
            cur.definir(QString::fromLatin1(n), campo(n).toString().trimmed());
    cur.definir(QStringLiteral("CCF"), static_cast<qint64>(g.ContadorCCF));
    cur.definir(QStringLiteral("Valor_Liquido"), Exato::banco(doPedido.id != 0 ? doPedido.liquido : liquido, 6));
    if (doPedido.id != 0)
        cur.definir(QStringLiteral("Desconto_Item"), Exato::banco(doPedido.desconto, 2));
    cur.definir(QStringLiteral("Data"), data);
    cur.definir(QStringLiteral("Modelo"), g.ModeloECF.trimmed());
    cur.definir(QStringLiteral("MF"), g.MFAdicional.trimmed());
    cur.definir(QStringLiteral("Usuario"), usuarioECF(g));
    cur.definir(QStringLiteral("bMov"), g.EstoqueJaMovimentado);
    cur.definir(QStringLiteral("Estoque_Baixado"), doPedido.id != 0 ? Exato::banco(doPedido.baixado, 3) : QVariant(0));
    if (!cur.gravar())
        return desiste(tr);

    // The day's sum of the product, tax code and device.
    const Parametros chave{{QStringLiteral(":d"), data},
                           {QStringLiteral(":k"), k},
                           {QStringLiteral(":t"), t},
                           {QStringLiteral(":s"), g.NumeroSerieECF}};
    g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_60D WHERE Data_Mov = :d AND Cod_Prod = :k AND ST = :t AND Serie_IF = :s");
    if (!cur.abrirTabela(QStringLiteral("Tb_60D"),
                         QStringLiteral("Data_Mov = :d AND Cod_Prod = :k AND ST = :t AND Serie_IF = :s"), chave))
        return desiste(tr);
    if (cur.vazio()) {
        cur.novo();
        cur.definir(QStringLiteral("Data_Mov"), data);
        cur.definir(QStringLiteral("Cod_Prod"), k);
        cur.definir(QStringLiteral("QD"), Exato::banco(*quantidade, 3));
        cur.definir(QStringLiteral("Val_Liq"), Exato::banco(bruto, 6));
        cur.definir(QStringLiteral("ST"), t);
        cur.definir(QStringLiteral("Serie_IF"), g.NumeroSerieECF);
    } else {
        cur.primeiro();
        cur.definir(QStringLiteral("QD"),
                    Exato::banco(Exato::doBanco(cur.campo(QStringLiteral("QD")), 3) + *quantidade, 3));
        cur.definir(QStringLiteral("Val_Liq"),
                    Exato::banco(Exato::doBanco(cur.campo(QStringLiteral("Val_Liq")), 6) + bruto, 6));
    }
    if (!cur.gravar())
        return desiste(tr);

    // Stock still to take out of the server, unless the pre-sale billing already took it.
    if (g.EstoqueJaMovimentado == 0) {
        g.SQL_Texto = QStringLiteral("SELECT * FROM Movimento WHERE CODIGO = :k");
        if (!cur.abrirTabela(QStringLiteral("Movimento"), QStringLiteral("CODIGO = :k"), {{QStringLiteral(":k"), k}}))
            return desiste(tr);
        if (cur.vazio()) {
            cur.novo();
            cur.definir(QStringLiteral("CODIGO"), k);
            cur.definir(QStringLiteral("QD"), Exato::banco(*quantidade, 3));
        } else {
            cur.primeiro();
            cur.definir(QStringLiteral("QD"),
                        Exato::banco(Exato::doBanco(cur.campo(QStringLiteral("QD")), 3) + *quantidade, 3));
        }
        if (!cur.gravar())
            return desiste(tr);
        // The product's own stock where this file is the product master; the server's moves
        // when the receipt is copied there.
        ErroBanco ee;
        if (!MoveEstoqueProduto(db, k, -*quantidade, &ee)) {
            tr.rollback();
            falha(ctx, mensagem, ee);
            return false;
        }
    }
    if (doPedido.id != 0) {
        ErroBanco ep = PedidosCupom::Acrescenta(db, g.CodigoCupom, doPedido.pedido);
        if (ep.ok())
            ep = PedidosCupom::ItemVendido(db, doPedido.pedido, doPedido.id);
        if (!ep.ok()) {
            tr.rollback();
            falha(ctx, mensagem, ep);
            return false;
        }
    }
    if (!tr.commit())
        return desiste(tr);

    g.NumeroItem = QString::number(numeroItem + 1);
    g.CodigoSituacaoTributaria.clear();
    g.EstoqueJaMovimentado = 0;
    return true;
}

bool Grava_Ajuste_Item(Contexto& ctx, qint64 valor, bool percentual, bool acrescimo) {
    const EstadoGlobal& g = *ctx.g;
    const QString mensagem = acrescimo ? QStringLiteral("Erro ao Gravar Acréscimo do Item!")
                                       : QStringLiteral("Erro ao Gravar Desconto do Item!");
    ErroBanco e;
    QSqlDatabase db = bancoLocal(ctx, &e);
    if (!db.isOpen()) {
        falha(ctx, mensagem, e);
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Código, Desconto_Item, Acres_Item, Valor_Liquido FROM Tb_ItemXCupom "
                             "WHERE Cod_Cupom = ? AND COALESCE(Status, 0) = 0 ORDER BY Código DESC LIMIT 1"));
    q.addBindValue(g.CodigoCupom);
    if (!q.exec()) {
        falha(ctx, mensagem, Banco::erroDe(q.lastError()));
        return false;
    }
    if (!q.next()) {
        falha(ctx, mensagem, ErroBanco{-1, QStringLiteral("Item do cupom não encontrado"), {}});
        return false;
    }
    const QVariant chave = q.value(0);
    const qint64 desconto = Exato::doBanco(q.value(1), 2);
    const qint64 acrescimoAntes = Exato::doBanco(q.value(2), 2);
    const qint64 liquido = Exato::doBanco(q.value(3), 6);
    qint64 centavos = valor;
    if (percentual) {
        // The item's value before any adjustment, times the percentage (hundredths of hundredths).
        const qint64 bruto = Exato::arredonda(liquido, 6, 2) + desconto - acrescimoAntes;
        centavos = Decimal::escalado(bruto * valor, 4).arredondadoPar(0);
    }
    q.prepare(acrescimo ? QStringLiteral("UPDATE Tb_ItemXCupom SET Acres_Item = ?, Valor_Liquido = ? WHERE Código = ?")
                        : QStringLiteral("UPDATE Tb_ItemXCupom SET Desconto_Item = ?, Valor_Liquido = ? WHERE Código = ?"));
    q.addBindValue(Exato::banco((acrescimo ? acrescimoAntes : desconto) + centavos, 2));
    q.addBindValue(Exato::banco(liquido + (acrescimo ? centavos : -centavos) * 10000, 6));
    q.addBindValue(chave);
    if (!q.exec() || q.numRowsAffected() != 1) {
        falha(ctx, mensagem, Banco::erroDe(q.lastError()));
        return false;
    }
    return true;
}

} // namespace Sintegra
} // namespace lumivo
