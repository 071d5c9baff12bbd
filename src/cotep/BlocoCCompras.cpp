// Block C, purchase and outgoing invoices typed in the purchase windows: C100 per invoice, then
// its C170 items numbered 1 to n, then its C190 lines, one per (CST, CFOP, rate) of its items.
//
// One query of the period brings every header with its items (same NF and CNPJ), in the order
// supplier, number, header, item; an invoice is held only while it is written. The period takes
// an entry by its receipt date (DT_E_S), any other invoice by its issue date (DT_DOC). The goods
// value (VL_MERC) is the sum of the items written, "0,00" for an invoice without items; VL_DOC
// the purchase window's invoice total over it (ParcelasNotaEntrada). A cancelled
// invoice is reported as the layout has cancelled documents: COD_SIT "02", only the fields that
// identify it, no C170 and no C190. An item without CFOP takes 1102 when the invoice's state is
// the shop's own (EmitenteUF), else 2102, before the C190 grouping. A group's VL_OPR is the value
// of its operation: its items' goods with their ICMS-ST and IPI, and its share, by goods value, of
// the invoice's freight, insurance and other costs less its discount (the last group takes what
// the cents leave), so the C190 lines add up to VL_DOC. VL_RED_BC of a group whose CST ends in 20
// or 70 (base reduced) is the group's goods value less its ICMS base, never negative. An item's
// discount and IPI are the ones typed on it; a group's IPI is the sum of its items'.
#include "cotep/BlocoCInterno.h"
#include "cotep/BlocosCotep.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "fiscalmenu/LeituraPeriodo.h"
#include "purchases/NotaEntrada.h"
#include "sintegra/Registro50_54.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <tuple>

namespace lumivo::Cotep::BlocoCInterno {

namespace {

using T = ArquivoFiscal::TipoCampo;

const LayoutDelimitado kC100{"C100",
                             {{"IND_OPER", T::Texto},
                              {"IND_EMIT", T::Texto},
                              {"COD_PART", T::Texto},
                              {"COD_MOD", T::Texto},
                              {"COD_SIT", T::Texto},
                              {"SER", T::Texto},
                              {"NUM_DOC", T::Contador},
                              {"CHV_NFE", T::Texto},
                              {"DT_DOC", T::Data},
                              {"DT_E_S", T::Data},
                              {"VL_DOC", T::Dinheiro, 2},
                              {"IND_PGTO", T::Texto},
                              {"VL_DESC", T::Dinheiro, 2},
                              {"VL_ABAT_NT", T::Dinheiro, 2},
                              {"VL_MERC", T::Dinheiro, 2},
                              {"IND_FRT", T::Texto},
                              {"VL_FRT", T::Dinheiro, 2},
                              {"VL_SEG", T::Dinheiro, 2},
                              {"VL_OUT_DA", T::Dinheiro, 2},
                              {"VL_BC_ICMS", T::Dinheiro, 2},
                              {"VL_ICMS", T::Dinheiro, 2},
                              {"VL_BC_ICMS_ST", T::Dinheiro, 2},
                              {"VL_ICMS_ST", T::Dinheiro, 2},
                              {"VL_IPI", T::Dinheiro, 2},
                              {"VL_PIS", T::Dinheiro, 2},
                              {"VL_COFINS", T::Dinheiro, 2},
                              {"VL_PIS_ST", T::Dinheiro, 2},
                              {"VL_COFINS_ST", T::Dinheiro, 2}}};

const LayoutDelimitado kC170{"C170",
                             {{"NUM_ITEM", T::Contador},
                              {"COD_ITEM", T::Texto},
                              {"DESCR_COMPL", T::Texto},
                              {"QTD", T::Quantidade, 5},
                              {"UNID", T::Texto},
                              {"VL_ITEM", T::Dinheiro, 2},
                              {"VL_DESC", T::Dinheiro, 2},
                              {"IND_MOV", T::Texto},
                              {"CST_ICMS", T::Texto},
                              {"CFOP", T::Texto},
                              {"COD_NAT", T::Texto},
                              {"VL_BC_ICMS", T::Dinheiro, 2},
                              {"ALIQ_ICMS", T::Dinheiro, 2},
                              {"VL_ICMS", T::Dinheiro, 2},
                              {"VL_BC_ICMS_ST", T::Dinheiro, 2},
                              {"ALIQ_ST", T::Dinheiro, 2},
                              {"VL_ICMS_ST", T::Dinheiro, 2},
                              {"IND_APUR", T::Texto},
                              {"CST_IPI", T::Texto},
                              {"COD_ENQ", T::Texto},
                              {"VL_BC_IPI", T::Dinheiro, 2},
                              {"ALIQ_IPI", T::Dinheiro, 2},
                              {"VL_IPI", T::Dinheiro, 2},
                              {"CST_PIS", T::Texto},
                              {"VL_BC_PIS", T::Dinheiro, 2},
                              {"ALIQ_PIS", T::Dinheiro, 2},
                              {"QUANT_BC_PIS", T::Quantidade, 3},
                              {"ALIQ_PIS_QUANT", T::Quantidade, 4},
                              {"VL_PIS", T::Dinheiro, 2},
                              {"CST_COFINS", T::Texto},
                              {"VL_BC_COFINS", T::Dinheiro, 2},
                              {"ALIQ_COFINS", T::Dinheiro, 2},
                              {"QUANT_BC_COFINS", T::Quantidade, 3},
                              {"ALIQ_COFINS_QUANT", T::Quantidade, 4},
                              {"VL_COFINS", T::Dinheiro, 2},
                              {"COD_CTA", T::Texto}}};

const LayoutDelimitado kC190{"C190",
                             {{"CST_ICMS", T::Texto},
                              {"CFOP", T::Texto},
                              {"ALIQ_ICMS", T::Dinheiro, 2},
                              {"VL_OPR", T::Dinheiro, 2},
                              {"VL_BC_ICMS", T::Dinheiro, 2},
                              {"VL_ICMS", T::Dinheiro, 2},
                              {"VL_BC_ICMS_ST", T::Dinheiro, 2},
                              {"VL_ICMS_ST", T::Dinheiro, 2},
                              {"VL_RED_BC", T::Dinheiro, 2},
                              {"VL_IPI", T::Dinheiro, 2},
                              {"COD_OBS", T::Texto}}};

struct ItemCompra {
    QVariant codigo, descricao, quantidade, total, cst, cfop, base, aliquota, icms, baseSt, aliquotaSt,
        icmsSt, ipi, desconto;
};

struct NotaCompra {
    QVariant id, nf, cnpj, data, uf, tipo, emitente, modelo, status;
    QVariant valorNf, desconto, frete, outras, base, icms, baseSt, icmsSt;
    QVariant entrada, ipi, seguro;
    std::vector<ItemCompra> itens;
};

// Sums of one (CST, CFOP, rate) group of an invoice.
struct Grupo {
    Dinheiro mercadorias, operacao, base, icms, baseSt, icmsSt, ipi;
};

// The share of `valor` that `parte` of `todo` takes, to the nearest cent (halves away from zero).
Dinheiro parcela(Dinheiro valor, Dinheiro parte, Dinheiro todo) {
    __int128 n = static_cast<__int128>(valor.emCentavos()) * parte.emCentavos();
    __int128 d = todo.emCentavos();
    if (d == 0)
        return Dinheiro();
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const __int128 q = n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
    return Dinheiro::centavos(static_cast<qint64>(q));
}

class Compras {
public:
    Compras(Contexto& ctx, LinhasBlocoC& linhas, const ArquivoFiscal::OrigemPeriodo& origem)
        : m_ctx(ctx), m_linhas(linhas), m_unidades(fonteProdutos(ctx, origem)) {}

    bool rodar(const QDate& inicio, const QDate& fim);

private:
    bool nota(const NotaCompra& n);
    bool falhaBanco(const QString& e) {
        return m_linhas.recusar(
            QStringLiteral("Erro ao ler as notas de entrada: %1. Arquivo não gerado.").arg(e));
    }

    Contexto& m_ctx;
    LinhasBlocoC& m_linhas;
    UnidadesProdutos m_unidades;
};

bool Compras::nota(const NotaCompra& n) {
    static const QString kZeroSit = QStringLiteral("00");
    const QString cnpj = digitosEfd(texto(n.cnpj));
    const QString documento = QStringLiteral("NF %1 do CNPJ %2").arg(texto(n.nf), texto(n.cnpj));
    const auto participante =
        cnpj.isEmpty() || cnpj.size() > 14 ? std::nullopt : zeros(cnpj.toLongLong(), 14);
    if (!participante)
        return m_linhas.recusar(recusa("C100", "COD_PART", texto(n.cnpj), documento, "não é um CNPJ"));
    bool numero = false;
    const qint64 nf = ArquivoFiscal::inteiroDe(n.nf, &numero);
    if (!numero)
        return m_linhas.recusar(recusa("C100", "NUM_DOC", texto(n.nf), documento, "não é um número"));
    const QString indOper =
        texto(n.tipo) == QLatin1String("ENTRADA") ? QStringLiteral("0") : QStringLiteral("1");
    const QString indEmit =
        texto(n.emitente) == QLatin1String("TERCEIROS") ? QStringLiteral("1") : QStringLiteral("0");
    const QString modelo =
        texto(n.modelo) == QLatin1String("NF-e") ? QStringLiteral("55") : QStringLiteral("01");
    const QString serie = QStringLiteral("001");
    const std::monostate vazio;

    if (texto(n.status).compare(QLatin1String("CANCELADA"), Qt::CaseInsensitive) == 0) {
        // A cancelled document carries only what identifies it; its items are not reported.
        std::vector<Valor> v{indOper, indEmit, vazio, modelo, QStringLiteral("02"), serie, nf, vazio};
        v.resize(kC100.campos.size());
        return m_linhas.escrever(kC100, v, documento);
    }

    Dinheiro mercadorias;
    for (const ItemCompra& i : n.itens)
        mercadorias += dinheiro(i.total);
    const QDate data = n.data.toDate();
    // The entry's date is its receipt; an invoice issued by the shop leaves on its issue date.
    const QDate entradaSaida = indOper == QLatin1String("0") && n.entrada.toDate().isValid() ? n.entrada.toDate() : data;
    const Dinheiro totalNota = ParcelasNotaEntrada{mercadorias,       dinheiro(n.ipi),    dinheiro(n.icmsSt),
                                                   dinheiro(n.frete), dinheiro(n.outras), dinheiro(n.seguro),
                                                   dinheiro(n.desconto)}
                                   .total();
    const Dinheiro zero;
    if (!m_linhas.escrever(kC100,
                           {indOper,
                            indEmit,
                            *participante,
                            modelo,
                            kZeroSit,
                            serie,
                            nf,
                            vazio,
                            data,
                            entradaSaida,
                            totalNota,
                            QStringLiteral("0"),
                            dinheiro(n.desconto),
                            zero,
                            mercadorias,
                            QStringLiteral("9"),
                            dinheiro(n.frete),
                            dinheiro(n.seguro),
                            dinheiro(n.outras),
                            dinheiro(n.base),
                            dinheiro(n.icms),
                            dinheiro(n.baseSt),
                            dinheiro(n.icmsSt),
                            dinheiro(n.ipi),
                            zero,
                            zero,
                            zero,
                            zero},
                           documento))
        return false;

    const QString cfopPadrao = cfopPadraoCompra(texto(n.uf), m_ctx.g->EmitenteUF);
    std::map<std::tuple<QString, QString, qint64>, Grupo> grupos;
    qint64 numeroItem = 0;
    for (const ItemCompra& i : n.itens) {
        ++numeroItem;
        const QString doItem = QStringLiteral("%1, item %2").arg(documento).arg(numeroItem);
        const auto codigo = zerosDe(i.codigo, 14);
        if (!codigo)
            return m_linhas.recusar(
                recusa("C170", "COD_ITEM", texto(i.codigo), doItem, "não é um código de produto"));
        // A CST never typed (the item window refuses none) is an empty field, as any Null column;
        // one that is no CST stops the file.
        const QString cstLido = texto(i.cst);
        const auto cst = cstLido.isEmpty() ? std::optional<QString>(QString())
                         : cstLido.size() <= 3 && digitosEfd(cstLido) == cstLido
                             ? zeros(cstLido.toLongLong(), 3)
                             : std::nullopt;
        if (!cst)
            return m_linhas.recusar(recusa("C170", "CST_ICMS", cstLido, doItem, "não é um CST"));
        const QString cfopLido = texto(i.cfop);
        const QString cfop = cfopLido.isEmpty() ? cfopPadrao : cfopLido;
        const auto un = m_unidades.de(i.codigo, QStringLiteral("UN"));
        if (!un)
            return falhaBanco(m_unidades.erro());
        const Dinheiro total = dinheiro(i.total), base = dinheiro(i.base), icms = dinheiro(i.icms);
        const Dinheiro baseSt = dinheiro(i.baseSt), icmsSt = dinheiro(i.icmsSt), ipi = dinheiro(i.ipi);
        const Decimal aliquota = decimal(i.aliquota, 2);
        if (!m_linhas.escrever(kC170,
                               {numeroItem,
                                *codigo,
                                texto(i.descricao),
                                decimal(i.quantidade, 5),
                                *un,
                                total,
                                dinheiro(i.desconto),
                                QStringLiteral("1"),
                                *cst,
                                cfop,
                                cfop,
                                base,
                                aliquota,
                                icms,
                                baseSt,
                                decimal(i.aliquotaSt, 2),
                                icmsSt,
                                QStringLiteral("0"),
                                QStringLiteral("49"),
                                vazio,
                                zero,
                                zero,
                                ipi,
                                QStringLiteral("98"),
                                zero,
                                zero,
                                qint64{0},
                                qint64{0},
                                zero,
                                QStringLiteral("98"),
                                zero,
                                zero,
                                qint64{0},
                                qint64{0},
                                zero,
                                vazio},
                               doItem))
            return false;
        Grupo& g = grupos[{*cst, cfop, aliquota.arredondado(2)}];
        g.mercadorias += total;
        g.operacao += total + icmsSt + ipi;
        g.base += base;
        g.icms += icms;
        g.baseSt += baseSt;
        g.icmsSt += icmsSt;
        g.ipi += ipi;
    }
    // What the invoice's total holds beyond its items' operations (its own costs less its
    // discount, and any difference between the header's taxes and its items'), shared among the
    // groups by their goods, so the lines add up to VL_DOC.
    Dinheiro operacaoItens;
    for (const auto& [chave, g] : grupos)
        operacaoItens += g.operacao;
    const Dinheiro acessorias = totalNota - operacaoItens;
    Dinheiro repartido;
    std::size_t restantes = grupos.size();
    for (auto& [chave, g] : grupos) {
        const Dinheiro parte = --restantes == 0 ? acessorias - repartido : parcela(acessorias, g.mercadorias, mercadorias);
        g.operacao += parte;
        repartido += parte;
    }
    for (const auto& [chave, g] : grupos) {
        const auto& [cst, cfop, aliquota] = chave;
        const bool reduzida = cst.endsWith(QLatin1String("20")) || cst.endsWith(QLatin1String("70"));
        const Dinheiro reducao = reduzida && g.mercadorias > g.base ? g.mercadorias - g.base : Dinheiro();
        if (!m_linhas.escrever(kC190,
                               {cst, cfop, Decimal::escalado(aliquota, 2), g.operacao, g.base, g.icms,
                                g.baseSt, g.icmsSt, reducao, g.ipi, vazio},
                               documento))
            return false;
    }
    return true;
}

bool Compras::rodar(const QDate& inicio, const QDate& fim) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Sintegra::FonteCompras(m_ctx), &e);
    if (!db.isOpen())
        return falhaBanco(e.descricao);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT e.ID_Entrada, e.NF, e.CNPJ, e.Data, e.UF, e.Tipo, e.Emitente, e.Modelo, e.Status, "
            "e.Valor_NF, "
            "e.Desconto, e.Frete, e.Outras_Desp, e.b_Calculo, e.V_ICMS, e.b_CalculoIF, e.IF AS Valor_IF, "
            "i.ID_Item, "
            "i.Codigo, i.Descricao, i.QD_Item_NF, i.Valor_Total, i.CST, i.CFOP, i.B_Calc_ICMS, i.ST_Compra, "
            "i.Valor_ICMS, i.B_Calc_ICMS_ST, i.ST_ICMS_ST, i.Valor_ICMS_ST, e.Data_Entrada, e.IPI, "
            "e.Valor_Seguro, i.Valor_IPI, i.VL_Desconto FROM Tb_Entrada e LEFT JOIN Tb_EntradaXItem i ON i.NF = e.NF AND i.CNPJ = e.CNPJ WHERE ") +
                   Sintegra::SqlDataLivroCompra(QStringLiteral("e")) +
                   QStringLiteral(" BETWEEN :ini AND :fim ORDER BY e.CNPJ, e.NF, e.ID_Entrada, i.N_Item, i.ID_Item")))
        return falhaBanco(q.lastError().text());
    q.bindValue(QStringLiteral(":ini"), inicio);
    q.bindValue(QStringLiteral(":fim"), fim);
    if (!q.exec())
        return falhaBanco(q.lastError().text());
    bool tem = q.next();
    while (tem) {
        NotaCompra n{q.value(0),  q.value(1),  q.value(2),  q.value(3),  q.value(4),  q.value(5),
                     q.value(6),  q.value(7),  q.value(8),  q.value(9),  q.value(10), q.value(11),
                     q.value(12), q.value(13), q.value(14), q.value(15), q.value(16), q.value(30),
                     q.value(31), q.value(32), {}};
        while (tem && q.value(0) == n.id) {
            if (!q.value(17).isNull())
                n.itens.push_back({q.value(18), q.value(19), q.value(20), q.value(21), q.value(22),
                                   q.value(23), q.value(24), q.value(25), q.value(26), q.value(27),
                                   q.value(28), q.value(29), q.value(33), q.value(34)});
            tem = q.next();
        }
        if (!nota(n))
            return false;
    }
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
        return falhaBanco(q.lastError().text());
    return true;
}

} // namespace

bool escreveCompras(Contexto& ctx, LinhasBlocoC& linhas, const QDate& inicio, const QDate& fim,
                    const ArquivoFiscal::OrigemPeriodo& origem) {
    return Compras(ctx, linhas, origem).rodar(inicio, fim);
}

} // namespace lumivo::Cotep::BlocoCInterno
