/*
 * Works out, checks and applies a discount or surcharge on either the receipt's subtotal or its
 * last item. Form_Load fixes the base amount, each change of the figure or its kind recomputes the
 * total from that base, and Command1_Click validates the result before choosing the subtotal or
 * the item path. Both paths call the driver through the replaceable op table and touch the sale
 * screen's boxes and lines only after it answers "OK". The screen's subtotal box and the global
 * state are shared with the sale window, so they are updated together. The rounding of a
 * percentage differs by kind of adjustment.
 */
#include "sale/AjusteVenda.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"
#include "nfce/CalculoNFCe.h"
#include "sale/CupomTela.h"
#include "sale/Finalizadora.h"
#include "sale/VendaItem.h"

namespace lumivo {

namespace {

// Name of the sale screen's subtotal box, used both to read the base and to write the new amount
// back.
const QString CaixaSubTotal = QStringLiteral("txtSubTotal");

Decimal absoluto(const Decimal& d) { return d.sinal() < 0 ? -d : d; }

// Cents of `d`, halves to the even cent.
qint64 centavosMetadePar(const Decimal& d) {
    // Rounding runs on the magnitude and the sign returns at the end, so negative amounts mirror
    // positive ones. For 0.125, c is 12 and the rest is exactly half a cent; 12 is even and stays.
    // For 0.135, c is 13 and becomes 14.
    const Decimal a = absoluto(d);
    qint64 c = a.truncado(2);
    const Decimal resto = a - Decimal::escalado(c, 2);
    const Decimal meio = Decimal::escalado(5, 3);
    if (resto > meio || (resto == meio && c % 2 != 0))
        ++c;
    return d.sinal() < 0 ? -c : c;
}

} // namespace

// Each entry only forwards to the real function and gets the context at call time, so the table
// holds no state of its own. An entry can be replaced alone, but before Form_Load if it is
// SubTotal, which is already called there for a subtotal discount.
OperacoesAjuste OperacoesAjuste::padrao() {
    OperacoesAjuste o;
    o.StatusCupom = [](Contexto& ctx) { return Comandos_Impressora::StatusCupom(ctx); };
    o.SubTotal = [](Contexto& ctx) { return Comandos_Impressora::SubTotal(ctx); };
    o.DescontoSubTotal = [](Contexto& ctx, const QString& v, int t, const QString& dinheiro) {
        return Comandos_Impressora::DescontoSubTotal(ctx, v, t, dinheiro);
    };
    o.AcrescimoSubTotal = [](Contexto& ctx, const QString& v, int t) {
        return Comandos_Impressora::AcrescimoSubTotal(ctx, v, t);
    };
    o.DescontoItem = [](Contexto& ctx, const QString& v, int t) { return Comandos_Impressora::DescontoItem(ctx, v, t); };
    o.AcrescimoItem = [](Contexto& ctx, const QString& v, int t) {
        return Comandos_Impressora::AcrescimoItem(ctx, v, t);
    };
    // The two spreading steps come from the NFC-e calculation, not from the printer commands, and
    // report a ResultadoOperacao instead of an "OK" text.
    o.Rateia_Desconto_SubTotal = [](Contexto& ctx) { return Funcoes_NFCe::Rateia_Desconto_SubTotal(ctx); };
    o.Rateia_Acrescimo_SubTotal = [](Contexto& ctx) { return Funcoes_NFCe::Rateia_Acrescimo_SubTotal(ctx); };
    return o;
}

// Keeps references to the context and the sale screen, so both must outlive this object. The base
// and the texts stay unset until Form_Load runs.
AjusteLogica::AjusteLogica(Contexto& ctx, VendaItem& tela, TipoAjuste tipo) : m_ctx(ctx), m_tela(tela), m_tipo(tipo) {}

// These two questions split the four kinds by direction and by target, and most choices below rest
// on them. A new kind must be placed in both, and in the switches.
bool AjusteLogica::desconto() const { return m_tipo == TipoAjuste::DescontoSubTotal || m_tipo == TipoAjuste::DescontoItem; }
bool AjusteLogica::noItem() const { return m_tipo == TipoAjuste::DescontoItem || m_tipo == TipoAjuste::AcrescimoItem; }

QString AjusteLogica::nomeJanela() const {
    switch (m_tipo) {
    case TipoAjuste::DescontoSubTotal:
        return QStringLiteral("frmDescontoSubTotal");
    case TipoAjuste::AcrescimoSubTotal:
        return QStringLiteral("frmAcrescimoSubTotal");
    case TipoAjuste::DescontoItem:
        return QStringLiteral("frmDescontoItem");
    case TipoAjuste::AcrescimoItem:
        break;
    }
    // The last kind leaves the switch by break, so this return serves it and every path yields a
    // name.
    return QStringLiteral("frmAcrescimoItem");
}

QString AjusteLogica::legenda() const {
    switch (m_tipo) {
    case TipoAjuste::DescontoSubTotal:
        return QStringLiteral("DESCONTO SOBRE SUB-TOTAL");
    case TipoAjuste::AcrescimoSubTotal:
        return QStringLiteral("ACRÉSCIMO SOBRE SUB-TOTAL");
    case TipoAjuste::DescontoItem:
        return QStringLiteral("DESCONTO SOBRE ITEM");
    case TipoAjuste::AcrescimoItem:
        break;
    }
    return QStringLiteral("ACRESCIMO SOBRE ITEM");
}

QString AjusteLogica::legendaTipo() const {
    return desconto() ? QStringLiteral("TIPO DO DESCONTO:") : QStringLiteral("TIPO DO ACRÉSCIMO:");
}

QString AjusteLogica::legendaFigura() const {
    return desconto() ? QStringLiteral("Desconto(-)") : QStringLiteral("Acréscimo(+)");
}

QString AjusteLogica::legendaBase() const {
    return noItem() ? QStringLiteral("Valor do Item") : QStringLiteral("Valor da Compra");
}

QString AjusteLogica::nomeFigura() const { return desconto() ? QStringLiteral("txtDesconto") : QStringLiteral("txtAcrescimo"); }

int AjusteLogica::corFigura() const {
    if (desconto())
        return Verde;
    return noItem() ? VermelhoEscuro : Vermelho;
}

// ---- arithmetic ----

Dinheiro AjusteLogica::Total(TipoAjuste tipo, Dinheiro base, const QString& figura, bool percentual) {
    const auto lido = lerDecimalBrasil(figura);
    if (!lido)
        return base;
    // The sign typed is ignored; only the kind of adjustment decides the direction. A figure of -5
    // on a discount still takes 5 off.
    const Decimal f = absoluto(*lido);
    const bool menos = tipo == TipoAjuste::DescontoSubTotal || tipo == TipoAjuste::DescontoItem;
    Dinheiro ajuste;
    if (!percentual) {
        ajuste = Dinheiro::arredondado(f);
    } else {
        // The percentage is applied at full precision and each kind then rounds in its own way.
        // For 10 percent of 9.99 the raw value is 0.999: both subtotal kinds make it 0.99, the
        // item kinds 1.00.
        const Decimal bruto = (f * base.decimal()).porDezElevado(2);
        switch (tipo) {
        case TipoAjuste::DescontoSubTotal: {
            // Four decimals first; a discount that rounding would lift to the next cent keeps
            // the cent below.
            const qint64 quatro = bruto.arredondado(4);
            // With 0.999, quatro is 9990 and dois rounds to 100; 100 * 100 exceeds 9990, so dois
            // drops to 99. With 0.99996, quatro is already 10000 and the full 1.00 stays, which
            // plain truncation would have lost.
            qint64 dois = Decimal::escalado(quatro, 4).arredondado(2);
            if (dois * 100 > quatro)
                dois -= 1;
            ajuste = Dinheiro::centavos(dois);
            break;
        }
        case TipoAjuste::AcrescimoSubTotal:
            // Rounds to three decimals, then cuts to cents: 0.999 gives 0.99, while 0.9996 becomes
            // 1.000 first and gives 1.00.
            ajuste = Dinheiro::truncado(Decimal::escalado(bruto.arredondado(3), 3));
            break;
        default:
            // Item adjustments round to the nearest cent, with halves to the even one: 5 percent
            // of 10.50 is 0.525 and gives 0.52.
            ajuste = Dinheiro::centavos(centavosMetadePar(bruto));
            break;
        }
    }
    return menos ? base - ajuste : base + ajuste;
}

QString AjusteLogica::LinhaAjuste(TipoAjuste tipo, bool percentual, const QString& figura, Dinheiro diferenca) {
    // Width of label and amount together, without the indent the callers put in front.
    constexpr int Largura = 42;
    QString rotulo;
    switch (tipo) {
    case TipoAjuste::DescontoSubTotal:
        rotulo = QStringLiteral("DESCONTO  ST. ");
        break;
    case TipoAjuste::AcrescimoSubTotal:
        rotulo = QStringLiteral("ACRESCIMO ST.");
        break;
    case TipoAjuste::DescontoItem:
        rotulo = QStringLiteral("DESCONTO       ");
        break;
    case TipoAjuste::AcrescimoItem:
        rotulo = QStringLiteral("ACRESCIMO      ");
        break;
    }
    // The percentage widens the label and so narrows the room for the amount. An item discount of
    // 10 percent has a label of 15 characters plus "(10,00%)", 23 in all, leaving 19.
    if (percentual) {
        const Decimal f = lerDecimalBrasil(figura).value_or(Decimal());
        rotulo += u'(' + textoDecimalBrasil(f.arredondado(2), 2, false) + QStringLiteral("%)");
    }
    // The amount is padded on the left so that its last digit falls in the last column. The lower
    // bound of 0 keeps a very long label from asking for a negative width.
    return rotulo + textoBrasil(diferenca).rightJustified(qMax(0, Largura - static_cast<int>(rotulo.size())), u' ');
}

std::optional<QString> AjusteLogica::Calculadora(const QString& figura, bool selecionada, QChar digito) {
    // Digits enter from the right as cents: typing 1, 2 and 5 gives 0,01, then 0,12, then 1,25.
    return CalculadoraValor(figura, selecionada, digito, DigitosMaximos);
}

// ---- events ----

void AjusteLogica::Form_Load() {
    // The starting kind, money or percentage, comes from a separate option for each dialog. Only
    // the subtotal discount asks the driver for a subtotal first, and it then reads its base from
    // the screen box; the other three take theirs from the global state.
    EstadoGlobal& g = *m_ctx.g;
    m_fechado = false;
    Dinheiro base;
    switch (m_tipo) {
    case TipoAjuste::DescontoSubTotal:
        (void)op.SubTotal(m_ctx);
        m_percentual = g.OpcaoPercentualDescontoSubTotal;
        base = dinheiroBrasil(m_tela.texto(CaixaSubTotal)).value_or(Dinheiro());
        break;
    case TipoAjuste::AcrescimoSubTotal:
        m_percentual = g.OpcaoPercentualAcrescimoSubTotal;
        base = g.SubTotalCupom;
        break;
    case TipoAjuste::DescontoItem:
        m_percentual = g.OpcaoPercentualDescontoItem;
        base = g.ValorUltimoItem;
        break;
    case TipoAjuste::AcrescimoItem:
        m_percentual = g.OpcaoPercentualAcrescimoItem;
        base = g.ValorUltimoItem;
        break;
    }
    m_moeda = u'(' + g.SimboloMoeda + u')';
    // The base is kept as text and parsed again by calcula and Command1_Click, so this text is the
    // source of the later arithmetic.
    m_subTotal = textoBrasil(base);
    m_total = m_subTotal;
    m_figura = QStringLiteral("0");
    m_selecionada = true; // the figure box has the focus
}

void AjusteLogica::optValor_Click() {
    // The kind must change before calcula reads it. On a base of 50,00, a discount figure of 10
    // gives 40,00 as money and 45,00 as a percentage. The figure is then marked as selected, so
    // the next digit replaces it.
    m_percentual = false;
    calcula();
    m_selecionada = true;
}

void AjusteLogica::optPercent_Click() {
    m_percentual = true;
    calcula();
    m_selecionada = true;
}

bool AjusteLogica::txtFigura_KeyPress(QChar tecla, bool haSelecao) {
    if (tecla >= u'0' && tecla <= u'9') {
        // An empty result means the digit was not taken, and figure, selection and total stay as
        // they are. The key is swallowed in either case, so the box never inserts a digit by
        // itself.
        if (const auto t = Calculadora(m_figura, haSelecao, tecla)) {
            m_figura = *t;
            m_selecionada = false;
            calcula();
        }
        return false;
    }
    // The item dialogs drop nothing; the subtotal dialogs let only Backspace through.
    return noItem() || tecla == u'\b';
}

void AjusteLogica::txtFigura_Change(const QString& texto) {
    // Text edited by the box is taken as it stands, even when it is no number. The total then
    // falls back to the base until the figure can be read again.
    m_figura = texto;
    m_selecionada = false;
    calcula();
}

// Checked apart from Total, which returns the base for an unreadable figure and would make such
// input look like an adjustment of zero.
bool AjusteLogica::valida() const { return lerDecimalBrasil(m_figura).has_value(); }

void AjusteLogica::calcula() {
    // Starts from the original base each time, not from the last total, so typing further digits
    // does not pile adjustments up.
    const Dinheiro base = dinheiroBrasil(m_subTotal).value_or(Dinheiro());
    m_total = textoBrasil(Total(m_tipo, base, m_figura, m_percentual));
}

void AjusteLogica::recusa(const QString& texto, const QString& titulo) {
    m_ctx.msg->mostrar({titulo, texto, Icone::Nenhum, Botoes::Ok, 1});
    m_selecionada = true; // the focus goes back to the figure
}

void AjusteLogica::Esc() { fecha(); }

void AjusteLogica::Command1_Click() {
    EstadoGlobal& g = *m_ctx.g;
    const QString erro = QStringLiteral("ERRO");
    if (!valida()) {
        recusa(QStringLiteral("Entre com um dado numérico"), erro);
        return;
    }
    const Dinheiro base = dinheiroBrasil(m_subTotal).value_or(Dinheiro());
    // Recomputed from the figure rather than parsed from the displayed total.
    const Dinheiro total = Total(m_tipo, base, m_figura, m_percentual);
    // Equality covers a figure of zero and also a percentage too small to make a cent, such as
    // 0.01 percent of 1.00.
    if (total == base) {
        QString texto = QStringLiteral("Item sem Desconto");
        if (m_tipo == TipoAjuste::AcrescimoSubTotal)
            texto = QStringLiteral("Item sem acréscimo");
        else if (m_tipo == TipoAjuste::AcrescimoItem)
            texto = QStringLiteral("Item sem Acréscimo");
        recusa(texto, QStringLiteral("AVISO"));
        return;
    }
    switch (m_tipo) {
    case TipoAjuste::DescontoSubTotal:
        // A discount must leave something to pay.
        if (total <= Dinheiro()) {
            recusa(QStringLiteral("Desconto excedeu o limite"), erro);
            return;
        }
        break;
    case TipoAjuste::AcrescimoSubTotal:
        // Up to 100 percent of the subtotal.
        if (total > base + base) {
            recusa(QStringLiteral("Acréscimo excedeu o limite"), erro);
            return;
        }
        break;
    case TipoAjuste::DescontoItem:
        // Unlike the subtotal, an item may go down to exactly zero, so a discount of 100 percent
        // passes here.
        if (total < Dinheiro()) {
            recusa(QStringLiteral("Desconto excedeu o limite"), erro);
            return;
        }
        break;
    // An item surcharge has no upper limit.
    case TipoAjuste::AcrescimoItem:
        break;
    }
    // Item adjustments branch off before the check for a totalized receipt, which concerns the
    // subtotal kinds alone.
    if (noItem()) {
        confirmaItem(base, total);
        return;
    }
    (void)op.StatusCupom(m_ctx);
    // Read only after the status call above. A set flag refuses the adjustment and is then
    // cleared, so the next confirmation is refused only if the flag has been set again.
    if (g.FechamentoIniciadoECF == 1) {
        recusa(QStringLiteral("Cupom Fiscal Totalizado!"), erro);
        g.FechamentoIniciadoECF = 0;
        return;
    }
    confirmaSubTotal(base, total);
}

QString AjusteLogica::valorEnviado(Dinheiro base, Dinheiro total) const {
    // This technology gets the subtotal figure exactly as typed, with its Brazilian formatting;
    // the others get the plain number built below.
    if (ehTecnologia(*m_ctx.g, "BEMATECH") && !noItem())
        return m_figura;
    Decimal valor = absoluto(lerDecimalBrasil(m_figura).value_or(Decimal()));
    // The NCR commands take money. The driver's subtotal discount and surcharge turn a percentage
    // into money themselves (and record the percentage), so only the item's are handed their
    // money here.
    if (ehTecnologia(*m_ctx.g, "NCR") && m_percentual && noItem())
        valor = (desconto() ? base - total : total - base).decimal();
    return FinalizadoraLogica::NumeroSimples(Dinheiro::centavos(centavosMetadePar(valor)));
}

void AjusteLogica::confirmaSubTotal(Dinheiro base, Dinheiro total) {
    EstadoGlobal& g = *m_ctx.g;
    const QString valor = valorEnviado(base, total);
    const int tipo = m_percentual ? 1 : 0;
    // Positive for both directions, because the operation called already tells the driver whether
    // to add or subtract.
    const Dinheiro diferenca = desconto() ? base - total : total - base;
    g.TipoDescontoSubTotal = m_percentual ? QStringLiteral("P") : QStringLiteral("V");
    if (desconto()) {
        // Money value that goes with a percentage; for a figure already in money it stays empty.
        const QString dinheiro = m_percentual ? FinalizadoraLogica::NumeroSimples(diferenca) : QString();
        const QString resposta = op.DescontoSubTotal(m_ctx, valor, tipo, dinheiro);
        if (resposta != QLatin1String("OK")) {
            // A Bematech status ("ddd-ddd") is told in words; any other answer as it came.
            QString texto = resposta;
            if (ehTecnologia(*m_ctx.g, "BEMATECH")) {
                // An empty text means the answer was no such status, and the raw answer is shown
                // instead.
                const QString status = Funcoes_Genericas::StatusBematechTexto(resposta);
                if (!status.isEmpty())
                    texto = status;
            }
            m_ctx.msg->mostrar({QString(), texto, Icone::Critico, Botoes::Ok, 1});
            return;
        }
        (void)op.SubTotal(m_ctx);
    } else if (op.AcrescimoSubTotal(m_ctx, valor, tipo) != QLatin1String("OK")) {
        // The surcharge path shows this fixed message whatever the driver answered, unlike the
        // discount path above.
        m_ctx.msg->mostrar({QString(), QStringLiteral("Erro ao executar comando!"), Icone::Critico, Botoes::Ok, 1});
        return;
    }

    // From here on the driver has accepted the adjustment, so the screen box and the global
    // subtotal move to the same new amount.
    m_tela.definirTexto(CaixaSubTotal, m_total);
    g.SubTotalCupom = total;
    // The dashes end in column 46 (28 + 18), where the adjustment line also ends (4 + 42). The
    // difference is passed as total minus base, so a discount prints as a negative amount.
    m_tela.AdicionaLinhasCupom(
        {LinhaCupom{QString(28, u' ') + QString(18, u'-'), 0},
         LinhaCupom{QString(4, u' ') + LinhaAjuste(m_tipo, m_percentual, m_figura, total - base), 0}});

    if (desconto()) {
        // The base, amount and percentage must be stored before the spreading call below. The
        // percentage is derived from the rounded money, not from the figure: 10 percent of 9.99
        // took off 0.99, which is stored as about 9.9099.
        g.BaseDescontoSubTotal = base;
        g.ValorAuxiliar = diferenca.reais();
        g.DescontoSubTotalValor = diferenca.reais();
        // Not cut to cents: the NFC-e spreads the discount with it.
        g.DescontoSubTotalPercentual =
            base.zero() ? Decimal() : Decimal::deDouble(diferenca.reais() / base.reais() * 100.0).value_or(Decimal());
        if (ehTecnologia(*m_ctx.g, "NFC-e")) {
            // A spreading that fails shows its message, and the dialog still closes because the
            // driver has already accepted the discount.
            const ResultadoOperacao r = op.Rateia_Desconto_SubTotal(m_ctx);
            if (!r.ok())
                m_ctx.msg->erro(r.mensagem, g.TituloSistema);
        }
    } else if (ehTecnologia(*m_ctx.g, "NFC-e")) {
        // The note carries the increase on its items, as it does the discount.
        const ResultadoOperacao r = op.Rateia_Acrescimo_SubTotal(m_ctx);
        if (!r.ok())
            m_ctx.msg->erro(r.mensagem, g.TituloSistema);
    }
    fecha();
}

void AjusteLogica::confirmaItem(Dinheiro base, Dinheiro total) {
    EstadoGlobal& g = *m_ctx.g;
    const QString valor = valorEnviado(base, total);
    const int tipo = m_percentual ? 1 : 0;
    const QString resposta = desconto() ? op.DescontoItem(m_ctx, valor, tipo) : op.AcrescimoItem(m_ctx, valor, tipo);
    if (resposta != QLatin1String("OK")) {
        m_ctx.msg->mostrar({QString(), resposta, Icone::Critico, Botoes::Ok, 1});
        return;
    }
    // The item's difference is moved onto the receipt's subtotal, which is a different amount from
    // the base. An item of 9.99 reduced by 1.00 on a receipt of 50.00 leaves 49.00.
    const Dinheiro diferenca = desconto() ? base - total : total - base;
    const Dinheiro tela = dinheiroBrasil(m_tela.texto(CaixaSubTotal)).value_or(Dinheiro());
    const Dinheiro novo = desconto() ? tela - diferenca : tela + diferenca;
    m_tela.definirTexto(CaixaSubTotal, FinalizadoraLogica::NumeroSimples(novo));
    g.SubTotalCupom = novo;
    // Here the difference is positive for discounts too, so only the label tells the two
    // directions apart.
    m_tela.AdicionaLinhasCupom({LinhaCupom{QString(5, u' ') + LinhaAjuste(m_tipo, m_percentual, m_figura, diferenca), 0}});
    fecha();
}

void AjusteLogica::fecha() {
    // Set before the callback, so code run by fechar already sees the dialog as closed. The
    // callback may be unset, and calling an empty std::function would throw.
    m_fechado = true;
    if (fechar)
        fechar();
}

} // namespace lumivo
