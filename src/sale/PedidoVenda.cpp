#include "sale/PedidoVenda.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "sale/VendaItem.h"
#include "salerecord/PedidosCupom.h"

#include <QSqlError>
#include <cmath>

namespace lumivo {

bool VendeComoDigitado(VendaItem& tela, const QString& codigo, const QString& quantidade,
                       const std::function<bool(QString&)>& MostraProduto, const std::function<QString()>& RegistraItem) {
    const QString descricao = QStringLiteral("txtDescricao");
    const QString caixaCodigo = QStringLiteral("txtCodigo");
    tela.definirTexto(caixaCodigo, codigo);
    tela.definirTexto(QStringLiteral("txtQuantidade"), quantidade);
    QString lido = tela.texto(caixaCodigo);
    if (MostraProduto)
        (void)MostraProduto(lido);
    if (tela.texto(descricao).isEmpty())
        return false;
    const QString resposta = RegistraItem ? RegistraItem() : QString();
    tela.definirTexto(descricao, QString());
    return resposta == QLatin1String("OK");
}

PedidoVenda::PedidoVenda(Contexto& ctx, VendaItem& tela) : m_ctx(ctx), m_tela(tela) {}

void PedidoVenda::Venda_Pedido() {
    const EstadoGlobal& g = *m_ctx.g;
    const QString codigo = g.CodigoItemPrevenda;
    if (VendeComoDigitado(m_tela, codigo, g.QuantidadeItemPrevenda, MostraProduto, RegistraItem))
        return;
    // Left out: the lookup or the printer layer has said why; the close names the code.
    // Kept for the whole receipt, whichever of its orders the item came from.
    VendaItem::ItensForaPedido& fora = m_tela.ForaPedido;
    fora.pedido = g.CodigoPrevenda;
    if (!fora.codigos.contains(codigo.trimmed()))
        fora.codigos << codigo.trimmed();
}

qint64 PedidoVenda::NumeroDocumento(const EstadoGlobal& g) {
    const double numero = g.TecnologiaECF == QLatin1String("NFC-e") ? g.NumeroNFCe : g.ContadorCCF;
    return std::llround(numero);
}

void PedidoVenda::BaixaPreVenda() {
    EstadoGlobal& g = *m_ctx.g;
    const qint64 ultimo = std::llround(g.CodigoPrevenda);
    const VendaItem::ItensForaPedido fora = m_tela.ForaPedido;
    g.CodigoPrevenda = 0;
    m_tela.ForaPedido = {};
    // Every order billed into the receipt; the last one is in CodigoPrevenda as well.
    ErroBanco erroLocal;
    QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx), &erroLocal);
    QList<qint64> pedidos = local.isOpen() ? PedidosCupom::Lista(local, g.CodigoCupom) : QList<qint64>();
    if (ultimo != 0 && !pedidos.contains(ultimo))
        pedidos << ultimo;
    if (pedidos.isEmpty() || !m_ctx.form2)
        return;
    const QString numeros = PedidosCupom::Texto(pedidos);
    const qint64 numero = NumeroDocumento(g);

    // The order tables live on the server whatever the network mode.
    Cursor& c = m_ctx.form2->Ado_Atualiza1;
    if (!c.fonte().ehServidor())
        c.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    // The receipt has closed: its goods are sold, so its orders are never left open to be billed
    // again. A mark the server cannot take waits in the local queue for the next copy.
    auto marca = [&]() -> QString {
        ErroBanco erro;
        QSqlDatabase db = c.banco(&erro);
        // The connection's own text would show the server's address.
        if (!db.isOpen())
            return QStringLiteral("Não foi possível conectar ao Servidor de Banco de Dados");
        Transacao t(db);
        const ErroBanco e = PedidosCupom::MarcaFaturados(db, local, pedidos, numero, m_ctx.relogio->hoje());
        if (!e.ok()) {
            t.rollback();
            return e.descricao.isEmpty() ? QStringLiteral("transação não concluída") : e.descricao;
        }
        if (!t.commit())
            return Banco::erroDe(db.lastError()).descricao;
        // Given back with the mark: the left-out items are done with.
        if (local.isOpen())
            (void)PedidosCupom::EsqueceItensFora(local, pedidos);
        return {};
    };
    const QString motivo = marca();
    bool guardado = motivo.isEmpty();
    if (!guardado && local.isOpen()) {
        Transacao t(local);
        guardado = true;
        for (qint64 pedido : pedidos)
            guardado = guardado && PedidosCupom::Enfileira(local, pedido, numero, m_ctx.relogio->hoje()).ok();
        guardado = guardado && t.commit();
    }
    // The list has done its part once the marks are given or queued.
    if (guardado && local.isOpen())
        (void)PedidosCupom::Esquece(local, g.CodigoCupom);
    if (!motivo.isEmpty()) {
        QString texto = QStringLiteral("Pedido %1 não baixado!\r\n%2").arg(numeros, motivo);
        texto += guardado ? QStringLiteral("\r\nO pedido será baixado na próxima cópia das vendas para o servidor.")
                          : QStringLiteral("\r\nNão foi possível guardar a baixa do pedido: baixe-o no servidor.");
        m_ctx.msg->erro(texto, g.TituloSistema);
    }
    // Items left out of the receipt were not sold with it: the cashier is told which.
    if (!fora.codigos.isEmpty())
        m_ctx.msg->aviso(QStringLiteral("Pedido %1 baixado sem os itens fora da venda: %2")
                             .arg(numeros, fora.codigos.join(QStringLiteral(", "))),
                         g.TituloSistema, Icone::Exclamacao);
}

} // namespace lumivo
