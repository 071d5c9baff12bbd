#include "nfce/CalculoNFCe.h"

#include "nfce/CupomLocal.h"

#include <algorithm>
#include <vector>

namespace lumivo::Funcoes_NFCe {

using cupom_local::arquivoLocal;
using cupom_local::ccfAtual;
using cupom_local::erroBanco;
using cupom_local::nomeItem;

namespace {

// An item's share of a subtotal discount or increase: its value before the share, and the share.
struct Parcela {
    QVariant chave;
    Dinheiro liquido;
    Dinheiro ajuste;
};

// The discount state is spent by every run, whether or not the discount was spread.
struct LimpaEstadoDesconto {
    EstadoGlobal& g;
    ~LimpaEstadoDesconto() {
        g.BaseDescontoSubTotal = {};
        g.DescontoSubTotalValor = 0;
        g.DescontoSubTotalPercentual = {};
        g.DescontoRateado = {};
    }
};

// Shares in order: proportional ones stop at the discount left and at the item's value; the last
// takes the rest, and what it cannot take goes back to the earlier items in order.
void reparte(std::vector<Parcela>& parcelas, Dinheiro desconto, const Decimal& percentual) {
    Dinheiro rateado;
    for (std::size_t n = 0; n + 1 < parcelas.size(); ++n) {
        Parcela& p = parcelas[n];
        p.ajuste = std::max(Dinheiro{}, std::min({p.liquido.percentual(percentual), desconto - rateado, p.liquido}));
        rateado += p.ajuste;
    }
    Parcela& ultima = parcelas.back();
    Dinheiro resto = desconto - rateado;
    ultima.ajuste = std::min(resto, ultima.liquido);
    resto -= ultima.ajuste;
    for (Parcela& p : parcelas) {
        if (resto.zero())
            break;
        const Dinheiro mais = std::min(resto, p.liquido - p.ajuste);
        p.ajuste += mais;
        resto -= mais;
    }
}

// Writes each item's share in `coluna` (Desconto_Item or Acres_Item) and its net value, the
// share taken off (a discount) or added (an increase), all or none.
ResultadoOperacao gravaParcelas(Cursor& itens, const std::vector<Parcela>& parcelas, const QString& coluna,
                                bool soma, const QString& erroGravacao) {
    const QString sql =
        QStringLiteral("UPDATE Tb_ItemXCupom SET %1 = :ajuste, Valor_Liquido = :liquido WHERE Código = :codigo").arg(coluna);
    Transacao t(itens.banco());
    if (!t.iniciada())
        return erroBanco(erroGravacao, itens);
    for (const Parcela& p : parcelas) {
        const Dinheiro liquido = soma ? p.liquido + p.ajuste : p.liquido - p.ajuste;
        const int linhas = itens.executar(sql, {{QStringLiteral(":ajuste"), p.ajuste.reais()},
                                                {QStringLiteral(":liquido"), liquido.reais()},
                                                {QStringLiteral(":codigo"), p.chave}});
        if (linhas != 1)
            return erroBanco(erroGravacao, itens);
    }
    if (!t.commit())
        return erroBanco(erroGravacao, itens);
    return ResultadoOperacao::feito();
}

} // namespace

ResultadoOperacao Rateia_Desconto_SubTotal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const LimpaEstadoDesconto limpa{g};
    const QString naoRateado = QStringLiteral(": desconto não rateado!");
    const QString erroLeitura = QStringLiteral("Erro ao ler o cupom para o rateio do desconto: ");
    Cursor cupom(QStringLiteral("frmVendaItem.Ado_Cupom"));
    Cursor itens(QStringLiteral("frmVendaItem.Ado_Item"));
    cupom.apontar(arquivoLocal(ctx));
    itens.apontar(arquivoLocal(ctx));

    if (!cupom.abrir(QStringLiteral("SELECT Cod_Cupom, Tp_Desc, Desconto_ST FROM Tb_Cupom WHERE CCF = :ccf "
                                    "ORDER BY Cod_Cupom"),
                     {{QStringLiteral(":ccf"), ccfAtual(ctx)}}))
        return erroBanco(erroLeitura, cupom);
    cupom.primeiro();
    // Nothing to spread unless the receipt is found once with a discount recorded on it.
    if (cupom.contagem() != 1 || cupom.campo(QStringLiteral("Tp_Desc")).isNull())
        return ResultadoOperacao::feito();

    if (!itens.abrir(QStringLiteral("SELECT Código, Id_Item, Descricao, Valor_Liquido FROM Tb_ItemXCupom "
                                    "WHERE Cod_Cupom = :cupom AND Status = 0 ORDER BY Código"),
                     {{QStringLiteral(":cupom"), cupom.campo(QStringLiteral("Cod_Cupom"))}}))
        return erroBanco(erroLeitura, itens);
    if (itens.vazio())
        return ResultadoOperacao::feito();

    std::vector<Parcela> parcelas;
    Dinheiro totalItens;
    for (itens.primeiro(); !itens.eof(); itens.proximo()) {
        const auto liquido = Dinheiro::deVariant(itens.campo(QStringLiteral("Valor_Liquido")));
        if (!liquido)
            return ResultadoOperacao::recusa(nomeItem(itens) + QStringLiteral(" sem valor líquido") + naoRateado);
        if (*liquido < Dinheiro{})
            return ResultadoOperacao::recusa(nomeItem(itens) + QStringLiteral(" com valor negativo") + naoRateado);
        parcelas.push_back({itens.campo(QStringLiteral("Código")), *liquido, {}});
        totalItens += *liquido;
    }
    // A single item takes the discount as recorded on the receipt; several share the money value.
    const Dinheiro desconto = parcelas.size() == 1
                                  ? Dinheiro::deVariant(cupom.campo(QStringLiteral("Desconto_ST"))).value_or(Dinheiro{})
                                  : Dinheiro::deReais(g.ValorAuxiliar).value_or(Dinheiro{});
    if (desconto < Dinheiro{} || desconto > totalItens)
        return ResultadoOperacao::recusa(QStringLiteral("Desconto de R$ %1 fora do total dos itens (R$ %2)")
                                             .arg(desconto.texto(QLatin1Char(',')), totalItens.texto(QLatin1Char(','))) +
                                         naoRateado);
    reparte(parcelas, desconto, g.DescontoSubTotalPercentual);
    return gravaParcelas(itens, parcelas, QStringLiteral("Desconto_Item"), false,
                         QStringLiteral("Erro ao gravar o rateio do desconto: "));
}

ResultadoOperacao Rateia_Acrescimo_SubTotal(Contexto& ctx) {
    const QString erroLeitura = QStringLiteral("Erro ao ler o cupom para o rateio do acréscimo: ");
    Cursor cupom(QStringLiteral("frmVendaItem.Ado_Cupom"));
    Cursor itens(QStringLiteral("frmVendaItem.Ado_Item"));
    cupom.apontar(arquivoLocal(ctx));
    itens.apontar(arquivoLocal(ctx));
    if (!cupom.abrir(QStringLiteral("SELECT Cod_Cupom, Valor_Acrescimo FROM Tb_Cupom WHERE CCF = :ccf"),
                     {{QStringLiteral(":ccf"), ccfAtual(ctx)}}))
        return erroBanco(erroLeitura, cupom);
    if (cupom.contagem() != 1)
        return ResultadoOperacao::feito();
    cupom.primeiro();
    const Dinheiro acrescimo = Dinheiro::deVariant(cupom.campo(QStringLiteral("Valor_Acrescimo"))).value_or(Dinheiro{});
    if (!itens.abrir(QStringLiteral("SELECT Código, Valor_Liquido, Acres_Item FROM Tb_ItemXCupom "
                                    "WHERE Cod_Cupom = :cupom AND Status = 0 ORDER BY Código"),
                     {{QStringLiteral(":cupom"), cupom.campo(QStringLiteral("Cod_Cupom"))}}))
        return erroBanco(erroLeitura, itens);
    if (itens.vazio())
        return ResultadoOperacao::feito();

    // Each item's value before the increase: an earlier share comes off.
    std::vector<Parcela> parcelas;
    Dinheiro totalItens;
    for (itens.primeiro(); !itens.eof(); itens.proximo()) {
        const Dinheiro liquido = Dinheiro::deVariant(itens.campo(QStringLiteral("Valor_Liquido"))).value_or(Dinheiro{}) -
                                 Dinheiro::deVariant(itens.campo(QStringLiteral("Acres_Item"))).value_or(Dinheiro{});
        parcelas.push_back({itens.campo(QStringLiteral("Código")), liquido, {}});
        totalItens += liquido;
    }
    // Shares cut down to cents, never above the increase: the last item takes what is left.
    Dinheiro rateado;
    for (std::size_t n = 0; n + 1 < parcelas.size(); ++n) {
        Parcela& p = parcelas[n];
        if (totalItens > Dinheiro{} && p.liquido > Dinheiro{})
            p.ajuste = Dinheiro::centavos(p.liquido.emCentavos() * acrescimo.emCentavos() / totalItens.emCentavos());
        rateado += p.ajuste;
    }
    parcelas.back().ajuste = acrescimo - rateado;
    return gravaParcelas(itens, parcelas, QStringLiteral("Acres_Item"), true,
                         QStringLiteral("Erro ao gravar o rateio do acréscimo: "));
}

} // namespace lumivo::Funcoes_NFCe
