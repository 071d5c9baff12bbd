// The sale screen's entry boxes: the code box's key filter with the quantity multiplier, the
// item total, the change rules of the amount boxes and the clock.

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "sale/CaixasVenda.h"
#include "sale/VendaItem.h"

namespace lumivo {

bool VendaItem::txtCodigo_KeyPress(QChar& tecla) {
    EstadoGlobal& g = *m_ctx.g;
    if (g.EntradaBloqueada)
        return false;
    tecla = tecla.toUpper();
    if (tecla == u'X' || tecla == u'*') {
        const QString codigo = texto(QStringLiteral("txtCodigo"));
        if (codigo.isEmpty()) {
            m_ctx.msg->erro(QStringLiteral("Quantidade não poder ser um valor nulo !"), g.TituloSistema);
            return false;
        }
        const QString quantidade = CaixasVenda::QuantidadeMultiplicador(codigo);
        definirTexto(QStringLiteral("txtCodigo"), QString());
        // A quantity no device takes is refused here, before any item reaches one.
        const QString fora = CaixasVenda::QuantidadeForaDoLimite(lerDecimalBrasil(quantidade).value_or(Decimal()));
        definirTexto(QStringLiteral("txtQuantidade"), fora.isEmpty() ? quantidade : QStringLiteral("1,000"));
        if (!fora.isEmpty())
            m_ctx.msg->erro(fora, g.TituloSistema);
        if (focar)
            focar(QStringLiteral("txtCodigo"));
        return false;
    }
    const char16_t c = tecla.unicode();
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'\t' || c == u'\b';
}

void VendaItem::CalculaTotalItem() {
    const Dinheiro total =
        CaixasVenda::TotalItem(texto(QStringLiteral("txtQuantidade")), texto(QStringLiteral("txtPrUnitario")));
    definirTexto(QStringLiteral("txtTotal"), textoBrasil(total, false));
}

void VendaItem::regraTexto(const QString& nome) {
    if (nome == QLatin1String("txtTotal") || nome == QLatin1String("txtSubTotal"))
        definirTexto(nome, CaixasVenda::RegraValor(texto(nome)));
    else if (nome == QLatin1String("txtQuantidade") || nome == QLatin1String("txtPrUnitario"))
        CalculaTotalItem();
}

void VendaItem::tmrTempo_Timer(const QDateTime& agora) {
    definirTexto(QStringLiteral("lbData"), CaixasVenda::DataRelogio(agora));
    definirTexto(QStringLiteral("lbHora"), CaixasVenda::HoraRelogio(agora));
}

} // namespace lumivo
