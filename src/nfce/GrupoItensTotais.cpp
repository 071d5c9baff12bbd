// The items of the receipt being closed with their taxes (det: I, M, LA, N, Q, S), then the
// totals (W), transport (X), payments (YA), the consumer text (Z) and the change, from the
// receipt's rows as the close arithmetic left them and the sale's payment list.

#include "nfce/MontaNFCe.h"

#include "base/Contexto.h"
#include "base/Dinheiro.h"
#include "base/NumeroBrasil.h"
#include "nfce/CupomLocal.h"

#include <array>

namespace lumivo::Funcoes_NFCe {

using cupom_local::arquivoLocal;
using cupom_local::ccfAtual;
using cupom_local::erroBanco;
using cupom_local::exigeCupomUnico;

namespace {

const QString NaoEmitida = QStringLiteral(": NFC-e não emitida!");

// A column as the layout writes it: `casas` decimals, a point, no grouping; Null is 0.
QString numero(const Cursor& c, const char* coluna, int casas = 2) {
    return Decimal::deVariant(c.campo(QString::fromLatin1(coluna))).value_or(Decimal{}).texto(casas);
}
Decimal decimalColuna(const Cursor& c, const char* coluna) {
    return Decimal::deVariant(c.campo(QString::fromLatin1(coluna))).value_or(Decimal{});
}

const QString Zero = QStringLiteral("0.00");
const QString SemGtin = QStringLiteral("SEM GTIN");
const QString CodigoGlp = QStringLiteral("210203001");

// PIS or COFINS of one item: its two-character code and the texts of rate, base and value.
struct Contribuicao {
    QString codigo, aliquota, base, valor;

    // Neither blank nor 99: the group goes out.
    bool informada() const { return !codigo.trimmed().isEmpty() && codigo != u"99"; }
    // 04 to 09 are not taxed: the code alone has a place in the group.
    bool naoTributada() const {
        bool ok = false;
        const int n = codigo.toInt(&ok);
        return ok && n >= 4 && n <= 9;
    }
};

Contribuicao contribuicao(const Cursor& item, const char* cst, const char* aliquota, const char* base,
                          const char* valor, bool zerados) {
    Contribuicao c;
    c.codigo = item.texto(QString::fromLatin1(cst)).left(2).leftJustified(2, QLatin1Char(' '));
    c.aliquota = numero(item, aliquota);
    c.base = zerados ? Zero : numero(item, base);
    c.valor = zerados ? Zero : numero(item, valor);
    return c;
}

void enviaContribuicao(CamposNFCe& campos, const Contribuicao& c, const char* idCst, const char* idAliquota,
                       const char* idBase, const char* idValor) {
    if (!c.informada())
        return;
    campos.campo(QString::fromLatin1(idCst) + c.codigo);
    if (c.naoTributada())
        return;
    campos.campo(QString::fromLatin1(idAliquota) + c.aliquota);
    campos.campo(QString::fromLatin1(idBase) + c.base);
    campos.campo(QString::fromLatin1(idValor) + c.valor);
}

// Tax situations whose benefit code goes with the item.
bool situacaoComBeneficio(const QString& situacao) {
    bool ok = false;
    const int n = situacao.trimmed().toInt(&ok);
    return ok && (n == 20 || n == 30 || n == 40 || n == 41 || n == 50 || n == 61 || n == 70);
}

// One det group. Failures are database reads of the GTIN prefixes.
// `tributos` gathers the items' approximate taxes, the note's one figure; `outros` their shares
// of the subtotal increase, the note's vOutro.
ResultadoOperacao item(Contexto& ctx, const Cursor& it, int numeroItem, CamposNFCe& campos, PrefixosGtin& prefixos,
                       Dinheiro& tributos, Dinheiro& outros) {
    EstadoGlobal& g = *ctx.g;
    const bool zerados = g.AutorizaTotalizadoresZerados;
    const QString codigo = it.texto(QStringLiteral("Cod_Produto"));
    const QString cest = it.texto(QStringLiteral("Codigo_CEST"));
    const QString anp = it.texto(QStringLiteral("Codigo_ANP"));
    const QString beneficio = it.texto(QStringLiteral("cBenef"));
    const QString unidade = it.texto(QStringLiteral("UN"));
    const QString unidadeTributavel = anp.isEmpty() ? unidade : QStringLiteral("KG");

    const Decimal quantidade = decimalColuna(it, "QD");
    const Decimal preco = decimalColuna(it, "Valor_Venda");
    g.CodigoItemPrevenda = codigo;
    g.QuantidadeItemPrevenda = quantidade.texto(3);
    // The price as sold, not cut to cents, so that quantity times unit price is the item's value.
    g.PrecoItemPrevenda = preco.texto(5);
    const QString bruto = (quantidade * preco).texto(2);
    const QString desconto = numero(it, "Desconto_Item");
    const Dinheiro acrescimo = Dinheiro::deVariant(it.campo(QStringLiteral("Acres_Item"))).value_or(Dinheiro{});
    outros += acrescimo;
    const QString baseIcms = zerados ? Zero : numero(it, "Valor_BC_ICMS");
    const QString aliquotaIcms = numero(it, "Aliquota_ICMS");
    const QString valorIcms = zerados ? Zero : numero(it, "Valor_ICMS");
    // The approximate taxes the consumer is told (the IBPT rate of the company record, as the
    // printers' receipts give them) on the item's value less its discount, per item so that the
    // note's total is the sum of its items.
    const Dinheiro valorItem = Dinheiro::arredondado(quantidade * preco - decimalColuna(it, "Desconto_Item"));
    const Dinheiro aproximados =
        valorItem.percentual(Decimal::deDouble(g.IndiceICMS > 0 ? g.IndiceICMS : 0).value_or(Decimal{}));
    tributos += aproximados;
    const Contribuicao pis = contribuicao(it, "CST_PIS", "Aliquota_PIS", "Valor_BC_PIS", "Valor_PIS", zerados);
    const Contribuicao cofins =
        contribuicao(it, "CST_Cofins", "Aliquota_Cofins", "Valor_BC_Cofins", "Valor_Cofins", zerados);
    const QString origem = it.texto(QStringLiteral("Origem"));
    const QString situacaoGravada = it.texto(QStringLiteral("CST"));

    campos.novoItem();
    campos.campo(QStringLiteral("nItem_H02=%1").arg(numeroItem));
    campos.campo(QStringLiteral("cProd_I02=") + codigo);
    campos.campo(QStringLiteral("xProd_I04=") + it.texto(QStringLiteral("Descricao")).trimmed());
    campos.campo(QStringLiteral("NCM_I05=") + it.texto(QStringLiteral("Cod_NCM")));
    if (!cest.isEmpty())
        campos.campo(QStringLiteral("CEST_I05c=") + cest);
    campos.campo(QStringLiteral("CFOP_I08=") + it.texto(QStringLiteral("CFOP_ECF")));
    campos.campo(QStringLiteral("uCom_I09=") + unidade);
    campos.campo(QStringLiteral("qCom_I10=") + g.QuantidadeItemPrevenda);
    campos.campo(QStringLiteral("vUnCom_I10a=") + g.PrecoItemPrevenda);
    campos.campo(QStringLiteral("vProd_I11=") + bruto);

    QString erro;
    const bool gtin = codigo.size() > 11 && Valida_GTIN(ctx, codigo, &erro, &prefixos);
    if (!erro.isEmpty())
        return ResultadoOperacao::recusa(erro);
    campos.campo(QStringLiteral("cEAN_I03=") + (gtin ? codigo : SemGtin));
    campos.campo(QStringLiteral("cEANTrib_I12=") + (gtin ? codigo : SemGtin));

    campos.campo(QStringLiteral("uTrib_I13=") + unidadeTributavel);
    campos.campo(QStringLiteral("qTrib_I14=") + g.QuantidadeItemPrevenda);
    campos.campo(QStringLiteral("vUnTrib_I14a=") + g.PrecoItemPrevenda);
    if (desconto != Zero)
        campos.campo(QStringLiteral("vDesc_I17=") + desconto);
    if (acrescimo > Dinheiro{})
        campos.campo(QStringLiteral("vOutro_I17a=") + acrescimo.texto());
    campos.campo(QStringLiteral("indTot_I17b=1"));
    campos.campo(QStringLiteral("vTotTrib_M02=") + aproximados.texto());

    if (!anp.isEmpty()) {
        campos.campo(QStringLiteral("cProdANP_LA02=") + anp);
        if (anp.trimmed() == CodigoGlp) {
            campos.campo(QStringLiteral("descANP_LA03=GLP"));
            campos.campo(QStringLiteral("pGLP_LA03a=70.5945"));
            campos.campo(QStringLiteral("pGNn_LA03b=25.8214"));
            campos.campo(QStringLiteral("pGNI_LA03c=3.5841"));
            campos.campo(QStringLiteral("vPart_LA03d=0.00"));
        } else {
            campos.campo(QStringLiteral("descANP_LA03=OUTROS ÓLEOS LUBRIFICANTES AUTOMOTIVOS"));
        }
        campos.campo(QStringLiteral("UFCons_LA06=") + g.EmitenteUF);
    }
    if (!beneficio.isEmpty() && situacaoComBeneficio(situacaoGravada))
        campos.campo(QStringLiteral("cBenef_I05f=") + beneficio);

    QString situacao = situacaoGravada;
    if (situacao == u"101")
        situacao = QStringLiteral("102");
    else if (situacao == u"201" || situacao == u"202")
        situacao = QStringLiteral("500");
    // The regime decides the item's code table: the Simples Nacional (CRT 1, and 4 for the MEI)
    // gives its items a CSOSN, any other regime a CST. A note that mixes them is refused by the
    // authority, so it is not made.
    const bool simples = g.CodigoRegimeTributario == 1 || g.CodigoRegimeTributario == 4;
    if (g.CodigoRegimeTributario < 1 || g.CodigoRegimeTributario > 4 || simples != (situacao.size() == 3))
        return ResultadoOperacao::recusa(
            QStringLiteral("Regime tributário do emitente (CRT %1) não combina com a situação tributária %2 do produto %3")
                .arg(g.CodigoRegimeTributario)
                .arg(situacaoGravada, codigo) +
            NaoEmitida);
    campos.campo((situacao.size() == 2 ? QStringLiteral("CST_N12=") : QStringLiteral("CSOSN_N12a=")) + situacao);
    campos.campo(QStringLiteral("orig_N11=") + origem);

    bool contribuicoes = true;
    if (situacao == u"102") {
        // ICMSSN102 holds the code and the origin only.
        contribuicoes = false;
    } else if (situacao == u"500") {
        for (const char* f : {"vBCSTRet_N26=0.00", "vICMSSTRet_N27=0.00", "pST_N26a=2.00", "vBCFCPSTRet_N27a=0.00",
                              "pFCPSTRet_N27b=2.00", "vFCPSTRet_N27d=0.00"})
            campos.campo(QString::fromLatin1(f));
        contribuicoes = false;
    } else if (situacao == u"00") {
        campos.campo(QStringLiteral("modBC_N13=3"));
        campos.campo(QStringLiteral("vBC_N15=") + baseIcms);
        campos.campo(QStringLiteral("pICMS_N16=") + aliquotaIcms);
        campos.campo(QStringLiteral("vICMS_N17=") + valorIcms);
        if (g.ConsumidorUF == g.EmitenteUF) {
            campos.campo(QStringLiteral("pFCP_N17b=0.00"));
            campos.campo(QStringLiteral("vFCP_N17c=0.00"));
        }
    } else if (situacao == u"20") {
        campos.campo(QStringLiteral("modBC_N13=3"));
        campos.campo(QStringLiteral("pRedBC_N14=") + (Decimal::inteiro(100) - decimalColuna(it, "BC_ICMS")).texto(2));
        campos.campo(QStringLiteral("vBC_N15=") + baseIcms);
        campos.campo(QStringLiteral("pICMS_N16=") + aliquotaIcms);
        campos.campo(QStringLiteral("vICMS_N17=") + valorIcms);
        campos.campo(QStringLiteral("vBCFCP_N17a=0.00"));
        campos.campo(QStringLiteral("pFCP_N17b=2.00"));
        campos.campo(QStringLiteral("vFCP_N17c=0.00"));
    } else if (situacao == u"60") {
    } else if (situacao == u"61") {
        campos.campo(QStringLiteral("qBCMonoRet_N43a=0.00"));
        campos.campo(QStringLiteral("adRemICMSRet_N44=0.00"));
        campos.campo(QStringLiteral("vICMSMonoRet_N45=0.00"));
    } else {
        contribuicoes = false;
    }
    if (contribuicoes) {
        enviaContribuicao(campos, pis, "CST_Q06=", "pPIS_Q08=", "vBC_Q07=", "vPIS_Q09=");
        enviaContribuicao(campos, cofins, "CST_S06=", "pCOFINS_S08=", "vBC_S07=", "vCOFINS_S11=");
    }
    campos.fechaItem();
    g.CodigoItemPrevenda.clear();
    g.QuantidadeItemPrevenda.clear();
    g.PrecoItemPrevenda.clear();
    return ResultadoOperacao::feito();
}

// Payment codes of the sale and the fields of their payment group before the amount.
QStringList camposPagamento(const QString& codigo, const QString& credenciadora) {
    const QString outra = QStringLiteral("xPag_YA02a=Outra forma de pagamento não definida anteriormente");
    QStringList f;
    if (codigo == u"01")
        f = {QStringLiteral("indPag_YA01b=0"), QStringLiteral("tPag_YA02=01")};
    else if (codigo == u"02")
        f = {QStringLiteral("indPag_YA01b=1"), QStringLiteral("tPag_YA02=02")};
    else if (codigo == u"03")
        f = {QStringLiteral("indPag_YA01b=1"), QStringLiteral("tPag_YA02=05")};
    else if (codigo == u"04")
        f = {QStringLiteral("indPag_YA01b=1"), QStringLiteral("tPag_YA02=99"), outra};
    else if (codigo == u"05" || codigo == u"06") {
        f = {QStringLiteral("indPag_YA01b=1"), codigo == u"05" ? QStringLiteral("tPag_YA02=03") : QStringLiteral("tPag_YA02=04"),
             QStringLiteral("tpIntegra_YA04a=2")};
        // The card's brand is not known without the card terminal's answer.
        if (!credenciadora.trimmed().isEmpty())
            f << QStringLiteral("CNPJ_YA05=") + credenciadora;
    } else if (codigo == u"07")
        f = {QStringLiteral("indPag_YA01b=0"), QStringLiteral("tPag_YA02=17")};
    else
        // Every payment group needs its type: the further payment forms of the terminal go out as
        // "other".
        f = {QStringLiteral("tPag_YA02=99"), outra};
    return f;
}

} // namespace

ResultadoOperacao Grupo_Itens_Totais_Pagamentos(Contexto& ctx, CamposNFCe& campos) {
    EstadoGlobal& g = *ctx.g;
    Cursor& cupom = ctx.form2->Ado_NFCe;
    Cursor& itens = ctx.form2->Ado_NFCe_Item;
    for (Cursor* c : {&cupom, &itens})
        if (!c->fonte().definida())
            c->apontar(arquivoLocal(ctx));
    const QString erroLeitura = QStringLiteral("Erro ao ler o cupom da NFC-e: ");

    const qint64 ccf = ccfAtual(ctx);
    if (!cupom.abrirTabela(QStringLiteral("Tb_Cupom"), QStringLiteral("CCF = :ccf"), {{QStringLiteral(":ccf"), ccf}}))
        return erroBanco(erroLeitura, cupom);
    if (ResultadoOperacao r = exigeCupomUnico(cupom, ccf); !r.ok())
        return r;
    cupom.primeiro();

    // Items in the order they were sold.
    if (!itens.abrir(QStringLiteral("SELECT * FROM Tb_ItemXCupom WHERE Cod_Cupom = :cupom AND Status = 0 ORDER BY Código"),
                     {{QStringLiteral(":cupom"), cupom.campo(QStringLiteral("Cod_Cupom"))}}))
        return erroBanco(erroLeitura, itens);
    if (itens.vazio())
        return ResultadoOperacao::recusa(QStringLiteral("Cupom sem itens") + NaoEmitida);
    int n = 0;
    PrefixosGtin prefixos;
    Dinheiro tributos, outros;
    for (itens.primeiro(); !itens.eof(); itens.proximo())
        if (ResultadoOperacao r = item(ctx, itens, ++n, campos, prefixos, tributos, outros); !r.ok())
            return r;

    // Totals of the receipt row.
    const auto total = [&](const char* coluna) { return Dinheiro::deVariant(cupom.campo(QString::fromLatin1(coluna))); };
    const bool zerados = g.AutorizaTotalizadoresZerados;
    QStringList exigidas{QStringLiteral("Valor_Liquido"), QStringLiteral("Valor_Total_NFCe"),
                         QStringLiteral("Valor_Total_Tributos")};
    if (!zerados)
        exigidas << QStringLiteral("Base_Calculo_ICMS") << QStringLiteral("Valor_ICMS") << QStringLiteral("Valor_PIS")
                 << QStringLiteral("Valor_Cofins");
    for (const QString& coluna : std::as_const(exigidas))
        if (!Dinheiro::deVariant(cupom.campo(coluna)))
            return ResultadoOperacao::recusa(QStringLiteral("Cupom %1 sem %2").arg(ccf).arg(coluna) + NaoEmitida);
    const auto texto = [&](const char* coluna) { return total(coluna).value_or(Dinheiro{}).texto(); };
    const Dinheiro subTotal = total("SubTotal").value_or(Dinheiro{});
    const Dinheiro descontos = total("Valor_Desconto").value_or(Dinheiro{});
    // The net total holds the items' shares of the increase: vNF = vProd - vDesc + vOutro.
    const Dinheiro produtos = subTotal.zero() ? *total("Valor_Liquido") + descontos - outros : subTotal;

    campos.campo(QStringLiteral("vBC_W03=") + (zerados ? Zero : texto("Base_Calculo_ICMS")));
    campos.campo(QStringLiteral("vICMS_W04=") + (zerados ? Zero : texto("Valor_ICMS")));
    campos.campo(QStringLiteral("vICMSDeson_W04a=0.00"));
    campos.campo(QStringLiteral("vBCST_W05=0.00"));
    campos.campo(QStringLiteral("vST_W06=0.00"));
    campos.campo(QStringLiteral("vProd_W07=") + produtos.texto());
    campos.campo(QStringLiteral("vFrete_W08=0.00"));
    campos.campo(QStringLiteral("vSeg_W09=0.00"));
    campos.campo(QStringLiteral("vDesc_W10=") + descontos.texto());
    campos.campo(QStringLiteral("vII_W11=0.00"));
    campos.campo(QStringLiteral("vIPI_W12=0.00"));
    campos.campo(QStringLiteral("vPIS_W13=") + (zerados ? Zero : texto("Valor_PIS")));
    campos.campo(QStringLiteral("vCOFINS_W14=") + (zerados ? Zero : texto("Valor_Cofins")));
    campos.campo(QStringLiteral("vOutro_W15=") + outros.texto());
    campos.campo(QStringLiteral("vNF_W16=") + texto("Valor_Liquido"));
    campos.campo(QStringLiteral("vTotTrib_W16a=") + tributos.texto());
    campos.campo(QStringLiteral("modFrete_X02=9"));
    campos.campo(QStringLiteral("vFCP_W04h=0.00"));
    campos.campo(QStringLiteral("vFCPST_W06a=0.00"));
    campos.campo(QStringLiteral("vFCPSTRet_W06b=0.00"));
    campos.campo(QStringLiteral("vIPIDevol_W12a=0.00"));

    // Payments in the order they were taken: code, "|", the amount as typed, "|", the rest.
    if (g.PagamentosCupom.isEmpty())
        return ResultadoOperacao::recusa(QStringLiteral("Venda sem pagamento") + NaoEmitida);
    for (const QString& pagamento : std::as_const(g.PagamentosCupom)) {
        const qsizetype fim = pagamento.lastIndexOf(QLatin1Char('|'));
        const auto valor = fim > 3 ? Dinheiro::deTexto(pagamento.mid(3, fim - 3)) : std::nullopt;
        if (!valor)
            return ResultadoOperacao::recusa(QStringLiteral("Pagamento inválido (%1)").arg(pagamento) + NaoEmitida);
        campos.incluirParte(QStringLiteral("YA"));
        for (const QString& f : camposPagamento(pagamento.left(2), g.CNPJCredenciadora))
            campos.campo(f);
        campos.campo(QStringLiteral("vPag_YA03=") + valor->texto());
        campos.salvarParte(QStringLiteral("YA"));
    }

    // The consumer's text gives the note's figure as the paper does: "R$ 11,55".
    const QString textoTributos = QStringLiteral("Valor Aproximado dos Tributos R$ ") + textoBrasil(tributos) +
                                  QStringLiteral(" Fonte IBPT");
    if (!g.InformacaoAdicional.isEmpty())
        campos.campo(QStringLiteral("infCpl_Z03=###            ") + g.InformacaoAdicional +
                     QStringLiteral("             ###") + textoTributos);
    else
        campos.campo(QStringLiteral("infCpl_Z03=") + textoTributos);

    g.SubTotalECF = g.SubTotalCupom.reais();
    campos.campo(QStringLiteral("vTroco_YA09=") + (g.ValorPago - g.SubTotalCupom).texto());

    g.ValorEconomizado = 0;
    g.InformacaoAdicional.clear();
    return ResultadoOperacao::feito();
}

} // namespace lumivo::Funcoes_NFCe
