#include "sale/RecuperaNFCe.h"
#include "base/Utilidades.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "device/Comandos_Impressora.h"
#include "device/RetomadaImpressora.h"
#include "nfce/CupomLocal.h"
#include "salerecord/PedidosCupom.h"
#include "sale/CupomTela.h"
#include "sale/VendaItem.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>

namespace lumivo::Funcoes_Genericas {

namespace {

QHash<const Contexto*, VendaItem*>& telas() {
    static QHash<const Contexto*, VendaItem*> t;
    return t;
}

// The screen's tax code from the item's own recorded type: F, I, N -> 14, 15, 16; "T01" -> 01.
QString tributoDoItem(const QString& tpST) {
    const QString t = tpST.trimmed().toUpper();
    if (t == QLatin1String("F"))
        return QStringLiteral("14");
    if (t == QLatin1String("I"))
        return QStringLiteral("15");
    if (t == QLatin1String("N"))
        return QStringLiteral("16");
    return t.size() > 1 && t.front().isLetter() ? t.mid(1) : t;
}

bool eNFCe(const EstadoGlobal& g) { return g.TecnologiaECF.compare(QLatin1String("NFC-e"), Qt::CaseInsensitive) == 0; }

bool mostraFalha(Contexto& ctx) {
    ctx.msg->mostrar({ctx.g->TituloSistema, QStringLiteral("Erro ao Recuperar NFC-e"), Icone::Nenhum, Botoes::Ok, 1});
    return false;
}

// The newest sale in progress back on the screen; with `ccf`, only this device's receipt of that
// number.
bool recupera(Contexto& ctx, VendaItem& tela, std::optional<qint64> ccf);

// A fiscal printer keeps its own copy of the receipt, so only what it still agrees with comes
// back: the receipt it holds open, still taking items, recorded in the file under its number,
// with the items the file holds. A stop between the printer's sale of an item and the item's row
// leaves one item on the printer that the screen never showed: the printer takes it off, and
// the numbers go on after it, as the printer counts. Anything else is a failure, and the start
// cancels the receipt on both.
bool retomaDaImpressora(Contexto& ctx, VendaItem& tela) {
    EstadoGlobal& g = *ctx.g;
    const bool bematech = g.TecnologiaECF == QLatin1String("BEMATECH");
    // A closing begun (subtotal adjustment or payment) takes no further item, and payments the
    // printer holds would be dropped from the file.
    g.FechamentoIniciadoECF = 0;
    (void)Comandos_Impressora::StatusCupom(ctx);
    if (g.FechamentoIniciadoECF == 1) {
        g.FechamentoIniciadoECF = 0;
        return mostraFalha(ctx);
    }
    // A stop before the receipt's row was written must not bring back an older receipt.
    if (!recupera(ctx, tela, Comandos_Impressora::CCFCupomAberto(ctx)))
        return false;

    // The printer numbers every item it took, cancelled ones too.
    QSqlDatabase db = Banco::conexao(Funcoes_NFCe::cupom_local::arquivoLocal(ctx));
    QSqlQuery maior(db);
    maior.prepare(QStringLiteral("SELECT MAX(Id_Item) FROM Tb_ItemXCupom WHERE Cod_Cupom = ?"));
    maior.addBindValue(g.CodigoCupom);
    if (!maior.exec() || !maior.next())
        return mostraFalha(ctx);
    int ultimo = std::max(g.QuantidadeItens, maior.value(0).toInt());
    maior.finish();

    if (bematech) {
        const auto naImpressora = [&] {
            g.SubTotalECF = 0;
            (void)Comandos_Impressora::SubTotal(ctx);
            return std::llround(g.SubTotalECF * 100.0);
        };
        const qint64 arquivo = g.SubTotalCupom.emCentavos();
        qint64 impressora = naImpressora();
        if (impressora > arquivo) {
            if (!Comandos_Impressora::CancelaItemNaoGravado(ctx))
                return mostraFalha(ctx);
            ++ultimo;
            impressora = naImpressora();
        }
        if (impressora != arquivo)
            return mostraFalha(ctx);
    }
    g.QuantidadeItens = ultimo;
    g.NumeroItem = QString::number(ultimo + 1);
    return true;
}

} // namespace

void RegistraTelaRecuperacao(const Contexto& ctx, VendaItem* tela) {
    if (tela)
        telas().insert(&ctx, tela);
    else
        telas().remove(&ctx);
}

bool RecuperaNFCe(Contexto& ctx) {
    VendaItem* tela = telas().value(&ctx);
    if (!tela)
        return false;
    return eNFCe(*ctx.g) ? recupera(ctx, *tela, std::nullopt) : retomaDaImpressora(ctx, *tela);
}

bool RecuperaNFCe(Contexto& ctx, VendaItem& tela) { return recupera(ctx, tela, std::nullopt); }

namespace {

bool recupera(Contexto& ctx, VendaItem& tela, std::optional<qint64> ccfImpressora) {
    EstadoGlobal& g = *ctx.g;
    const auto falha = [&] { return mostraFalha(ctx); };
    QSqlDatabase db = Banco::conexao(Funcoes_NFCe::cupom_local::arquivoLocal(ctx));
    if (!db.isOpen())
        return falha();
    const bool nfce = eNFCe(g);

    // The newest sale in progress; issued notes waiting for the copy are not touched.
    QSqlQuery q(db);
    QString sql = QStringLiteral("SELECT Cod_Cupom, CCF, S_Fiscal, Valor_Desconto, COO, ID_Pedido FROM Tb_Cupom WHERE ") +
                  Funcoes_NFCe::cupom_local::condicaoEmAndamento(nfce);
    if (ccfImpressora)
        sql += QStringLiteral(" AND CCF = ? AND TRIM(S_Fiscal) = ?");
    q.prepare(Banco::limitar(sql + QStringLiteral(" ORDER BY Cod_Cupom DESC"), 1));
    if (ccfImpressora) {
        q.addBindValue(*ccfImpressora);
        q.addBindValue(g.NumeroSerieECF.trimmed());
    }
    if (!q.exec() || !q.next())
        return falha();
    const QVariant codigo = q.value(0);
    const qint64 ccf = q.value(1).toLongLong();
    const QString serie = q.value(2).toString().trimmed();
    const qint64 desconto = q.value(3).isNull() ? 0 : Exato::doBanco(q.value(3), 2);
    const QString coo = q.value(4).toString();
    const qint64 pedidoAbertura = std::llround(q.value(5).toDouble());
    q.finish();
    // The orders billed into it, which its close marks billed; a receipt opened by a billing
    // holds its first order in its own row as well (all a list that cannot be read leaves).
    QList<qint64> pedidos = PedidosCupom::Lista(db, codigo);
    if (pedidos.isEmpty() && pedidoAbertura > 0) {
        // A stop in its billing, before the list took it: listed now, so that a stop after the
        // close still finds it to be marked.
        pedidos << pedidoAbertura;
        (void)PedidosCupom::Acrescenta(db, codigo, pedidoAbertura);
    }

    QSqlQuery itens(db);
    itens.prepare(QStringLiteral("SELECT Cod_Produto, Descricao, QD, Valor_Venda, Valor_Liquido, UN, Id_Item, Tp_ST "
                                 "FROM Tb_ItemXCupom WHERE Cod_Cupom = ? AND Status = 0 ORDER BY Código"));
    itens.addBindValue(codigo);
    if (!itens.exec())
        return falha();

    struct Linha {
        CupomTela::ItemCodificado item;
        int id = 0;
        qint64 liquido = 0; // millionths
    };
    QList<Linha> linhas;
    while (itens.next()) {
        Linha l;
        l.item.codigo = Funcoes_Genericas::zerosEsquerda(itens.value(0).toLongLong(), 14);
        l.item.descricao = QString(itens.value(1).toString() + QString(30, QLatin1Char(' '))).left(30);
        l.item.quantidade = Funcoes_Genericas::zerosEsquerda(Exato::doBanco(itens.value(2), 3), 7);
        l.item.preco = Funcoes_Genericas::zerosEsquerda(Exato::doBanco(itens.value(3), 3), 9);
        l.liquido = Exato::doBanco(itens.value(4), 6);
        l.item.total = Funcoes_Genericas::zerosEsquerda(Exato::arredonda(l.liquido, 6, 3), 12);
        l.item.unidade = itens.value(5).toString();
        l.id = itens.value(6).toInt();
        l.item.tributo = tributoDoItem(itens.value(7).toString());
        l.item.decimais = QStringLiteral("0");
        linhas << l;
    }
    if (linhas.isEmpty())
        return falha();

    tela.IniciaCupomTela();
    // Every counter the receipt's further rows (items, payments) are keyed by, as its row has them.
    g.ContadorCCF = static_cast<double>(ccf);
    g.NumeroCOO = coo;
    g.CodigoCupom = codigo;
    qint64 subtotal = 0;
    for (const Linha& l : linhas) {
        // The line shows the stored item number.
        g.QuantidadeItens = l.id - 1;
        tela.AdicionaItemCupomTela(l.item);
        g.QuantidadeItens = l.id;
        subtotal += l.liquido;
    }
    g.SubTotalCupom = Dinheiro::centavos(Exato::arredonda(subtotal, 6, 2));
    tela.definirTexto(QStringLiteral("txtSubTotal"), Exato::texto(Exato::arredonda(subtotal, 6, 3), 3));
    if (desconto > 0) {
        tela.AdicionaLinhasCupom(CupomTela::LinhasDescontoSubTotal(desconto));
        g.EstadoCupom = 1;
        g.CupomTotalizado = 1;
    }

    // Payments taken before the stop are taken again, so the receipt is not closed any more;
    // only this receipt's payments go.
    {
        Transacao t(db);
        QSqlQuery pagamentos(db);
        pagamentos.prepare(QStringLiteral("DELETE FROM Tb_FinalizadoraXCupom WHERE TRIM(S_Fiscal) = ? AND CCF = ?"));
        pagamentos.addBindValue(serie);
        pagamentos.addBindValue(ccf);
        QSqlQuery total(db);
        total.prepare(QStringLiteral("UPDATE Tb_Cupom SET Valor_Liquido = NULL WHERE Cod_Cupom = ?"));
        total.addBindValue(codigo);
        if (!pagamentos.exec() || !total.exec() || !t.commit())
            return falha();
    }

    if (!pedidos.isEmpty()) {
        g.FaturandoPrevenda = 1;
        g.CodigoPrevenda = static_cast<double>(pedidos.constLast());
    }

    // The receipt is open: the next item joins it instead of opening another.
    g.CupomAberto = true;
    if (nfce)
        g.CupomIniciado = 1;
    g.NumeroItem = QString::number(g.QuantidadeItens + 1);
    return true;
}

} // namespace

} // namespace lumivo::Funcoes_Genericas
