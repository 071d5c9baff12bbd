/*
 * Works out the five taxes of the receipt being closed, item by item, and stores them with the
 * receipt's totals. One table, Impostos, drives the reading of percentages, both UPDATE texts and
 * the binding of their values, so these stay in step through its positions. Calcula_Impostos first
 * reads and checks the receipt, its items and the CFOP, keeping results in memory, and returns a
 * refusal from there before any write. Then a single transaction updates the items and the receipt
 * row, and the shared description follows after the commit.
 */
#include "nfce/CalculoNFCe.h"

#include "nfce/CupomLocal.h"

#include <array>

namespace lumivo::Funcoes_NFCe {

using cupom_local::arquivoLocal;
using cupom_local::ccfAtual;
using cupom_local::erroBanco;
using cupom_local::exigeCupomUnico;
using cupom_local::nomeItem;

namespace {

// Per tax: the item's base percentage and rate (copied from the product), the item columns of
// base and value, and the receipt's total columns (the bases of IPI, PIS and Cofins have none).
struct Imposto {
    const char* percentualBase;
    const char* aliquota;
    const char* valorBase;
    const char* valor;
    // Null when the receipt has no column for this base; sqlCupom and the binding loop both test
    // it and must agree.
    const char* totalBase;
    const char* totalValor;
};
// The position of a tax numbers its placeholders (ICMS is :b0 and :v0, Cofins :b4 and :v4) and is
// what IPI below refers to, so moving a row means changing that constant too.
constexpr std::array<Imposto, 5> Impostos{{
    {"BC_ICMS", "Aliquota_ICMS", "Valor_BC_ICMS", "Valor_ICMS", "Base_Calculo_ICMS", "Valor_ICMS"},
    {"BC_ICMS_ST", "Aliquota_ICMS_ST", "Valor_BC_ICMS_ST", "Valor_ICMS_ST", "Base_Calculo_ICMS_ST", "Valor_ICMS_ST"},
    {"BC_IPI", "Aliquota_IPI", "Valor_BC_IPI", "Valor_IPI", nullptr, "Valor_IPI"},
    {"BC_PIS", "Aliquota_PIS", "Valor_BC_PIS", "Valor_PIS", nullptr, "Valor_PIS"},
    {"BC_Cofins", "Aliquota_Cofins", "Valor_BC_Cofins", "Valor_Cofins", nullptr, "Valor_Cofins"},
}};
// Position of the IPI row in Impostos, the one tax added on top of the subtotal in
// Valor_Total_NFCe.
constexpr int IPI = 2;

using Valores = std::array<Dinheiro, Impostos.size()>;

// One item's results, held until all checks have passed; the key is kept because the items cursor
// is reused before the writing starts.
struct ItemCalculado {
    QVariant chave;
    bool vivo = false;
    Valores bases{}, valores{};
};

QString nome(const char* c) { return QString::fromLatin1(c); }

// No such tax on the product when its percentage or rate was never filled.
Decimal percentual(const Cursor& item, const char* coluna) {
    return Decimal::deVariant(item.campo(nome(coluna))).value_or(Decimal{});
}

// Builds "Valor_BC_ICMS = :b0, Valor_ICMS = :v0, ..." for one item; Calcula_Impostos must bind the
// same numbered names.
QString sqlItem() {
    QStringList sets;
    for (std::size_t i = 0; i < Impostos.size(); ++i)
        sets << nome(Impostos[i].valorBase) + QStringLiteral(" = :b%1").arg(i)
             << nome(Impostos[i].valor) + QStringLiteral(" = :v%1").arg(i);
    return QStringLiteral("UPDATE Tb_ItemXCupom SET %1 WHERE Código = :codigo").arg(sets.join(QStringLiteral(", ")));
}

// Unlike sqlItem, leaves out the base of a tax without a total column: position 2 yields :v2 but
// no :b2.
QString sqlCupom() {
    QStringList sets;
    for (std::size_t i = 0; i < Impostos.size(); ++i) {
        if (Impostos[i].totalBase)
            sets << nome(Impostos[i].totalBase) + QStringLiteral(" = :b%1").arg(i);
        sets << nome(Impostos[i].totalValor) + QStringLiteral(" = :v%1").arg(i);
    }
    sets << QStringLiteral("Valor_Total_Tributos = :tributos") << QStringLiteral("Valor_Total_NFCe = :total")
         << QStringLiteral("CFOP_Descricao = :cfop");
    return QStringLiteral("UPDATE Tb_Cupom SET %1 WHERE Cod_Cupom = :cupom").arg(sets.join(QStringLiteral(", ")));
}

} // namespace

ResultadoOperacao Calcula_Impostos(Contexto& ctx, Dinheiro subTotalECF) {
    const QString naoEmitida = QStringLiteral(": NFC-e não emitida!");
    Cursor cupom(QStringLiteral("BD_Geral"));
    Cursor itens(QStringLiteral("BD_Geral1"));
    cupom.apontar(arquivoLocal(ctx));
    itens.apontar(arquivoLocal(ctx));
    const QString erroLeitura = QStringLiteral("Erro ao ler o cupom da NFC-e: ");

    // Only the receipt being closed: rows of notes already issued keep what they were issued with.
    const qint64 ccf = ccfAtual(ctx);
    if (!cupom.abrir(QStringLiteral("SELECT Cod_Cupom, SubTotal FROM Tb_Cupom WHERE CCF = :ccf"),
                     {{QStringLiteral(":ccf"), ccf}}))
        return erroBanco(erroLeitura, cupom);
    if (ResultadoOperacao r = exigeCupomUnico(cupom, ccf); !r.ok())
        return r;
    cupom.primeiro();
    const QVariant codCupom = cupom.campo(QStringLiteral("Cod_Cupom"));

    // The order by Código also decides which live item comes first and so gives the note its CFOP.
    if (!itens.abrir(QStringLiteral("SELECT * FROM Tb_ItemXCupom WHERE Cod_Cupom = :cupom ORDER BY Código"),
                     {{QStringLiteral(":cupom"), codCupom}}))
        return erroBanco(erroLeitura, itens);

    std::vector<ItemCalculado> calculados;
    Valores totalBases{}, totalValores{};
    QString cfop;
    bool temVivo = false;
    for (itens.primeiro(); !itens.eof(); itens.proximo()) {
        ItemCalculado c;
        c.chave = itens.campo(QStringLiteral("Código"));
        // Status 0 is a live item; any other number is a cancelled one.
        c.vivo = itens.campo(QStringLiteral("Status")).toInt() == 0;
        const auto liquido = Dinheiro::deVariant(itens.campo(QStringLiteral("Valor_Liquido")));
        if (!liquido && c.vivo)
            return ResultadoOperacao::recusa(nomeItem(itens) + QStringLiteral(" sem valor líquido") + naoEmitida);
        // A cancelled item without a value is not on the note: its amounts are 0.
        const Dinheiro valor = liquido.value_or(Dinheiro{});
        // Cancelled items get their own amounts too, but stay out of the totals. For example,
        // 50.00 with a base of 60% and a rate of 10% gives a base of 30.00 and a value of 3.00.
        for (std::size_t i = 0; i < Impostos.size(); ++i) {
            // The value comes from the base already brought to cents.
            c.bases[i] = valor.percentual(percentual(itens, Impostos[i].percentualBase));
            c.valores[i] = c.bases[i].percentual(percentual(itens, Impostos[i].aliquota));
            if (c.vivo) {
                totalBases[i] += c.bases[i];
                totalValores[i] += c.valores[i];
            }
        }
        // The note's CFOP is its first live item's.
        if (c.vivo && !temVivo) {
            temVivo = true;
            cfop = itens.texto(QStringLiteral("CFOP_ECF")).trimmed();
            if (cfop.isEmpty())
                return ResultadoOperacao::recusa(nomeItem(itens) + QStringLiteral(" sem CFOP") + naoEmitida);
        }
        calculados.push_back(std::move(c));
    }
    if (!temVivo)
        return ResultadoOperacao::recusa(QStringLiteral("Cupom sem itens") + naoEmitida);

    // Reopening this cursor drops the item rows, so what the writing needs is already in
    // calculados.
    if (!itens.abrir(QStringLiteral("SELECT Campo2 FROM Tb_CFOP WHERE CFOP = :cfop"), {{QStringLiteral(":cfop"), cfop}}))
        return erroBanco(erroLeitura, itens);
    if (itens.vazio())
        return ResultadoOperacao::recusa(QStringLiteral("CFOP %1 não cadastrado").arg(cfop) + naoEmitida);
    itens.primeiro();
    // The note's nature of the operation holds 60 characters; some official descriptions are longer.
    const QString descricao =
        itens.texto(QStringLiteral("Campo2")).trimmed().left(TamanhoNaturezaOperacao).trimmed();

    const auto subTotal = Dinheiro::deVariant(cupom.campo(QStringLiteral("SubTotal")));
    // With SubTotal at 0.00, subTotalECF at 25.00 and an IPI of 1.00, Valor_Total_NFCe becomes
    // 26.00.
    const Dinheiro baseNota = subTotal && *subTotal > Dinheiro{} ? *subTotal : subTotalECF;
    Dinheiro tributos;
    for (const Dinheiro& v : totalValores)
        tributos += v;

    const QString erroGravacao = QStringLiteral("Erro ao gravar os impostos da NFC-e: ");
    Transacao t(cupom.banco());
    if (!t.iniciada())
        return erroBanco(erroGravacao, cupom);
    const QString atualizaItem = sqlItem();
    for (const ItemCalculado& c : calculados) {
        Parametros p{{QStringLiteral(":codigo"), c.chave}};
        for (std::size_t i = 0; i < Impostos.size(); ++i) {
            p.insert(QStringLiteral(":b%1").arg(i), c.bases[i].reais());
            p.insert(QStringLiteral(":v%1").arg(i), c.valores[i].reais());
        }
        // Exactly one row must change; an item that vanished since it was read stops the operation
        // before the commit.
        if (itens.executar(atualizaItem, p) != 1)
            return erroBanco(erroGravacao, itens);
    }
    Parametros p{{QStringLiteral(":cupom"), codCupom},
                 {QStringLiteral(":tributos"), tributos.reais()},
                 {QStringLiteral(":total"), (baseNota + totalValores[IPI]).reais()},
                 {QStringLiteral(":cfop"), descricao}};
    for (std::size_t i = 0; i < Impostos.size(); ++i) {
        // Same test as in sqlCupom, so no value is bound to a placeholder the statement lacks.
        if (Impostos[i].totalBase)
            p.insert(QStringLiteral(":b%1").arg(i), totalBases[i].reais());
        p.insert(QStringLiteral(":v%1").arg(i), totalValores[i].reais());
    }
    // The commit is tried only after the receipt update has changed exactly one row.
    if (cupom.executar(sqlCupom(), p) != 1 || !t.commit())
        return erroBanco(erroGravacao, cupom);
    // Set after the commit, so a failed write leaves the previous description in place.
    ctx.g->DescricaoCFOP = descricao;
    return ResultadoOperacao::feito();
}

} // namespace lumivo::Funcoes_NFCe
