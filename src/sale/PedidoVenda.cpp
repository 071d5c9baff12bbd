#include "sale/PedidoVenda.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "sale/VendaItem.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace lumivo {

bool EnfileiraBaixa(Contexto& ctx, qint64 pedido, qint64 numero) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx), &e);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO Tb_Prevenda_Baixa (ID_Prevenda, Numero, Data) VALUES (?, ?, ?)"));
    q.addBindValue(pedido);
    q.addBindValue(numero);
    q.addBindValue(ctx.relogio->hoje());
    return q.exec();
}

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
    VendaItem::ItensForaPedido& fora = m_tela.ForaPedido;
    if (fora.pedido != g.CodigoPrevenda)
        fora = {g.CodigoPrevenda, {}};
    if (!fora.codigos.contains(codigo.trimmed()))
        fora.codigos << codigo.trimmed();
}

qint64 PedidoVenda::NumeroDocumento(const EstadoGlobal& g) {
    const double numero = g.TecnologiaECF == QLatin1String("NFC-e") ? g.NumeroNFCe : g.ContadorCCF;
    return std::llround(numero);
}

void PedidoVenda::BaixaPreVenda() {
    EstadoGlobal& g = *m_ctx.g;
    const qint64 pedido = std::llround(g.CodigoPrevenda);
    const VendaItem::ItensForaPedido fora = m_tela.ForaPedido;
    g.CodigoPrevenda = 0;
    m_tela.ForaPedido = {};
    if (pedido == 0 || !m_ctx.form2)
        return;

    if (std::llround(fora.pedido) == pedido && !fora.codigos.isEmpty()) {
        m_ctx.msg->aviso(QStringLiteral("Pedido %1 não baixado!\r\nItens fora da venda: %2")
                             .arg(pedido)
                             .arg(fora.codigos.join(QStringLiteral(", "))),
                         g.TituloSistema, Icone::Exclamacao);
        return;
    }

    // The order tables live on the server whatever the network mode.
    Cursor& c = m_ctx.form2->Ado_Atualiza1;
    if (!c.fonte().ehServidor())
        c.apontar(Funcoes_Genericas::FonteServidor(m_ctx));
    // The receipt has closed: the mark waits in the local queue for the next copy to the server,
    // so the order is not left open to be billed again.
    auto falha = [&](const QString& motivo) {
        QString texto = QStringLiteral("Pedido %1 não baixado!\r\n%2").arg(pedido).arg(motivo);
        texto += EnfileiraBaixa(m_ctx, pedido, NumeroDocumento(g))
                     ? QStringLiteral("\r\nO pedido será baixado na próxima cópia das vendas para o servidor.")
                     : QStringLiteral("\r\nNão foi possível guardar a baixa do pedido: baixe-o no servidor.");
        m_ctx.msg->erro(texto, g.TituloSistema);
    };
    ErroBanco erro;
    QSqlDatabase db = c.banco(&erro);
    if (!db.isOpen()) {
        // The connection's own text would show the server's address.
        falha(QStringLiteral("Não foi possível conectar ao Servidor de Banco de Dados"));
        return;
    }
    Transacao t(db);
    const bool ok =
        c.executar(QStringLiteral("UPDATE Tb_Prevenda SET Status = 1, Emissao = 0, Data_Emissao = :hoje "
                                  "WHERE ID_Prevenda = :pedido"),
                   {{QStringLiteral(":hoje"), m_ctx.relogio->hoje()}, {QStringLiteral(":pedido"), pedido}}) >= 0 &&
        c.executar(QStringLiteral("UPDATE Tb_Duplicatas_NFe SET NFe = :numero, Tipo = 1 WHERE ID_Prevenda = :pedido"),
                   {{QStringLiteral(":numero"), NumeroDocumento(g)}, {QStringLiteral(":pedido"), pedido}}) >= 0;
    if (!ok) {
        const QString motivo = c.erro().descricao;
        t.rollback();
        falha(motivo);
        return;
    }
    if (!t.commit())
        falha(Banco::erroDe(db.lastError()).descricao);
}

} // namespace lumivo
