#include "sale/CancelamentosVenda.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"
#include "sale/VendaItem.h"
#include "salerecord/PedidosCupom.h"

namespace lumivo {

namespace {

const QString TituloCancelaVenda = QStringLiteral("CANCELA VENDA");
const QString ItemNaoCancelado = QStringLiteral("Erro!\r\nItem não pode ser Cancelado!");

} // namespace

CancelamentosVenda::CancelamentosVenda(Contexto& ctx, VendaItem& tela) : m_ctx(ctx), m_tela(tela) {
    cancelaItemAnterior = [](Contexto& c) { return Comandos_Impressora::CancelaItemAnterior(c); };
    cancelaItemGenerico = [](Contexto& c, qint16 numero, const QString& descricao, const QString& codigo,
                             const QString& valor, const QString& tributo) {
        return Comandos_Impressora::CancelaItemGenerico(c, numero, descricao, codigo, valor, tributo);
    };
    cancelaUltimoCupom = [](Contexto& c) { return Comandos_Impressora::CancelaUltimoCupom(c); };
    cancelaCupomAtual = [](Contexto& c) { return Comandos_Impressora::CancelaCupomAtual(c); };
}

// The cancellation right, or a holder of it who authorised it now.
bool CancelamentosVenda::autorizado(bool zeraAntes) {
    if (m_ctx.g->PermissaoCancelamento != 0)
        return true;
    return autoriza && autoriza(zeraAntes);
}

void CancelamentosVenda::mostraSubTotal() {
    m_tela.definirTexto(QStringLiteral("txtSubTotal"), textoBrasil(m_ctx.g->SubTotalCupom, false));
}

void CancelamentosVenda::novoCupom() {
    m_tela.IniciaCupomTela();
    m_tela.LimpaTela();
}

bool CancelamentosVenda::CancelaItemAnterior() {
    EstadoGlobal& g = *m_ctx.g;
    if (m_ctx.msg->mostrar({TituloCancelaVenda, QStringLiteral("Cancela Último Item de Venda ?"), Icone::Nenhum,
                            Botoes::SimNaoCancelar, 1}) != Resposta::Sim)
        return false;
    // The last item is cancelled under the same right as the others.
    if (!autorizado(false))
        return false;
    m_tela.AguardeOn();
    const QString r = cancelaItemAnterior(m_ctx);
    if (r != QLatin1String("OK")) {
        // Daruma and NFC-e have no such cancellation and answer nothing: an empty box would say
        // nothing, so the cashier gets the screen's own refusal of an item cancellation (key I
        // still cancels the item).
        if (r.trimmed().isEmpty())
            m_ctx.msg->erro(ItemNaoCancelado, g.TituloSistema);
        else
            m_ctx.msg->mostrar({QString(), r, Icone::Nenhum, Botoes::Ok, 1});
        m_tela.AguardeOff();
        return false;
    }
    g.SubTotalCupom = g.SubTotalCupom - g.ValorUltimoItem;
    mostraSubTotal();
    const int casas = std::max(0, g.CasasDecimais);
    const QString valor = QStringLiteral("-") + textoDecimalBrasil(Exato::arredonda(g.ValorUltimoItem.emCentavos(), 2, casas), casas);
    m_tela.AdicionaLinhasCupom({LinhaCupom{QStringLiteral("     ITEM ANT. CANCELADO  ") + valor.rightJustified(22, u' '), 0}});
    // A second E subtracts nothing more.
    g.ValorUltimoItem = {};
    m_tela.AguardeOff();
    return true;
}

bool CancelamentosVenda::CancelaItemSelecionado() {
    EstadoGlobal& g = *m_ctx.g;
    if (m_ctx.msg->mostrar({TituloCancelaVenda, QStringLiteral("Cancela Item de Venda selecionado ?"), Icone::Nenhum,
                            Botoes::SimNao, 1}) != Resposta::Sim)
        return false;
    if (!autorizado(false))
        return false;
    const QList<LinhaCupom>& lista = m_tela.lstCupom();
    const int sel = m_tela.lstCupomSelecionada();
    // Only an item's first line names an item: not a header, a second line or a cancellation line.
    if (sel < 0 || sel >= lista.size() || lista[sel].dado < 1)
        return false;
    m_tela.AguardeOn();
    QString s = lista[sel].texto;
    // The number is the line's own: from item 1000 on it is wider than its three columns, and the
    // code and description move right with it.
    const qint16 numero = static_cast<qint16>(lista[sel].item);
    const qsizetype inicio = s.indexOf(u'-') + 1;
    QString n;
    if (lista[sel].dado == 2 && sel + 1 < lista.size()) {
        n = lista[sel + 1].texto;
        const QString total = n.mid(n.lastIndexOf(u'=') + 2, 15).trimmed();
        s = s.left(inicio + 31) + QString(5, u' ') + total;
    }
    const QString codigo = s.mid(inicio, 14);
    const QString descricao = s.mid(inicio + 14, 16).trimmed();
    const QString tributo = n.mid(44, 3);

    QString r = cancelaItemGenerico(m_ctx, numero, descricao, codigo, QStringLiteral("000"), tributo);
    if (!g.ItemCancelado) {
        if (ehTecnologia(*m_ctx.g, "BEMATECH"))
            r = Funcoes_Genericas::StatusBematechTexto(r);
        if (!r.trimmed().isEmpty())
            m_ctx.msg->erro(ItemNaoCancelado, g.TituloSistema);
        m_tela.AguardeOff();
        return false;
    }
    m_tela.AdicionaLinhasCupom(
        {LinhaCupom{QStringLiteral("     C A N C E L A M E N T O   I T E M"), 0}, LinhaCupom{s, 0}});
    g.SubTotalCupom = g.SubTotalCupom - g.BaseDescontoSubTotal;
    mostraSubTotal();
    m_tela.AguardeOff();
    return true;
}

bool CancelamentosVenda::CancelaUltimoCupom() {
    if (!ehTecnologia(*m_ctx.g, "YANCO"))
        return true;
    if (m_ctx.msg->mostrar({QStringLiteral("CANCELA CUPOM"), QStringLiteral("Cancela Último Cupom ?"), Icone::Nenhum,
                            Botoes::SimNaoCancelar, 1}) != Resposta::Sim)
        return false;
    m_tela.AguardeOn();
    const QString r = cancelaUltimoCupom(m_ctx);
    if (r != QLatin1String("OK")) {
        m_ctx.msg->mostrar({QString(), r, Icone::Nenhum, Botoes::Ok, 1});
        m_tela.AguardeOff();
        return false;
    }
    novoCupom();
    m_tela.AguardeOff();
    return true;
}

bool CancelamentosVenda::CancelaVenda() {
    EstadoGlobal& g = *m_ctx.g;
    if (!m_ctx.msg->pergunta(QStringLiteral("Cancela Venda Atual ?"), g.TituloSistema))
        return false;
    if (!autorizado(true))
        return false;
    m_tela.AguardeOn();
    // The orders billed into the receipt: its cancellation queues them to be given back.
    QList<qint64> pedidos;
    if (g.CupomAberto) {
        const QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx));
        if (local.isOpen())
            pedidos = PedidosCupom::Lista(local, g.CodigoCupom);
    }
    const QString r = cancelaCupomAtual(m_ctx);
    // Daruma answers its own result: 1 is done.
    const bool ok = ehTecnologia(*m_ctx.g, "DARUMA") ? r == QLatin1String("1") : r == QLatin1String("OK");
    if (!ok) {
        m_ctx.msg->erro(QStringLiteral("Cupom não pode ser Cancelado!"), g.TituloSistema);
        m_tela.AguardeOff();
        return false;
    }
    // ... and they are open again at once when the server answers, so they can be billed anew.
    (void)PedidosCupom::AplicaDevolucoes(m_ctx, pedidos);
    g.ValorEconomizado = 0;
    g.InformacaoAdicional.clear();
    novoCupom();
    m_tela.AguardeOff();
    return true;
}

} // namespace lumivo
